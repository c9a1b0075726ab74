// The operations behind the statement registry's names, as a user asking for them would say
// them; a message about a statement names what the user tried, never the registry's key.
#include "server/tsql/TsqlOperationNames.h"

#include <cstring>

namespace vorn::tsql {

namespace {

struct Operation {
    const char* statement;
    const char* text;
};

const Operation kOperations[] = {
    // Connecting and the server's lists.
    {"ServerProperties", "Reading the server's version and name"},
    {"InDatabase", "Running a statement inside a database"},
    {"Databases", "Listing databases"},
    {"Logins", "Listing logins"},
    {"ServerRoles", "Listing server roles"},
    {"Languages", "Listing languages"},
    // A database's lists.
    {"Tables", "Listing tables"},
    {"Views", "Listing views"},
    {"StoredProcedures", "Listing stored procedures"},
    {"Defaults", "Listing defaults"},
    {"Rules", "Listing rules"},
    {"UserDatatypes", "Listing user-defined data types"},
    {"SystemDatatypes", "Listing system data types"},
    {"Users", "Listing database users"},
    {"DatabaseRoles", "Listing database roles"},
    {"FileGroups", "Listing file groups"},
    {"DataFiles", "Listing data files"},
    {"LogFiles", "Listing transaction log files"},
    {"FullTextCatalogs", "Listing full-text catalogs"},
    {"DatabaseSpace", "Reading a database's space usage"},
    // A table's children, of one table and of several.
    {"Columns", "Listing a table's columns"},
    {"Indexes", "Listing a table's indexes"},
    {"Checks", "Listing a table's check constraints"},
    {"Triggers", "Listing a table's triggers"},
    {"ForeignKeys", "Listing a table's foreign keys"},
    {"TableSetColumns", "Listing the columns of several tables"},
    {"TableSetIndexes", "Listing the indexes of several tables"},
    {"TableSetChecks", "Listing the check constraints of several tables"},
    {"TableSetTriggers", "Listing the triggers of several tables"},
    {"TableSetForeignKeys", "Listing the foreign keys of several tables"},
    // Enumerations.
    {"Dependencies", "Listing an object's dependencies"},
    {"Permissions", "Listing an object's grantees and permissions"},
    {"DatabasePermissions", "Listing statement permissions in a database"},
    {"ObjectPermissions", "Listing a user's or role's object permissions"},
    {"ViewColumns", "Listing a view's columns"},
    {"ProcedureParameters", "Listing a stored procedure's parameters"},
    {"BoundColumns", "Listing the columns a default, rule or data type is bound to"},
    {"BoundDatatypes", "Listing the data types a default or rule is bound to"},
    {"UserRoles", "Listing a user's database roles"},
    {"RoleMembers", "Listing a database role's members"},
    {"RolePrivilegeStatements", "Listing a fixed role's permitted statements"},
    {"ServerRoleMembers", "Listing a server role's members"},
    {"LoginServerRoles", "Listing a login's server roles"},
    {"LoginDatabaseRoles", "Listing logins' database roles across databases"},
    {"FileGroupFiles", "Listing a file group's files"},
    {"FileGroupObjects", "Listing the tables and indexes on a file group"},
    {"DatabaseFileGroups", "Listing a database's file groups"},
    {"DatabaseFiles", "Listing a database's files"},
    {"DatabaseLocks", "Listing the locks held in a database"},
    {"DatabaseLogins", "Listing the logins mapped to a database's users"},
    {"DatabaseNTGroups", "Listing the Windows groups granted access to a database"},
    // Dropping.
    {"DropTable", "Dropping a table"},
    {"DropView", "Dropping a view"},
    {"DropProcedure", "Dropping a stored procedure"},
    {"DropDefault", "Dropping a default"},
    {"DropRule", "Dropping a rule"},
    {"DropTrigger", "Dropping a trigger"},
    {"DropIndex", "Dropping an index"},
    {"DropConstraint", "Dropping a constraint"},
    {"DropColumn", "Dropping a column"},
    {"DropUserDatatype", "Dropping a user-defined data type"},
    {"DropUser", "Dropping a database user"},
    {"DropDatabaseRole", "Dropping a database role"},
    {"DropLogin", "Dropping a login"},
    {"DropDatabase", "Dropping a database"},
    {"DropFileGroup", "Dropping a file group"},
    {"DropFile", "Removing a database file"},
    {"DropFullTextCatalog", "Dropping a full-text catalog"},
    // Properties.
    {"SetCompatibilityLevel", "Changing a database's compatibility level"},
    {"SetCheckEnforced", "Enabling or disabling a check constraint"},
    {"SetTriggerEnabled", "Enabling or disabling a trigger"},
    {"SetFileGroupDefault", "Making a file group the default"},
    {"SetFileGroupReadOnly", "Making a file group read-only or read-write"},
    {"SetDefaultDatabase", "Changing a login's default database"},
    {"SetLanguage", "Changing a login's default language"},
    {"DenyLogin", "Denying a Windows login access"},
    {"GrantLogin", "Granting a Windows login access"},
    {"SetDeclaredDefault", "Changing a column's default value"},
    // Logins, users, roles and membership.
    {"CreateLogin", "Creating a login"},
    {"SetPassword", "Changing a login's password"},
    {"LoginUserName", "Finding a login's user in a database"},
    {"CreateUser", "Creating a database user"},
    {"CreateDatabaseRole", "Creating a database role"},
    {"AddRoleMember", "Adding a member to a database role"},
    {"DropRoleMember", "Removing a member from a database role"},
    {"AddServerRoleMember", "Adding a login to a server role"},
    {"DropServerRoleMember", "Removing a login from a server role"},
    // Renaming.
    {"Rename", "Renaming an object"},
    {"RenameDatabase", "Renaming a database"},
    {"RenameLogin", "Renaming a login"},
    {"RenameUser", "Renaming a database user"},
    {"RenameDatabaseRole", "Renaming a database role"},
    {"RenameFileGroup", "Renaming a file group"},
    {"RenameFile", "Renaming a database file"},
    // Maintenance, bindings and export.
    {"RebuildIndexes", "Rebuilding a table's indexes"},
    {"RebuildIndex", "Rebuilding an index"},
    {"UpdateStatistics", "Updating statistics"},
    {"CheckTable", "Checking a table's integrity"},
    {"CheckIndex", "Checking an index's integrity"},
    {"CheckFileGroup", "Checking a file group's integrity"},
    {"Recompile", "Marking an object for recompilation"},
    {"Truncate", "Truncating a table"},
    {"ShrinkFile", "Shrinking a database file"},
    {"BindDefault", "Binding a default"},
    {"BindRule", "Binding a rule"},
    {"UnbindDefault", "Unbinding a default"},
    {"UnbindRule", "Unbinding a rule"},
    {"ExportRows", "Exporting data"},
    // Creating.
    {"CreateTable", "Creating a table"},
    {"AddColumn", "Adding a column"},
    {"CreateIndex", "Creating an index"},
    {"AddKeyConstraint", "Adding a primary key or unique constraint"},
    {"AddCheck", "Adding a check constraint"},
    {"AddForeignKey", "Adding a foreign key"},
    {"ActionNoAction", "A foreign key's NO ACTION rule"},
    {"ActionCascade", "A foreign key's CASCADE rule"},
    {"ActionSetNull", "A foreign key's SET NULL rule"},
    {"ActionSetDefault", "A foreign key's SET DEFAULT rule"},
    {"CreateUserDatatype", "Creating a user-defined data type"},
    {"CreateFileGroup", "Creating a file group"},
    {"AddDataFile", "Adding a data file"},
    {"AddLogFile", "Adding a transaction log file"},
    {"CreateDatabase", "Creating a database"},
};

} // namespace

QString OperationText(const char* statementName) {
    for (const Operation& operation : kOperations)
        if (std::strcmp(operation.statement, statementName) == 0)
            return QString::fromUtf8(operation.text);
    return {};
}

QString ServerVersionText(int majorVersion) {
    // Releases by major version; 10 is both 2008 and 2008 R2, told apart only by the minor
    // version.
    struct Release {
        int major;
        const char* name;
    };
    static const Release releases[] = {
        {8, "SQL Server 2000 (8.0)"},
        {9, "SQL Server 2005 (9.0)"},
        {10, "SQL Server 2008 (10.0) or 2008 R2 (10.50)"},
        {11, "SQL Server 2012 (11.0)"},
        {12, "SQL Server 2014 (12.0)"},
        {13, "SQL Server 2016 (13.0)"},
        {14, "SQL Server 2017 (14.0)"},
        {15, "SQL Server 2019 (15.0)"},
        {16, "SQL Server 2022 (16.0)"},
    };
    for (const Release& release : releases)
        if (release.major == majorVersion)
            return QString::fromUtf8(release.name);
    return QStringLiteral("SQL Server %1.0").arg(majorVersion);
}

QString NotAvailableMessage(const char* statementName, int majorVersion, ServerEngine engine) {
    QString operation = OperationText(statementName);
    if (operation.isEmpty())
        operation = QStringLiteral("The operation '%1'").arg(QString::fromUtf8(statementName));
    return QStringLiteral("%1 is not available on %2.")
        .arg(operation, engine == ServerEngine::SqlServer ? ServerVersionText(majorVersion)
                                                          : EngineDisplayName(engine));
}

} // namespace vorn::tsql
