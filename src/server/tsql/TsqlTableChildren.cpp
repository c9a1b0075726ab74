// A table's children: one statement per list, run inside the table's database; for several
// tables one statement per kind of child, whatever their number.
#include "core/Errors.h"
#include "core/QuoteName.h"
#include "server/ReferentialActionCode.h"
#include "server/tsql/TsqlProvider.h"
#include "server/tsql/TsqlRows.h"
#include "server/tsql/TsqlStatements.h"

namespace vorn::tsql {

using namespace rows;

namespace {

// Readers of one row of each child list; `at` is the column the single table's layout starts
// at (0, or 1 where the row is led by its table's id).
ColumnDef ColumnOf(const Row& row, int at) {
    // Fields are read by fixed offsets from `at`, so the SELECT column order of every columns
    // statement must match these offsets. Moving a column in the SQL shifts every later field.
    ColumnDef def;
    def.position = Int(row, at + 0);
    def.name = Text(row, at + 1);
    def.datatype = Text(row, at + 2);
    def.length = Int(row, at + 3);
    def.precision = Int(row, at + 4);
    def.scale = Int(row, at + 5);
    def.allowNulls = Flag(row, at + 6);
    def.inPrimaryKey = Flag(row, at + 7);
    def.identity = Flag(row, at + 8);
    // Seed and increment are read only for identity columns. Otherwise they keep the ColumnDef
    // defaults, although the statements return 1 for them anyway.
    if (def.identity) {
        def.seed = Int64(row, at + 9);
        def.increment = Int64(row, at + 10);
    }
    def.defaultName = Text(row, at + 11);
    def.defaultOwner = Text(row, at + 12);
    def.ruleName = Text(row, at + 13);
    def.ruleOwner = Text(row, at + 14);
    def.declaredDefaultName = Text(row, at + 15);
    def.declaredDefaultText = Text(row, at + 16);
    return def;
}

// Column `at` holds the index id. It is skipped here, and the callers use it to attach key
// columns.
IndexDef IndexOf(const Row& row, int at) {
    IndexDef def;
    def.name = Text(row, at + 1);
    // The flags combine, so a row with 1, 1, 1, 0, 0, 0 from at+2 to at+7 yields Clustered |
    // Unique | PrimaryKey.
    def.type = (Flag(row, at + 2) ? IndexType::Clustered : 0) |
               (Flag(row, at + 3) ? IndexType::Unique : 0) |
               (Flag(row, at + 4) ? IndexType::PrimaryKey : 0) |
               (Flag(row, at + 5) ? IndexType::UniqueKey : 0) |
               (Flag(row, at + 6) ? IndexType::IgnoreDuplicateKeys : 0) |
               (Flag(row, at + 7) ? IndexType::PadIndex : 0);
    def.fillFactor = Int(row, at + 8);
    def.noRecompute = Flag(row, at + 9);
    def.fileGroup = Text(row, at + 10);
    return def;
}

CheckDef CheckOf(const Row& row, int at) {
    CheckDef def;
    def.name = Text(row, at + 0);
    def.text = Text(row, at + 1);
    def.checked = Flag(row, at + 2);
    def.excludeReplication = Flag(row, at + 3);
    return def;
}

// The text is looked up by the trigger id at column `at`. A trigger absent from `texts` gets the
// empty QString that QHash::value returns.
TriggerDef TriggerOf(const Row& row, int at, const QHash<qint64, QString>& texts) {
    TriggerDef def;
    def.name = Text(row, at + 1);
    def.owner = Text(row, at + 2);
    def.enabled = Flag(row, at + 3);
    def.type = (Flag(row, at + 4) ? TriggerType::Insert : 0) |
               (Flag(row, at + 5) ? TriggerType::Update : 0) |
               (Flag(row, at + 6) ? TriggerType::Delete : 0);
    def.text = texts.value(Int64(row, at + 0));
    return def;
}

ForeignKeyDef ForeignKeyOf(const Row& row, int at) {
    ForeignKeyDef def;
    def.name = Text(row, at + 1);
    def.referencedOwner = Text(row, at + 2);
    def.referencedTable = Text(row, at + 3);
    // Both action columns go through ReferentialActionOfCode. One statement text only ever yields
    // 0 or 1, while the other can also yield 2 and 3.
    def.onDelete = ReferentialActionOfCode(Int(row, at + 4));
    def.onUpdate = ReferentialActionOfCode(Int(row, at + 5));
    def.enabled = Flag(row, at + 6);
    def.notForReplication = Flag(row, at + 7);
    return def;
}

// With an empty owner only the name is quoted, and OBJECT_ID resolves it through the server's own
// name lookup. Otherwise the result is owner and name, each quoted and joined by a dot.
QString TwoPart(const ObjectRef& table) {
    return table.owner.isEmpty()
               ? QuoteName(table.name)
               : QuoteName(table.owner) + QLatin1Char('.') + QuoteName(table.name);
}

// Tables as the table-set statements take them: each quoted two-part name after its length in
// four digits, so no character of a name can split the list.
QString TableSet(const QList<ObjectRef>& tables) {
    QString packed;
    for (const ObjectRef& table : tables) {
        const QString name = TwoPart(table);
        // For example, a quoted two-part name 12 characters long is packed as "0012" followed by
        // the name, so the reader can take exactly 12 characters whatever they contain.
        packed += QStringLiteral("%1").arg(name.size(), 4, 10, QLatin1Char('0')) + name;
    }
    return packed;
}

} // namespace

// The statement runs in table.database, while @table carries only the two-part name.
ExecuteResult TsqlProvider::tableChildren(const char* name, const ObjectRef& table) {
    // The table as OBJECT_ID reads it inside its database: owner and name, each quoted.
    return executeIn(table.database, name, {{"@table", TwoPart(table)}});
}

QList<ColumnDef> TsqlProvider::columns(const ObjectRef& table) {
    QList<ColumnDef> list;
    // If no result set comes back, the result is an empty list rather than an error.
    const QList<ResultSet> sets = Sets(tableChildren(Stmt::Columns, table));
    if (sets.isEmpty())
        return list;
    for (const Row& row : sets[0].rows)
        list.append(ColumnOf(row, 0));
    return list;
}

QList<IndexDef> TsqlProvider::indexes(const ObjectRef& table) {
    QList<IndexDef> list;
    const QList<ResultSet> sets = Sets(tableChildren(Stmt::Indexes, table));
    if (sets.isEmpty())
        return list;
    // Maps each index id to its position in `list`, so key rows in the second set can find their
    // index.
    QHash<qint64, int> byId;
    for (const Row& row : sets[0].rows) {
        byId.insert(Int64(row, 0), static_cast<int>(list.size()));
        list.append(IndexOf(row, 0));
    }
    if (sets.size() > 1)
        for (const Row& row : sets[1].rows) {
            // Key rows for an index that the first set left out are skipped.
            const auto found = byId.constFind(Int64(row, 0));
            if (found == byId.constEnd())
                continue;
            // `columns` and `descending` grow together, so entry i of each describes the same key
            // column.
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
    for (const Row& row : sets[0].rows)
        list.append(CheckOf(row, 0));
    return list;
}

QList<TriggerDef> TsqlProvider::triggers(const ObjectRef& table) {
    QList<TriggerDef> list;
    const QList<ResultSet> sets = Sets(tableChildren(Stmt::Triggers, table));
    if (sets.isEmpty())
        return list;
    // Without a second set every trigger gets an empty text.
    const QHash<qint64, QString> texts =
        sets.size() > 1 ? JoinedTexts(sets[1].rows) : QHash<qint64, QString>();
    for (const Row& row : sets[0].rows)
        list.append(TriggerOf(row, 0, texts));
    return list;
}

QList<ForeignKeyDef> TsqlProvider::foreignKeys(const ObjectRef& table) {
    QList<ForeignKeyDef> list;
    const QList<ResultSet> sets = Sets(tableChildren(Stmt::ForeignKeys, table));
    if (sets.isEmpty())
        return list;
    // Maps each constraint id to its position in `list`, which is how the column pairs in the
    // second set are matched to their key.
    QHash<qint64, int> byId;
    for (const Row& row : sets[0].rows) {
        byId.insert(Int64(row, 0), static_cast<int>(list.size()));
        list.append(ForeignKeyOf(row, 0));
    }
    if (sets.size() > 1)
        for (const Row& row : sets[1].rows) {
            const auto found = byId.constFind(Int64(row, 0));
            if (found == byId.constEnd())
                continue;
            // `columns` and `referencedColumns` are appended in step, so pair i is one referencing
            // column and the column it references.
            list[*found].columns.append(Text(row, 1));
            list[*found].referencedColumns.append(Text(row, 2));
        }
    return list;
}

// Runs five table-set statements, each once however many tables are asked for. Each row is routed
// to its table's entry by the table id in column 0. Because of that leading id, every reader is
// called with `at` 1.
QList<TableChildrenDef> TsqlProvider::tableChildren(const QString& database,
                                                    const QList<ObjectRef>& tables) {
    QList<TableChildrenDef> list;
    // No tables means no statement is run at all.
    if (tables.isEmpty())
        return list;
    const Values values{{"@tables", TableSet(tables)}};

    // Which id each table has, in the order asked: a table that is not there fails the whole
    // read as the server fails a statement naming it.
    const QList<ResultSet> columnSets = Sets(executeIn(database, Stmt::TableSetColumns, values));
    QHash<qint64, int> at; // table id -> position in the answer
    list.reserve(tables.size());
    // The answer is pre-filled in request order with the database set. A table with no children
    // still gets its entry.
    for (const ObjectRef& table : tables) {
        TableChildrenDef children;
        children.table = table;
        children.table.database = database;
        list.append(children);
    }
    if (!columnSets.isEmpty())
        for (const Row& row : columnSets[0].rows) {
            // A position outside the request is ignored instead of indexing past the end.
            const int position = Int(row, 0);
            if (position < 0 || position >= list.size())
                continue;
            // A NULL id means the name did not resolve. The throw happens before any other
            // statement runs, and it carries SQLSTATE 42S02 and native error 208, like the error
            // the server raises.
            if (row.value(1).isNull()) {
                const QString message =
                    QStringLiteral("Invalid object name '%1'.").arg(Text(row, 2));
                throw ESessionError(message, OleCode::Generic,
                                    {Diagnostic{QStringLiteral("42S02"), 208, message}});
            }
            at.insert(Int64(row, 1), position);
        }
    // Returns the entry for the table id in column 0, or null for an id that was not resolved
    // above.
    const auto owner = [&](const Row& row) -> TableChildrenDef* {
        const auto found = at.constFind(Int64(row, 0));
        return found == at.constEnd() ? nullptr : &list[*found];
    };
    if (columnSets.size() > 1)
        for (const Row& row : columnSets[1].rows)
            if (TableChildrenDef* children = owner(row))
                children->columns.append(ColumnOf(row, 1));

    // Index ids repeat across tables: the key columns go by table and index id.
    const QList<ResultSet> indexSets = Sets(executeIn(database, Stmt::TableSetIndexes, values));
    // The key is the table id plus the index id, because index ids like 1 recur in every table.
    // The value is the owning entry and the index's position in it.
    QHash<QPair<qint64, qint64>, std::pair<TableChildrenDef*, int>> indexAt;
    if (!indexSets.isEmpty())
        for (const Row& row : indexSets[0].rows)
            if (TableChildrenDef* children = owner(row)) {
                indexAt.insert({Int64(row, 0), Int64(row, 1)},
                               {children, static_cast<int>(children->indexes.size())});
                children->indexes.append(IndexOf(row, 1));
            }
    if (indexSets.size() > 1)
        for (const Row& row : indexSets[1].rows) {
            const auto found = indexAt.constFind({Int64(row, 0), Int64(row, 1)});
            if (found == indexAt.constEnd())
                continue;
            // Key columns arrive in key order, so they are appended in that order along with their
            // descending flags.
            IndexDef& index = found->first->indexes[found->second];
            index.columns.append(Text(row, 2));
            index.descending.append(Flag(row, 3));
        }

    const QList<ResultSet> checkSets = Sets(executeIn(database, Stmt::TableSetChecks, values));
    if (!checkSets.isEmpty())
        for (const Row& row : checkSets[0].rows)
            if (TableChildrenDef* children = owner(row))
                children->checks.append(CheckOf(row, 1));

    const QList<ResultSet> triggerSets = Sets(executeIn(database, Stmt::TableSetTriggers, values));
    if (!triggerSets.isEmpty()) {
        const QHash<qint64, QString> texts =
            triggerSets.size() > 1 ? JoinedTexts(triggerSets[1].rows) : QHash<qint64, QString>();
        for (const Row& row : triggerSets[0].rows)
            if (TableChildrenDef* children = owner(row))
                children->triggers.append(TriggerOf(row, 1, texts));
    }

    // Constraint ids are unique in the database: the key columns go by constraint id.
    const QList<ResultSet> keySets = Sets(executeIn(database, Stmt::TableSetForeignKeys, values));
    // Keyed by constraint id alone, which is read from column 1 of the first set and column 0 of
    // the second.
    QHash<qint64, std::pair<TableChildrenDef*, int>> keyAt;
    if (!keySets.isEmpty())
        for (const Row& row : keySets[0].rows)
            if (TableChildrenDef* children = owner(row)) {
                keyAt.insert(Int64(row, 1),
                             {children, static_cast<int>(children->foreignKeys.size())});
                children->foreignKeys.append(ForeignKeyOf(row, 1));
            }
    if (keySets.size() > 1)
        for (const Row& row : keySets[1].rows) {
            const auto found = keyAt.constFind(Int64(row, 0));
            if (found == keyAt.constEnd())
                continue;
            ForeignKeyDef& key = found->first->foreignKeys[found->second];
            key.columns.append(Text(row, 1));
            key.referencedColumns.append(Text(row, 2));
        }
    // Entries keep the request order, whatever order the server returned their rows in.
    return list;
}

} // namespace vorn::tsql
