// The statements behind the enumerations the panes show. Each runs inside the database it
// reads (see Stmt::InDatabase; server-level ones inside master) and takes named values:
// @object (an object's quoted two-part name), @name (a principal, role, file group or login),
// @arg (a number or a name the enumeration takes).
#include "server/tsql/TsqlStatements.h"

namespace vorn::tsql {

namespace {

// The type codes of the object model (8 table, 2 system table, 4 view, 16 procedure,
// 256 trigger, 64 default, 128 rule; 0 for kinds it does not show).
#define VORN_TYPE_CODE(T)                                                                          \
    "CASE " T                                                                                      \
    " WHEN 'U' THEN 8 WHEN 'S' THEN 2 WHEN 'V' THEN 4 WHEN 'P' THEN 16 WHEN 'X' THEN 16 "          \
    "WHEN 'TR' THEN 256 WHEN 'D' THEN 64 WHEN 'R' THEN 128 ELSE 0 END"

// Both directions in one text: @arg 0 lists what the object uses, otherwise what uses it.
// Besides the server's dependency records: a table's triggers use it, and columns tie tables
// to user datatypes (code 1), bound defaults and rules.
const char kDependencies2000[] =
    "SET NOCOUNT ON;\n"
    "DECLARE @id int;\n"
    "SET @id = OBJECT_ID(@object);\n"
    "SELECT DISTINCT type_code, name, owner FROM (\n"
    "  SELECT " VORN_TYPE_CODE(
        "o.xtype") " AS type_code, o.name, USER_NAME(o.uid) AS owner\n"
                   "  FROM dbo.sysdepends AS d JOIN dbo.sysobjects AS o ON o.id = d.depid\n"
                   "  WHERE @arg = 0 AND d.id = @id\n"
                   "  UNION ALL\n"
                   "  SELECT " VORN_TYPE_CODE(
                       "o.xtype") ", o.name, USER_NAME(o.uid)\n"
                                  "  FROM dbo.sysdepends AS d JOIN dbo.sysobjects AS o ON o.id = "
                                  "d.id\n"
                                  "  WHERE @arg <> 0 AND d.depid = @id\n"
                                  "  UNION ALL\n"
                                  "  SELECT 256, o.name, USER_NAME(o.uid) FROM dbo.sysobjects AS "
                                  "o\n"
                                  "  WHERE @arg <> 0 AND o.xtype = 'TR' AND o.parent_obj = @id\n"
                                  "  UNION ALL\n"
                                  "  SELECT 1, t.name, USER_NAME(t.uid) FROM dbo.syscolumns AS c\n"
                                  "  JOIN dbo.systypes AS t ON t.xusertype = c.xusertype AND "
                                  "t.xusertype <> t.xtype\n"
                                  "  WHERE @arg = 0 AND c.id = @id AND t.name <> N'sysname'\n"
                                  "  UNION ALL\n"
                                  "  SELECT " VORN_TYPE_CODE(
                                      "o.xtype") ", o.name, USER_NAME(o.uid) FROM dbo.syscolumns "
                                                 "AS c\n"
                                                 "  JOIN dbo.sysobjects AS o ON (o.id = c.cdefault "
                                                 "AND o.category & 2048 = 0)\n"
                                                 "                           OR (o.id = c.domain "
                                                 "AND o.xtype = 'R')\n"
                                                 "  WHERE @arg = 0 AND c.id = @id\n"
                                                 "  UNION ALL\n"
                                                 "  SELECT " VORN_TYPE_CODE(
                                                     "o.xtype") ", o.name, USER_NAME(o.uid) FROM "
                                                                "dbo.syscolumns AS c\n"
                                                                "  JOIN dbo.sysobjects AS o ON "
                                                                "o.id = c.id\n"
                                                                "  WHERE @arg <> 0 AND (c.cdefault "
                                                                "= @id OR c.domain = @id) AND "
                                                                "c.number = 0\n"
                                                                "  UNION ALL\n"
                                                                "  SELECT 1, t.name, "
                                                                "USER_NAME(t.uid) FROM "
                                                                "dbo.systypes AS t\n"
                                                                "  WHERE @arg <> 0 AND (t.tdefault "
                                                                "= @id OR t.domain = @id)\n"
                                                                ") AS found\n"
                                                                "WHERE type_code <> 0\n"
                                                                "ORDER BY type_code, owner, name;";

#define VORN_DEPENDENCIES_2005(USES, USED_BY)                                                      \
    "SET NOCOUNT ON;\n"                                                                            \
    "DECLARE @id int;\n"                                                                           \
    "SET @id = OBJECT_ID(@object);\n"                                                              \
    "SELECT DISTINCT type_code, name, owner FROM (\n"                                              \
    "  SELECT " VORN_TYPE_CODE(                                                                    \
        "o.type") " AS type_code, o.name, s.name AS owner\n"                                       \
                  "  FROM " USES "\n"                                                              \
                  "  JOIN sys.schemas AS s ON s.schema_id = o.schema_id\n"                         \
                  "  WHERE @arg = 0\n"                                                             \
                  "  UNION ALL\n"                                                                  \
                  "  SELECT " VORN_TYPE_CODE(                                                      \
                      "o.type") ", o.name, s.name\n"                                               \
                                "  FROM " USED_BY "\n"                                             \
                                "  JOIN sys.schemas AS s ON s.schema_id = o.schema_id\n"           \
                                "  WHERE @arg <> 0\n"                                              \
                                "  UNION ALL\n"                                                    \
                                "  SELECT 256, o.name, s.name FROM sys.objects AS o\n"             \
                                "  JOIN sys.schemas AS s ON s.schema_id = o.schema_id\n"           \
                                "  WHERE @arg <> 0 AND o.type = 'TR' AND o.parent_object_id = "    \
                                "@id\n"                                                            \
                                "  UNION ALL\n"                                                    \
                                "  SELECT 1, t.name, s.name FROM sys.columns AS c\n"               \
                                "  JOIN sys.types AS t ON t.user_type_id = c.user_type_id AND "    \
                                "t.is_user_defined = 1\n"                                          \
                                "  JOIN sys.schemas AS s ON s.schema_id = t.schema_id\n"           \
                                "  WHERE @arg = 0 AND c.object_id = @id\n"                         \
                                "  UNION ALL\n"                                                    \
                                "  SELECT " VORN_TYPE_CODE(                                        \
                                    "o.type") ", o.name, s.name FROM sys.columns AS c\n"           \
                                              "  JOIN sys.objects AS o ON (o.object_id = "         \
                                              "c.default_object_id AND o.parent_object_id = 0)\n"  \
                                              "                        OR o.object_id = "          \
                                              "c.rule_object_id\n"                                 \
                                              "  JOIN sys.schemas AS s ON s.schema_id = "          \
                                              "o.schema_id\n"                                      \
                                              "  WHERE @arg = 0 AND c.object_id = @id\n"           \
                                              "  UNION ALL\n"                                      \
                                              "  SELECT " VORN_TYPE_CODE(                          \
                                                  "o.type") ", o.name, s.name FROM sys.columns "   \
                                                            "AS c\n"                               \
                                                            "  JOIN sys.objects AS o ON "          \
                                                            "o.object_id = c.object_id\n"          \
                                                            "  JOIN sys.schemas AS s ON "          \
                                                            "s.schema_id = o.schema_id\n"          \
                                                            "  WHERE @arg <> 0 AND "               \
                                                            "(c.default_object_id = @id OR "       \
                                                            "c.rule_object_id = @id)\n"            \
                                                            "  UNION ALL\n"                        \
                                                            "  SELECT 1, t.name, s.name FROM "     \
                                                            "sys.types AS t\n"                     \
                                                            "  JOIN sys.schemas AS s ON "          \
                                                            "s.schema_id = t.schema_id\n"          \
                                                            "  WHERE @arg <> 0 AND "               \
                                                            "(t.default_object_id = @id OR "       \
                                                            "t.rule_object_id = @id)\n"            \
                                                            ") AS found\n"                         \
                                                            "WHERE type_code <> 0\n"               \
                                                            "ORDER BY type_code, owner, name;"

// 2005 records dependencies in sys.sql_dependencies; from 2008 on its documented replacement
// sys.sql_expression_dependencies does.
const char kDependencies2005[] = VORN_DEPENDENCIES_2005(
    "sys.sql_dependencies AS d JOIN sys.objects AS o ON o.object_id = d.referenced_major_id "
    "AND d.object_id = @id",
    "sys.sql_dependencies AS d JOIN sys.objects AS o ON o.object_id = d.object_id "
    "AND d.referenced_major_id = @id");
const char kDependencies2008[] =
    VORN_DEPENDENCIES_2005("sys.sql_expression_dependencies AS d JOIN sys.objects AS o "
                           "ON o.object_id = d.referenced_id AND d.referencing_id = @id",
                           "sys.sql_expression_dependencies AS d JOIN sys.objects AS o "
                           "ON o.object_id = d.referencing_id AND d.referenced_id = @id");

#undef VORN_DEPENDENCIES_2005

// The object privileges of 2000's sysprotects by action number; granted ones only.
#define VORN_ACTION_NAME_2000                                                                      \
    "CASE p.action WHEN 193 THEN N'SELECT' WHEN 195 THEN N'INSERT' WHEN 197 THEN N'UPDATE' "       \
    "WHEN 196 THEN N'DELETE' WHEN 224 THEN N'EXECUTE' WHEN 26 THEN N'REFERENCES' "                 \
    "WHEN 198 THEN N'CREATE TABLE' WHEN 203 THEN N'CREATE DATABASE' WHEN 207 THEN N'CREATE VIEW' " \
    "WHEN 222 THEN N'CREATE PROCEDURE' WHEN 228 THEN N'BACKUP DATABASE' "                          \
    "WHEN 233 THEN N'CREATE DEFAULT' WHEN 235 THEN N'BACKUP LOG' WHEN 236 THEN N'CREATE RULE' "    \
    "WHEN 178 THEN N'CREATE FUNCTION' ELSE N'' END"

// One row per grantee, privilege and column (NULL: the whole object). A column bitmap whose
// first bit is clear lists the columns granted; with the first bit set the grant is the
// object's.
const char kPermissions2000[] =
    "SET NOCOUNT ON;\n"
    "SELECT u.name AS grantee, " VORN_ACTION_NAME_2000 " AS privilege, c.name AS column_name\n"
    "FROM dbo.sysprotects AS p\n"
    "JOIN dbo.sysusers AS u ON u.uid = p.uid\n"
    "LEFT JOIN dbo.syscolumns AS c ON c.id = p.id AND c.number = 0 AND p.columns IS NOT NULL\n"
    "  AND CONVERT(int, SUBSTRING(p.columns, 1, 1)) & 1 = 0\n"
    "  AND CONVERT(int, SUBSTRING(p.columns, c.colid / 8 + 1, 1)) & POWER(2, c.colid & 7) <> 0\n"
    "WHERE p.id = OBJECT_ID(@object) AND p.protecttype IN (204, 205)\n"
    "  AND (@arg = N'' OR u.name = @arg)\n"
    "ORDER BY u.name, p.action, c.colid;";

const char kPermissions2005[] = R"sql(SET NOCOUNT ON;
SELECT gr.name AS grantee, pe.permission_name AS privilege,
       CASE WHEN pe.minor_id = 0 THEN NULL ELSE COL_NAME(pe.major_id, pe.minor_id) END
           AS column_name
FROM sys.database_permissions AS pe
JOIN sys.database_principals AS gr ON gr.principal_id = pe.grantee_principal_id
WHERE pe.class = 1 AND pe.major_id = OBJECT_ID(@object) AND pe.state IN ('G', 'W')
  AND (@arg = N'' OR gr.name = @arg)
ORDER BY gr.name, pe.permission_name, pe.minor_id;)sql";

const char kDatabasePermissions2000[] =
    "SET NOCOUNT ON;\n"
    "SELECT u.name AS grantee, " VORN_ACTION_NAME_2000 " AS privilege\n"
    "FROM dbo.sysprotects AS p\n"
    "JOIN dbo.sysusers AS u ON u.uid = p.uid\n"
    "WHERE p.id = 0 AND p.protecttype IN (204, 205) AND u.name = @name\n"
    "ORDER BY p.action;";

const char kDatabasePermissions2005[] = R"sql(SET NOCOUNT ON;
SELECT gr.name AS grantee, pe.permission_name AS privilege
FROM sys.database_permissions AS pe
JOIN sys.database_principals AS gr ON gr.principal_id = pe.grantee_principal_id
WHERE pe.class = 0 AND pe.state IN ('G', 'W') AND gr.name = @name
ORDER BY pe.permission_name;)sql";

