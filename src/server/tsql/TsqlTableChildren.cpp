// A table's children: one statement per list, run inside the table's database.
#include "core/QuoteName.h"
#include "server/tsql/TsqlProvider.h"
#include "server/tsql/TsqlRows.h"
#include "server/tsql/TsqlStatements.h"

namespace vorn::tsql {

using namespace rows;

namespace {

ReferentialAction ActionOf(int code) {
    switch (code) {
    case 1:
        return ReferentialAction::Cascade;
    case 2:
        return ReferentialAction::SetNull;
    case 3:
        return ReferentialAction::SetDefault;
    default:
        return ReferentialAction::NoAction;
    }
}

} // namespace

ExecuteResult TsqlProvider::tableChildren(const char* name, const ObjectRef& table) {
    // The table as OBJECT_ID reads it inside its database: owner and name, each quoted.
    const QString quoted = table.owner.isEmpty()
                               ? QuoteName(table.name)
                               : QuoteName(table.owner) + QLatin1Char('.') + QuoteName(table.name);
    return executeIn(table.database, name, {{"@table", quoted}});
}

QList<ColumnDef> TsqlProvider::columns(const ObjectRef& table) {
    QList<ColumnDef> list;
    const QList<ResultSet> sets = Sets(tableChildren(Stmt::Columns, table));
    if (sets.isEmpty())
        return list;
    for (const Row& row : sets[0].rows) {
        ColumnDef def;
        def.position = Int(row, 0);
        def.name = Text(row, 1);
        def.datatype = Text(row, 2);
        def.length = Int(row, 3);
        def.precision = Int(row, 4);
        def.scale = Int(row, 5);
        def.allowNulls = Flag(row, 6);
        def.inPrimaryKey = Flag(row, 7);
        def.identity = Flag(row, 8);
        if (def.identity) {
            def.seed = Int64(row, 9);
            def.increment = Int64(row, 10);
        }
        def.defaultName = Text(row, 11);
        def.defaultOwner = Text(row, 12);
        def.ruleName = Text(row, 13);
        def.ruleOwner = Text(row, 14);
        def.declaredDefaultName = Text(row, 15);
        def.declaredDefaultText = Text(row, 16);
        list.append(def);
    }
    return list;
}

QList<IndexDef> TsqlProvider::indexes(const ObjectRef& table) {
    QList<IndexDef> list;
    const QList<ResultSet> sets = Sets(tableChildren(Stmt::Indexes, table));
    if (sets.isEmpty())
        return list;
    QHash<qint64, int> byId;
    for (const Row& row : sets[0].rows) {
        IndexDef def;
        def.name = Text(row, 1);
        def.type =
            (Flag(row, 2) ? IndexType::Clustered : 0) | (Flag(row, 3) ? IndexType::Unique : 0) |
            (Flag(row, 4) ? IndexType::PrimaryKey : 0) | (Flag(row, 5) ? IndexType::UniqueKey : 0) |
            (Flag(row, 6) ? IndexType::IgnoreDuplicateKeys : 0) |
            (Flag(row, 7) ? IndexType::PadIndex : 0);
        def.fillFactor = Int(row, 8);
        def.noRecompute = Flag(row, 9);
        def.fileGroup = Text(row, 10);
        byId.insert(Int64(row, 0), static_cast<int>(list.size()));
        list.append(def);
    }
    if (sets.size() > 1)
        for (const Row& row : sets[1].rows) {
            const auto found = byId.constFind(Int64(row, 0));
            if (found == byId.constEnd())
                continue;
            list[*found].columns.append(Text(row, 1));
            list[*found].descending.append(Flag(row, 2));
        }
    return list;
}

QList<CheckDef> TsqlProvider::checks(const ObjectRef& table) {
    QList<CheckDef> list;
    const QList<ResultSet> sets = Sets(tableChildren(Stmt::Checks, table));
    if (sets.isEmpty())
        return list;
    for (const Row& row : sets[0].rows) {
        CheckDef def;
        def.name = Text(row, 0);
        def.text = Text(row, 1);
        def.checked = Flag(row, 2);
        def.excludeReplication = Flag(row, 3);
        list.append(def);
    }
    return list;
}

QList<TriggerDef> TsqlProvider::triggers(const ObjectRef& table) {
    QList<TriggerDef> list;
    const QList<ResultSet> sets = Sets(tableChildren(Stmt::Triggers, table));
    if (sets.isEmpty())
        return list;
    const QHash<qint64, QString> texts =
        sets.size() > 1 ? JoinedTexts(sets[1].rows) : QHash<qint64, QString>();
    for (const Row& row : sets[0].rows) {
        TriggerDef def;
        def.name = Text(row, 1);
        def.owner = Text(row, 2);
        def.enabled = Flag(row, 3);
        def.type = (Flag(row, 4) ? TriggerType::Insert : 0) |
                   (Flag(row, 5) ? TriggerType::Update : 0) |
                   (Flag(row, 6) ? TriggerType::Delete : 0);
        def.text = texts.value(Int64(row, 0));
        list.append(def);
    }
    return list;
}

QList<ForeignKeyDef> TsqlProvider::foreignKeys(const ObjectRef& table) {
    QList<ForeignKeyDef> list;
    const QList<ResultSet> sets = Sets(tableChildren(Stmt::ForeignKeys, table));
    if (sets.isEmpty())
        return list;
    QHash<qint64, int> byId;
    for (const Row& row : sets[0].rows) {
        ForeignKeyDef def;
        def.name = Text(row, 1);
        def.referencedOwner = Text(row, 2);
        def.referencedTable = Text(row, 3);
        def.onDelete = ActionOf(Int(row, 4));
        def.onUpdate = ActionOf(Int(row, 5));
        def.enabled = Flag(row, 6);
        def.notForReplication = Flag(row, 7);
        byId.insert(Int64(row, 0), static_cast<int>(list.size()));
        list.append(def);
    }
    if (sets.size() > 1)
        for (const Row& row : sets[1].rows) {
            const auto found = byId.constFind(Int64(row, 0));
            if (found == byId.constEnd())
                continue;
            list[*found].columns.append(Text(row, 1));
            list[*found].referencedColumns.append(Text(row, 2));
        }
    return list;
}

} // namespace vorn::tsql
