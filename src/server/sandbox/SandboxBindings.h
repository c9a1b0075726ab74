#pragma once

#include "server/sandbox/SqliteDb.h"

#include <QString>

namespace vorn::sandbox {

// Defaults and rules bound to columns (sp_bindefault, sp_bindrule, or through a user datatype)
// act on the data tables as on a server: a column without a declared default takes its bound
// default when an INSERT leaves it out, and every value an INSERT or UPDATE writes to a column
// with a bound rule is checked against the rule (error 513; NULL never conflicts, the column's
// nullability decides). The defaults live in the data tables' column definitions; the rules in
// SQLite triggers named "rule#<table id>#<column>#insert|update".

// The value of a default or the condition of a rule from the statement the catalog keeps
// ("CREATE DEFAULT [dbo].[Zero] AS 0" -> "0"); the text itself when it is no such statement.
QString BoundObjectExpression(const QString& storedText);

// Re-creates the rule triggers of every data table of the database from the catalog. Every
// rebuild of a data table ends with it.
void SyncRuleTriggers(SqliteDb& db);

// Brings the data tables in line with the catalog's bindings after a default or rule was bound
// or unbound: tables whose columns' defaults changed are rebuilt, the rule triggers re-created.
void SyncBindings(SqliteDb& db);

} // namespace vorn::sandbox
