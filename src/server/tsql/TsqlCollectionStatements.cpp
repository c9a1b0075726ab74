// The statements that fill a database's collections. Each runs inside its database (see
// Stmt::InDatabase), takes its filter as named values and returns every member with the
// properties the lists and panes show, in one round trip.
#include "server/tsql/TsqlStatements.h"

namespace vorn::tsql {

namespace {

const char kTables2000[] = R"sql(SET NOCOUNT ON;
SELECT o.id, USER_NAME(o.uid) AS owner, o.name,
       CASE WHEN o.xtype = 'S' OR OBJECTPROPERTY(o.id, N'IsMSShipped') = 1 THEN 1 ELSE 0 END
           AS is_system,
       ISNULL(fg.groupname, N'') AS filegroup,
       ISNULL((SELECT fg2.groupname FROM dbo.sysindexes AS i2
               JOIN dbo.sysfilegroups AS fg2 ON fg2.groupid = i2.groupid
               WHERE i2.id = o.id AND i2.indid = 255), N'') AS text_filegroup,
       CONVERT(nvarchar(19), o.crdate, 120) AS create_date
FROM dbo.sysobjects AS o
LEFT JOIN dbo.sysindexes AS i ON i.id = o.id AND i.indid < 2
LEFT JOIN dbo.sysfilegroups AS fg ON fg.groupid = i.groupid
WHERE o.xtype IN ('U', 'S')
  AND (@owner = N'' OR USER_NAME(o.uid) = @owner) AND (@name = N'' OR o.name = @name)
ORDER BY USER_NAME(o.uid), o.name;)sql";

// A partitioned table's data space is a partition scheme, not a file group: no file group.
const char kTables2005[] = R"sql(SET NOCOUNT ON;
SELECT t.object_id AS id, s.name AS owner, t.name, CAST(t.is_ms_shipped AS int) AS is_system,
       CASE WHEN ds.type = 'FG' THEN ds.name ELSE N'' END AS filegroup,
       ISNULL(lob.name, N'') AS text_filegroup,
       CONVERT(nvarchar(19), t.create_date, 120) AS create_date
FROM sys.tables AS t
JOIN sys.schemas AS s ON s.schema_id = t.schema_id
LEFT JOIN sys.indexes AS i ON i.object_id = t.object_id AND i.index_id < 2
LEFT JOIN sys.data_spaces AS ds ON ds.data_space_id = i.data_space_id
LEFT JOIN sys.data_spaces AS lob ON lob.data_space_id = t.lob_data_space_id
WHERE (@owner = N'' OR s.name = @owner) AND (@name = N'' OR t.name = @name)
ORDER BY s.name, t.name;)sql";

// Code objects: the list, then the text of the one object a filter names (a list never pulls
// definitions). 2000 keeps a text in pieces of up to 4000 characters that join exactly.
#define VORN_CODE_OBJECTS_2000(KINDS)                                                              \
    "SET NOCOUNT ON;\n"                                                                            \
    "SELECT o.id, USER_NAME(o.uid) AS owner, o.name,\n"                                            \
    "       CASE WHEN OBJECTPROPERTY(o.id, N'IsMSShipped') = 1 THEN 1 ELSE 0 END AS is_system,\n"  \
    "       CONVERT(nvarchar(19), o.crdate, 120) AS create_date,\n"                                \
    "       CASE o.xtype WHEN 'X' THEN 2 ELSE 1 END AS procedure_type\n"                           \
    "FROM dbo.sysobjects AS o\n"                                                                   \
    "WHERE " KINDS "\n"                                                                            \
    "  AND (@owner = N'' OR USER_NAME(o.uid) = @owner) AND (@name = N'' OR o.name = @name)\n"      \
    "ORDER BY USER_NAME(o.uid), o.name;\n"                                                         \
    "SELECT c.id, c.text\n"                                                                        \
    "FROM dbo.syscomments AS c\n"                                                                  \
    "JOIN dbo.sysobjects AS o ON o.id = c.id\n"                                                    \
    "WHERE @name <> N'' AND " KINDS " AND o.name = @name\n"                                        \
    "  AND (@owner = N'' OR USER_NAME(o.uid) = @owner) AND c.encrypted = 0\n"                      \
    "ORDER BY c.id, c.number, c.colid;"

