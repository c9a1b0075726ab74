#pragma once

#include <QString>
#include <QStringList>

namespace vorn {

class Session;

// Runs a stored procedure with positional string input parameters, in the order of values, and
// expects nothing back. Every call binds exactly the values given. Errors propagate as
// ESessionError. procName is the program's own ("dbo.sp_rename"), never user text.
void ExecStoredProc(Session& session, const QString& procName, const QStringList& values);

// The text ExecStoredProc sends: "{call procName(?, ?)}" with one marker per value.
QString StoredProcCallText(const QString& procName, qsizetype valueCount);

} // namespace vorn
