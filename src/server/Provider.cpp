#include "server/Provider.h"

#include "core/Errors.h"

namespace vorn {

QString EngineDisplayName(ServerEngine engine) {
    switch (engine) {
    case ServerEngine::SqlDatabase:
        return QStringLiteral("Azure SQL Database");
    case ServerEngine::ManagedInstance:
        return QStringLiteral("Azure SQL Managed Instance");
    case ServerEngine::SqlServer:
        break;
    }
    return QStringLiteral("SQL Server");
}

// Providers that have not learnt foreign keys yet say so with the code the windows use to
// disable an action, rather than answering an empty list that would read as "none".
QList<ForeignKeyDef> Provider::foreignKeys(const ObjectRef& table) {
    throw EOleException(
        QStringLiteral("Foreign keys of %1.%2 are not available from this server yet.")
            .arg(table.owner, table.name),
        OleCode::NotImplemented);
}

void Provider::addForeignKey(const ObjectRef& table, const ForeignKeyDef&) {
    throw EOleException(
        QStringLiteral("Adding foreign keys to %1.%2 is not available on this server yet.")
            .arg(table.owner, table.name),
        OleCode::NotImplemented);
}

QList<TableChildrenDef> Provider::tableChildren(const QString& database,
                                                const QList<ObjectRef>& tables) {
    QList<TableChildrenDef> list;
    list.reserve(tables.size());
    for (ObjectRef table : tables) {
        table.database = database;
        TableChildrenDef children;
        children.table = table;
        children.columns = columns(table);
        children.indexes = indexes(table);
        children.checks = checks(table);
        children.triggers = triggers(table);
        // A provider without foreign keys raises "not implemented" here: the whole answer would
        // otherwise read as "no foreign keys", and the caller falls back to asking per table.
        children.foreignKeys = foreignKeys(table);
        list.append(children);
    }
    return list;
}

} // namespace vorn