#define VORN_CODE_OBJECTS_2005(KINDS)                                                              \
    "SET NOCOUNT ON;\n"                                                                            \
    "SELECT o.object_id AS id, s.name AS owner, o.name, CAST(o.is_ms_shipped AS int) AS "          \
    "is_system,\n"                                                                                 \
    "       CONVERT(nvarchar(19), o.create_date, 120) AS create_date,\n"                           \
    "       CASE o.type WHEN 'X' THEN 2 ELSE 1 END AS procedure_type\n"                            \
    "FROM sys.objects AS o\n"                                                                      \
    "JOIN sys.schemas AS s ON s.schema_id = o.schema_id\n"                                         \
    "WHERE " KINDS "\n"                                                                            \
    "  AND (@owner = N'' OR s.name = @owner) AND (@name = N'' OR o.name = @name)\n"                \
    "ORDER BY s.name, o.name;\n"                                                                   \
    "SELECT m.object_id AS id, m.definition AS text\n"                                             \
    "FROM sys.sql_modules AS m\n"                                                                  \
    "JOIN sys.objects AS o ON o.object_id = m.object_id\n"                                         \
    "JOIN sys.schemas AS s ON s.schema_id = o.schema_id\n"                                         \
    "WHERE @name <> N'' AND " KINDS " AND o.name = @name\n"                                        \
    "  AND (@owner = N'' OR s.name = @owner) AND m.definition IS NOT NULL\n"                       \
    "ORDER BY m.object_id;"

const char kViews2000[] = VORN_CODE_OBJECTS_2000("o.xtype = 'V'");
const char kViews2005[] = VORN_CODE_OBJECTS_2005("o.type = 'V'");
const char kProcedures2000[] = VORN_CODE_OBJECTS_2000("o.xtype IN ('P', 'X', 'RF')");
const char kProcedures2005[] = VORN_CODE_OBJECTS_2005("o.type IN ('P', 'X', 'RF', 'PC')");
// A default object bound with sp_bindefault, not a DEFAULT constraint.
const char kDefaults2000[] = VORN_CODE_OBJECTS_2000("o.xtype = 'D' AND o.category & 2048 = 0");
const char kDefaults2005[] = VORN_CODE_OBJECTS_2005("o.type = 'D' AND o.parent_object_id = 0");
const char kRules2000[] = VORN_CODE_OBJECTS_2000("o.xtype = 'R'");
const char kRules2005[] = VORN_CODE_OBJECTS_2005("o.type = 'R'");

#undef VORN_CODE_OBJECTS_2000
#undef VORN_CODE_OBJECTS_2005

const char kUserDatatypes2000[] = R"sql(SET NOCOUNT ON;
SELECT USER_NAME(st.uid) AS owner, st.name, bt.name AS base_type,
       CASE WHEN bt.name IN (N'char', N'varchar', N'binary', N'varbinary', N'nchar', N'nvarchar')
            THEN st.prec ELSE st.length END AS length,
       st.xprec AS precision, st.xscale AS scale, st.allownulls AS allow_nulls,
       ISNULL(def.name, N'') AS default_name, ISNULL(USER_NAME(def.uid), N'') AS default_owner,
       ISNULL(rul.name, N'') AS rule_name, ISNULL(USER_NAME(rul.uid), N'') AS rule_owner
FROM dbo.systypes AS st
JOIN dbo.systypes AS bt ON bt.xusertype = st.xtype AND bt.xusertype = bt.xtype
LEFT JOIN dbo.sysobjects AS def ON def.id = st.tdefault AND st.tdefault <> 0
LEFT JOIN dbo.sysobjects AS rul ON rul.id = st.domain AND st.domain <> 0
WHERE st.xusertype <> st.xtype AND st.name <> N'sysname'
  AND (@owner = N'' OR USER_NAME(st.uid) = @owner) AND (@name = N'' OR st.name = @name)
ORDER BY st.name;)sql";

// Table types (2008 on) and CLR types are not alias types.
const char kUserDatatypes2005[] = R"sql(SET NOCOUNT ON;
SELECT s.name AS owner, st.name, bt.name AS base_type,
       CASE WHEN bt.name IN (N'nchar', N'nvarchar') AND st.max_length <> -1
            THEN st.max_length / 2 ELSE st.max_length END AS length,
       st.precision, st.scale, CAST(st.is_nullable AS int) AS allow_nulls,
       ISNULL(def.name, N'') AS default_name, ISNULL(defs.name, N'') AS default_owner,
       ISNULL(rul.name, N'') AS rule_name, ISNULL(ruls.name, N'') AS rule_owner
