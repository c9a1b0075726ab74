#include "server/sandbox/SandboxCatalogReads.h"
#include "server/sandbox/SandboxProvider.h"
#include "server/sandbox/SandboxTableData.h"

namespace vorn::sandbox {

// One provider call for any number of tables: the tables are found by name, then each kind of
// child is read for all of them with one catalog query.
QList<TableChildrenDef> SandboxProvider::tableChildren(const QString& database,
                                                       const QList<ObjectRef>& tables) {
    requireConnected();
    SqliteDb& db = databaseDb(database);
    QList<qint64> ids;
    ids.reserve(tables.size());
    for (const ObjectRef& ref : tables)
        ids.append(RequireCatalogTable(db, ref.owner, ref.name).id);
    const auto columns = CatalogColumnsOf(db, ids);
    const auto indexes = CatalogIndexesOf(db, ids);
    const auto checks = CatalogChecksOf(db, ids);
    const auto triggers = CatalogTriggersOf(db, ids);
    const auto foreignKeys = CatalogForeignKeysOf(db, ids);
    QList<TableChildrenDef> list;
    list.reserve(tables.size());
    for (qsizetype i = 0; i < tables.size(); ++i) {
        const qint64 id = ids.at(i);
        TableChildrenDef children;
        children.table = tables.at(i);
        children.table.database = database;
        children.columns = columns.value(id);
        children.indexes = indexes.value(id);
        children.checks = checks.value(id);
        children.triggers = triggers.value(id);
        children.foreignKeys = foreignKeys.value(id);
        list.append(children);
    }
    return list;
}

} // namespace vorn::sandbox
