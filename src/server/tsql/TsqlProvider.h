#pragma once

#include "data/ResolvedConnection.h"
#include "data/Session.h"
#include "server/Provider.h"
#include "server/tsql/DatabaseSessions.h"
#include "server/tsql/TsqlStatements.h"

#include <functional>
#include <memory>
#include <optional>

namespace vorn::tsql {

// Opens a session for a resolved connection; its credentials, when given, replace the string's
// own.
using SessionOpener = vorn::SessionOpener;

// Opens sessions with OpenSession, with the settings the value carries.
SessionOpener DefaultSessionOpener();

// A real SQL Server (2000 and later) through a session of its own, opened from the same resolved
// connection as the connection's query session. The dialect (system tables
// for 2000, catalog views from 2005 on) follows the major version read at connect: every
// statement comes from the StatementRegistry for that version. Per-database statements run
// through the database's own sp_executesql, so the session's current database is never read
// or changed. Server errors reach the caller as the session's ESessionError, unchanged.
class TsqlProvider final : public Provider {
public:
    explicit TsqlProvider(ResolvedConnection connection,
                          SessionOpener opener = DefaultSessionOpener());
    ~TsqlProvider() override;

    ServerInfo connect(const QString& login, const QString& password, bool loginSecure) override;
    void disconnect() override;
    bool isConnected() const override;
    QString unavailable(Feature feature) const override;
    // SQL Server 2000 (major version 8) gets the legacy forms; every later version and the Azure
    // engines the modern.
    ScriptDialect scriptDialect() const override {
        return dialectVersion() < 9 ? ScriptDialect::Sql2000 : ScriptDialect::Sql2005;
    }

    QList<DatabaseDef> databases(const NameFilter& filter = {}) override;
    QList<LoginDef> logins(const NameFilter& filter = {}) override;
    QList<ServerRoleDef> serverRoles() override;
    QList<LanguageDef> languages() override;
    DatabaseSpace databaseSpace(const QString& database) override;

    QList<TableDef> tables(const QString& database, const NameFilter& filter = {}) override;
    QList<CodeObjectDef> views(const QString& database, const NameFilter& filter = {}) override;
    QList<CodeObjectDef> storedProcedures(const QString& database,
                                          const NameFilter& filter = {}) override;
    QList<CodeObjectDef> defaults(const QString& database, const NameFilter& filter = {}) override;
    QList<CodeObjectDef> rules(const QString& database, const NameFilter& filter = {}) override;
    QList<UserDatatypeDef> userDatatypes(const QString& database,
                                         const NameFilter& filter = {}) override;
    QList<SystemDatatypeDef> systemDatatypes(const QString& database) override;
    QList<UserDef> users(const QString& database, const NameFilter& filter = {}) override;
    QList<DatabaseRoleDef> databaseRoles(const QString& database,
                                         const NameFilter& filter = {}) override;
    QList<FileGroupDef> fileGroups(const QString& database) override;
    QList<DBFileDef> dataFiles(const QString& database, const QString& fileGroup) override;
    QList<DBFileDef> logFiles(const QString& database) override;
    QList<FullTextCatalogDef> fullTextCatalogs(const QString& database) override;

    QList<ColumnDef> columns(const ObjectRef& table) override;
    QList<IndexDef> indexes(const ObjectRef& table) override;
    QList<CheckDef> checks(const ObjectRef& table) override;
    QList<TriggerDef> triggers(const ObjectRef& table) override;
    QList<ForeignKeyDef> foreignKeys(const ObjectRef& table) override;
    QList<TableChildrenDef> tableChildren(const QString& database,
                                          const QList<ObjectRef>& tables) override;

    void createDatabase(const DatabaseDef& database, const QList<DBFileDef>& dataFiles,
                        const QList<DBFileDef>& logFiles) override;
    void createLogin(const LoginDef& login) override;
    void createTable(const QString& database, const TableDef& table,
                     const QList<ColumnDef>& columns) override;
    void addColumn(const ObjectRef& table, const ColumnDef& column) override;
    void createIndex(const ObjectRef& table, const IndexDef& index) override;
    void addCheck(const ObjectRef& table, const CheckDef& check) override;
    void addForeignKey(const ObjectRef& table, const ForeignKeyDef& foreignKey) override;
    void createCodeObject(ObjectKind kind, const ObjectRef& ref, const QString& text) override;
    void createUserDatatype(const QString& database, const UserDatatypeDef& type) override;
    void createUser(const QString& database, const UserDef& user) override;
    void createDatabaseRole(const QString& database, const DatabaseRoleDef& role) override;
    void createFileGroup(const QString& database, const FileGroupDef& fileGroup) override;
    void addDataFile(const QString& database, const DBFileDef& file) override;
    void addLogFile(const QString& database, const DBFileDef& file) override;

    void drop(ObjectKind kind, const ObjectRef& ref) override;
    void rename(ObjectKind kind, const ObjectRef& ref, const QString& newName) override;
    void setProperty(ObjectKind kind, const ObjectRef& ref, Property property,
                     const QVariant& value) override;
    QueryResults enumerate(ObjectKind kind, const ObjectRef& ref, Enumeration what,
                           const QVariantList& args = {}) override;
    QString maintain(ObjectKind kind, const ObjectRef& ref, Maintenance what,
                     const QVariantList& args = {}) override;

