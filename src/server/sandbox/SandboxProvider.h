#pragma once

#include "server/Provider.h"
#include "server/sandbox/SqliteDb.h"

#include <QHash>
#include <memory>

namespace vorn::sandbox {

class SqlFunctionHost;

// The embedded stand-in server: every provider operation carried out on SQLite files in
// `<settings folder>/sandbox/` (server.db for the server, one file per database), with the
// behaviour and the error numbers a SQL Server shows for what the program does. Created on
// first use with master and a sample database. Every change runs in a transaction.
//
// The implementation is split by area, one file each:
//   SandboxProvider.cpp  connection, the generic operations' dispatch by object kind
//   SandboxServer.cpp    connecting, databases, logins, server roles, languages (kinds
//                        Database, Login, ServerRole)
//   SandboxFiles.cpp     files, file groups, full-text catalogs, space, locks, file group
//                        checks, log shrinking (kinds FileGroup, DBFile, LogFile,
//                        FullTextCatalog)
//   SandboxMaster.cpp    first use: the server file, the system databases and their system
//                        objects, the making of every database file
//   SandboxTables.cpp    tables, columns, indexes, checks, triggers, table data and export
//                        (kinds Table, Column, Index, Check, Trigger)
//   SandboxForeignKeys.cpp  foreign keys and their enforcement (kind ForeignKey)
//   SandboxAlterTable.cpp  ALTER TABLE ... ALTER COLUMN, dropping key constraints
//   SandboxTableChildren.cpp  the children of many tables in one call
//   SandboxCode.cpp      views, procedures, defaults, rules, user and system datatypes,
//                        bindings, dependencies, system procedures (kinds View,
//                        StoredProcedure, Default, Rule, UserDatatype, SystemDatatype)
//   SandboxSecurity.cpp  users, database roles, role membership, permissions (kinds User,
//                        DatabaseRole, and the membership of server roles)
//   SampleDatabase.cpp   the sample database, its parts in Sample<Area>.cpp
class SandboxProvider final : public Provider {
public:
    // The sandbox in `folder` (default: <settings folder>/sandbox), created when missing.
    explicit SandboxProvider(QString folder = {});
    ~SandboxProvider() override;

    // The sample database a new sandbox holds (core's SampleDatabaseName, which the newcomer's
    // registration opens).
    static QString SampleDatabaseName();
    const QString& folder() const { return m_folder; }

    ServerInfo connect(const QString& login, const QString& password, bool loginSecure) override;
    // The SQL Server logins (not Windows ones) a connection may name, "sa" first, without
    // logging in: what a connection dialog offers for the user name.
    QStringList sqlLoginNames();
    void disconnect() override;
    bool isConnected() const override { return m_connected; }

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

    // ALTER TABLE's changes the object model has no operation for (SandboxAlterTable.cpp):
    // a column's type and nullability, its rows converted (the change fails whole when one does
    // not convert); dropping a PRIMARY KEY or UNIQUE constraint. With the server's checks and
    // error numbers.
    void alterColumn(const ObjectRef& table, const ColumnDef& column);
    void dropKeyConstraint(const ObjectRef& table, const QString& constraint);

    // Storage, for the area files and the sandbox session.
    SqliteDb& serverDb();
    // The file of a database; raises error 911 when there is no such database.
    SqliteDb& databaseDb(const QString& database);
    // A database was dropped: every provider opens its database files again on their next use.
    static void NoteDatabaseDropped();
    // How many databases have been dropped in this process.
    static int DatabasesDropped();
    // The login this connection runs as.
    const QString& currentLogin() const { return m_login; }

    // Creates a trigger on the table `ref.parentOwner`.`ref.parentName` from its CREATE TRIGGER
    // text (createCodeObject hands triggers over to the tables area).
    void createTrigger(const ObjectRef& ref, const QString& text);

