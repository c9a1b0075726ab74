#pragma once

#include <QString>

namespace vorn::sandbox {

// The sandbox keeps one SQLite file for the server and one per database. These are their
// catalogs, created when a file is new (CREATE ... IF NOT EXISTS, so opening an existing file
// changes nothing). Names compare case-insensitively (COLLATE NOCASE), as on a server with the
// default collation.
QString ServerCatalogSchema();
QString DatabaseCatalogSchema();

// The SQLite table that holds the rows of a user table: owner and name joined so that two
// owners' tables of the same name never collide ("dbo.Books").
QString DataTableName(const QString& owner, const QString& name);

// The temporary table that holds a trigger's inserted or deleted rows (`rows` one of those
// two words) at one nesting level, so that a trigger fired from a trigger has its own. The name
// has no dot, so it never collides with a data table.
QString TriggerRowsTable(const char* rows, int level);

} // namespace vorn::sandbox
