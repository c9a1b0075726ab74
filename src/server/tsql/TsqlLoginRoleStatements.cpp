// Logins' database role memberships across every database the connected login can enter, in one
// statement: the databases are walked on the server, each read through its three-part catalog
// names, so the session's database is neither read nor changed.
#include "server/tsql/TsqlStatements.h"

namespace vorn::tsql {

namespace {

// Users map to logins by sid: dbo comes out as the database owner's login. A first result says
// whether the login asked for exists ('' asks for every login).
const char kLoginDatabaseRoles2000[] = R"sql(SET NOCOUNT ON;
DECLARE @name nvarchar(4000), @db sysname, @sql nvarchar(4000);
SET @name = ISNULL(?, N'');
SELECT CASE WHEN @name = N'' OR SUSER_SID(@name) IS NOT NULL THEN 1 ELSE 0 END AS login_exists;
IF OBJECT_ID(N'tempdb..#roles') IS NOT NULL DROP TABLE #roles;
CREATE TABLE #roles (login_name nvarchar(128) NOT NULL, database_name nvarchar(128) NOT NULL,
                     user_name nvarchar(128) NOT NULL, role_name nvarchar(128) NOT NULL);
DECLARE databases CURSOR LOCAL FAST_FORWARD FOR
    SELECT name FROM master.dbo.sysdatabases
    WHERE HAS_DBACCESS(name) = 1 AND DATABASEPROPERTYEX(name, 'Status') = 'ONLINE';
OPEN databases;
FETCH NEXT FROM databases INTO @db;
WHILE @@FETCH_STATUS = 0
BEGIN
    SET @sql = N'INSERT INTO #roles SELECT SUSER_SNAME(u.sid), @db, u.name, r.name
FROM ' + QUOTENAME(@db) + N'.dbo.sysmembers AS m
JOIN ' + QUOTENAME(@db) + N'.dbo.sysusers AS u ON u.uid = m.memberuid
JOIN ' + QUOTENAME(@db) + N'.dbo.sysusers AS r ON r.uid = m.groupuid
WHERE (u.issqluser = 1 OR u.isntuser = 1 OR u.isntgroup = 1) AND r.issqlrole = 1
  AND SUSER_SNAME(u.sid) IS NOT NULL AND (@name = N'''' OR SUSER_SNAME(u.sid) = @name)';
    EXEC sp_executesql @sql, N'@db sysname, @name nvarchar(4000)', @db, @name;
    FETCH NEXT FROM databases INTO @db;
END;
CLOSE databases;
DEALLOCATE databases;
SELECT login_name AS login, database_name AS database_name, user_name AS user_name,
       role_name AS role
FROM #roles
ORDER BY login_name, database_name, role_name;
DROP TABLE #roles;)sql";

// A database that cannot be read after all (taken offline meanwhile) is left out rather than
// failing the list.
const char kLoginDatabaseRoles2005[] = R"sql(SET NOCOUNT ON;
DECLARE @name nvarchar(4000), @db sysname, @sql nvarchar(max);
SET @name = ISNULL(?, N'');
SELECT CASE WHEN @name = N'' OR SUSER_SID(@name) IS NOT NULL THEN 1 ELSE 0 END AS login_exists;
IF OBJECT_ID(N'tempdb..#roles') IS NOT NULL DROP TABLE #roles;
CREATE TABLE #roles (login_name nvarchar(128) NOT NULL, database_name nvarchar(128) NOT NULL,
                     user_name nvarchar(128) NOT NULL, role_name nvarchar(128) NOT NULL);
DECLARE databases CURSOR LOCAL FAST_FORWARD FOR
    SELECT name FROM sys.databases WHERE HAS_DBACCESS(name) = 1 AND state = 0;
OPEN databases;
FETCH NEXT FROM databases INTO @db;
WHILE @@FETCH_STATUS = 0
BEGIN
    SET @sql = N'INSERT INTO #roles SELECT SUSER_SNAME(u.sid), @db, u.name, r.name
FROM ' + QUOTENAME(@db) + N'.sys.database_role_members AS m
JOIN ' + QUOTENAME(@db) + N'.sys.database_principals AS u ON u.principal_id = m.member_principal_id
JOIN ' + QUOTENAME(@db) + N'.sys.database_principals AS r ON r.principal_id = m.role_principal_id
WHERE u.type IN (''S'', ''U'', ''G'') AND r.type = ''R''
  AND SUSER_SNAME(u.sid) IS NOT NULL AND (@name = N'''' OR SUSER_SNAME(u.sid) = @name)';
    BEGIN TRY
        EXEC sys.sp_executesql @sql, N'@db sysname, @name nvarchar(4000)', @db, @name;
    END TRY
    BEGIN CATCH
    END CATCH;
    FETCH NEXT FROM databases INTO @db;
END;
CLOSE databases;
DEALLOCATE databases;
SELECT login_name AS login, database_name AS database_name, user_name AS user_name,
       role_name AS role
FROM #roles
ORDER BY login_name, database_name, role_name;
DROP TABLE #roles;)sql";

const StatementRegistry::Entry kLoginRoles[] = {
    {Stmt::LoginDatabaseRoles, 8, kLoginDatabaseRoles2000},
    {Stmt::LoginDatabaseRoles, 9, kLoginDatabaseRoles2005},
};

} // namespace

std::span<const StatementRegistry::Entry> LoginRoleStatements() {
    return kLoginRoles;
}

} // namespace vorn::tsql
