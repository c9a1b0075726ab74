#pragma once

#include "server/ProviderTypes.h"
#include "server/sandbox/SqliteDb.h"

#include <QHash>
#include <QList>

namespace vorn::sandbox {

// The children of user tables as the catalog of a database file keeps them, read for any number
// of tables with one query per kind (a table pane with many tables selected costs what one
// table costs). Each result maps a table's catalog id to its children in the order the server
// lists them; a table without children of a kind has no entry.
QHash<qint64, QList<ColumnDef>> CatalogColumnsOf(SqliteDb& db, const QList<qint64>& tableIds);
// Indexes (only the one named `onlyName` when it is not empty).
QHash<qint64, QList<IndexDef>> CatalogIndexesOf(SqliteDb& db, const QList<qint64>& tableIds,
                                                const QString& onlyName = {});
QHash<qint64, QList<CheckDef>> CatalogChecksOf(SqliteDb& db, const QList<qint64>& tableIds);
QHash<qint64, QList<TriggerDef>> CatalogTriggersOf(SqliteDb& db, const QList<qint64>& tableIds);
QHash<qint64, QList<ForeignKeyDef>> CatalogForeignKeysOf(SqliteDb& db,
                                                         const QList<qint64>& tableIds);

} // namespace vorn::sandbox
