#pragma once

#include <QString>
#include <QVariant>

struct sqlite3;

namespace vorn::sandbox {

// What the server functions that depend on the session ask it.
class SqlFunctionHost {
public:
    virtual ~SqlFunctionHost() = default;
    // USER_NAME(): the login's user in the current database; SUSER_SNAME(): the login.
    virtual QString sqlUserName() = 0;
    virtual QString sqlLoginName() = 0;
    // OBJECT_ID('[db.][owner.]name'): the catalog id, null when there is no such object;
    // OBJECT_NAME(id): the name in the current database, null for none.
    virtual QVariant sqlObjectId(const QString& name) = 0;
    virtual QVariant sqlObjectName(qint64 id) = 0;
};

// Registers on a session's connection the T-SQL functions SQLite lacks, under the names the
// rewrite calls them by: tsql_convert('type', value[, style]) for CONVERT and CAST, dateadd,
// datediff, datepart and datename with the date part as a string, charindex, datalength(value,
// wide) (wide: 1 for Unicode text, 0 for single-byte, -1 unknown), newid, user_name,
// suser_sname, object_id, object_name, tsql_divisor(value) (the divisor of '/' and '%', which
// fails for a zero) and tsql_unsupported(message) (fails with the message: a column default the
// sandbox cannot evaluate). Failures carry the server's message. Registered on the session's
// connections and on the provider's own database files, which the data tables' defaults call.
void RegisterSqlFunctions(sqlite3* db, SqlFunctionHost* host);

// The value CONVERT(type, value, style) gives, as SQLite keeps it; raises std::runtime_error
// with the server's message when the value does not convert. Exposed for the tests.
QVariant ConvertSqlValue(const QString& type, const QVariant& value, int style = -1);

} // namespace vorn::sandbox