const char kObjectPermissions2000[] =
    "SET NOCOUNT ON;\n"
    "SELECT DISTINCT USER_NAME(o.uid) AS owner, o.name, " VORN_TYPE_CODE(
        "o.xtype") " AS type_code,\n"
                   "       " VORN_ACTION_NAME_2000 " AS privilege\n"
                   "FROM dbo.sysprotects AS p\n"
                   "JOIN dbo.sysusers AS u ON u.uid = p.uid\n"
                   "JOIN dbo.sysobjects AS o ON o.id = p.id\n"
                   "WHERE p.protecttype IN (204, 205) AND u.name = @name\n"
                   "ORDER BY 1, 2;";

const char kObjectPermissions2005[] =
    "SET NOCOUNT ON;\n"
    "SELECT DISTINCT s.name AS owner, o.name, " VORN_TYPE_CODE(
        "o.type") " AS type_code,\n"
                  "       pe.permission_name AS privilege\n"
                  "FROM sys.database_permissions AS pe\n"
                  "JOIN sys.database_principals AS gr ON gr.principal_id = "
                  "pe.grantee_principal_id\n"
                  "JOIN sys.objects AS o ON o.object_id = pe.major_id\n"
                  "JOIN sys.schemas AS s ON s.schema_id = o.schema_id\n"
                  "WHERE pe.class = 1 AND pe.state IN ('G', 'W') AND gr.name = @name\n"
                  "ORDER BY 1, 2;";

