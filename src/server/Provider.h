#pragma once

#include "server/ProviderTypes.h"
#include "server/QueryResults.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace vorn {

// What the object model can ask a server to enumerate. The column layout of each result is
// fixed (the panes read columns by 1-based position); the positions are declared once, by name,
// in EnumerationColumns.h:
enum class Enumeration {
    // Database
    DatabaseFileGroups, // 4 name
    DatabaseFiles,      // 5 maximum size, 6 flags (2 data, 64 log), 9 physical file name
    DatabaseLocks,      // args: process id (-1 all); 1 process id, 2 type, 3 table, 4 index
    DatabaseLogins,     // 3 login, 4 user
    DatabaseNTGroups,   // args: group ("" all); 3 group
    // Tables, views, procedures
    Dependencies,        // args: 0 uses, 0x40000 used by; 1 object type code, 2 name, 3 owner
    Permissions,         // args: privilege mask (, grantee); 1 grantee, 2 privilege type name,
                         // 3 columns ("a,b"; empty for the whole object), 4 privilege bit
    ViewColumns,         // 1 name, 2 datatype, 3 length, 4 precision, 5 scale,
                         // 6 allows nulls, 7 declared default text
    ProcedureParameters, // 1 name, 2 type, 3 length, 4 position, 5 output "1"/"0"
    // Defaults, rules, user datatypes
    BoundColumns,   // 1 table, 2 column, 3 table owner, 4 datatype, 5 length, 6 precision,
                    // 7 scale (user datatypes: the columns of that type)
    BoundDatatypes, // 1 user datatype name, 2 owner
    // Users and roles
    UserRoles,               // 1 role
    DatabasePermissions,     // args: statement privilege mask; 1 grantee, 2 privilege name,
                             // 3 privilege bit
    ObjectPermissions,       // args: object privilege mask; 1 owner, 2 name, 3 object type
                             // name, 4 privilege type name, 5 privilege bit
    RoleMembers,             // 1 member name
    RolePrivilegeStatements, // 1 statement text
    // Server
    ServerRoleMembers, // 1 login name
    LoginServerRoles,  // 1 server role name
    // Database roles of logins across every database, through each login's user there (asked
    // of the server kind for every login, or of one login): 1 login, 2 database, 3 user,
    // 4 role. Application roles have no members and never appear.
    LoginDatabaseRoles,
    // File groups
    FileGroupFiles,   // 1 logical file name
    FileGroupObjects, // 1 object name
};

// Properties that change on the server when set on a live object.
enum class Property {
    CompatibilityLevel, // Database: int
    CheckEnforced,      // Check: bool
    TriggerEnabled,     // Trigger: bool
    FileGroupDefault,   // FileGroup: bool
    FileGroupReadOnly,  // FileGroup: bool
    DefaultDatabase,    // Login: string
    Language,           // Login: string
    DenyNTLogin,        // Login: bool
    ObjectText,         // View, StoredProcedure: the new CREATE/ALTER statement
    DeclaredDefault,    // Column: [constraint name, expression]; empty text drops it
    ForeignKeyEnabled,  // ForeignKey: bool (re-enabling checks new rows only)
};

// Maintenance a server carries out on an object; some return the server's report as text.
enum class Maintenance {
    RebuildIndexes,   // Table: args sorted-data type, fill factor
    RebuildIndex,     // Index
    UpdateStatistics, // Index (and Table)
    CheckTable,       // Table: returns the report
    CheckIndex,       // Index: returns the report
    CheckFileGroup,   // FileGroup: args data only (bool); returns the report
    Recompile,        // Table: marks dependent procedures and triggers
    Truncate,         // Table
    ShrinkLogFile,    // LogFile: args new size in MB or -1, truncate method 0-3
};

