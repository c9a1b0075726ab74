#include "server/tsql/TsqlStatements.h"

#include "core/Errors.h"
#include "server/tsql/TsqlOperationNames.h"

#include <cstring>

namespace vorn::tsql {

namespace {

// The connected login's membership of the fixed database roles as a bit set, bit 0 first in
// the order of FixedDatabaseRoles(); inside a dynamic statement, so quotes are doubled.
#define VORN_FIXED_ROLE_BITS                                                                       \
    "    CASE IS_MEMBER(N''db_accessadmin'') WHEN 1 THEN 1 ELSE 0 END\n"                           \
    "  + CASE IS_MEMBER(N''db_backupoperator'') WHEN 1 THEN 2 ELSE 0 END\n"                        \
    "  + CASE IS_MEMBER(N''db_datareader'') WHEN 1 THEN 4 ELSE 0 END\n"                            \
    "  + CASE IS_MEMBER(N''db_datawriter'') WHEN 1 THEN 8 ELSE 0 END\n"                            \
    "  + CASE IS_MEMBER(N''db_ddladmin'') WHEN 1 THEN 16 ELSE 0 END\n"                             \
    "  + CASE IS_MEMBER(N''db_denydatareader'') WHEN 1 THEN 32 ELSE 0 END\n"                       \
    "  + CASE IS_MEMBER(N''db_denydatawriter'') WHEN 1 THEN 64 ELSE 0 END\n"                       \
    "  + CASE IS_MEMBER(N''db_owner'') WHEN 1 THEN 128 ELSE 0 END\n"                               \
    "  + CASE IS_MEMBER(N''db_securityadmin'') WHEN 1 THEN 256 ELSE 0 END,\n"

// Both dialects walk the databases the login can enter and note, from inside each, its user
// name, role bits and statement privilege bits, so the list still costs one round trip.
const char kDatabases2000[] = R"sql(SET NOCOUNT ON;
DECLARE @name nvarchar(4000), @db sysname, @sql nvarchar(4000);
SET @name = ISNULL(?, N'');
IF OBJECT_ID(N'tempdb..#access') IS NOT NULL DROP TABLE #access;
CREATE TABLE #access (dbid smallint NOT NULL PRIMARY KEY, user_name nvarchar(128) NULL,
                      role_bits int NOT NULL, privilege_bits int NOT NULL);
DECLARE accessible CURSOR LOCAL FAST_FORWARD FOR
    SELECT name FROM master.dbo.sysdatabases
    WHERE HAS_DBACCESS(name) = 1 AND (@name = N'' OR name = @name);
OPEN accessible;
FETCH NEXT FROM accessible INTO @db;
WHILE @@FETCH_STATUS = 0
BEGIN
    SET @sql = N'USE ' + QUOTENAME(@db) + N';
INSERT INTO #access SELECT DB_ID(), USER_NAME(),
)sql" VORN_FIXED_ROLE_BITS R"sql(    CASE WHEN PERMISSIONS() & 1 <> 0 THEN 256 ELSE 0 END
  + CASE WHEN PERMISSIONS() & 2 <> 0 THEN 128 ELSE 0 END
  + CASE WHEN PERMISSIONS() & 4 <> 0 THEN 1024 ELSE 0 END
  + CASE WHEN PERMISSIONS() & 8 <> 0 THEN 512 ELSE 0 END
  + CASE WHEN PERMISSIONS() & 16 <> 0 THEN 16384 ELSE 0 END
  + CASE WHEN PERMISSIONS() & 32 <> 0 THEN 4096 ELSE 0 END
  + CASE WHEN PERMISSIONS() & 64 <> 0 THEN 2048 ELSE 0 END
  + CASE WHEN PERMISSIONS() & 128 <> 0 THEN 8192 ELSE 0 END;';
    EXEC (@sql);
    FETCH NEXT FROM accessible INTO @db;
END;
CLOSE accessible;
DEALLOCATE accessible;
SELECT d.name,
       ISNULL(SUSER_SNAME(d.sid), N'') AS owner,
       CASE WHEN d.name IN (N'master', N'model', N'msdb', N'tempdb') OR d.category & 16 <> 0
            THEN 1 ELSE 0 END AS is_system,
       CASE WHEN d.status & 32768 <> 0 THEN 32768
            WHEN d.status & 512 <> 0 THEN 512
            WHEN d.status & 256 <> 0 THEN 256
            WHEN d.status & 192 <> 0 THEN 192
            WHEN d.status & 32 <> 0 THEN 32
            WHEN DATABASEPROPERTY(d.name, 'IsInStandBy') = 1 THEN 1024
            ELSE 0 END AS status,
       d.cmptlevel AS compatibility_level,
       CONVERT(nvarchar(19), d.crdate, 120) AS create_date,
       ISNULL(CAST(DATABASEPROPERTYEX(d.name, 'IsFulltextEnabled') AS int), 0) AS fulltext_enabled,
       RTRIM(d.filename) AS primary_file,
       ISNULL(a.user_name, N'') AS user_name,
       ISNULL(a.role_bits, 0) AS role_bits,
       ISNULL(a.privilege_bits, 0) AS privilege_bits
FROM master.dbo.sysdatabases AS d
LEFT JOIN #access AS a ON a.dbid = d.dbid
WHERE @name = N'' OR d.name = @name
ORDER BY d.name;
DROP TABLE #access;)sql";

// A database that cannot be entered after all (taken offline meanwhile, single user) is left
// without the login's details rather than failing the list.
const char kDatabases2005[] =
    R"sql(SET NOCOUNT ON;
DECLARE @name nvarchar(4000), @db sysname, @sql nvarchar(max);
SET @name = ISNULL(?, N'');
IF OBJECT_ID(N'tempdb..#access') IS NOT NULL DROP TABLE #access;
CREATE TABLE #access (database_id int NOT NULL PRIMARY KEY, user_name nvarchar(128) NULL,
                      role_bits int NOT NULL, privilege_bits int NOT NULL,
                      primary_file nvarchar(260) NULL);