#undef VORN_ACTION_NAME_2000
#undef VORN_TYPE_CODE

// Lengths are declared lengths: nvarchar and nchar (system types 231 and 239) keep two bytes a
// character, max types -1.
const char kViewColumns2000[] = R"sql(SET NOCOUNT ON;
SELECT c.name, t.name AS datatype,
       CASE WHEN c.xtype IN (231, 239) THEN c.length / 2 ELSE c.length END AS length, c.xprec AS precision, c.xscale AS scale,
       c.isnullable AS allownulls, N'' AS declared_default
FROM dbo.syscolumns AS c
JOIN dbo.systypes AS t ON t.xusertype = c.xusertype
WHERE c.id = OBJECT_ID(@object) AND c.number = 0
ORDER BY c.colid;)sql";

const char kViewColumns2005[] = R"sql(SET NOCOUNT ON;
SELECT c.name, TYPE_NAME(c.user_type_id) AS datatype,
       CASE WHEN c.system_type_id IN (231, 239) AND c.max_length <> -1
            THEN c.max_length / 2 ELSE c.max_length END AS length,
       c.precision, c.scale, CAST(c.is_nullable AS int) AS allownulls, N'' AS declared_default
FROM sys.columns AS c
WHERE c.object_id = OBJECT_ID(@object)
ORDER BY c.column_id;)sql";