// What a server may lack as a whole (Azure SQL Database has no file DDL, no DBCC CHECKFILEGROUP,
// ...). The windows ask Provider::unavailable before they offer the tab or action, so a user
// never meets a server error after a click.
enum class Feature {
    DataFileChanges,   // adding, removing, growing and renaming data files
    LogFileChanges,    // the same for log files (listing and shrinking files are not changes)
    FileGroupChanges,  // creating, dropping and changing file groups
    FullTextCatalogs,  // full-text catalogs
    DefaultsAndRules,  // CREATE DEFAULT/RULE and the bind procedures
    CheckTable,        // DBCC CHECKTABLE / CHECKDB family on one table or index
    CheckFileGroup,    // DBCC CHECKFILEGROUP
    ServerRoleChanges, // membership of the fixed server roles
    WindowsLogins,     // logins of Windows accounts and groups
    DatabaseSwitch,    // USE of another database inside one connection
};

// The server as the object model sees it: plain data in, plain data out. Every list is one
// round trip that returns every member with the properties lists and panes show; the same call
// with a filter refreshes one member. Two implementations: the T-SQL provider (a real SQL
// Server through a session) and the sandbox (an embedded stand-in kept in SQLite). Failures
// are EOleException with the server's message and number.
class Provider {
public:
    virtual ~Provider() = default;

    // Connection.
    virtual ServerInfo connect(const QString& login, const QString& password, bool loginSecure) = 0;
    virtual void disconnect() = 0;
    virtual bool isConnected() const = 0;
    // The T-SQL dialect the connected server's scripts are written in.
    virtual ScriptDialect scriptDialect() const { return ScriptDialect::Sql2005; }
    // Empty when the connected server has the feature; otherwise the message that says it has
    // not, naming the engine ("... is not available on Azure SQL Database."). An operation of a
    // feature the server lacks raises that message with OleCode::NotImplemented.
    virtual QString unavailable(Feature) const { return {}; }

    // Server-level lists.
    virtual QList<DatabaseDef> databases(const NameFilter& filter = {}) = 0;
    virtual QList<LoginDef> logins(const NameFilter& filter = {}) = 0;
    virtual QList<ServerRoleDef> serverRoles() = 0;
    virtual QList<LanguageDef> languages() = 0;
    virtual DatabaseSpace databaseSpace(const QString& database) = 0;

    // Database-level lists.
    virtual QList<TableDef> tables(const QString& database, const NameFilter& filter = {}) = 0;
    // Views and procedures: a list leaves out each one's statement text (hasText false), a
    // refresh of one member by name includes it.
    virtual QList<CodeObjectDef> views(const QString& database, const NameFilter& filter = {}) = 0;
    virtual QList<CodeObjectDef> storedProcedures(const QString& database,
                                                  const NameFilter& filter = {}) = 0;
    virtual QList<CodeObjectDef> defaults(const QString& database,
                                          const NameFilter& filter = {}) = 0;
    virtual QList<CodeObjectDef> rules(const QString& database, const NameFilter& filter = {}) = 0;
    virtual QList<UserDatatypeDef> userDatatypes(const QString& database,
                                                 const NameFilter& filter = {}) = 0;
    virtual QList<SystemDatatypeDef> systemDatatypes(const QString& database) = 0;
    virtual QList<UserDef> users(const QString& database, const NameFilter& filter = {}) = 0;
    virtual QList<DatabaseRoleDef> databaseRoles(const QString& database,
                                                 const NameFilter& filter = {}) = 0;
    virtual QList<FileGroupDef> fileGroups(const QString& database) = 0;
    // Data files of one file group (all data files when fileGroup is empty).
    virtual QList<DBFileDef> dataFiles(const QString& database, const QString& fileGroup) = 0;
    virtual QList<DBFileDef> logFiles(const QString& database) = 0;
    virtual QList<FullTextCatalogDef> fullTextCatalogs(const QString& database) = 0;

    // A table's children.
    virtual QList<ColumnDef> columns(const ObjectRef& table) = 0;
    virtual QList<IndexDef> indexes(const ObjectRef& table) = 0;
    virtual QList<CheckDef> checks(const ObjectRef& table) = 0;
    virtual QList<TriggerDef> triggers(const ObjectRef& table) = 0;
    virtual QList<ForeignKeyDef> foreignKeys(const ObjectRef& table);
    // The children of several tables of one database in one round trip (a table pane with many
    // tables selected), in the order asked; a table that does not exist raises error 208. The
    // default asks table by table: correct, but one round trip per table and child kind.
    virtual QList<TableChildrenDef> tableChildren(const QString& database,
                                                  const QList<ObjectRef>& tables);

