#pragma once

#include "data/Session.h"

#include <QString>
#include <QVariant>

struct sqlite3_stmt;
struct sqlite3_value;

// What the sandbox session hands back from SQLite: columns described as the server describes
// them, values of the kinds the data layer promises, and SQLite's failures as server errors.
namespace vorn::sandbox {

// A column of a declared T-SQL type ("int", "nvarchar", "money", "nvarchar(128)", or one of
// SQLite's own type names): its kind, type name, size, precision and scale.
ColumnInfo SqlColumn(const QString& name, const QString& declaredType, qint64 length = 0,
                     int precision = 0, int scale = 0, bool nullable = true);

// A column SQLite computes (no declared type), by the storage class of its first value.
ColumnInfo ComputedColumn(const QString& name, const QVariant& firstValue, bool hasRows);

// Without TZ in the environment the C library checks /etc/localtime again (a stat per call) on
// every local-time conversion, which made reading date-time columns several times slower than
// the rest of a row. Sets TZ to ":/etc/localtime" (the same zone, read once) when TZ is unset;
// called once as the first session opens, before its rows are read. Later changes of the
// system's zone are then seen by a new process only.
void PinLocalTimeZone();

// A value as SQLite keeps it, converted to what the column's kind promises (see Row).
QVariant ColumnValue(const QVariant& raw, const ColumnInfo& column);
// The same value read straight from SQLite's value: ColumnValue(ReadSqliteValue(value), column)
// without the QVariant between, and text read in SQLite's own UTF-8 rather than translated to
// UTF-16 by SQLite first. This is the loop every fetched cell goes through.
QVariant FetchedColumnValue(sqlite3_value* value, const ColumnInfo& column);

// SQLite's message as the server's error: number, SQLSTATE and wording of the server's error
// for the same fault where there is one ("no such table: x" -> 208 "Invalid object name 'x'.").
ESessionError SqliteFailure(const QString& sqliteMessage);

// The error of a statement stopped by a cancel and of one that ran past the query timeout.
ESessionError CancelledFailure();
ESessionError TimeoutFailure();

} // namespace vorn::sandbox