const char kProcedureParameters2000[] = R"sql(SET NOCOUNT ON;
SELECT c.name, t.name AS type, CASE WHEN c.xtype IN (231, 239) THEN c.length / 2 ELSE c.length END AS length, c.colid AS position,
       CASE c.isoutparam WHEN 1 THEN N'1' ELSE N'0' END AS output
FROM dbo.syscolumns AS c
JOIN dbo.systypes AS t ON t.xusertype = c.xusertype
WHERE c.id = OBJECT_ID(@object) AND c.number = 1
ORDER BY c.colid;)sql";

const char kProcedureParameters2005[] = R"sql(SET NOCOUNT ON;
SELECT p.name, TYPE_NAME(p.user_type_id) AS type,
       CASE WHEN p.system_type_id IN (231, 239) AND p.max_length <> -1
            THEN p.max_length / 2 ELSE p.max_length END AS length,
       p.parameter_id AS position, CASE p.is_output WHEN 1 THEN N'1' ELSE N'0' END AS output
FROM sys.parameters AS p
WHERE p.object_id = OBJECT_ID(@object) AND p.parameter_id > 0
ORDER BY p.parameter_id;)sql";

// Columns bound to a default or rule (@object), or of a user datatype (@arg, its name).
const char kBoundColumns2000[] = R"sql(SET NOCOUNT ON;
DECLARE @id int;
SET @id = CASE WHEN @arg = N'' THEN OBJECT_ID(@object) END;
SELECT t.name AS table_name, c.name AS column_name, USER_NAME(t.uid) AS owner,
       ty.name AS datatype, CASE WHEN c.xtype IN (231, 239) THEN c.length / 2 ELSE c.length END AS length,
       c.xprec AS precision, c.xscale AS scale
FROM dbo.syscolumns AS c
JOIN dbo.sysobjects AS t ON t.id = c.id AND t.xtype IN ('U', 'S')
JOIN dbo.systypes AS ty ON ty.xusertype = c.xusertype
WHERE c.number = 0
  AND ((@arg = N'' AND (c.cdefault = @id OR c.domain = @id)) OR (@arg <> N'' AND ty.name = @arg))
ORDER BY USER_NAME(t.uid), t.name, c.colid;)sql";

const char kBoundColumns2005[] = R"sql(SET NOCOUNT ON;
DECLARE @id int;
SET @id = CASE WHEN @arg = N'' THEN OBJECT_ID(@object) END;
SELECT t.name AS table_name, c.name AS column_name, s.name AS owner,
       ty.name AS datatype, CASE WHEN c.system_type_id IN (231, 239) AND c.max_length <> -1
            THEN c.max_length / 2 ELSE c.max_length END AS length,
       c.precision, c.scale
FROM sys.columns AS c
JOIN sys.tables AS t ON t.object_id = c.object_id
JOIN sys.schemas AS s ON s.schema_id = t.schema_id
JOIN sys.types AS ty ON ty.user_type_id = c.user_type_id
WHERE (@arg = N'' AND (c.default_object_id = @id OR c.rule_object_id = @id))
   OR (@arg <> N'' AND ty.name = @arg AND ty.is_user_defined = 1)
ORDER BY s.name, t.name, c.column_id;)sql";

const char kBoundDatatypes2000[] = R"sql(SET NOCOUNT ON;
DECLARE @id int;
SET @id = OBJECT_ID(@object);
SELECT t.name, USER_NAME(t.uid) AS owner
FROM dbo.systypes AS t
WHERE t.tdefault = @id OR t.domain = @id
ORDER BY t.name;)sql";

const char kBoundDatatypes2005[] = R"sql(SET NOCOUNT ON;
DECLARE @id int;
SET @id = OBJECT_ID(@object);
SELECT t.name, s.name AS owner
FROM sys.types AS t
JOIN sys.schemas AS s ON s.schema_id = t.schema_id
WHERE t.is_user_defined = 1 AND (t.default_object_id = @id OR t.rule_object_id = @id)
ORDER BY t.name;)sql";

