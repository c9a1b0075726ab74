#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace vorn::sandbox {

class SandboxProvider;

// The reporting procedures a DBA types (sp_help, sp_helptext, sp_helpindex, sp_who, sp_tables,
// sp_columns) with the server's result layouts. Each is answered as a batch of SELECTs of the
// catalog's values written as literals (and PRINTs for the server's messages), which the session
// runs like any other batch, so its results stream and its columns are described as usual.

// The parameter names of a reporting procedure in order (empty: not one of them).
QStringList ReportProcedureParameters(const QString& name);

// The batch that answers `name` (lower case) with `values` by position (empty: not given);
// nullopt when it is not a reporting procedure. Raises the server's errors (15009, 15197, ...).
std::optional<QString> ReportProcedureBatch(SandboxProvider& provider, const QString& database,
                                            const QString& user, const QString& name,
                                            const QStringList& values);

} // namespace vorn::sandbox