FROM sys.types AS st
JOIN sys.schemas AS s ON s.schema_id = st.schema_id
JOIN sys.types AS bt ON bt.user_type_id = st.system_type_id AND bt.user_type_id = bt.system_type_id
LEFT JOIN sys.objects AS def ON def.object_id = st.default_object_id
LEFT JOIN sys.schemas AS defs ON defs.schema_id = def.schema_id
LEFT JOIN sys.objects AS rul ON rul.object_id = st.rule_object_id
LEFT JOIN sys.schemas AS ruls ON ruls.schema_id = rul.schema_id
WHERE st.is_user_defined = 1 AND st.is_assembly_type = 0
  AND (@owner = N'' OR s.name = @owner) AND (@name = N'' OR st.name = @name)
ORDER BY st.name;)sql";

// 2008 added table types, which sys.types lists as user-defined too.
const char kUserDatatypes2008[] = R"sql(SET NOCOUNT ON;
SELECT s.name AS owner, st.name, bt.name AS base_type,
       CASE WHEN bt.name IN (N'nchar', N'nvarchar') AND st.max_length <> -1
            THEN st.max_length / 2 ELSE st.max_length END AS length,
       st.precision, st.scale, CAST(st.is_nullable AS int) AS allow_nulls,
       ISNULL(def.name, N'') AS default_name, ISNULL(defs.name, N'') AS default_owner,
       ISNULL(rul.name, N'') AS rule_name, ISNULL(ruls.name, N'') AS rule_owner
FROM sys.types AS st
JOIN sys.schemas AS s ON s.schema_id = st.schema_id
JOIN sys.types AS bt ON bt.user_type_id = st.system_type_id AND bt.user_type_id = bt.system_type_id
LEFT JOIN sys.objects AS def ON def.object_id = st.default_object_id
LEFT JOIN sys.schemas AS defs ON defs.schema_id = def.schema_id
LEFT JOIN sys.objects AS rul ON rul.object_id = st.rule_object_id
LEFT JOIN sys.schemas AS ruls ON ruls.schema_id = rul.schema_id
WHERE st.is_user_defined = 1 AND st.is_assembly_type = 0 AND st.is_table_type = 0
  AND (@owner = N'' OR s.name = @owner) AND (@name = N'' OR st.name = @name)
ORDER BY st.name;)sql";

// The flags the catalog does not hold are the documented properties of each base type.
#define VORN_SYSTEM_TYPE_FLAGS(NAME)                                                               \
    "       CASE WHEN " NAME " IN (N'decimal', N'numeric') THEN 1 ELSE 0 END AS is_numeric,\n"     \
    "       CASE WHEN " NAME " IN (N'varchar', N'nvarchar', N'varbinary') THEN 1 ELSE 0 END\n"     \
    "           AS is_variable_length,\n"                                                          \
    "       CASE WHEN " NAME " IN (N'char', N'varchar') THEN maximum_length\n"                     \
    "            WHEN " NAME " IN (N'nchar', N'nvarchar') THEN maximum_length / 2\n"               \
    "            ELSE 0 END AS maximum_char,\n"                                                    \
    "       maximum_length,\n"                                                                     \
    "       CASE WHEN " NAME " IN (N'decimal', N'numeric', N'int', N'smallint', N'tinyint',\n"     \
    "                              N'bigint') THEN 1 ELSE 0 END AS allow_identity,\n"              \
    "       CASE WHEN " NAME " IN (N'char', N'varchar', N'binary', N'varbinary', N'nchar',\n"      \
    "                              N'nvarchar') THEN 1 ELSE 0 END AS takes_length\n"

const char kSystemDatatypes2000[] = "SET NOCOUNT ON;\n"
                                    "SELECT name, allow_nulls,\n" VORN_SYSTEM_TYPE_FLAGS(
                                        "name") "FROM (SELECT st.name, CAST(st.allownulls AS int) "
                                                "AS allow_nulls, st.length AS maximum_length\n"
                                                "      FROM dbo.systypes AS st WHERE st.xusertype "
                                                "= st.xtype) AS t\n"
                                                "ORDER BY name;";

// (max) types report -1 bytes: their in-row limit of 8000 stands for them.
const char kSystemDatatypes2005[] =
    "SET NOCOUNT ON;\n"
    "SELECT name, allow_nulls,\n" VORN_SYSTEM_TYPE_FLAGS(
        "name") "FROM (SELECT st.name, CAST(st.is_nullable AS int) AS allow_nulls,\n"
                "             CASE WHEN st.max_length = -1 THEN 8000 ELSE st.max_length END AS "
                "maximum_length\n"
                "      FROM sys.types AS st WHERE st.is_user_defined = 0) AS t\n"
                "ORDER BY name;";

#undef VORN_SYSTEM_TYPE_FLAGS