// Every user with access belongs to public without a membership record.
const char kUserRoles2000[] = R"sql(SET NOCOUNT ON;
SELECT role FROM (
  SELECT 0 AS sort, N'public' AS role WHERE @name <> N'public'
  UNION ALL
  SELECT 1, r.name FROM dbo.sysmembers AS sm
  JOIN dbo.sysusers AS r ON r.uid = sm.groupuid
  JOIN dbo.sysusers AS m ON m.uid = sm.memberuid
  WHERE m.name = @name
) AS found
ORDER BY sort, role;)sql";

const char kUserRoles2005[] = R"sql(SET NOCOUNT ON;
SELECT role FROM (
  SELECT 0 AS sort, N'public' AS role WHERE @name <> N'public'
  UNION ALL
  SELECT 1, r.name FROM sys.database_role_members AS rm
  JOIN sys.database_principals AS r ON r.principal_id = rm.role_principal_id
  JOIN sys.database_principals AS m ON m.principal_id = rm.member_principal_id
  WHERE m.name = @name
) AS found
ORDER BY sort, role;)sql";

const char kRoleMembers2000[] = R"sql(SET NOCOUNT ON;
SELECT m.name AS member FROM dbo.sysmembers AS sm
JOIN dbo.sysusers AS r ON r.uid = sm.groupuid
JOIN dbo.sysusers AS m ON m.uid = sm.memberuid
WHERE r.name = @name
UNION
SELECT u.name FROM dbo.sysusers AS u
WHERE @name = N'public' AND u.issqlrole = 0 AND u.isapprole = 0 AND u.hasdbaccess = 1
ORDER BY 1;)sql";

const char kRoleMembers2005[] = R"sql(SET NOCOUNT ON;
SELECT m.name AS member FROM sys.database_role_members AS rm
JOIN sys.database_principals AS r ON r.principal_id = rm.role_principal_id
JOIN sys.database_principals AS m ON m.principal_id = rm.member_principal_id
WHERE r.name = @name
UNION
SELECT u.name FROM sys.database_principals AS u
WHERE @name = N'public' AND u.type IN ('S', 'U', 'G')
  AND EXISTS (SELECT 1 FROM sys.database_permissions AS dp
              WHERE dp.grantee_principal_id = u.principal_id AND dp.type = 'CO'
                AND dp.state IN ('G', 'W'))
ORDER BY 1;)sql";

// What members of a fixed database role may do; other roles have no such list.
const char kRolePrivilegeStatements2000[] = R"sql(SET NOCOUNT ON;
IF EXISTS (SELECT 1 FROM dbo.sysusers WHERE name = @name AND uid BETWEEN 16384 AND 16399)
    EXEC sp_dbfixedrolepermission @name;)sql";

const char kRolePrivilegeStatements2005[] = R"sql(SET NOCOUNT ON;
IF EXISTS (SELECT 1 FROM sys.database_principals WHERE name = @name AND is_fixed_role = 1)
    EXEC sp_dbfixedrolepermission @name;)sql";

// 2000 keeps server role membership as flag columns of syslogins.
const char kServerRoleMembers2000[] = R"sql(SET NOCOUNT ON;
SELECT l.loginname AS login FROM master.dbo.syslogins AS l
WHERE 1 = CASE @name WHEN N'sysadmin' THEN l.sysadmin WHEN N'securityadmin' THEN l.securityadmin
                     WHEN N'serveradmin' THEN l.serveradmin WHEN N'setupadmin' THEN l.setupadmin
                     WHEN N'processadmin' THEN l.processadmin WHEN N'diskadmin' THEN l.diskadmin
                     WHEN N'dbcreator' THEN l.dbcreator WHEN N'bulkadmin' THEN l.bulkadmin
                     ELSE 0 END
ORDER BY l.loginname;)sql";

const char kServerRoleMembers2005[] = R"sql(SET NOCOUNT ON;
SELECT m.name AS login FROM sys.server_role_members AS rm
JOIN sys.server_principals AS r ON r.principal_id = rm.role_principal_id
JOIN sys.server_principals AS m ON m.principal_id = rm.member_principal_id
WHERE r.name = @name
ORDER BY m.name;)sql";

const char kLoginServerRoles2000[] = R"sql(SET NOCOUNT ON;
SELECT role FROM (
  SELECT 1 AS sort, N'sysadmin' AS role FROM master.dbo.syslogins WHERE loginname = @name AND sysadmin = 1
  UNION ALL SELECT 2, N'securityadmin' FROM master.dbo.syslogins WHERE loginname = @name AND securityadmin = 1
  UNION ALL SELECT 3, N'serveradmin' FROM master.dbo.syslogins WHERE loginname = @name AND serveradmin = 1
  UNION ALL SELECT 4, N'setupadmin' FROM master.dbo.syslogins WHERE loginname = @name AND setupadmin = 1
  UNION ALL SELECT 5, N'processadmin' FROM master.dbo.syslogins WHERE loginname = @name AND processadmin = 1
  UNION ALL SELECT 6, N'diskadmin' FROM master.dbo.syslogins WHERE loginname = @name AND diskadmin = 1
  UNION ALL SELECT 7, N'dbcreator' FROM master.dbo.syslogins WHERE loginname = @name AND dbcreator = 1
  UNION ALL SELECT 8, N'bulkadmin' FROM master.dbo.syslogins WHERE loginname = @name AND bulkadmin = 1
) AS found
ORDER BY sort;)sql";

