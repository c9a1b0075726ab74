#pragma once

#include <QString>

namespace vorn::sandbox {

// The system tables and views a session reads that the catalog has no data table for (or whose
// columns the catalog's own view lacks): sysobjects with type and parent_obj, the
// INFORMATION_SCHEMA views TABLES, COLUMNS, ROUTINES and VIEWS, and sys.objects, sys.tables,
// sys.views, sys.columns, sys.schemas and sys.indexes. Each is a SELECT over the database file's
// own catalog tables, so it always tells what the catalog holds.
//
// `owner`.`name` as a statement names it (empty owner: dbo); `catalog` is the SQLite schema of
// the database's file with its dot ("" for the current database, "\"db#X\"." for another);
// `database` its name. Returns the parenthesised SELECT, or empty when the name is none of them.
QString SystemViewSelect(const QString& owner, const QString& name, const QString& catalog,
                         const QString& database);

// sys.databases over the session's copy of the database list (`databaseList`, its SQLite name).
QString SysDatabasesSelect(const QString& databaseList);

} // namespace vorn::sandbox
