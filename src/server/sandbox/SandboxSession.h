#pragma once

#include "data/ResolvedConnection.h"
#include "data/Session.h"
#include "server/ProviderTypes.h"
#include "server/sandbox/SandboxSqlFunctions.h"
#include "server/sandbox/SandboxSqlRewrite.h"

#include <QHash>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>

struct sqlite3;
struct sqlite3_context;
struct sqlite3_stmt;
struct sqlite3_value;

namespace vorn::sandbox {

class SandboxProvider;
class SandboxSqlStatement;

// How a sandbox session logs in: the values of its connection string.
struct SandboxLogin {
    QString userName;
    QString password;
    bool integratedSecurity = false;
    QString initialCatalog; // empty: master
};

// The program's query connection to the sandbox server. T-SQL runs on the SQLite file of the
// current database with the rewrites SandboxSqlRewrite.h describes; another database named by a
// three-part name is attached for as long as the session stays in the current one. The login is
// checked as the sandbox's provider checks it, and a database the login may not use is refused.
// The list of databases reads from master.dbo.sysdatabases, with has_dbaccess(name) telling
// which ones the login may use.
class SandboxSession final : public Session, private SqlNameResolver, private SqlFunctionHost {
public:
    // Logs in to the sandbox in `folder` (default: <settings folder>/sandbox). queryTimeout in
    // seconds, 0 for none. Raises ESessionError: a login that fails (OleCode::LoginFailed, native
    // 18456) and an initial catalog the login may not use (OleCode::LoginFailed, native 4060).
    explicit SandboxSession(const SandboxLogin& login, int queryTimeout = 0,
                            const QString& folder = {});
    ~SandboxSession() override;

    std::unique_ptr<Statement> prepare(const QString& text) override;
    QString currentDatabase() override;
    void cancel() override;
    void close() override;
    bool isOpen() const override { return m_db != nullptr; }

    // The login the session runs as ("BUILTIN\Administrators" for integrated security).
    const QString& loginName() const { return m_login; }

private:
    friend class SandboxSqlStatement;

    QString tableName(const QString& database, const QString& owner, const QString& name) override;
    bool isDatabase(const QString& name) override;
    void requireAccess(const QString& database, const QString& owner, const QString& name,
                       const QString& privilege) override;
    QString columnType(const QString& database, const QString& owner, const QString& table,
                       const QString& column) override;
    QStringList insertColumns(const QString& database, const QString& owner,
                              const QString& table) override;
    // The table or view's owner, catalog id, type and name as the catalog spells it, in its
    // database (empty for none); without an owner, the user's own before dbo's.
    QVariantList catalogObject(const QString& database, const QString& owner, const QString& name);

    QString sqlUserName() override;
    QString sqlLoginName() override { return m_login; }
    QVariant sqlObjectId(const QString& name) override;
    QVariant sqlObjectName(qint64 id) override;

    sqlite3* handle() const;
    // Makes `name` the current database: error 911 when there is none, 916 when the login may
    // not use it (both as a failed login, 4060, at login).
    void switchDatabase(const QString& name, bool atLogin);
    void openFile(const QString& path);
    void closeFile();
    // The schema another database is attached as, attaching it first.
    QString attach(const QString& database);
    // Fills the session's copy of master.dbo.sysdatabases; returns its SQLite name.
    QString refreshDatabaseList();
    // The same for master.dbo.syslanguages from the server's languages.
    QString refreshLanguageList();
    // The database a SQLite schema ("main", "db#<name>") stands for; empty for others.
    QString databaseOfSchema(const QString& schema) const;
    // The columns of a result as the server describes them: declared types from the catalog of
    // the tables they come from, else the type the statement says (SandboxSql::columnTypes),
    // else from SQLite's declarations or the first row's values.
    QList<ColumnInfo> describeColumns(sqlite3_stmt* statement, const QVariantList& firstRow,
                                      bool hasRows, const QStringList& statedTypes = {});

    // Statements say when they run, so cancel() can reach them from another thread.
    void setRunning(SandboxSqlStatement* statement);
    void forget(SandboxSqlStatement* statement);
    // One result stream at a time: a new statement discards what others left unread.
    void closeOtherResults(SandboxSqlStatement* keep);
    void report(ExecuteStatus status) const { reportExecuteComplete(status); }
    // The query timeout starts counting / stops; whether it ran out since it started.
    void startClock();
    void stopClock();
    bool timedOut() const { return m_timedOut; }

    static void SqlHasDbAccess(sqlite3_context* context, int count, sqlite3_value** values);
    static void SqlLen(sqlite3_context* context, int count, sqlite3_value** values);
    static void SqlDbName(sqlite3_context* context, int count, sqlite3_value** values);
    // DB_ID([name]) and DB_NAME(id): the databases by their ids (SandboxSessionFunctions.cpp).
    static void SqlDbId(sqlite3_context* context, int count, sqlite3_value** values);
    static void SqlDbNameOfId(sqlite3_context* context, int count, sqlite3_value** values);
    static int Progress(void* session);

    std::unique_ptr<SandboxProvider> m_provider;
    ServerInfo m_info;
    int m_spid = 0;
    QString m_login;
    QString m_current;
    // The owner of the procedure or trigger running now (empty in a batch): objects of the same
    // owner it names are used without a permission check, as on a server.
    QString m_chainOwner;
    // The nesting level of the trigger running now (0: none): the names inserted and deleted
    // stand for that level's rows, so a trigger fired from a trigger sees its own.
    int m_triggerLevel = 0;
    int m_queryTimeout = 0;
    sqlite3* m_db = nullptr;
    QHash<QString, QString> m_attached; // schema by lower-cased database name
    int m_droppedSeen = 0; // SandboxProvider::DatabasesDropped() when m_attached was checked
    std::atomic<std::chrono::steady_clock::rep> m_deadline = 0; // 0: no clock running
    std::atomic<bool> m_timedOut = false;
    mutable std::mutex m_mutex; // guards m_db against cancel(), m_running and m_statements
    SandboxSqlStatement* m_running = nullptr;
    // Session state T-SQL reads and sets: @@ROWCOUNT and SET NOCOUNT.
    qint64 m_rowCount = 0;
    bool m_noCount = false;
    std::set<SandboxSqlStatement*> m_statements;
};

// The login a resolved sandbox connection names: its credentials, or else the string's user
// name and password; integrated security from "Integrated Security" or "Trusted_Connection";
// the initial catalog from "Initial Catalog" or "Database".
SandboxLogin SandboxLoginOf(const ResolvedConnection& connection);

// A session on the sandbox server in the settings folder for a resolved sandbox connection, with
// the value's query timeout. Raises ESessionError as SandboxSession does.
std::unique_ptr<Session> OpenSandboxSession(const ResolvedConnection& connection);

} // namespace vorn::sandbox