const char kLoginServerRoles2005[] = R"sql(SET NOCOUNT ON;
SELECT r.name AS role FROM sys.server_role_members AS rm
JOIN sys.server_principals AS r ON r.principal_id = rm.role_principal_id
JOIN sys.server_principals AS m ON m.principal_id = rm.member_principal_id
WHERE m.name = @name
ORDER BY r.principal_id;)sql";

// Sizes in MB (8 KB pages).
const char kFileGroupFiles2000[] = R"sql(SET NOCOUNT ON;
SELECT RTRIM(f.name) AS name, RTRIM(f.filename) AS filename, f.size / 128.0 AS size
FROM dbo.sysfiles AS f
JOIN dbo.sysfilegroups AS fg ON fg.groupid = f.groupid
WHERE fg.groupname = @name
ORDER BY f.fileid;)sql";

const char kFileGroupFiles2005[] = R"sql(SET NOCOUNT ON;
SELECT f.name, f.physical_name AS filename, f.size / 128.0 AS size
FROM sys.database_files AS f
JOIN sys.filegroups AS fg ON fg.data_space_id = f.data_space_id
WHERE fg.name = @name
ORDER BY f.file_id;)sql";

// Tables (heap or clustered index) and nonclustered indexes stored in the group.
const char kFileGroupObjects2000[] = R"sql(SET NOCOUNT ON;
SELECT o.name AS object, USER_NAME(o.uid) AS owner, o.xtype AS type,
       CASE WHEN i.indid > 1 THEN i.name ELSE N'' END AS index_name
FROM dbo.sysindexes AS i
JOIN dbo.sysobjects AS o ON o.id = i.id
JOIN dbo.sysfilegroups AS fg ON fg.groupid = i.groupid
WHERE fg.groupname = @name AND OBJECTPROPERTY(o.id, N'IsMSShipped') = 0 AND i.indid < 255
  AND (i.indid IN (0, 1) OR (INDEXPROPERTY(i.id, i.name, N'IsStatistics') = 0
                             AND INDEXPROPERTY(i.id, i.name, N'IsHypothetical') = 0))
ORDER BY 2, 1, i.indid;)sql";

const char kFileGroupObjects2005[] = R"sql(SET NOCOUNT ON;
SELECT o.name AS object, s.name AS owner, o.type,
       CASE WHEN i.index_id > 1 THEN i.name ELSE N'' END AS index_name
FROM sys.indexes AS i
JOIN sys.objects AS o ON o.object_id = i.object_id
JOIN sys.schemas AS s ON s.schema_id = o.schema_id
JOIN sys.data_spaces AS ds ON ds.data_space_id = i.data_space_id
WHERE ds.name = @name AND o.is_ms_shipped = 0 AND i.is_hypothetical = 0
ORDER BY 2, 1, i.index_id;)sql";

// As the file group catalog: id, allocation policy, status (8 read-only, 16 default), name.
const char kDatabaseFileGroups2000[] = R"sql(SET NOCOUNT ON;
SELECT groupid, allocpolicy, status, groupname FROM dbo.sysfilegroups ORDER BY groupid;)sql";

const char kDatabaseFileGroups2005[] = R"sql(SET NOCOUNT ON;
SELECT data_space_id AS groupid, 0 AS allocpolicy,
       CASE is_read_only WHEN 1 THEN 8 ELSE 0 END + CASE is_default WHEN 1 THEN 16 ELSE 0 END
           AS status,
       name AS groupname
FROM sys.filegroups WHERE type = 'FG' ORDER BY data_space_id;)sql";

// As the file catalog: id, group id (0 for logs), name, size and maximum size in MB (-1
// unlimited), status (2 data, 64 log), growth (MB or percent), growth type (0 MB, 1 percent),
// physical name.
const char kDatabaseFiles2000[] = R"sql(SET NOCOUNT ON;
SELECT f.fileid, f.groupid, RTRIM(f.name) AS name, f.size / 128.0 AS size,
       CASE WHEN f.maxsize = -1 THEN -1 ELSE f.maxsize / 128.0 END AS maxsize,
       CASE WHEN f.status & 64 <> 0 THEN 64 ELSE 2 END AS status,
       CASE WHEN f.status & 1048576 <> 0 THEN CAST(f.growth AS float) ELSE f.growth / 128.0 END
           AS growth,
       CASE WHEN f.status & 1048576 <> 0 THEN 1 ELSE 0 END AS growthtype,
       RTRIM(f.filename) AS filename
