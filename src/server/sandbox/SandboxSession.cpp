/*
 * Runs one client session of the sandbox server on SQLite: the login is checked through a
 * SandboxProvider of its own, and the current database's file is opened as the session's
 * connection, with SQL functions and a progress handler registered on it. Statements prepared here
 * are kept in a set under a mutex, so that switching database, closing or cancelling can close or
 * interrupt them; setRunning marks the one executing and forget removes one. Names in statements
 * go through tableName, which attaches other databases under "db#" schemas and rebuilds master's
 * database and language lists as temp tables. startClock and stopClock set a deadline that the
 * progress handler checks, and SandboxLoginOf builds the login from a connection string.
 */
#include "server/sandbox/SandboxSession.h"

#include "core/CodeText.h"
#include "server/sandbox/SandboxErrors.h"
#include "server/sandbox/SandboxProvider.h"
#include "server/sandbox/SandboxSchema.h"
#include "server/sandbox/SandboxSessionList.h"
#include "server/sandbox/SandboxSqlResults.h"
#include "server/sandbox/SandboxSqlStatement.h"
#include "server/sandbox/SandboxSystemViews.h"
#include "server/sandbox/SqliteDb.h"

#include <sqlite3.h>

namespace vorn::sandbox {

namespace {

const QString kMaster = QStringLiteral("master");
// The whole three-part name is quoted as one identifier for the temp table, so the dots are part
// of its name and a statement naming master.dbo.sysdatabases resolves to it.
const QString kDatabaseList = QStringLiteral("master.dbo.sysdatabases");

// Runs one statement with values on the session's connection; the first row's values.
QVariantList RunOnce(sqlite3* db, const QString& sql, const QVariantList& values = {}) {
    // The length passed is in bytes, two per UTF-16 unit. Values are bound from parameter 1 on.
    // Only the first row is read, and an empty list comes back when the statement yields none.
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare16_v2(db, sql.utf16(), int(sql.size() * 2), &statement, nullptr) !=
        SQLITE_OK)
        throw SqliteFailure(QString::fromUtf8(sqlite3_errmsg(db)));
    for (int i = 0; i < values.size(); ++i)
        BindSqliteValue(statement, i + 1, values.at(i));
    QVariantList row;
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(statement); ++c)
            row.append(ReadSqliteValue(statement, c));
    // The statement is finalized before the step's result is checked, so a failing step still
    // releases it.
    sqlite3_finalize(statement);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw SqliteFailure(QString::fromUtf8(sqlite3_errmsg(db)));
    return row;
}

QString ArgumentText(sqlite3_value* value) {
    // The length is the byte count halved, so a NUL inside the text is kept instead of ending it.
    return QString::fromUtf16(static_cast<const char16_t*>(sqlite3_value_text16(value)),
                              sqlite3_value_bytes16(value) / 2);
}

// SQLite's own names for column types, as the server's types.
ColumnInfo DeclaredColumn(const QString& name, const QString& declared) {
    static const QHash<QString, QString> sqliteTypes = {
        {QStringLiteral("text"), QStringLiteral("nvarchar(4000)")},
        {QStringLiteral("integer"), QStringLiteral("int")},
        {QStringLiteral("real"), QStringLiteral("float")},
        {QStringLiteral("numeric"), QStringLiteral("float")},
        {QStringLiteral("blob"), QStringLiteral("varbinary")},
    };
    // The key is trimmed and lower-cased, and unknown names pass through unchanged: "INTEGER "
    // gives int, while "nvarchar(50)" stays "nvarchar(50)".
    return SqlColumn(name, sqliteTypes.value(declared.trimmed().toLower(), declared));
}

// The type the statement says for result column `c` of `count`: the select list's items map to
// columns one to one up to the first `*` and, counted from the end, after the last one.
QString StatedType(const QStringList& types, int c, int count) {
    // Worked example: types {"a", "*", "b"} with count 5 gives "a" for column 0. Column 4 gives
    // item 2, which is past the star, so it gets "b". Column 2 gives item 0, which is not past the
    // star, so it gets no type.
    const qsizetype stars = types.count(QStringLiteral("*"));
    if (stars == 0)
        return types.size() == count ? types.at(c) : QString();
    const qsizetype firstStar = types.indexOf(QStringLiteral("*"));
    if (c < firstStar)
        return types.at(c);
    const qsizetype fromEnd = count - c; // 1 for the last column
    const qsizetype item = types.size() - fromEnd;
    if (item > types.lastIndexOf(QStringLiteral("*")) && item < types.size())
        return types.at(item);
    return {};
}

} // namespace

