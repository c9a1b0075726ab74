// The statements Azure SQL Database needs in forms of its own. A connection there belongs to one
// database: no USE of another, no names across databases, no sys.master_files, no
// HAS_DBACCESS. Server-level lists read master's catalog through the server-level session in
// master; per-database statements run through the database's own session.
#include "server/tsql/TsqlStatements.h"

namespace vorn::tsql {

namespace {

constexpr ServerEngine kSqlDatabase = ServerEngine::SqlDatabase;

// Every database from master's sys.databases, without entering any: the connected login's user
// name and role bits are known only for the database the session is in. The files are the
// server's own business (no primary file path).
const char kDatabases[] = R"sql(SET NOCOUNT ON;
DECLARE @name nvarchar(4000);
SET @name = ISNULL(?, N'');
SELECT d.name,
       ISNULL(SUSER_SNAME(d.owner_sid), N'') AS owner,
       CASE WHEN d.name IN (N'master', N'tempdb') THEN 1 ELSE 0 END AS is_system,
       CASE d.state WHEN 0 THEN 0
                    WHEN 1 THEN 32
                    WHEN 2 THEN 192
                    WHEN 3 THEN 256
                    WHEN 4 THEN 256
                    WHEN 5 THEN 32768
                    WHEN 6 THEN 512
                    ELSE -1 END AS status,
       d.compatibility_level,
       CONVERT(nvarchar(19), d.create_date, 120) AS create_date,
       d.is_fulltext_enabled AS fulltext_enabled,
       N'' AS primary_file,
       CASE WHEN d.name = DB_NAME() THEN ISNULL(USER_NAME(), N'') ELSE N'' END AS user_name,
       CASE WHEN d.name = DB_NAME() AND IS_MEMBER(N'db_owner') = 1 THEN 128 ELSE 0 END
           AS role_bits,
       0 AS privilege_bits
FROM sys.databases AS d
WHERE @name = N'' OR d.name = @name
ORDER BY d.name;)sql";

// SQL logins and Microsoft Entra principals; there are no Windows logins and no DENY CONNECT SQL.
const char kLogins[] = R"sql(DECLARE @name nvarchar(4000);
SET @name = ISNULL(?, N'');
SELECT p.name,
       2 AS login_type,
       0 AS deny_login,
       ISNULL(p.default_database_name, N'') AS default_database,
       ISNULL(p.default_language_name, N'') AS language,
       CASE WHEN p.principal_id < 256 THEN 1 ELSE 0 END AS is_system
FROM sys.server_principals AS p
WHERE p.type IN ('S', 'E', 'X')
  AND p.name NOT LIKE N'##%'
  AND (@name = N'' OR p.name = @name)
ORDER BY p.name;)sql";

// The ##MS_...## fixed server roles, managed in master.
const char kServerRoles[] = R"sql(SELECT p.name, p.name AS full_name
FROM sys.server_principals AS p
WHERE p.type = 'R' AND p.is_fixed_role = 1
ORDER BY p.name;)sql";

// A login has only a password there: no default database or language to set.
const char kCreateLogin[] = R"sql(DECLARE @s nvarchar(max);
SET @s = N'CREATE LOGIN ' + QUOTENAME(@name) + N' WITH PASSWORD = ' + QUOTENAME(@password, N'''');
EXEC (@s);)sql";

// Run in master: whether the login exists, then each login's name and SID (as hex text) to
// match the users of the databases read one by one.
const char kLoginSids[] = R"sql(DECLARE @name nvarchar(4000);
SET @name = ISNULL(?, N'');
SELECT CASE WHEN @name = N'' OR EXISTS (SELECT 1 FROM sys.sql_logins WHERE name = @name)
                 OR EXISTS (SELECT 1 FROM sys.server_principals WHERE name = @name)
            THEN 1 ELSE 0 END AS login_exists;
SELECT p.name, CONVERT(nvarchar(200), p.sid, 1) AS sid
FROM sys.server_principals AS p
WHERE p.type IN ('S', 'E', 'X') AND (@name = N'' OR p.name = @name);)sql";

// The role memberships of the users of one database that belong to a login (a SID).
const char kDatabaseLoginRoles[] =
    R"sql(SELECT CONVERT(nvarchar(200), u.sid, 1) AS sid, u.name AS user_name,
       r.name AS role
FROM sys.database_role_members AS m
JOIN sys.database_principals AS u ON u.principal_id = m.member_principal_id
JOIN sys.database_principals AS r ON r.principal_id = m.role_principal_id
WHERE u.type IN ('S', 'E', 'X') AND r.type = 'R' AND u.sid IS NOT NULL
  AND (@name = N'' OR CONVERT(nvarchar(200), u.sid, 1) = @name)
ORDER BY u.name, r.name;)sql";

const StatementRegistry::Entry kEntries[] = {
    {Stmt::Databases, 9, kDatabases, kSqlDatabase},
    {Stmt::Logins, 9, kLogins, kSqlDatabase},
    {Stmt::ServerRoles, 9, kServerRoles, kSqlDatabase},
    {Stmt::CreateLogin, 9, kCreateLogin, kSqlDatabase},
    {Stmt::LoginDatabaseRoles, 9, kLoginSids, kSqlDatabase},
    {Stmt::DatabaseLoginRoles, 9, kDatabaseLoginRoles, kSqlDatabase},
    // The statement runs in the session's own database: no database name before sys.
    {Stmt::InDatabase, 9, "EXEC sys.sp_executesql", kSqlDatabase},
};

} // namespace

std::span<const StatementRegistry::Entry> SqlDatabaseStatements() {
    return kEntries;
}

} // namespace vorn::tsql
