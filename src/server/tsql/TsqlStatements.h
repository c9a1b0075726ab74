#pragma once

#include "server/ProviderTypes.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <span>

namespace vorn::tsql {

// The names statements are registered under. Each name has one text per dialect: the text
// registered with the highest minimum major version not above the server's.
namespace Stmt {
// Any version, run before the version is known: product version, server name, login.
inline constexpr const char* ServerProperties = "ServerProperties";
// One parameter (a database name, '' for all): name, owner, is_system, status, compatibility
// level, create date, full-text flag, primary file, and for the connected login its user name,
// fixed database role bits and statement privilege bits.
inline constexpr const char* Databases = "Databases";
// One parameter (a login name, '' for all): name, type, deny flag, default database, language,
// is_system.
inline constexpr const char* Logins = "Logins";
// The fixed server roles: name, full name.
inline constexpr const char* ServerRoles = "ServerRoles";
// The server's languages: name, alias.
inline constexpr const char* Languages = "Languages";

// Per-database statements: they name their values (@owner, @name, ...) and run inside the
// database they read through its own sp_executesql (InDatabase), so the session's current
// database is neither read nor changed.
// "EXEC <quoted database>.<schema>.sp_executesql": the prefix of every per-database statement.
inline constexpr const char* InDatabase = "InDatabase";
// @owner, @name ('' for all): id, owner, name, is_system, filegroup, text filegroup, created.
inline constexpr const char* Tables = "Tables";
// Views, procedures, defaults and rules, each with @owner and @name ('' for all). Two results:
// id, owner, name, is_system, created, procedure type (1 standard, 2 extended); then, only
// when @name names one object, its definition as rows of id and text piece, in order.
inline constexpr const char* Views = "Views";
inline constexpr const char* StoredProcedures = "StoredProcedures";
inline constexpr const char* Defaults = "Defaults";
inline constexpr const char* Rules = "Rules";
// @owner, @name: owner, name, base type, length (characters for character types), precision,
// scale, allows nulls, default name, default owner, rule name, rule owner.
inline constexpr const char* UserDatatypes = "UserDatatypes";
// name, allows nulls, numeric, variable length, maximum characters, maximum bytes, identity
// allowed, takes a length.
inline constexpr const char* SystemDatatypes = "SystemDatatypes";
// @name: name, login, has access, is_system.
inline constexpr const char* Users = "Users";
// @name: name, application role, fixed role.
inline constexpr const char* DatabaseRoles = "DatabaseRoles";
// name, default, read-only, size in MB.
inline constexpr const char* FileGroups = "FileGroups";
// Data files (@filegroup, '' for all) and log files: name, physical name, file group, size MB,
// maximum size MB (-1 unlimited), growth, growth type (0 MB, 1 percent), primary.
inline constexpr const char* DataFiles = "DataFiles";
inline constexpr const char* LogFiles = "LogFiles";
// name, path.
inline constexpr const char* FullTextCatalogs = "FullTextCatalogs";

// A table's children, each with @table (the table's three-part name, quoted).
// position, name, datatype, declared length (characters; -1 max), precision, scale, allows nulls,
// in primary key, identity, seed, increment, bound default name and owner, bound rule name and
// owner, DEFAULT constraint name and text.
inline constexpr const char* Columns = "Columns";
// Two results: index id, name, clustered, unique, primary key, unique constraint, ignore
// duplicate keys, pad index, fill factor, no recompute, file group; then index id, key column,
// descending, in key order.
inline constexpr const char* Indexes = "Indexes";
// name, definition, enforced, not for replication.
inline constexpr const char* Checks = "Checks";
// Two results: id, name, owner, enabled, insert, update, delete; then id and text piece.
inline constexpr const char* Triggers = "Triggers";
// Two results: id, name, referenced owner, referenced table, delete action, update action
// (0 no action, 1 cascade, 2 set null, 3 set default), enabled, not for replication; then id,
// column, referenced column, in key order.
inline constexpr const char* ForeignKeys = "ForeignKeys";

// The children of several tables of one database, one statement per kind: @tables holds each
// table's quoted two-part name preceded by its length in four digits. The same columns as the
// single table's lists, each row led by its table's id (the index key columns too); the column
// list first answers ord, id (NULL: no such table), name of each table asked for.
inline constexpr const char* TableSetColumns = "TableSetColumns";
inline constexpr const char* TableSetIndexes = "TableSetIndexes";
inline constexpr const char* TableSetChecks = "TableSetChecks";
inline constexpr const char* TableSetTriggers = "TableSetTriggers";
inline constexpr const char* TableSetForeignKeys = "TableSetForeignKeys";

// Enumerations (see Enumeration in Provider.h for what each lists). Values: @object (an
// object's quoted two-part name), @name (a principal, role, file group or login), @arg.
inline constexpr const char* Dependencies = "Dependencies";
inline constexpr const char* Permissions = "Permissions";
inline constexpr const char* DatabasePermissions = "DatabasePermissions";
inline constexpr const char* ObjectPermissions = "ObjectPermissions";
inline constexpr const char* ViewColumns = "ViewColumns";
inline constexpr const char* ProcedureParameters = "ProcedureParameters";
inline constexpr const char* BoundColumns = "BoundColumns";
inline constexpr const char* BoundDatatypes = "BoundDatatypes";
inline constexpr const char* UserRoles = "UserRoles";
inline constexpr const char* RoleMembers = "RoleMembers";
inline constexpr const char* RolePrivilegeStatements = "RolePrivilegeStatements";
inline constexpr const char* ServerRoleMembers = "ServerRoleMembers";
inline constexpr const char* LoginServerRoles = "LoginServerRoles";
// Server level, one value (a login, '' for all): first whether that login exists (1/0), then
// login, database, user, role of every database role membership in the databases the
// connected login can enter.
inline constexpr const char* LoginDatabaseRoles = "LoginDatabaseRoles";
// Where each database is read through its own session (Azure SQL Database) its text reads
// master only: whether that login exists, then name and SID (hex text, "0x...") of the logins;
// DatabaseLoginRoles then reads each database.
// Per database, @name (a user's login SID as hex text, '' for all): the database role
// memberships of the users that have a login SID, as sid (hex text), user, role.
inline constexpr const char* DatabaseLoginRoles = "DatabaseLoginRoles";
inline constexpr const char* FileGroupFiles = "FileGroupFiles";
inline constexpr const char* FileGroupObjects = "FileGroupObjects";
inline constexpr const char* DatabaseFileGroups = "DatabaseFileGroups";
inline constexpr const char* DatabaseFiles = "DatabaseFiles";
inline constexpr const char* DatabaseLocks = "DatabaseLocks";
inline constexpr const char* DatabaseLogins = "DatabaseLogins";
inline constexpr const char* DatabaseNTGroups = "DatabaseNTGroups";

// Changes (%1, %2, ...: names quoted by the provider; @values: parameters).
inline constexpr const char* DropTable = "DropTable";
inline constexpr const char* DropView = "DropView";
inline constexpr const char* DropProcedure = "DropProcedure";
inline constexpr const char* DropDefault = "DropDefault";
inline constexpr const char* DropRule = "DropRule";
inline constexpr const char* DropTrigger = "DropTrigger";
inline constexpr const char* DropIndex = "DropIndex";
inline constexpr const char* DropConstraint = "DropConstraint";
inline constexpr const char* DropColumn = "DropColumn";
inline constexpr const char* DropUserDatatype = "DropUserDatatype";
inline constexpr const char* DropUser = "DropUser";
inline constexpr const char* DropDatabaseRole = "DropDatabaseRole";
inline constexpr const char* DropLogin = "DropLogin";
inline constexpr const char* DropDatabase = "DropDatabase";
inline constexpr const char* DropFileGroup = "DropFileGroup";
inline constexpr const char* DropFile = "DropFile";
inline constexpr const char* DropFullTextCatalog = "DropFullTextCatalog";
inline constexpr const char* SetCompatibilityLevel = "SetCompatibilityLevel";
inline constexpr const char* SetCheckEnforced = "SetCheckEnforced";
inline constexpr const char* SetTriggerEnabled = "SetTriggerEnabled";
inline constexpr const char* SetFileGroupDefault = "SetFileGroupDefault";
inline constexpr const char* SetFileGroupReadOnly = "SetFileGroupReadOnly";
inline constexpr const char* SetDefaultDatabase = "SetDefaultDatabase";
inline constexpr const char* SetLanguage = "SetLanguage";
inline constexpr const char* DenyLogin = "DenyLogin";
inline constexpr const char* GrantLogin = "GrantLogin";
inline constexpr const char* SetDeclaredDefault = "SetDeclaredDefault";
inline constexpr const char* CreateLogin = "CreateLogin";
inline constexpr const char* SetPassword = "SetPassword";
inline constexpr const char* LoginUserName = "LoginUserName";
inline constexpr const char* CreateUser = "CreateUser";
inline constexpr const char* CreateDatabaseRole = "CreateDatabaseRole";
inline constexpr const char* AddRoleMember = "AddRoleMember";
inline constexpr const char* DropRoleMember = "DropRoleMember";
inline constexpr const char* AddServerRoleMember = "AddServerRoleMember";
inline constexpr const char* DropServerRoleMember = "DropServerRoleMember";
// Renames: sp_rename with @objname, @newname, @objtype inside the object's database; databases,
// logins, users, roles, file groups and files by their own statements (%1 old, %2 new name).
inline constexpr const char* Rename = "Rename";
inline constexpr const char* RenameDatabase = "RenameDatabase";
inline constexpr const char* RenameLogin = "RenameLogin";
inline constexpr const char* RenameUser = "RenameUser";
inline constexpr const char* RenameDatabaseRole = "RenameDatabaseRole";
// %1 the database, %2 old and %3 new name (files: as literals).
inline constexpr const char* RenameFileGroup = "RenameFileGroup";
inline constexpr const char* RenameFile = "RenameFile";

// Maintenance, space, bindings and export.
inline constexpr const char* RebuildIndexes = "RebuildIndexes";
inline constexpr const char* RebuildIndex = "RebuildIndex";
inline constexpr const char* UpdateStatistics = "UpdateStatistics";
inline constexpr const char* CheckTable = "CheckTable";
inline constexpr const char* CheckIndex = "CheckIndex";
inline constexpr const char* CheckFileGroup = "CheckFileGroup";
inline constexpr const char* Recompile = "Recompile";
inline constexpr const char* Truncate = "Truncate";
inline constexpr const char* ShrinkFile = "ShrinkFile";
inline constexpr const char* DatabaseSpace = "DatabaseSpace";
inline constexpr const char* BindDefault = "BindDefault";
inline constexpr const char* BindRule = "BindRule";
inline constexpr const char* UnbindDefault = "UnbindDefault";
inline constexpr const char* UnbindRule = "UnbindRule";
inline constexpr const char* ExportRows = "ExportRows";

// Creating objects.
inline constexpr const char* CreateTable = "CreateTable";
inline constexpr const char* AddColumn = "AddColumn";
inline constexpr const char* CreateIndex = "CreateIndex";
inline constexpr const char* AddKeyConstraint = "AddKeyConstraint";
inline constexpr const char* AddCheck = "AddCheck";
inline constexpr const char* AddForeignKey = "AddForeignKey";
// The keywords of the referential actions a foreign key takes.
inline constexpr const char* ActionNoAction = "ActionNoAction";
inline constexpr const char* ActionCascade = "ActionCascade";
inline constexpr const char* ActionSetNull = "ActionSetNull";
inline constexpr const char* ActionSetDefault = "ActionSetDefault";
inline constexpr const char* CreateUserDatatype = "CreateUserDatatype";
inline constexpr const char* CreateFileGroup = "CreateFileGroup";
inline constexpr const char* AddDataFile = "AddDataFile";
inline constexpr const char* AddLogFile = "AddLogFile";
inline constexpr const char* CreateDatabase = "CreateDatabase";
} // namespace Stmt

// Major versions this program talks to: 8 (2000) to 16 (2022). Newer servers get the newest
// statements.
inline constexpr int OldestMajorVersion = 8;
inline constexpr int NewestMajorVersion = 16;
QList<int> SupportedMajorVersions();

// Every statement the T-SQL provider sends, keyed by name, the minimum server major version it
// needs and, for the few that differ there, the engine, so a dialect is chosen by looking a
// statement up rather than by branching on the version or engine where it is sent.
class StatementRegistry {
public:
    struct Entry {
        const char* name;
        int minimumVersion;
        const char* text;
        // The one engine this text is for; none: every engine that has no text of its own.
        std::optional<ServerEngine> engine = std::nullopt;
    };