    // Creating objects (the object model's Add).
    virtual void createDatabase(const DatabaseDef& database, const QList<DBFileDef>& dataFiles,
                                const QList<DBFileDef>& logFiles) = 0;
    virtual void createLogin(const LoginDef& login) = 0;
    virtual void createTable(const QString& database, const TableDef& table,
                             const QList<ColumnDef>& columns) = 0;
    virtual void addColumn(const ObjectRef& table, const ColumnDef& column) = 0;
    virtual void createIndex(const ObjectRef& table, const IndexDef& index) = 0;
    virtual void addCheck(const ObjectRef& table, const CheckDef& check) = 0;
    // A FOREIGN KEY constraint on the table; dropped with drop(ObjectKind::ForeignKey, ...).
    virtual void addForeignKey(const ObjectRef& table, const ForeignKeyDef& foreignKey);
    // Views, procedures, triggers, defaults and rules are created from their statement text.
    virtual void createCodeObject(ObjectKind kind, const ObjectRef& ref, const QString& text) = 0;
    virtual void createUserDatatype(const QString& database, const UserDatatypeDef& type) = 0;
    virtual void createUser(const QString& database, const UserDef& user) = 0;
    virtual void createDatabaseRole(const QString& database, const DatabaseRoleDef& role) = 0;
    virtual void createFileGroup(const QString& database, const FileGroupDef& fileGroup) = 0;
    virtual void addDataFile(const QString& database, const DBFileDef& file) = 0;
    virtual void addLogFile(const QString& database, const DBFileDef& file) = 0;

    // Generic operations on an existing object.
    virtual void drop(ObjectKind kind, const ObjectRef& ref) = 0;
    // Renames an object in its database as sp_rename does (same checks, same error numbers); the
    // object keeps its owner. Kinds the server cannot rename raise OleCode::NotImplemented.
    virtual void rename(ObjectKind kind, const ObjectRef& ref, const QString& newName) = 0;
    virtual void setProperty(ObjectKind kind, const ObjectRef& ref, Property property,
                             const QVariant& value) = 0;
    virtual QueryResults enumerate(ObjectKind kind, const ObjectRef& ref, Enumeration what,
                                   const QVariantList& args = {}) = 0;
    virtual QString maintain(ObjectKind kind, const ObjectRef& ref, Maintenance what,
                             const QVariantList& args = {}) = 0;

    // Membership of roles: server roles take logins, database roles take users or roles.
    virtual void addRoleMember(ObjectKind roleKind, const ObjectRef& role,
                               const QString& member) = 0;
    virtual void dropRoleMember(ObjectKind roleKind, const ObjectRef& role,
                                const QString& member) = 0;

    // Logins.
    virtual void setLoginPassword(const QString& login, const QString& oldPassword,
                                  const QString& newPassword) = 0;
    virtual QString loginUserName(const QString& login, const QString& database) = 0;

    // Bindings of defaults and rules (kind Default or Rule): to a column ("owner.table.column"
    // in `target`) or to a user datatype; unbind with an empty rule/default name.
    virtual void bindToColumn(ObjectKind kind, const ObjectRef& object, const ObjectRef& table,
                              const QString& column) = 0;
    virtual void unbindFromColumn(ObjectKind kind, const ObjectRef& table,
                                  const QString& column) = 0;
    virtual void bindToDatatype(ObjectKind kind, const ObjectRef& object, const QString& datatype,
                                bool futureOnly) = 0;
    virtual void unbindFromDatatype(ObjectKind kind, const QString& database,
                                    const QString& datatype, bool futureOnly) = 0;

    // Runs a system stored procedure with positional string values in a database.
    virtual void execStoredProc(const QString& database, const QString& procedure,
                                const QStringList& values) = 0;

    // Exports a table's or view's rows to a delimited text file; returns the rows written.
    virtual qint64 exportData(ObjectKind kind, const ObjectRef& ref, const BulkCopyDef& copy) = 0;
};

} // namespace vorn
