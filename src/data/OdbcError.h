#pragma once

#include "data/Session.h"

#include <sql.h>
#include <sqlext.h>

namespace vorn {

// Every diagnostic record of an ODBC handle, messages cleaned of driver prefixes.
QList<Diagnostic> ReadDiagnostics(SQLSMALLINT handleType, SQLHANDLE handle);

// "[FreeTDS][SQL Server]Invalid object name 'x'." → "Invalid object name 'x'."
QString CleanDriverMessage(QString message);

// The OLE-style code for a failure with these records.
quint32 MapOleCode(const QList<Diagnostic>& diagnostics);

// Whether a record is informational (class 01: PRINT, DBCC output, warnings) rather than an
// error.
bool IsInformational(const Diagnostic& diagnostic);

// The record that explains a failure best: the one behind the mapped code, else the server's
// own error, else the driver's first error. Null when there is no record.
const Diagnostic* PrimaryDiagnostic(const QList<Diagnostic>& diagnostics);

// The exception for a failed call: the first error record's text, the mapped code, all records.
// fallback is the message when the driver gave no record.
[[noreturn]] void ThrowDiagnostics(QList<Diagnostic> diagnostics, const QString& fallback);

// Raises for a failed call on a handle (anything but SQL_SUCCESS, SQL_SUCCESS_WITH_INFO and
// SQL_NO_DATA).
void CheckOdbc(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const char* what);

} // namespace vorn