SandboxSession::SandboxSession(const SandboxLogin& login, int queryTimeout, const QString& folder)
    : m_provider(std::make_unique<SandboxProvider>(folder))
    , m_queryTimeout(qMax(0, queryTimeout)) {
    PinLocalTimeZone();
    // The counter is shared by every session in the process, so the ids stay unique: the first
    // session gets 51 and the next 52.
    static std::atomic<int> sessions = 0;
    m_spid = 51 + sessions++; // user sessions' ids start above the system ones
    // This throws when the login fails, before any file is opened.
    m_info = m_provider->connect(login.userName, login.password, login.integratedSecurity);
    m_login = m_info.loginName;
    const QString catalog = login.initialCatalog.trimmed();
    // With atLogin set, a missing or inaccessible database becomes login failure 4060 instead of
    // error 911 or 916.
    switchDatabase(catalog.isEmpty() ? kMaster : catalog, true);
    // Registered only after switchDatabase, so m_current already holds the database's stored name.
    EnterSession(m_spid, m_login, m_current, m_provider->folder());
}

SandboxSession::~SandboxSession() {
    LeaveSession(m_spid);
    // close returns at once when the connection is already closed, so an earlier explicit close is
    // harmless.
    close();
}

std::unique_ptr<Statement> SandboxSession::prepare(const QString& text) {
    // Throws when the session is closed, before the statement is built.
    handle();
    auto statement = std::make_unique<SandboxSqlStatement>(*this, text);
    std::lock_guard lock(m_mutex);
    // Registered under the mutex, so close, cancel and switchDatabase can reach the statement
    // until forget removes it.
    m_statements.insert(statement.get());
    return statement;
}

QString SandboxSession::currentDatabase() {
    handle();
    return m_current;
}

void SandboxSession::cancel() {
    // The mutex keeps closeFile from swapping m_db away, and setRunning from changing the running
    // statement, while the interrupt is sent.
    std::lock_guard lock(m_mutex);
    if (m_running && m_db) {
        // The flag lets Progress stop the statement even when the interrupt arrives before SQLite
        // starts running it.
        m_running->m_cancelRequested = true;
        sqlite3_interrupt(m_db);
    }
}

void SandboxSession::close() {
    if (!m_db)
        return;
    // A null keep closes every statement, and this happens before the file they read is closed.
    closeOtherResults(nullptr);
    closeFile();
    m_provider->disconnect();
}

sqlite3* SandboxSession::handle() const {
    if (!m_db)
        throw ESessionError(QStringLiteral("The connection to the sandbox server is closed."),
                            OleCode::Generic);
    return m_db;
}

void SandboxSession::switchDatabase(const QString& name, bool atLogin) {
    QString canonical, path, user;
    try {
        // databaseDb fails when the database is missing. The catalog's name column then gives the
        // spelling the database was stored under.
        path = m_provider->databaseDb(name).path();
        canonical =
            m_provider->serverDb()
                .scalar(QStringLiteral("SELECT name FROM sb_databases WHERE name = ?"), {name})
                .toString();
        user = m_provider->userNameOf(canonical, m_login);
    } catch (const ESessionError&) {
        // At login, lookup errors are swallowed, so any failure becomes the 4060 login error below
        // with the requested name.
        if (!atLogin)
            throw;
    }
    if (atLogin && user.isEmpty()) {
        const QString message = QStringLiteral("Cannot open database \"%1\" requested by the "
                                               "login. The login failed.")
                                    .arg(name);
        throw ESessionError(message, OleCode::LoginFailed,
                            {Diagnostic{QStringLiteral("42000"), 4060, message}});
    }
    if (user.isEmpty())
        RaiseServerError(916, QStringLiteral("The server principal \"%1\" is not able to access "
                                             "the database \"%2\" under the current security "
                                             "context.")
                                  .arg(m_login, canonical));
    // Each database is a file of its own: switching ends the link that holds the transaction.
    if (m_db && !sqlite3_get_autocommit(m_db))
        RaiseServerError(226, QStringLiteral("USE statement not allowed within multi-statement "
                                             "transaction."));
    // Statements other than the running one read the old file and are closed before it is
    // replaced.
    std::lock_guard lock(m_mutex);
    for (SandboxSqlStatement* statement : m_statements)
        if (statement != m_running)
            statement->close();
    openFile(path);
    m_current = canonical;
    NoteSessionDatabase(m_spid, m_current);
}