    // Permission checks the areas run before changing a database (SandboxSecurity.cpp).
    // A statement privilege ("CREATE TABLE", ...) for the connected login: error 262 without it.
    void requirePermission(const QString& database, const QString& statementPrivilege);
    // An object privilege ("SELECT", "INSERT", "UPDATE", "DELETE", "EXECUTE", "REFERENCES") on
    // owner.name for the connected login: error 229 without it.
    void requireObjectPermission(const QString& database, const QString& owner, const QString& name,
                                 const QString& privilege);
    // How a login sees a database: its user name there ("dbo" for the owner and sysadmins,
    // "guest" when only guest lets it in, empty without access), its fixed database roles (bit
    // per role in FixedDatabaseRoles() order) and its privileges (Privilege:: bits).
    QString userNameOf(const QString& database, const QString& login);
    int fixedRoleMaskOf(const QString& database, const QString& login);
    int privilegeMaskOf(const QString& database, const QString& login);
    // GRANT (or DENY) a privilege to a user or role: on owner.name, or a statement privilege
    // when objectName is empty; columns limit an object privilege to those columns.
    void grantPermission(const QString& database, const QString& grantee, const QString& privilege,
                         const QString& objectOwner = {}, const QString& objectName = {},
                         bool deny = false, const QStringList& columns = {});
    // REVOKE: takes back a GRANT or DENY, with the same checks.
    void revokePermission(const QString& database, const QString& grantee, const QString& privilege,
                          const QString& objectOwner = {}, const QString& objectName = {},
                          const QStringList& columns = {});

private:
    // GRANT ('G'), DENY ('D') or REVOKE (empty state) of a privilege.
    void changePermission(const QString& database, const QString& grantee, const QString& privilege,
                          const QString& objectOwner, const QString& objectName,
                          const QStringList& columns, const QString& state);
    // Each area carries out the generic operations for its own kinds (see the file list above).
    void dropServerObject(ObjectKind kind, const ObjectRef& ref);
    void dropTableObject(ObjectKind kind, const ObjectRef& ref);
    void dropCodeObject(ObjectKind kind, const ObjectRef& ref);
    void dropSecurityObject(ObjectKind kind, const ObjectRef& ref);

    void setServerProperty(ObjectKind kind, const ObjectRef& ref, Property property,
                           const QVariant& value);
    void setTableProperty(ObjectKind kind, const ObjectRef& ref, Property property,
                          const QVariant& value);
    void setCodeProperty(ObjectKind kind, const ObjectRef& ref, Property property,
                         const QVariant& value);

    QueryResults enumerateServer(ObjectKind kind, const ObjectRef& ref, Enumeration what,
                                 const QVariantList& args);
    QueryResults enumerateTable(ObjectKind kind, const ObjectRef& ref, Enumeration what,
                                const QVariantList& args);
    QueryResults enumerateCode(ObjectKind kind, const ObjectRef& ref, Enumeration what,
                               const QVariantList& args);
    QueryResults enumerateSecurity(ObjectKind kind, const ObjectRef& ref, Enumeration what,
                                   const QVariantList& args);

    QString maintainServer(ObjectKind kind, const ObjectRef& ref, Maintenance what,
                           const QVariantList& args);
    QString maintainTable(ObjectKind kind, const ObjectRef& ref, Maintenance what,
                          const QVariantList& args);

    // First use: the server file with master and the sample database.
    void ensureCreated();
    void createMaster();
    void createSampleDatabase();

    void requireConnected() const;
    // Rights to change principals and memberships (SandboxSecurity.cpp): error 15247 without.
    void requireDatabaseRight(const QString& database, const QStringList& fixedRoles);
    // The database role whose members are to change, checked as the server checks it (a standard
    // role, not public, and the connected login may change it); returns its database file.
    SqliteDb& requireMembershipChange(const ObjectRef& role);
    // The same for a fixed server role and a login: the role exists, the connected login may
    // change it (15247) and the member is a login; returns the server file.
    SqliteDb& requireServerMembershipChange(const ObjectRef& role, const QString& member);
    void requireServerRoleRight(const QString& serverRole);
    // The database roles of one login (or of every login when empty) across every database.
    QueryResults loginDatabaseRoles(const QString& login);

    QString m_folder;
    std::unique_ptr<SqliteDb> m_serverDb;
    // What the T-SQL functions registered on a database's file ask (USER_NAME() there, ...), by
    // lower-cased name; declared first, so they outlive the files that call them.
    QHash<QString, std::shared_ptr<SqlFunctionHost>> m_functionHosts;
    QHash<QString, std::shared_ptr<SqliteDb>> m_databaseDbs; // by lower-cased name
    QList<std::shared_ptr<SqliteDb>> m_retiredDbs;           // opened before a database was dropped
    int m_droppedSeen = 0;
    bool m_connected = false;
    QString m_login;
};

} // namespace vorn::sandbox