DECLARE accessible CURSOR LOCAL FAST_FORWARD FOR
    SELECT name FROM sys.databases
    WHERE HAS_DBACCESS(name) = 1 AND (@name = N'' OR name = @name);
OPEN accessible;
FETCH NEXT FROM accessible INTO @db;
WHILE @@FETCH_STATUS = 0
BEGIN
    SET @sql = N'USE ' + QUOTENAME(@db) + N';
INSERT INTO #access SELECT DB_ID(), USER_NAME(),
)sql" VORN_FIXED_ROLE_BITS
    R"sql(    CASE HAS_PERMS_BY_NAME(DB_NAME(), N''DATABASE'', N''CREATE TABLE'') WHEN 1 THEN 128 ELSE 0 END
  + CASE HAS_PERMS_BY_NAME(DB_NAME(), N''DATABASE'', N''CREATE DATABASE'') WHEN 1 THEN 256 ELSE 0 END
  + CASE HAS_PERMS_BY_NAME(DB_NAME(), N''DATABASE'', N''CREATE VIEW'') WHEN 1 THEN 512 ELSE 0 END
  + CASE HAS_PERMS_BY_NAME(DB_NAME(), N''DATABASE'', N''CREATE PROCEDURE'') WHEN 1 THEN 1024 ELSE 0 END
  + CASE HAS_PERMS_BY_NAME(DB_NAME(), N''DATABASE'', N''BACKUP DATABASE'') WHEN 1 THEN 2048 ELSE 0 END
  + CASE HAS_PERMS_BY_NAME(DB_NAME(), N''DATABASE'', N''CREATE DEFAULT'') WHEN 1 THEN 4096 ELSE 0 END
  + CASE HAS_PERMS_BY_NAME(DB_NAME(), N''DATABASE'', N''BACKUP LOG'') WHEN 1 THEN 8192 ELSE 0 END
  + CASE HAS_PERMS_BY_NAME(DB_NAME(), N''DATABASE'', N''CREATE RULE'') WHEN 1 THEN 16384 ELSE 0 END
  + CASE HAS_PERMS_BY_NAME(DB_NAME(), N''DATABASE'', N''CREATE FUNCTION'') WHEN 1 THEN 65536 ELSE 0 END,
    (SELECT physical_name FROM sys.database_files WHERE file_id = 1);';
    BEGIN TRY
        EXEC (@sql);
    END TRY
    BEGIN CATCH
    END CATCH;
    FETCH NEXT FROM accessible INTO @db;
