#include "core/QuoteName.h"
#include "server/Datatypes.h"
#include "server/script/DdlScripter.h"
#include "server/script/ExistenceChecks.h"
#include "server/script/ScriptText.h"
#include "server/script/ScriptWriter.h"
#include "server/script/TableParts.h"

#include <QStringList>

// The table and its children: one CREATE TABLE with its columns, declared defaults and key
// constraints, then the statements that need the table to exist (checks, foreign keys, indexes,
// triggers, bindings), each part only when its flag asks for it.
namespace vorn {

namespace {

bool IsKey(const IndexDef& index) {
    return index.type & (IndexType::PrimaryKey | IndexType::UniqueKey);
}

// Whether the options script this key as a constraint (primary and unique keys have a flag each).
bool KeyAsConstraint(const IndexDef& index, const ScriptOptions& options) {
    return options.has((index.type & IndexType::PrimaryKey) ? ScriptFlag::PrimaryKeys
                                                            : ScriptFlag::UniqueKeys);
}

// Whether the index flags ask for this index as a CREATE INDEX statement.
bool IndexScripted(const IndexDef& index, const ScriptOptions& options) {
    if (IsKey(index))
        return !KeyAsConstraint(index, options) && options.has(ScriptFlag::KeyIndexes);
    return options.has((index.type & IndexType::Clustered) ? ScriptFlag::ClusteredIndexes
                                                           : ScriptFlag::NonClusteredIndexes);
}

// TEXTIMAGE_ON is refused for a table without large-value columns.
bool HasLargeValues(const QList<ColumnDef>& columns) {
    for (const ColumnDef& column : columns) {
        const int index = DatatypeIndex(column.datatype);
        if (index == 8 || index == 12 || index == 21 || column.length < 0 ||
            column.datatype.compare(QLatin1String("xml"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

const UserDatatypeDef* UserDatatypeOf(const TableDefinition& table, const ColumnDef& column) {
    for (const UserDatatypeDef& type : table.userDatatypes)
        if (type.name.compare(column.datatype, Qt::CaseInsensitive) == 0)
            return &type;
    return nullptr;
}

} // namespace

QString ScriptTable(const TableDefinition& definition, const ScriptOptions& options) {
    const TableDef& table = definition.table;
    const QString name = options.newName.isEmpty() ? table.name : options.newName;
    const TableParts parts(table, name, definition.databaseCollation, options);
    const ScriptDialect dialect = options.dialect;
    ScriptWriter writer(options);
    writer.header(QStringLiteral("Table"), script::ObjectName(table.owner, name, true));

    if (options.drops())
        writer.add(QStringLiteral("DROP TABLE ") + parts.tableName(),
                   options.checks() ? script::ObjectExists(dialect, script::CatalogObject::Table,
                                                           parts.tableName())
                                    : QString());
    if (options.creates()) {
        QStringList lines;
        for (const ColumnDef& column : definition.columns)
            lines.append(parts.columnText(column, options.has(ScriptFlag::ColumnDefaults)));
        for (const IndexDef& index : definition.indexes)
            if (IsKey(index) && KeyAsConstraint(index, options))
                lines.append(parts.keyConstraintText(index));
        QString create = QStringLiteral("CREATE TABLE %1 (\n    %2\n)")
                             .arg(parts.tableName(), lines.join(QStringLiteral(",\n    ")));
        if (!table.fileGroup.isEmpty())
            create += QStringLiteral(" ON ") + QuoteName(table.fileGroup);
        if (!table.textFileGroup.isEmpty() && HasLargeValues(definition.columns))
            create += QStringLiteral(" TEXTIMAGE_ON ") + QuoteName(table.textFileGroup);
        writer.add(create, options.checks()
                               ? script::Not(script::ObjectExists(
                                     dialect, script::CatalogObject::Table, parts.tableName()))
                               : QString());
    }
    if (options.has(ScriptFlag::CheckConstraints))
        for (const CheckDef& check : definition.checks)
            parts.addCheck(writer, check);
    // Indexes before foreign keys: a key that references its own table needs its unique index.
    for (const IndexDef& index : definition.indexes)
        if (IndexScripted(index, options))
            parts.addIndex(writer, index);
    if (options.has(ScriptFlag::ForeignKeys))
        for (const ForeignKeyDef& foreignKey : definition.foreignKeys)
            parts.addForeignKey(writer, foreignKey);
    if (options.has(ScriptFlag::Triggers))
        for (const TriggerDef& trigger : definition.triggers)
            parts.addTrigger(writer, trigger);
    if (options.has(ScriptFlag::Bindings))
        for (const ColumnDef& column : definition.columns)
            parts.addBindings(writer, column, UserDatatypeOf(definition, column));
    return writer.text();
}

QString ScriptColumn(const TableDef& table, const ColumnDef& column,
                     const QString& databaseCollation, const ScriptOptions& options) {
    const TableParts parts(table, table.name, databaseCollation, options);
    ScriptWriter writer(options);
    writer.header(QStringLiteral("Column"), script::ObjectName(table.owner, table.name, true) +
                                                QLatin1Char('.') + QuoteName(column.name));
    const QString exists = script::ColumnExists(options.dialect, parts.tableName(), column.name);
    if (options.drops()) {
        // A column's DEFAULT constraint has to go before the column can.
        if (!column.declaredDefaultName.isEmpty())
            parts.dropConstraint(writer, column.declaredDefaultName);
        writer.add(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2")
                       .arg(parts.tableName(), QuoteName(column.name)),
                   options.checks() ? exists : QString());
    }
    if (options.creates())
        writer.add(QStringLiteral("ALTER TABLE %1 ADD %2")
                       .arg(parts.tableName(), parts.columnText(column, true)),
                   options.checks() ? script::Not(exists) : QString());
    if (options.has(ScriptFlag::Bindings))
        parts.addBindings(writer, column);
    return writer.text();
}

QString ScriptIndex(const TableDef& table, const IndexDef& index, const ScriptOptions& options) {
    const TableParts parts(table, table.name, {}, options);
    ScriptWriter writer(options);
    writer.header(IsKey(index) ? QStringLiteral("Key") : QStringLiteral("Index"),
                  QuoteName(index.name));
    if (options.drops())
        parts.dropIndex(writer, index);
    if (options.creates()) {
        if (IsKey(index))
            parts.addKeyConstraint(writer, index);
        else
            parts.addIndex(writer, index);
    }
    return writer.text();
}

QString ScriptCheck(const TableDef& table, const CheckDef& check, const ScriptOptions& options) {
    const TableParts parts(table, table.name, {}, options);
    ScriptWriter writer(options);
    writer.header(QStringLiteral("Check"), script::ObjectName(table.owner, check.name, true));
    if (options.drops())
        parts.dropConstraint(writer, check.name);
    if (options.creates())
        parts.addCheck(writer, check);
    return writer.text();
}

QString ScriptForeignKey(const TableDef& table, const ForeignKeyDef& foreignKey,
                         const ScriptOptions& options) {
    const TableParts parts(table, table.name, {}, options);
    ScriptWriter writer(options);
    writer.header(QStringLiteral("ForeignKey"),
                  script::ObjectName(table.owner, foreignKey.name, true));
    if (options.drops())
        parts.dropConstraint(writer, foreignKey.name);
    if (options.creates())
        parts.addForeignKey(writer, foreignKey);
    return writer.text();
}

QString ScriptTrigger(const TableDef& table, const TriggerDef& trigger,
                      const ScriptOptions& options) {
    const TableParts parts(table, table.name, {}, options);
    ScriptWriter writer(options);
    const QString owner = trigger.owner.isEmpty() ? table.owner : trigger.owner;
    writer.header(QStringLiteral("Trigger"), script::ObjectName(owner, trigger.name, true));
    if (options.drops()) {
        const QString name = parts.ownedName(owner, trigger.name);
        writer.add(QStringLiteral("DROP TRIGGER ") + name,
                   options.checks()
                       ? script::ObjectExists(options.dialect, script::CatalogObject::Trigger, name)
                       : QString());
    }
    if (options.creates())
        parts.addTrigger(writer, trigger);
    return writer.text();
}

} // namespace vorn
