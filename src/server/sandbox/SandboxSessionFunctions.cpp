// The session's functions about its databases' ids: a database's id is its row in the server's
// list of databases, as master.dbo.sysdatabases shows it (dbid).
#include "server/sandbox/SandboxSession.h"

#include "server/sandbox/SandboxProvider.h"
#include "server/sandbox/SqliteDb.h"

#include <sqlite3.h>

namespace vorn::sandbox {

namespace {

void SetResult(sqlite3_context* context, const QVariant& value) {
    if (value.isNull())
        return sqlite3_result_null(context);
    if (value.typeId() == QMetaType::QString) {
        const QByteArray text = value.toString().toUtf8();
        return sqlite3_result_text(context, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    sqlite3_result_int64(context, value.toLongLong());
}

} // namespace

// DB_ID(): the current database's id; DB_ID(name): that database's, NULL for none.
void SandboxSession::SqlDbId(sqlite3_context* context, int count, sqlite3_value** values) {
    auto* self = static_cast<SandboxSession*>(sqlite3_user_data(context));
    if (count > 0 && sqlite3_value_type(values[0]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    const QString name =
        count > 0 ? QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(values[0])))
                  : self->m_current;
    try {
        SetResult(context, self->m_provider->serverDb().scalar(
                               QStringLiteral("SELECT rowid FROM sb_databases WHERE name = ? "
                                              "COLLATE NOCASE"),
                               {name}));
    } catch (const std::exception& e) {
        sqlite3_result_error(context, e.what(), -1);
    }
}

// DB_NAME(id): the name of the database with that id, NULL for none.
void SandboxSession::SqlDbNameOfId(sqlite3_context* context, int, sqlite3_value** values) {
    auto* self = static_cast<SandboxSession*>(sqlite3_user_data(context));
    if (sqlite3_value_type(values[0]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    try {
        SetResult(context, self->m_provider->serverDb().scalar(
                               QStringLiteral("SELECT name FROM sb_databases WHERE rowid = ?"),
                               {qint64(sqlite3_value_int64(values[0]))}));
    } catch (const std::exception& e) {
        sqlite3_result_error(context, e.what(), -1);
    }
}

} // namespace vorn::sandbox