    static const StatementRegistry& instance();

    // The text of `name` for a server of the given major version and engine: the engine's own
    // text when it has one for that version, else the text for every engine. Raises
    // EOleException when the name is unknown or has no text there.
    QString resolve(const char* name, int majorVersion,
                    ServerEngine engine = ServerEngine::SqlServer) const;
    // Every name with a text for `engine` (its own or the general one), each once, in
    // registration order.
    QStringList names(ServerEngine engine = ServerEngine::SqlServer) const;

private:
    StatementRegistry() = default;
};

// The tables of statements by area, each in its own source file.
std::span<const StatementRegistry::Entry> CollectionStatements();
std::span<const StatementRegistry::Entry> TableChildStatements();
std::span<const StatementRegistry::Entry> TableSetStatements();
std::span<const StatementRegistry::Entry> LoginRoleStatements();
std::span<const StatementRegistry::Entry> EnumerationStatements();
std::span<const StatementRegistry::Entry> ChangeStatements();
std::span<const StatementRegistry::Entry> MaintenanceStatements();
std::span<const StatementRegistry::Entry> CreateStatements();
std::span<const StatementRegistry::Entry> SqlDatabaseStatements();

// `text` with %1, %2, ... replaced by parts[0], parts[1], ... in one pass, so a part that holds
// "%2" stays as it is.
QString FillNames(const QString& text, const QStringList& parts);

} // namespace vorn::tsql
