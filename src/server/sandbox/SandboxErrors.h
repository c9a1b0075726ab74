#pragma once

#include <QList>
#include <QString>
#include <utility>

namespace vorn::sandbox {

// Raises the error a SQL Server would give: its native number and message (as a data-layer
// ESessionError, so callers see the same codes, numbers and texts as from a real server).
// Permission errors (229, 230, 262, 297, 300, 916, 15247) carry the permission-denied code.
[[noreturn]] void RaiseServerError(int number, const QString& message);
// Several errors of one failing statement, in the server's order (the first one's number is the
// error's number): "The object 'IX' is dependent on column 'c'." then "ALTER TABLE ALTER COLUMN
// c failed because one or more objects access this column.".
[[noreturn]] void RaiseServerErrors(const QList<std::pair<int, QString>>& errors);

// The common ones, with SQL Server's wording.
[[noreturn]] void RaiseAlreadyExists(const QString& name);                         // 2714
[[noreturn]] void RaiseCannotDrop(const QString& kind, const QString& name);       // 3701
[[noreturn]] void RaisePrincipalExists(const QString& name);                       // 15023
[[noreturn]] void RaisePrincipalMissing(const QString& kind, const QString& name); // 15151
// The one error number of every "The sandbox server does not support ..." refusal, wherever it
// is raised (catalog code, interpreter, a function inside a query), so callers and tests can tell
// a refusal from a server error by its number alone.
inline constexpr int kNotSupportedError = 40000;

// A construct the sandbox cannot run as a server would: "The sandbox server does not support
// <construct>." (so it never gives a different answer than a server).
[[noreturn]] void RaiseNotSupported(const QString& construct);
[[noreturn]] void RaisePermissionDenied(const QString& permission, const QString& object,
                                        const QString& database); // 229

} // namespace vorn::sandbox