END;
CLOSE accessible;
DEALLOCATE accessible;
SELECT d.name,
       ISNULL(SUSER_SNAME(d.owner_sid), N'') AS owner,
       CASE WHEN d.name IN (N'master', N'model', N'msdb', N'tempdb') OR d.is_distributor = 1
            THEN 1 ELSE 0 END AS is_system,
       CASE d.state WHEN 0 THEN CASE d.is_in_standby WHEN 1 THEN 1024 ELSE 0 END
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
       ISNULL(a.primary_file, ISNULL(mf.physical_name, N'')) AS primary_file,
       ISNULL(a.user_name, N'') AS user_name,
       ISNULL(a.role_bits, 0) AS role_bits,
       ISNULL(a.privilege_bits, 0) AS privilege_bits
FROM sys.databases AS d
LEFT JOIN sys.master_files AS mf ON mf.database_id = d.database_id AND mf.file_id = 1
LEFT JOIN #access AS a ON a.database_id = d.database_id
WHERE @name = N'' OR d.name = @name
ORDER BY d.name;
DROP TABLE #access;)sql";

#undef VORN_FIXED_ROLE_BITS

const char kLogins2000[] = R"sql(DECLARE @name nvarchar(4000);
SET @name = ISNULL(?, N'');
SELECT l.loginname AS name,
       CASE WHEN l.isntgroup = 1 THEN 1 WHEN l.isntuser = 1 THEN 0 ELSE 2 END AS login_type,
       l.denylogin AS deny_login,
       ISNULL(l.dbname, N'') AS default_database,
       ISNULL(l.language, N'') AS language,
       CASE l.sid WHEN 0x01 THEN 1 ELSE 0 END AS is_system
FROM master.dbo.syslogins AS l
WHERE @name = N'' OR l.loginname = @name
ORDER BY l.loginname;)sql";

// Internal principals (ids 101 to 255, '##...##' certificate logins) are not listed.
const char kLogins2005[] = R"sql(DECLARE @name nvarchar(4000);
SET @name = ISNULL(?, N'');
SELECT p.name,
       CASE p.type WHEN 'G' THEN 1 WHEN 'U' THEN 0 ELSE 2 END AS login_type,
       CASE WHEN EXISTS (SELECT 1 FROM sys.server_permissions AS sp
                         WHERE sp.grantee_principal_id = p.principal_id
                           AND sp.type = 'COSQ' AND sp.state = 'D')
            THEN 1 ELSE 0 END AS deny_login,
       ISNULL(p.default_database_name, N'') AS default_database,
       ISNULL(p.default_language_name, N'') AS language,
       CASE WHEN p.principal_id < 256 THEN 1 ELSE 0 END AS is_system
FROM sys.server_principals AS p
WHERE p.type IN ('U', 'G', 'S')
  AND p.principal_id NOT BETWEEN 101 AND 255
  AND p.name NOT LIKE N'##%'
  AND (@name = N'' OR p.name = @name)
ORDER BY p.name;)sql";

const char kServerProperties[] =
    R"sql(SELECT CAST(SERVERPROPERTY('ProductVersion') AS nvarchar(128)) AS product_version,
       ISNULL(@@SERVERNAME, CAST(SERVERPROPERTY('ServerName') AS nvarchar(128))) AS server_name,
       SUSER_SNAME() AS login_name,
       CAST(SERVERPROPERTY('EngineEdition') AS int) AS engine_edition,
       DB_NAME() AS current_db;)sql";