const char kUsers2000[] = R"sql(SET NOCOUNT ON;
SELECT u.name, ISNULL(SUSER_SNAME(u.sid), N'') AS login_name,
       CAST(u.hasdbaccess AS int) AS has_db_access,
       CASE WHEN u.uid IN (1, 2, 3, 4) OR u.name IN (N'INFORMATION_SCHEMA', N'system_function_schema')
            THEN 1 ELSE 0 END AS is_system
FROM dbo.sysusers AS u
WHERE u.issqlrole = 0 AND u.isapprole = 0 AND u.isaliased = 0
  AND (@name = N'' OR u.name = @name)
ORDER BY u.name;)sql";

// A user has access while it holds CONNECT; dbo, guest, INFORMATION_SCHEMA and sys are the
// system's own.
const char kUsers2005[] = R"sql(SET NOCOUNT ON;
SELECT u.name, ISNULL(SUSER_SNAME(u.sid), N'') AS login_name,
       CASE WHEN EXISTS (SELECT 1 FROM sys.database_permissions AS dp
                         WHERE dp.grantee_principal_id = u.principal_id AND dp.type = 'CO'
                           AND dp.state IN ('G', 'W')) THEN 1 ELSE 0 END AS has_db_access,
       CASE WHEN u.principal_id < 5 THEN 1 ELSE 0 END AS is_system
FROM sys.database_principals AS u
WHERE u.type IN ('U', 'S', 'G') AND (@name = N'' OR u.name = @name)
ORDER BY u.name;)sql";

const char kDatabaseRoles2000[] = R"sql(SET NOCOUNT ON;
SELECT r.name, CAST(r.isapprole AS int) AS is_app_role,
       CASE WHEN r.uid = 0 OR r.uid BETWEEN 16384 AND 16399 THEN 1 ELSE 0 END AS is_fixed
FROM dbo.sysusers AS r
WHERE (r.issqlrole = 1 OR r.isapprole = 1) AND (@name = N'' OR r.name = @name)
ORDER BY r.name;)sql";

const char kDatabaseRoles2005[] = R"sql(SET NOCOUNT ON;
SELECT r.name, CASE r.type WHEN 'A' THEN 1 ELSE 0 END AS is_app_role,
       CASE WHEN r.principal_id = 0 OR r.principal_id BETWEEN 16384 AND 16399 THEN 1 ELSE 0 END
           AS is_fixed
FROM sys.database_principals AS r
WHERE r.type IN ('R', 'A') AND (@name = N'' OR r.name = @name)
ORDER BY r.name;)sql";

// Sizes are 8 KB pages: 128 to the megabyte.
const char kFileGroups2000[] = R"sql(SET NOCOUNT ON;
SELECT fg.groupname AS name,
       CASE WHEN fg.status & 16 <> 0 THEN 1 ELSE 0 END AS is_default,
       CASE WHEN fg.status & 8 <> 0 THEN 1 ELSE 0 END AS is_read_only,
       ISNULL((SELECT SUM(CAST(f.size AS float)) FROM dbo.sysfiles AS f
               WHERE f.groupid = fg.groupid), 0) / 128.0 AS size_mb
FROM dbo.sysfilegroups AS fg
ORDER BY fg.groupid;)sql";

const char kFileGroups2005[] = R"sql(SET NOCOUNT ON;
SELECT fg.name, CAST(fg.is_default AS int) AS is_default,
       CAST(fg.is_read_only AS int) AS is_read_only,
       ISNULL((SELECT SUM(CAST(f.size AS float)) FROM sys.database_files AS f
               WHERE f.data_space_id = fg.data_space_id), 0) / 128.0 AS size_mb
FROM sys.filegroups AS fg
WHERE fg.type = 'FG'
ORDER BY fg.data_space_id;)sql";

// max size -1 is unlimited; growth is in pages unless it is a percentage.
#define VORN_FILES_2000(WHICH)                                                                     \
    "SET NOCOUNT ON;\n"                                                                            \
    "SELECT RTRIM(f.name) AS name, RTRIM(f.filename) AS physical_name,\n"                          \
    "       ISNULL(fg.groupname, N'') AS filegroup, f.size / 128.0 AS size_mb,\n"                  \
    "       CASE WHEN f.maxsize = -1 THEN -1 ELSE f.maxsize / 128.0 END AS max_size_mb,\n"         \
    "       CASE WHEN f.status & 1048576 <> 0 THEN CAST(f.growth AS float)\n"                      \
    "            ELSE f.growth / 128.0 END AS growth,\n"                                           \
    "       CASE WHEN f.status & 1048576 <> 0 THEN 1 ELSE 0 END AS growth_type,\n"                 \
    "       CASE f.fileid WHEN 1 THEN 1 ELSE 0 END AS is_primary\n"                                \
    "FROM dbo.sysfiles AS f\n"                                                                     \
    "LEFT JOIN dbo.sysfilegroups AS fg ON fg.groupid = f.groupid\n"                                \
    "WHERE " WHICH "\n"                                                                            \
    "ORDER BY f.fileid;"

