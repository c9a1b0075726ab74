#pragma once

#include "server/ProviderTypes.h"
#include "server/sandbox/SqliteDb.h"

#include <QHash>
#include <QString>
#include <optional>

namespace vorn::sandbox {

// A user table as the catalog of a database file knows it.
struct CatalogTable {
    qint64 id = 0;
    QString owner;
    QString name;
    QString fileGroup;
};

// The table `owner`.`name` (any owner, dbo first, when `owner` is empty).
std::optional<CatalogTable> FindCatalogTable(SqliteDb& db, const QString& owner,
                                             const QString& name);
// As FindCatalogTable; raises error 208 (invalid object name) when there is none.
CatalogTable RequireCatalogTable(SqliteDb& db, const QString& owner, const QString& name);

// The base type of a declared datatype: itself for a base type, the user datatype's base type,
// or empty when the name is neither.
QString BaseTypeOf(SqliteDb& db, const QString& datatype);
// The SQLite column type that keeps the values of a base type with the right affinity.
QString SqliteColumnType(const QString& baseType);
// The DEFAULT of a column's data table for its declared or bound default ("('USA')" -> 'USA',
// "(getdate())" -> datetime('now', 'localtime'), "(dateadd(day,(30),getdate()))" -> the
// session's own dateadd): SQLite evaluates it for each row an INSERT leaves the column out of,
// with the functions the sandbox registers on its connections. A default the sandbox cannot
// evaluate becomes a call that fails such an INSERT with "The sandbox server does not support
// the default ..." (kNotSupportedError), so no row is written without it. Empty for no default.
QString SqliteDefaultExpression(SqliteDb& db, const CatalogTable& table, const QString& column,
                                const QString& tsqlText);
// An expression as the server stores it: in one pair of parentheses ("[Price] >= 0" ->
// "([Price] >= 0)").
QString StoredExpression(const QString& text);
// Whether SQLite can evaluate a check constraint's expression over the data table.
bool SqliteCanEvaluate(SqliteDb& db, const CatalogTable& table, const QString& expression);

// How the columns of the rebuilt data table are filled from the old one: by default a column
// takes the old column of the same name; an entry here gives the SQL expression instead (for a
// new column: "NULL", or an identity numbering); a column with neither takes its default.
using ColumnFill = QHash<QString, QString>;

// Re-creates the data table of `table` from the catalog (columns, declared defaults, enforced
// check constraints, indexes, identity) and copies its rows. Check constraints are validated on
// the copied rows only when `validateChecks` is set. Runs inside the caller's transaction.
void RebuildDataTable(SqliteDb& db, const CatalogTable& table, const ColumnFill& fill,
                      bool validateChecks);

// Creates the SQLite index of a catalog index on the data table.
void CreateDataIndex(SqliteDb& db, const CatalogTable& table, const IndexDef& index);
void DropDataIndex(SqliteDb& db, const CatalogTable& table, const QString& indexName);

// Whether the table has rows of its own in SQLite (system tables are catalog only).
bool HasDataTable(SqliteDb& db, const CatalogTable& table);
// The rows of the data table and an estimate of the 8 KB pages they fill, for the DBCC-style
// reports.
qint64 DataRowCount(SqliteDb& db, const CatalogTable& table);
qint64 DataPageCount(SqliteDb& db, const CatalogTable& table);

// Writes the rows of `select` as delimited text to the bulk copy's file: written whole to a
// temporary file and renamed into place. Returns the rows written.
qint64 WriteDelimitedFile(SqliteDb& db, const QString& select, const BulkCopyDef& copy);

} // namespace vorn::sandbox