const StatementRegistry::Entry kEntries[] = {
    {Stmt::ServerProperties, 0, kServerProperties},
    {Stmt::Databases, 8, kDatabases2000},
    {Stmt::Databases, 9, kDatabases2005},
    {Stmt::Logins, 8, kLogins2000},
    {Stmt::Logins, 9, kLogins2005},
    // Lists only the fixed roles, with their full names; the same procedure on every version.
    {Stmt::ServerRoles, 8, "EXEC sp_helpsrvrole;"},
    {Stmt::Languages, 8, "SELECT name, alias FROM master.dbo.syslanguages ORDER BY langid;"},
    {Stmt::Languages, 9, "SELECT name, alias FROM sys.syslanguages ORDER BY langid;"},
    // A system procedure called through a database's name runs in that database and leaves the
    // caller's database as it was; 2000 keeps sp_executesql under dbo, later versions under sys.
    {Stmt::InDatabase, 8, "EXEC %1.dbo.sp_executesql"},
    {Stmt::InDatabase, 9, "EXEC %1.sys.sp_executesql"},
};

} // namespace

QString FillNames(const QString& text, const QStringList& parts) {
    QString filled;
    filled.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('%') && i + 1 < text.size() && text.at(i + 1).isDigit() &&
            text.at(i + 1) != QLatin1Char('0')) {
            const int index = text.at(i + 1).digitValue() - 1;
            if (index < parts.size()) {
                filled += parts.at(index);
                ++i;
                continue;
            }
        }
        filled += c;
    }
    return filled;
}

QList<int> SupportedMajorVersions() {
    QList<int> versions;
    for (int version = OldestMajorVersion; version <= NewestMajorVersion; ++version)
        versions.append(version);
    return versions;
}

const StatementRegistry& StatementRegistry::instance() {
    static const StatementRegistry registry;
    return registry;
}

namespace {

// The registry's tables: the server-level statements above and one table per area.
QList<std::span<const StatementRegistry::Entry>> Tables() {
    return {std::span<const StatementRegistry::Entry>(kEntries),
            CollectionStatements(),
            TableChildStatements(),
            TableSetStatements(),
            LoginRoleStatements(),
            EnumerationStatements(),
            ChangeStatements(),
            MaintenanceStatements(),
            CreateStatements(),
            SqlDatabaseStatements()};
}

} // namespace

QString StatementRegistry::resolve(const char* name, int majorVersion, ServerEngine engine) const {
    // The engine's own text wins over the general one whatever their minimum versions.
    const Entry* best = nullptr;
    const Entry* bestGeneral = nullptr;
    bool known = false;
    for (const auto& table : Tables())
        for (const Entry& entry : table) {
            if (std::strcmp(entry.name, name) != 0)
                continue;
            known = true;
            if (entry.minimumVersion > majorVersion)
                continue;
            const Entry*& slot = !entry.engine ? bestGeneral : best;
            if (entry.engine && *entry.engine != engine)
                continue;
            if (!slot || entry.minimumVersion > slot->minimumVersion)
                slot = &entry;
        }
    if (!best)
        best = bestGeneral;
    if (!best)
        throw EOleException(
            known ? NotAvailableMessage(name, majorVersion, engine)
                  : QStringLiteral("There is no statement named '%1'.").arg(QLatin1String(name)),
            known ? OleCode::NotImplemented : OleCode::Generic);
    return QString::fromUtf8(best->text);
}

QStringList StatementRegistry::names(ServerEngine engine) const {
    QStringList list;
    for (const auto& table : Tables())
        for (const Entry& entry : table) {
            if (entry.engine && *entry.engine != engine)
                continue;
            const QString name = QLatin1String(entry.name);
            if (!list.contains(name))
                list.append(name);
        }
    return list;
}

} // namespace vorn::tsql
