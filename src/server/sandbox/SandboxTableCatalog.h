#pragma once

#include "server/ProviderTypes.h"
#include "server/sandbox/SandboxTableData.h"
#include "server/sandbox/SqliteDb.h"

#include <QString>

namespace vorn::sandbox {

// Completes and checks a column as the server would on CREATE TABLE / ALTER TABLE ADD and ALTER
// COLUMN: its datatype must exist, identity needs an integer type, lengths and precisions get
// their defaults. `tableName` is for the messages.
ColumnDef NormalizeColumn(SqliteDb& db, ColumnDef column, const QString& tableName);

// Removes an index from the catalog (with its key constraint object) and its SQLite index.
void DeleteIndex(SqliteDb& db, const CatalogTable& table, const IndexDef& index);

// Whether a stored expression (a check constraint's) names the column, bare or bracketed.
bool MentionsColumn(const QString& text, const QString& column);

} // namespace vorn::sandbox