FROM dbo.sysfiles AS f ORDER BY f.fileid;)sql";

const char kDatabaseFiles2005[] = R"sql(SET NOCOUNT ON;
SELECT f.file_id AS fileid, f.data_space_id AS groupid, f.name, f.size / 128.0 AS size,
       CASE WHEN f.max_size = -1 THEN -1 ELSE f.max_size / 128.0 END AS maxsize,
       CASE f.type WHEN 1 THEN 64 ELSE 2 END AS status,
       CASE WHEN f.is_percent_growth = 1 THEN CAST(f.growth AS float) ELSE f.growth / 128.0 END
           AS growth,
       CAST(f.is_percent_growth AS int) AS growthtype, f.physical_name AS filename
FROM sys.database_files AS f WHERE f.type IN (0, 1) ORDER BY f.file_id;)sql";

// Locks held in the database (@arg: one process, -1 all): process, resource type as the
// lock list abbreviates it, table, index, database, mode, status (GRANT, CNVRT, WAIT).
const char kDatabaseLocks2000[] = R"sql(SET NOCOUNT ON;
SELECT l.req_spid AS spid,
       CASE l.rsc_type WHEN 2 THEN N'DB' WHEN 3 THEN N'FIL' WHEN 4 THEN N'IDX' WHEN 5 THEN N'TAB'
                       WHEN 6 THEN N'PAG' WHEN 7 THEN N'KEY' WHEN 8 THEN N'EXT' WHEN 9 THEN N'RID'
                       WHEN 10 THEN N'APP' ELSE N'' END AS type,
       ISNULL(OBJECT_NAME(l.rsc_objid), N'') AS table_name,
       ISNULL((SELECT i.name FROM dbo.sysindexes AS i
               WHERE i.id = l.rsc_objid AND i.indid = l.rsc_indid AND l.rsc_indid > 0), N'')
           AS index_name,
       DB_NAME() AS dbname, v.name AS mode,
       CASE l.req_status WHEN 1 THEN N'GRANT' WHEN 2 THEN N'CNVRT' ELSE N'WAIT' END AS status
FROM master.dbo.syslockinfo AS l
JOIN master.dbo.spt_values AS v ON v.type = N'L' AND v.number = l.req_mode + 1
WHERE l.rsc_dbid = DB_ID() AND (@arg = -1 OR l.req_spid = @arg)
ORDER BY l.req_spid;)sql";

const char kDatabaseLocks2005[] = R"sql(SET NOCOUNT ON;
SELECT l.request_session_id AS spid,
       CASE l.resource_type WHEN 'DATABASE' THEN N'DB' WHEN 'FILE' THEN N'FIL'
            WHEN 'OBJECT' THEN N'TAB' WHEN 'PAGE' THEN N'PAG' WHEN 'KEY' THEN N'KEY'
            WHEN 'EXTENT' THEN N'EXT' WHEN 'RID' THEN N'RID' WHEN 'APPLICATION' THEN N'APP'
            WHEN 'METADATA' THEN N'MD' WHEN 'HOBT' THEN N'HBT' WHEN 'ALLOCATION_UNIT' THEN N'AU'
            ELSE l.resource_type END AS type,
       ISNULL(CASE WHEN l.resource_type = 'OBJECT'
                   THEN OBJECT_NAME(CAST(l.resource_associated_entity_id AS int))
                   ELSE OBJECT_NAME(p.object_id) END, N'') AS table_name,
       ISNULL(i.name, N'') AS index_name, DB_NAME() AS dbname, l.request_mode AS mode,
       CASE l.request_status WHEN 'GRANT' THEN N'GRANT' WHEN 'GRANTED' THEN N'GRANT'
            WHEN 'CONVERT' THEN N'CNVRT' ELSE N'WAIT' END AS status
FROM sys.dm_tran_locks AS l
LEFT JOIN sys.partitions AS p
  ON p.hobt_id = l.resource_associated_entity_id AND l.resource_type IN ('PAGE', 'KEY', 'RID', 'HOBT')
LEFT JOIN sys.indexes AS i ON i.object_id = p.object_id AND i.index_id = p.index_id
WHERE l.resource_database_id = DB_ID() AND (@arg = -1 OR l.request_session_id = @arg)
ORDER BY l.request_session_id;)sql";

// Users that map to logins: database, user type (S SQL login, U Windows user, G Windows group),
// login, user.
const char kDatabaseLogins2000[] = R"sql(SET NOCOUNT ON;
SELECT DB_NAME() AS database_name,
       CASE WHEN u.isntgroup = 1 THEN N'G' WHEN u.isntuser = 1 THEN N'U' ELSE N'S' END AS usertype,
       SUSER_SNAME(u.sid) AS login, u.name AS user_name