#define VORN_FILES_2005(WHICH)                                                                     \
    "SET NOCOUNT ON;\n"                                                                            \
    "SELECT f.name, f.physical_name, ISNULL(fg.name, N'') AS filegroup, f.size / 128.0 AS "        \
    "size_mb,\n"                                                                                   \
    "       CASE WHEN f.max_size = -1 THEN -1 ELSE f.max_size / 128.0 END AS max_size_mb,\n"       \
    "       CASE WHEN f.is_percent_growth = 1 THEN CAST(f.growth AS float)\n"                      \
    "            ELSE f.growth / 128.0 END AS growth,\n"                                           \
    "       CAST(f.is_percent_growth AS int) AS growth_type,\n"                                    \
    "       CASE f.file_id WHEN 1 THEN 1 ELSE 0 END AS is_primary\n"                               \
    "FROM sys.database_files AS f\n"                                                               \
    "LEFT JOIN sys.filegroups AS fg ON fg.data_space_id = f.data_space_id\n"                       \
    "WHERE f.drop_lsn IS NULL AND " WHICH "\n"                                                     \
    "ORDER BY f.file_id;"

const char kDataFiles2000[] =
    VORN_FILES_2000("f.status & 64 = 0 AND (@filegroup = N'' OR fg.groupname = @filegroup)");
const char kDataFiles2005[] =
    VORN_FILES_2005("f.type = 0 AND (@filegroup = N'' OR fg.name = @filegroup)");
const char kLogFiles2000[] = VORN_FILES_2000("f.status & 64 <> 0");
const char kLogFiles2005[] = VORN_FILES_2005("f.type = 1");

#undef VORN_FILES_2000
#undef VORN_FILES_2005

const char kFullTextCatalogs2000[] = R"sql(SET NOCOUNT ON;
SELECT name, ISNULL(path, N'') AS path FROM dbo.sysfulltextcatalogs ORDER BY name;)sql";
const char kFullTextCatalogs2005[] = R"sql(SET NOCOUNT ON;
SELECT name, ISNULL(path, N'') AS path FROM sys.fulltext_catalogs ORDER BY name;)sql";

const StatementRegistry::Entry kCollections[] = {
    {Stmt::Tables, 8, kTables2000},
    {Stmt::Tables, 9, kTables2005},
    {Stmt::Views, 8, kViews2000},
    {Stmt::Views, 9, kViews2005},
    {Stmt::StoredProcedures, 8, kProcedures2000},
    {Stmt::StoredProcedures, 9, kProcedures2005},
    {Stmt::Defaults, 8, kDefaults2000},
    {Stmt::Defaults, 9, kDefaults2005},
    {Stmt::Rules, 8, kRules2000},
    {Stmt::Rules, 9, kRules2005},
    {Stmt::UserDatatypes, 8, kUserDatatypes2000},
    {Stmt::UserDatatypes, 9, kUserDatatypes2005},
    {Stmt::UserDatatypes, 10, kUserDatatypes2008},
    {Stmt::SystemDatatypes, 8, kSystemDatatypes2000},
    {Stmt::SystemDatatypes, 9, kSystemDatatypes2005},
    {Stmt::Users, 8, kUsers2000},
    {Stmt::Users, 9, kUsers2005},
    {Stmt::DatabaseRoles, 8, kDatabaseRoles2000},
    {Stmt::DatabaseRoles, 9, kDatabaseRoles2005},
    {Stmt::FileGroups, 8, kFileGroups2000},
    {Stmt::FileGroups, 9, kFileGroups2005},
    {Stmt::DataFiles, 8, kDataFiles2000},
    {Stmt::DataFiles, 9, kDataFiles2005},
    {Stmt::LogFiles, 8, kLogFiles2000},
    {Stmt::LogFiles, 9, kLogFiles2005},
    {Stmt::FullTextCatalogs, 8, kFullTextCatalogs2000},
    {Stmt::FullTextCatalogs, 9, kFullTextCatalogs2005},
};

} // namespace

std::span<const StatementRegistry::Entry> CollectionStatements() {
    return kCollections;
}

} // namespace vorn::tsql