void SandboxSession::openFile(const QString& path) {
    sqlite3* db = nullptr;
    // Serialized mode lets the connection be used from more than one thread, including cancel's
    // interrupt.
    if (sqlite3_open_v2(path.toUtf8().constData(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
        // sqlite3_open_v2 can hand back a handle even on failure; its message is read before it is
        // closed.
        const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
        sqlite3_close(db);
        throw ESessionError(
            QStringLiteral("Cannot open the sandbox file \"%1\": %2").arg(path, message),
            OleCode::Generic);
    }
    // Waits up to 5000 ms for locks that other connections hold on the same file, instead of
    // failing at once.
    sqlite3_busy_timeout(db, 5000);
    sqlite3_exec(db, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
    // Every function gets this session as user data, so it can reach the provider, the login and
    // m_current.
    sqlite3_create_function(db, "has_dbaccess", 1, SQLITE_UTF8, this, &SqlHasDbAccess, nullptr,
                            nullptr);
    sqlite3_create_function(db, "len", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, this, &SqlLen,
                            nullptr, nullptr);
    sqlite3_create_function(db, "db_name", 0, SQLITE_UTF8, this, &SqlDbName, nullptr, nullptr);
    sqlite3_create_function(db, "db_name", 1, SQLITE_UTF8, this, &SqlDbNameOfId, nullptr, nullptr);
    sqlite3_create_function(db, "db_id", 0, SQLITE_UTF8, this, &SqlDbId, nullptr, nullptr);
    // db_id with and without an argument share one implementation.
    sqlite3_create_function(db, "db_id", 1, SQLITE_UTF8, this, &SqlDbId, nullptr, nullptr);
    RegisterSqlFunctions(db, this);
    // The handler runs every 1000 virtual machine steps, and Progress uses it to stop the
    // statement on cancel or timeout.
    sqlite3_progress_handler(db, 1000, &Progress, this);
    // The new handle is installed before the old one is closed. Attachments belonged to the old
    // connection, so their map is cleared. close_v2 defers the close while statements on the old
    // handle are unfinalized.
    sqlite3* old = m_db;
    m_db = db;
    m_attached.clear();
    sqlite3_close_v2(old);
}

void SandboxSession::closeFile() {
    // m_db is cleared under the mutex, so a concurrent cancel never interrupts a handle that is
    // being closed.
    sqlite3* old = nullptr;
    {
        std::lock_guard lock(m_mutex);
        old = m_db;
        m_db = nullptr;
    }
    m_attached.clear();
    sqlite3_close_v2(old);
}

QString SandboxSession::databaseOfSchema(const QString& schema) const {
    // "main" is the current database, and "db#Sales" gives Sales. Any other schema, such as temp,
    // gives an empty name.
    if (schema == QLatin1String("main"))
        return m_current;
    if (schema.startsWith(QLatin1String("db#")))
        return schema.mid(3);
    return {};
}

bool SandboxSession::isDatabase(const QString& name) {
    // A null scalar means no row matched.
    return !m_provider->serverDb()
                .scalar(QStringLiteral("SELECT 1 FROM sb_databases WHERE name = ?"), {name})
                .isNull();
}

QString SandboxSession::attach(const QString& database) {
    // Keys are lower-cased, so names that differ only in case share one attachment.
    const QString key = database.toLower();
    // DatabasesDropped is compared with the last count this session saw, so the detach pass runs
    // only after a drop somewhere on the server.
    if (const int dropped = SandboxProvider::DatabasesDropped(); dropped != m_droppedSeen) {
        // A database attached before one was dropped may be that one, or another file by now
        // under its name: attached again when next named.
        for (auto it = m_attached.begin(); it != m_attached.end();) {
            const QString detach =
                QStringLiteral("DETACH DATABASE %1").arg(SqliteDb::quoteIdentifier(*it));
            if (sqlite3_exec(handle(), detach.toUtf8().constData(), nullptr, nullptr, nullptr) ==
                SQLITE_OK)
                it = m_attached.erase(it);
            else
                ++it; // still read by an open statement: kept until the session leaves it
        }
        // The count is recorded even when some detaches failed; those entries stay until the
        // session detaches them later.
        m_droppedSeen = dropped;
    }
    if (const auto it = m_attached.constFind(key); it != m_attached.constEnd())
        return *it;
    const QString path = m_provider->databaseDb(database).path(); // error 911 when missing
    const QString canonical =
        m_provider->serverDb()
            .scalar(QStringLiteral("SELECT name FROM sb_databases WHERE name = ?"), {database})
            .toString();
    // Error 916 when the login has no user in the database, checked before anything is attached.
    if (m_provider->userNameOf(canonical, m_login).isEmpty())
        RaiseServerError(916, QStringLiteral("The server principal \"%1\" is not able to access "
                                             "the database \"%2\" under the current security "
                                             "context.")
                                  .arg(m_login, canonical));
    const QString schema = QStringLiteral("db#") + canonical;
    // The path is bound as a parameter, and the schema name "db#" plus the stored name is quoted.
    RunOnce(handle(),
            QStringLiteral("ATTACH DATABASE ? AS %1").arg(SqliteDb::quoteIdentifier(schema)),
            {path});
    m_attached.insert(key, schema);
    return schema;
}

// Rebuilt from the server catalog on every call, so it shows databases created or dropped since
// the last read. dbid is the catalog's rowid, mode is always 0, and filename joins the server
// folder with the stored file name.
QString SandboxSession::refreshDatabaseList() {
    sqlite3* db = handle();
    const QString table = QStringLiteral("temp.") + SqliteDb::quoteIdentifier(kDatabaseList);
    RunOnce(db, QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1 (name nvarchar(128) COLLATE "
                               "NOCASE, dbid smallint, mode smallint, status int, crdate "
                               "datetime, cmptlevel tinyint, filename nvarchar(260))")
                    .arg(SqliteDb::quoteIdentifier(kDatabaseList)));
    RunOnce(db, QStringLiteral("DELETE FROM %1").arg(table));
    const QString insert = QStringLiteral("INSERT INTO %1 VALUES (?, ?, 0, ?, ?, ?, ?)").arg(table);
    for (const QVariantList& row : m_provider->serverDb().rows(
             QStringLiteral("SELECT name, rowid, status, created, compatibility_level, file "
                            "FROM sb_databases ORDER BY name")))
        RunOnce(db, insert,
                {row.at(0), row.at(1), row.at(2), row.at(3), row.at(4),
                 m_provider->folder() + QLatin1Char('/') + row.at(5).toString()});
    return table;
}

// Like the database list, refilled from sb_languages each time it is named, in position order.
QString SandboxSession::refreshLanguageList() {
    sqlite3* db = handle();
    const QString name = QStringLiteral("master.dbo.syslanguages");
    const QString table = QStringLiteral("temp.") + SqliteDb::quoteIdentifier(name);
    RunOnce(db, QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1 (langid smallint, name "
                               "nvarchar(128) COLLATE NOCASE, alias nvarchar(128) COLLATE NOCASE)")
                    .arg(SqliteDb::quoteIdentifier(name)));
    RunOnce(db, QStringLiteral("DELETE FROM %1").arg(table));
    const QString insert = QStringLiteral("INSERT INTO %1 VALUES (?, ?, ?)").arg(table);
    for (const QVariantList& row : m_provider->serverDb().rows(
             QStringLiteral("SELECT position, name, alias FROM sb_languages ORDER BY position")))
        RunOnce(db, insert, row);
    return table;
}

QString SandboxSession::tableName(const QString& database, const QString& owner,
                                  const QString& name) {
    // Inside a trigger, unqualified inserted and deleted resolve to temp tables keyed by the
    // current trigger level.
    if (m_triggerLevel > 0 && database.isEmpty() && owner.isEmpty())
        for (const char* rows : {"inserted", "deleted"})
            if (name.compare(QLatin1String(rows), Qt::CaseInsensitive) == 0)
                return QStringLiteral("temp.") + TriggerRowsTable(rows, m_triggerLevel);
    // Resolution order: trigger rows, master's two lists, sys.databases in any database, system
    // views, then catalog objects. An empty result means the name is unknown.
    const QString db = database.isEmpty() ? m_current : database;
    const bool isDbo =
        owner.isEmpty() || owner.compare(QLatin1String("dbo"), Qt::CaseInsensitive) == 0;
    const bool inMaster = db.compare(kMaster, Qt::CaseInsensitive) == 0;
    if (isDbo && inMaster && name.compare(QLatin1String("sysdatabases"), Qt::CaseInsensitive) == 0)
        return refreshDatabaseList();
    if (isDbo && inMaster && name.compare(QLatin1String("syslanguages"), Qt::CaseInsensitive) == 0)
        return refreshLanguageList();
    if (owner.compare(QLatin1String("sys"), Qt::CaseInsensitive) == 0 &&
        name.compare(QLatin1String("databases"), Qt::CaseInsensitive) == 0)
        return SysDatabasesSelect(refreshDatabaseList());
    const bool current = db.compare(m_current, Qt::CaseInsensitive) == 0;
    // Only another database is attached, and its tables are prefixed with the quoted schema name.
    const QString schema = current ? QString() : attach(db);
    const QString prefix =
        current ? QString() : SqliteDb::quoteIdentifier(schema) + QLatin1Char('.');
    const QString systemView =
        SystemViewSelect(owner, name, prefix, current ? m_current : databaseOfSchema(schema));
    if (!systemView.isEmpty())
        return systemView;
    const QVariantList row = catalogObject(db, owner, name);
    if (row.isEmpty())
        return {};
    // Column 0 of the row is the owner and column 3 the name, from catalogObject's select.
    return prefix +
           SqliteDb::quoteIdentifier(DataTableName(row.at(0).toString(), row.at(3).toString()));
}

// Finds only tables, system tables and views with no parent. Without an owner, the session user's
// own object wins, then dbo's: user ann with both ann.T and dbo.T gets ann.T. An empty list means
// no match.
QVariantList SandboxSession::catalogObject(const QString& database, const QString& owner,
                                           const QString& name) {
    const QString db = database.isEmpty() ? m_current : database;
    const QString select =
        QStringLiteral("SELECT owner, id, type, name FROM sb_objects WHERE name = ? AND "
                       "type IN ('U', 'S', 'V') AND parent_id IS NULL ");
    SqliteDb& catalog = m_provider->databaseDb(db);
    return owner.isEmpty()
               ? catalog
                     .rows(select + QStringLiteral("ORDER BY owner = ? DESC, owner = 'dbo' DESC "
                                                   "LIMIT 1"),
                           {name, m_provider->userNameOf(db, m_login)})
                     .value(0)
               : catalog.rows(select + QStringLiteral("AND owner = ?"), {name, owner}).value(0);
}

void SandboxSession::requireAccess(const QString& database, const QString& owner,
                                   const QString& name, const QString& privilege) {
    const QString db = database.isEmpty() ? m_current : database;
    const QString user = m_provider->userNameOf(db, m_login);
    // A user of dbo in the database passes every check below.
    if (user.compare(QLatin1String("dbo"), Qt::CaseInsensitive) == 0)
        return; // the database's owner and sysadmins may do anything
    // The system tables and views every user may read.
    if (!SystemViewSelect(owner, name, {}, {}).isEmpty() ||
        owner.compare(QLatin1String("sys"), Qt::CaseInsensitive) == 0 ||
        (db.compare(kMaster, Qt::CaseInsensitive) == 0 &&
         name.compare(QLatin1String("syslanguages"), Qt::CaseInsensitive) == 0))
        return;
    const QVariantList object = catalogObject(db, owner, name);
    if (object.isEmpty())
        return; // the session's own tables (the database list)
    const QString objectOwner = object.at(0).toString();
    if (!m_chainOwner.isEmpty() && objectOwner.compare(m_chainOwner, Qt::CaseInsensitive) == 0)
        return; // named by a module of the same owner: the ownership chain is unbroken
    if (object.at(2).toString() == QLatin1String("S") && privilege == QLatin1String("SELECT"))
        return; // system tables: public reads them
    if (privilege != QLatin1String("TRUNCATE")) {
        // Any privilege other than TRUNCATE is left to the provider's object permission check,
        // which raises its own error.
        m_provider->requireObjectPermission(db, objectOwner, name, privilege);
        return;
    }
    // TRUNCATE TABLE needs ALTER on the table: its owner, db_owner or db_ddladmin.
    const QStringList roles = FixedDatabaseRoles();
    const int mask = m_provider->fixedRoleMaskOf(db, m_login);
    // Bit i of the mask stands for the role at index i of FixedDatabaseRoles, so the role at index
    // 3 is tested with mask bit 8. A role not in the list is never held.
    const auto hasRole = [&](const char* role) {
        const qsizetype bit = roles.indexOf(QLatin1String(role));
        return bit >= 0 && (mask & (1 << bit)) != 0;
    };
    if (objectOwner.compare(user, Qt::CaseInsensitive) == 0 || hasRole("db_owner") ||
        hasRole("db_ddladmin"))
        return;
    // Error 1088 names the object without saying whether it is missing or forbidden.
    RaiseServerError(1088, QStringLiteral("Cannot find the object \"%1\" because it does not "
                                          "exist or you do not have permissions.")
                               .arg(name));
}

QString SandboxSession::columnType(const QString& database, const QString& owner,
                                   const QString& table, const QString& column) {
    const QString db = database.isEmpty() ? m_current : database;
    const QVariantList object = catalogObject(db, owner, table);
    if (object.isEmpty())
        return {};
    // For a user-defined type, its base type is reported. The result is empty when the table is
    // not found.
    return m_provider->databaseDb(db)
        .scalar(QStringLiteral("SELECT coalesce(t.base_type, c.datatype) FROM sb_columns c LEFT "
                               "JOIN sb_types t ON t.name = c.datatype WHERE c.object_id = ? AND "
                               "c.name = ?"),
                {object.at(1), column})
        .toString();
}

QStringList SandboxSession::insertColumns(const QString& database, const QString& owner,
                                          const QString& table) {
    const QString db = database.isEmpty() ? m_current : database;
    const QVariantList object = catalogObject(db, owner, table);
    // Only user tables qualify; views and system tables give an empty list.
    if (object.isEmpty() || object.at(2).toString() != QLatin1String("U"))
        return {};
    QStringList names;
    // Identity columns are left out, and the others come in declared position order.
    for (const QVariantList& row : m_provider->databaseDb(db).rows(
             QStringLiteral("SELECT name FROM sb_columns WHERE object_id = ? AND NOT is_identity "
                            "ORDER BY position"),
             {object.at(1)}))
        names.append(row.at(0).toString());
    return names;
}

QString SandboxSession::sqlUserName() {
    return m_provider->userNameOf(m_current, m_login);
}

QVariant SandboxSession::sqlObjectId(const QString& name) {
    const QStringList parts = SplitObjectName(name);
    // Names with one to three parts are accepted. For "Sales..Orders", the empty owner matches any
    // owner, preferring the session user's and then dbo's.
    if (parts.isEmpty() || parts.size() > 3)
        return {};
    const QString db = parts.size() == 3 && !parts.at(0).isEmpty() ? parts.at(0) : m_current;
    // An unknown database gives NULL instead of error 911. Unlike catalogObject, any object type
    // matches here.
    if (!isDatabase(db))
        return {};
    const QString owner = parts.size() >= 2 ? parts.at(parts.size() - 2) : QString();
    const QString select =
        QStringLiteral("SELECT id FROM sb_objects WHERE name = ? AND (? = '' OR owner = ?) "
                       "ORDER BY owner = ? DESC, owner = 'dbo' DESC LIMIT 1");
    return m_provider->databaseDb(db).scalar(
        select, {parts.last(), owner, owner, m_provider->userNameOf(db, m_login)});
}

QVariant SandboxSession::sqlObjectName(qint64 id) {
    // IDs are looked up only in the current database.
    return m_provider->databaseDb(m_current).scalar(
        QStringLiteral("SELECT name FROM sb_objects WHERE id = ?"), {id});
}

QList<ColumnInfo> SandboxSession::describeColumns(sqlite3_stmt* statement,
                                                  const QVariantList& firstRow, bool hasRows,
                                                  const QStringList& statedTypes) {
    QList<ColumnInfo> columns;
    const int count = sqlite3_column_count(statement);
    // Caches the catalog answer per database, table and column, so a column selected twice is
    // queried once, and a miss is remembered as nullopt.
    QHash<QString, std::optional<ColumnInfo>> catalog; // by database, table and column
    for (int c = 0; c < sqlite3_column_count(statement); ++c) {
        const QString name =
            QString::fromUtf16(static_cast<const char16_t*>(sqlite3_column_name16(statement, c)));
        const char* schema = sqlite3_column_database_name(statement, c);
        const char* table = sqlite3_column_table_name(statement, c);
        const char* origin = sqlite3_column_origin_name(statement, c);
        // Columns from temp tables or expressions give no database and fall back to the stated
        // type below.
        const QString database = schema ? databaseOfSchema(QString::fromUtf8(schema)) : QString();
        if (!database.isEmpty() && table && origin) {
            const QString key = database + QLatin1Char('\n') + QString::fromUtf8(table) +
                                QLatin1Char('\n') + QString::fromUtf8(origin);
            if (!catalog.contains(key)) {
                // The SQLite table name is matched as owner.name. Length is the column's when
                // positive, else its type's, and precision and scale take the larger of the two.
                const QVariantList row =
                    m_provider->databaseDb(database)
                        .rows(QStringLiteral(
                                  "SELECT coalesce(t.base_type, c.datatype), CASE WHEN c.length "
                                  "> 0 THEN c.length ELSE coalesce(t.length, 0) END, "
                                  "max(c.precision, coalesce(t.precision, 0)), max(c.scale, "
                                  "coalesce(t.scale, 0)), c.nullable FROM sb_columns c JOIN "
                                  "sb_objects o ON o.id = c.object_id LEFT JOIN sb_types t ON "
                                  "t.name = c.datatype WHERE o.owner || '.' || o.name = ? AND "
                                  "c.name = ? AND o.type IN ('U', 'S')"),
                              {QString::fromUtf8(table), QString::fromUtf8(origin)})
                        .value(0);
                catalog.insert(key, row.isEmpty() ? std::nullopt
                                                  : std::optional(SqlColumn(
                                                        {}, row.at(0).toString(),
                                                        row.at(1).toLongLong(), row.at(2).toInt(),
                                                        row.at(3).toInt(), row.at(4).toBool())));
            }
            if (std::optional<ColumnInfo> column = catalog.value(key)) {
                column->name = name;
                columns.append(*column);
                continue;
            }
        }
        // Fallback order: the type the statement states, then SQLite's declared type, then one
        // guessed from the first row's value.
        ColumnInfo column;
        if (const QString stated = StatedType(statedTypes, c, count); !stated.isEmpty())
            column = SqlColumn(name, stated);
        const char* declared = sqlite3_column_decltype(statement, c);
        if (column.kind == FieldKind::Unknown && declared)
            column = DeclaredColumn(name, QString::fromUtf8(declared));
        if (column.kind == FieldKind::Unknown)
            column = ComputedColumn(name, firstRow.value(c), hasRows);
        columns.append(column);
    }
    return columns;
}

void SandboxSession::setRunning(SandboxSqlStatement* statement) {
    std::lock_guard lock(m_mutex);
    m_running = statement;
}

void SandboxSession::forget(SandboxSqlStatement* statement) {
    std::lock_guard lock(m_mutex);
    m_statements.erase(statement);
    // The running mark is cleared as well, so cancel never flags a statement that is gone.
    if (m_running == statement)
        m_running = nullptr;
}

// A null keep closes them all.
void SandboxSession::closeOtherResults(SandboxSqlStatement* keep) {
    std::lock_guard lock(m_mutex);
    for (SandboxSqlStatement* statement : m_statements)
        if (statement != keep)
            statement->close();
}

void SandboxSession::startClock() {
    m_timedOut = false;
    if (m_queryTimeout > 0)
        m_deadline = (std::chrono::steady_clock::now() + std::chrono::seconds(m_queryTimeout))
                         .time_since_epoch()
                         .count();
}

void SandboxSession::stopClock() {
    m_deadline = 0;
}

// Returning nonzero makes SQLite abort the statement as interrupted. m_timedOut tells a deadline
// apart from a cancel.
int SandboxSession::Progress(void* session) {
    auto* self = static_cast<SandboxSession*>(session);
    // A cancel that came just before SQLite started is seen here.
    if (self->m_running && self->m_running->m_cancelRequested)
        return 1;
    const auto deadline = self->m_deadline.load();
    if (deadline != 0 && std::chrono::steady_clock::now().time_since_epoch().count() > deadline) {
        self->m_timedOut = true;
        return 1;
    }
    return 0;
}

// Gives NULL for a NULL argument or an unknown database, 1 when the login maps to a user there,
// else 0. Exceptions are turned into SQL errors so they do not cross SQLite's C frames.
void SandboxSession::SqlHasDbAccess(sqlite3_context* context, int, sqlite3_value** values) {
    auto* self = static_cast<SandboxSession*>(sqlite3_user_data(context));
    if (sqlite3_value_type(values[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const QString database = ArgumentText(values[0]);
    try {
        if (!self->isDatabase(database)) {
            sqlite3_result_null(context);
            return;
        }
        sqlite3_result_int(context,
                           self->m_provider->userNameOf(database, self->m_login).isEmpty() ? 0 : 1);
    } catch (const std::exception& e) {
        sqlite3_result_error(context, e.what(), -1);
    }
}

void SandboxSession::SqlLen(sqlite3_context* context, int, sqlite3_value** values) {
    if (sqlite3_value_type(values[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    // Trailing blanks do not count.
    QString text = ArgumentText(values[0]);
    qsizetype length = text.size();
    // Only spaces are trimmed, and UTF-16 units are counted: "ab  " gives 2, and "ab\t" gives 3.
    while (length > 0 && text.at(length - 1) == QLatin1Char(' '))
        --length;
    sqlite3_result_int64(context, length);
}

void SandboxSession::SqlDbName(sqlite3_context* context, int, sqlite3_value**) {
    const QByteArray name =
        static_cast<SandboxSession*>(sqlite3_user_data(context))->m_current.toUtf8();
    // The text is copied by SQLite, since the byte array ends with this call.
    sqlite3_result_text(context, name.constData(), int(name.size()), SQLITE_TRANSIENT);
}

namespace {

// The first key present wins, so "User ID" beats "UID". Empty when none is present.
QString FirstValue(const ConnectStringItems& items, std::initializer_list<const char*> keys) {
    for (const char* key : keys)
        if (const auto value = items.value(QLatin1String(key)))
            return *value;
    return {};
}

// Case and surrounding blanks are ignored; any value outside these four is false.
bool IsTrue(const QString& value) {
    const QString v = value.trimmed().toLower();
    return v == QLatin1String("sspi") || v == QLatin1String("true") || v == QLatin1String("yes") ||
           v == QLatin1String("1");
}

} // namespace

SandboxLogin SandboxLoginOf(const ResolvedConnection& connection) {
    const ConnectStringItems& items = connection.items;
    const std::optional<Credentials>& credentials = connection.credentials;
    SandboxLogin login;
    // Credentials resolved for the connection take precedence over the user and password written
    // in the string.
    login.userName = credentials ? credentials->userName : FirstValue(items, {"User ID", "UID"});
    login.password = credentials ? credentials->password : FirstValue(items, {"Password", "PWD"});
    // Either key may turn on integrated security.
    login.integratedSecurity = IsTrue(FirstValue(items, {"Integrated Security"})) ||
                               IsTrue(FirstValue(items, {"Trusted_Connection"}));
    login.initialCatalog = FirstValue(items, {"Initial Catalog", "Database"}).trimmed();
    return login;
}

std::unique_ptr<Session> OpenSandboxSession(const ResolvedConnection& connection) {
    return std::make_unique<SandboxSession>(SandboxLoginOf(connection),
                                            connection.options.queryTimeout);
}

} // namespace vorn::sandbox
