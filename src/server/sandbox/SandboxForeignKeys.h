#pragma once

#include "server/sandbox/SandboxTableData.h"

#include <QString>

namespace vorn::sandbox {

// Foreign keys of the sandbox. The catalog keeps each as an object of type 'F' of its table
// with its referenced table, actions and column pairs; the data tables enforce the enabled ones
// through SQLite triggers (checks of inserted and updated rows, and the ON DELETE / ON UPDATE
// action of referenced rows) that raise SQL Server's error 547 texts.

// Re-creates the enforcing triggers of every enabled foreign key of the database. Every change
// to a data table, a foreign key or a table's existence ends with it (a rebuilt data table
// loses the triggers SQLite kept on it).
void SyncForeignKeyTriggers(SqliteDb& db);

// The first foreign key of another table that references `table`, as "owner.table" of the
// referencing table and the key's name; empty when there is none. Self-references do not count
// when `includeSelf` is false (dropping a table drops its own keys with it).
QString ReferencingForeignKey(SqliteDb& db, const CatalogTable& table, bool includeSelf);

// The name of a foreign key that uses `column` of `table`, as a referencing column or as a
// referenced one; empty when none does.
QString ForeignKeyUsingColumn(SqliteDb& db, const CatalogTable& table, const QString& column);

// Drops the foreign key `name` of `table` (error 3728 when it has none of that name), or turns
// its enforcement on or off (error 4917); both re-create the enforcing triggers.
void DropCatalogForeignKey(SqliteDb& db, const CatalogTable& table, const QString& name);
void EnableCatalogForeignKey(SqliteDb& db, const CatalogTable& table, const QString& name,
                             bool enabled);

// Whether the message is one of the foreign key conflicts the enforcing triggers raise.
bool IsForeignKeyConflict(const QString& message);

} // namespace vorn::sandbox