FROM dbo.sysusers AS u
WHERE u.issqlrole = 0 AND u.isapprole = 0 AND SUSER_SNAME(u.sid) IS NOT NULL
ORDER BY u.name;)sql";

const char kDatabaseLogins2005[] = R"sql(SET NOCOUNT ON;
SELECT DB_NAME() AS database_name, CAST(u.type AS nchar(1)) AS usertype,
       SUSER_SNAME(u.sid) AS login, u.name AS user_name
FROM sys.database_principals AS u
WHERE u.type IN ('S', 'U', 'G') AND SUSER_SNAME(u.sid) IS NOT NULL
ORDER BY u.name;)sql";

// Windows groups with access (@arg: one group, '' all): database, login, group.
const char kDatabaseNTGroups2000[] = R"sql(SET NOCOUNT ON;
SELECT DB_NAME() AS database_name, SUSER_SNAME(u.sid) AS login, u.name AS group_name
FROM dbo.sysusers AS u
WHERE u.isntgroup = 1 AND u.hasdbaccess = 1 AND (@arg = N'' OR u.name = @arg)
ORDER BY u.name;)sql";

const char kDatabaseNTGroups2005[] = R"sql(SET NOCOUNT ON;
SELECT DB_NAME() AS database_name, SUSER_SNAME(u.sid) AS login, u.name AS group_name
FROM sys.database_principals AS u
WHERE u.type = 'G' AND (@arg = N'' OR u.name = @arg)
ORDER BY u.name;)sql";

const StatementRegistry::Entry kEnumerations[] = {
    {Stmt::Dependencies, 8, kDependencies2000},
    {Stmt::Dependencies, 9, kDependencies2005},
    {Stmt::Dependencies, 10, kDependencies2008},
    {Stmt::Permissions, 8, kPermissions2000},
    {Stmt::Permissions, 9, kPermissions2005},
    {Stmt::DatabasePermissions, 8, kDatabasePermissions2000},
    {Stmt::DatabasePermissions, 9, kDatabasePermissions2005},
    {Stmt::ObjectPermissions, 8, kObjectPermissions2000},
    {Stmt::ObjectPermissions, 9, kObjectPermissions2005},
    {Stmt::ViewColumns, 8, kViewColumns2000},
    {Stmt::ViewColumns, 9, kViewColumns2005},
    {Stmt::ProcedureParameters, 8, kProcedureParameters2000},
    {Stmt::ProcedureParameters, 9, kProcedureParameters2005},
    {Stmt::BoundColumns, 8, kBoundColumns2000},
    {Stmt::BoundColumns, 9, kBoundColumns2005},
    {Stmt::BoundDatatypes, 8, kBoundDatatypes2000},
    {Stmt::BoundDatatypes, 9, kBoundDatatypes2005},
    {Stmt::UserRoles, 8, kUserRoles2000},
    {Stmt::UserRoles, 9, kUserRoles2005},
    {Stmt::RoleMembers, 8, kRoleMembers2000},
    {Stmt::RoleMembers, 9, kRoleMembers2005},
    {Stmt::RolePrivilegeStatements, 8, kRolePrivilegeStatements2000},
    {Stmt::RolePrivilegeStatements, 9, kRolePrivilegeStatements2005},
    {Stmt::ServerRoleMembers, 8, kServerRoleMembers2000},
    {Stmt::ServerRoleMembers, 9, kServerRoleMembers2005},
    {Stmt::LoginServerRoles, 8, kLoginServerRoles2000},
    {Stmt::LoginServerRoles, 9, kLoginServerRoles2005},
    {Stmt::FileGroupFiles, 8, kFileGroupFiles2000},
    {Stmt::FileGroupFiles, 9, kFileGroupFiles2005},
    {Stmt::FileGroupObjects, 8, kFileGroupObjects2000},
    {Stmt::FileGroupObjects, 9, kFileGroupObjects2005},
    {Stmt::DatabaseFileGroups, 8, kDatabaseFileGroups2000},
    {Stmt::DatabaseFileGroups, 9, kDatabaseFileGroups2005},
    {Stmt::DatabaseFiles, 8, kDatabaseFiles2000},
    {Stmt::DatabaseFiles, 9, kDatabaseFiles2005},
    {Stmt::DatabaseLocks, 8, kDatabaseLocks2000},
    {Stmt::DatabaseLocks, 9, kDatabaseLocks2005},
    {Stmt::DatabaseLogins, 8, kDatabaseLogins2000},
    {Stmt::DatabaseLogins, 9, kDatabaseLogins2005},
    {Stmt::DatabaseNTGroups, 8, kDatabaseNTGroups2000},
    {Stmt::DatabaseNTGroups, 9, kDatabaseNTGroups2005},
};

} // namespace

std::span<const StatementRegistry::Entry> EnumerationStatements() {
    return kEnumerations;
}

} // namespace vorn::tsql