    void addRoleMember(ObjectKind roleKind, const ObjectRef& role, const QString& member) override;
    void dropRoleMember(ObjectKind roleKind, const ObjectRef& role, const QString& member) override;

    void setLoginPassword(const QString& login, const QString& oldPassword,
                          const QString& newPassword) override;
    QString loginUserName(const QString& login, const QString& database) override;

    void bindToColumn(ObjectKind kind, const ObjectRef& object, const ObjectRef& table,
                      const QString& column) override;
    void unbindFromColumn(ObjectKind kind, const ObjectRef& table, const QString& column) override;
    void bindToDatatype(ObjectKind kind, const ObjectRef& object, const QString& datatype,
                        bool futureOnly) override;
    void unbindFromDatatype(ObjectKind kind, const QString& database, const QString& datatype,
                            bool futureOnly) override;

    void execStoredProc(const QString& database, const QString& procedure,
                        const QStringList& values) override;

    qint64 exportData(ObjectKind kind, const ObjectRef& ref, const BulkCopyDef& copy) override;

    // The major version of "8.00.2039", "16.0.1000.6": 8, 16; 0 when the text does not start
    // with a number.
    static int MajorVersionOf(const QString& productVersion);
    // The engine of a SERVERPROPERTY('EngineEdition') value: NULL and 1-4, 9 (and editions not
    // known here) SQL Server, 5 Azure SQL Database, 8 Managed Instance; none for the engines
    // this program does not talk to (6 and 11 Synapse pools, 7 Stretch Database).
    static std::optional<ServerEngine> EngineOfEdition(const QVariant& engineEdition);

private:
    // Raises the feature's message (or "<what> is not available on <engine>.") with
    // OleCode::NotImplemented when the server lacks it; called before anything is sent.
    void require(Feature feature, const QString& what = {}) const;
    // The major version statements are chosen by: the server's own on SQL Server, the newest
    // dialect on the Azure engines, whose version numbers are counted apart.
    int dialectVersion() const {
        return m_info.engine == ServerEngine::SqlServer ? m_info.majorVersion : NewestMajorVersion;
    }
    // The server-level session: in master (or, on Azure SQL Database for a login that cannot
    // open master, in the login's own database).
    Session& session();
    // On a server that binds a connection to one database: the server-level session in master
    // (the first session is kept for its own database), or the first session itself when master
    // cannot be opened.
    std::unique_ptr<Session> openServerSession(const ResolvedConnection& connection,
                                               std::unique_ptr<Session> first,
                                               const QString& firstDatabase);
    // The session a per-database statement runs on: the server-level one where one connection
    // reaches every database, else that database's own.
    Session& sessionIn(const QString& database);
    // Closes this provider's own session in `database` so it does not keep the database in use
    // while it is dropped or renamed.
    void forgetDatabaseSession(const QString& database) {
        if (m_databaseSessions)
            m_databaseSessions->close(database);
    }
    QString statement(const char* name) const;
    // The rows of the first result that has columns.
    QList<Row> rows(const char* name, const QVariantList& parameters = {});

    // Named values of a per-database statement, in the order they are declared.
    using Values = QList<std::pair<const char*, QVariant>>;
    // Runs a per-database statement inside `database` through that database's sp_executesql:
    // the statement's text goes as a literal with its quotes doubled, the database's name
    // quoted, and every value as a parameter. The session's current database stays as it is.
    ExecuteResult executeIn(const QString& database, const char* name, const Values& values = {});
    // The call that runs `text` inside `database`, its values appended to `parameters`.
    QString callIn(const QString& database, const QString& text, const Values& values,
                   QVariantList& parameters) const;
    // The same with `text` in place of a registered statement.
    ExecuteResult executeTextIn(const QString& database, const QString& text, const Values& values);
    // A change statement: its %1, %2, ... filled with `names` (quoted by the caller), run inside
    // `database`.
    ExecuteResult changeIn(const QString& database, const char* name, const QStringList& names,
                           const Values& values = {});
    // The rows of the first result of executeIn that has columns.
    QList<Row> rowsIn(const QString& database, const char* name, const Values& values = {});
    // A code object list (views, procedures, defaults, rules) with the text of a filtered one.
    QList<CodeObjectDef> codeObjects(const char* name, const QString& database,
                                     const NameFilter& filter);
    // Every login's (or one login's) database role memberships across the databases.
    QueryResults loginDatabaseRoles(const QString& login);
    // The same where every database is read through its own session.
    QueryResults loginDatabaseRolesByDatabase(const QString& login);
    // The rows of a table's child list and, for the lists that have one, its second result.
    ExecuteResult tableChildren(const char* name, const ObjectRef& table);

    ResolvedConnection m_connection;
    SessionOpener m_opener;
    std::unique_ptr<Session> m_session; // owned; open while connected
    ServerInfo m_info;
    // Azure SQL Database only: a session per database, and the database m_session is in.
    std::unique_ptr<DatabaseSessions> m_databaseSessions;
    QString m_serverDatabase;
    // Set when master could not be opened (a contained user): the one database listed.
    QString m_onlyDatabase;
};

} // namespace vorn::tsql
