// The statements that read the children of several tables of one database at once: one
// statement per kind of child, whatever the number of tables. Each finds its tables in @tables,
// the quoted two-part names each preceded by its length in four digits ("0014[dbo].[Orders]"),
// so any name travels as one value, and every row starts with its table's id.
#include "server/tsql/TsqlStatements.h"

namespace vorn::tsql {

namespace {

// @tables unpacked into @t: position in the request, object id (NULL: no such object) and the
// name as asked. Table variables and SUBSTRING over ntext work on 2000 as on later versions
// (SUBSTRING of ntext gives nvarchar, counted in characters); a COLLATE cast applies to any
// character expression, ntext included, from 2000 on. The binary collation counts UTF-16 units
// as the lengths do, also in a database whose collation counts supplementary characters as one.
#define VORN_TABLE_SET                                                                             \
    "SET NOCOUNT ON;\n"                                                                            \
    "DECLARE @t TABLE (ord int NOT NULL PRIMARY KEY, id int NULL, name nvarchar(600) NOT NULL);\n" \
    "DECLARE @pos int, @len int, @ord int, @total int, @part nvarchar(600);\n"                     \
    "SELECT @pos = 1, @ord = 0, @total = DATALENGTH(@tables) / 2;\n"                               \
    "WHILE @pos + 4 <= @total\n"                                                                   \
    "BEGIN\n"                                                                                      \
    "    SET @len = CAST(SUBSTRING(@tables COLLATE Latin1_General_BIN, @pos, 4) AS int);\n"        \
    "    SET @part = SUBSTRING(@tables COLLATE Latin1_General_BIN, @pos + 4, @len);\n"             \
    "    INSERT INTO @t (ord, id, name) VALUES (@ord, OBJECT_ID(@part), @part);\n"                 \
    "    SELECT @pos = @pos + 4 + @len, @ord = @ord + 1;\n"                                        \
    "END;\n"

// The first result of the column list: which id each requested table has, in request order,
// so a missing table is reported before anything else is read.
#define VORN_TABLE_IDS "SELECT ord, id, name FROM @t ORDER BY ord;\n"

const char kColumns2000[] = VORN_TABLE_SET VORN_TABLE_IDS R"sql(SELECT c.id AS table_id,
       c.colid AS position, c.name, ut.name AS datatype,
       CASE WHEN c.xtype IN (231, 239) THEN c.length / 2 ELSE c.length END AS length,
       c.xprec AS precision, c.xscale AS scale, c.isnullable AS allow_nulls,
       CASE WHEN EXISTS (SELECT 1 FROM dbo.sysindexes AS ik
                         JOIN dbo.sysindexkeys AS k ON k.id = ik.id AND k.indid = ik.indid
                         WHERE ik.id = c.id AND ik.status & 2048 <> 0 AND k.colid = c.colid)
            THEN 1 ELSE 0 END AS in_primary_key,
       ISNULL(COLUMNPROPERTY(c.id, c.name, N'IsIdentity'), 0) AS is_identity,
       CASE COLUMNPROPERTY(c.id, c.name, N'IsIdentity') WHEN 1 THEN IDENT_SEED(t.name) ELSE 1 END
           AS seed,
       CASE COLUMNPROPERTY(c.id, c.name, N'IsIdentity') WHEN 1 THEN IDENT_INCR(t.name) ELSE 1 END
           AS increment,
       CASE WHEN d.category & 2048 = 0 THEN d.name ELSE N'' END AS default_name,
       CASE WHEN d.category & 2048 = 0 THEN USER_NAME(d.uid) ELSE N'' END AS default_owner,
       ISNULL(r.name, N'') AS rule_name, ISNULL(USER_NAME(r.uid), N'') AS rule_owner,
       CASE WHEN d.category & 2048 <> 0 THEN d.name ELSE N'' END AS declared_default_name,
       CASE WHEN d.category & 2048 <> 0
            THEN (SELECT TOP 1 x.text FROM dbo.syscomments AS x WHERE x.id = d.id ORDER BY x.colid)
            ELSE N'' END AS declared_default_text
FROM @t AS t
JOIN dbo.syscolumns AS c ON c.id = t.id AND c.number = 0
JOIN dbo.systypes AS ut ON ut.xusertype = c.xusertype
LEFT JOIN dbo.sysobjects AS d ON d.id = c.cdefault AND c.cdefault <> 0
LEFT JOIN dbo.sysobjects AS r ON r.id = c.domain AND r.xtype = 'R'
ORDER BY t.ord, c.colid;)sql";

const char kColumns2005[] = VORN_TABLE_SET VORN_TABLE_IDS R"sql(SELECT c.object_id AS table_id,
       c.column_id AS position, c.name, TYPE_NAME(c.user_type_id) AS datatype,
       CASE WHEN c.system_type_id IN (231, 239) AND c.max_length <> -1
            THEN c.max_length / 2 ELSE c.max_length END AS length,
       c.precision, c.scale, CAST(c.is_nullable AS int) AS allow_nulls,
       CASE WHEN EXISTS (SELECT 1 FROM sys.indexes AS i
                         JOIN sys.index_columns AS k
                           ON k.object_id = i.object_id AND k.index_id = i.index_id
                         WHERE i.object_id = c.object_id AND i.is_primary_key = 1
                           AND k.column_id = c.column_id)
            THEN 1 ELSE 0 END AS in_primary_key,
       CAST(c.is_identity AS int) AS is_identity,
       ISNULL(CAST(ic.seed_value AS decimal(38, 0)), 1) AS seed,
       ISNULL(CAST(ic.increment_value AS decimal(38, 0)), 1) AS increment,
       ISNULL(bd.name, N'') AS default_name, ISNULL(bds.name, N'') AS default_owner,
       ISNULL(br.name, N'') AS rule_name, ISNULL(brs.name, N'') AS rule_owner,
       ISNULL(dc.name, N'') AS declared_default_name,
       ISNULL(dc.definition, N'') AS declared_default_text
FROM @t AS t
JOIN sys.columns AS c ON c.object_id = t.id
LEFT JOIN sys.identity_columns AS ic ON ic.object_id = c.object_id AND ic.column_id = c.column_id
LEFT JOIN sys.default_constraints AS dc ON dc.object_id = c.default_object_id
LEFT JOIN sys.objects AS bd
  ON bd.object_id = c.default_object_id AND bd.type = 'D' AND bd.parent_object_id = 0
LEFT JOIN sys.schemas AS bds ON bds.schema_id = bd.schema_id
LEFT JOIN sys.objects AS br ON br.object_id = c.rule_object_id
LEFT JOIN sys.schemas AS brs ON brs.schema_id = br.schema_id
ORDER BY t.ord, c.column_id;)sql";

const char kIndexes2000[] =
    VORN_TABLE_SET R"sql(SELECT i.id AS table_id, i.indid AS index_id, i.name,
       CASE i.indid WHEN 1 THEN 1 ELSE 0 END AS is_clustered,
       CASE WHEN i.status & 2 <> 0 THEN 1 ELSE 0 END AS is_unique,
       CASE WHEN i.status & 2048 <> 0 THEN 1 ELSE 0 END AS is_primary_key,
       CASE WHEN i.status & 4096 <> 0 THEN 1 ELSE 0 END AS is_unique_constraint,
       CASE WHEN i.status & 1 <> 0 THEN 1 ELSE 0 END AS ignore_dup_key,
       ISNULL(INDEXPROPERTY(i.id, i.name, N'IsPadIndex'), 0) AS pad_index,
       ISNULL(INDEXPROPERTY(i.id, i.name, N'IndexFillFactor'), 0) AS fill_factor,
       CASE WHEN i.status & 16777216 <> 0 THEN 1 ELSE 0 END AS no_recompute,
       ISNULL(fg.groupname, N'') AS filegroup
FROM @t AS t
JOIN dbo.sysindexes AS i ON i.id = t.id
LEFT JOIN dbo.sysfilegroups AS fg ON fg.groupid = i.groupid
WHERE i.indid > 0 AND i.indid < 255
  AND INDEXPROPERTY(i.id, i.name, N'IsStatistics') = 0
  AND INDEXPROPERTY(i.id, i.name, N'IsHypothetical') = 0
ORDER BY t.ord, i.indid;
SELECT k.id AS table_id, k.indid AS index_id, c.name,
       ISNULL(INDEXKEY_PROPERTY(k.id, k.indid, k.keyno, N'IsDescending'), 0) AS is_descending
FROM @t AS t
JOIN dbo.sysindexkeys AS k ON k.id = t.id
JOIN dbo.syscolumns AS c ON c.id = k.id AND c.colid = k.colid AND c.number = 0
ORDER BY t.ord, k.indid, k.keyno;)sql";

const char kIndexes2005[] = VORN_TABLE_SET R"sql(SELECT i.object_id AS table_id, i.index_id, i.name,
       CASE i.type WHEN 1 THEN 1 ELSE 0 END AS is_clustered,
       CAST(i.is_unique AS int) AS is_unique, CAST(i.is_primary_key AS int) AS is_primary_key,
       CAST(i.is_unique_constraint AS int) AS is_unique_constraint,
       CAST(i.ignore_dup_key AS int) AS ignore_dup_key, CAST(i.is_padded AS int) AS pad_index,
       i.fill_factor, CAST(ISNULL(s.no_recompute, 0) AS int) AS no_recompute,
       CASE WHEN ds.type = 'FG' THEN ds.name ELSE N'' END AS filegroup
FROM @t AS t
JOIN sys.indexes AS i ON i.object_id = t.id
LEFT JOIN sys.stats AS s ON s.object_id = i.object_id AND s.stats_id = i.index_id
LEFT JOIN sys.data_spaces AS ds ON ds.data_space_id = i.data_space_id
WHERE i.type IN (1, 2) AND i.is_hypothetical = 0
ORDER BY t.ord, i.index_id;
SELECT ic.object_id AS table_id, ic.index_id, c.name,
       CAST(ic.is_descending_key AS int) AS is_descending
FROM @t AS t
JOIN sys.index_columns AS ic ON ic.object_id = t.id
JOIN sys.columns AS c ON c.object_id = ic.object_id AND c.column_id = ic.column_id
WHERE ic.key_ordinal > 0
ORDER BY t.ord, ic.index_id, ic.key_ordinal;)sql";

const char kChecks2000[] = VORN_TABLE_SET R"sql(SELECT o.parent_obj AS table_id, o.name,
       ISNULL((SELECT TOP 1 x.text FROM dbo.syscomments AS x WHERE x.id = o.id ORDER BY x.colid),
              N'') AS definition,
       1 - ISNULL(OBJECTPROPERTY(o.id, N'CnstIsDisabled'), 0) AS is_enforced,
       ISNULL(OBJECTPROPERTY(o.id, N'CnstIsNotRepl'), 0) AS not_for_replication
FROM @t AS t
JOIN dbo.sysobjects AS o ON o.parent_obj = t.id AND o.xtype = 'C'
ORDER BY t.ord, o.name;)sql";

const char kChecks2005[] = VORN_TABLE_SET R"sql(SELECT cc.parent_object_id AS table_id, cc.name,
       cc.definition, CASE cc.is_disabled WHEN 1 THEN 0 ELSE 1 END AS is_enforced,
       CAST(cc.is_not_for_replication AS int) AS not_for_replication
FROM @t AS t
JOIN sys.check_constraints AS cc ON cc.parent_object_id = t.id
ORDER BY t.ord, cc.name;)sql";

const char kTriggers2000[] = VORN_TABLE_SET R"sql(SELECT o.parent_obj AS table_id, o.id, o.name,
       USER_NAME(o.uid) AS owner,
       1 - ISNULL(OBJECTPROPERTY(o.id, N'ExecIsTriggerDisabled'), 0) AS is_enabled,
       ISNULL(OBJECTPROPERTY(o.id, N'ExecIsInsertTrigger'), 0) AS on_insert,
       ISNULL(OBJECTPROPERTY(o.id, N'ExecIsUpdateTrigger'), 0) AS on_update,
       ISNULL(OBJECTPROPERTY(o.id, N'ExecIsDeleteTrigger'), 0) AS on_delete
FROM @t AS t
JOIN dbo.sysobjects AS o ON o.parent_obj = t.id AND o.xtype = 'TR'
ORDER BY t.ord, o.name;
SELECT c.id, c.text
FROM @t AS t
JOIN dbo.sysobjects AS o ON o.parent_obj = t.id AND o.xtype = 'TR'
JOIN dbo.syscomments AS c ON c.id = o.id
WHERE c.encrypted = 0
ORDER BY c.id, c.number, c.colid;)sql";

const char kTriggers2005[] = VORN_TABLE_SET R"sql(SELECT tr.parent_id AS table_id,
       tr.object_id AS id, tr.name, s.name AS owner,
       CASE tr.is_disabled WHEN 1 THEN 0 ELSE 1 END AS is_enabled,
       ISNULL(OBJECTPROPERTY(tr.object_id, 'ExecIsInsertTrigger'), 0) AS on_insert,
       ISNULL(OBJECTPROPERTY(tr.object_id, 'ExecIsUpdateTrigger'), 0) AS on_update,
       ISNULL(OBJECTPROPERTY(tr.object_id, 'ExecIsDeleteTrigger'), 0) AS on_delete
FROM @t AS t
JOIN sys.triggers AS tr ON tr.parent_id = t.id AND tr.parent_class = 1
JOIN sys.objects AS o ON o.object_id = tr.object_id
JOIN sys.schemas AS s ON s.schema_id = o.schema_id
ORDER BY t.ord, tr.name;
SELECT m.object_id AS id, m.definition AS text
FROM @t AS t
JOIN sys.triggers AS tr ON tr.parent_id = t.id AND tr.parent_class = 1
JOIN sys.sql_modules AS m ON m.object_id = tr.object_id
WHERE m.definition IS NOT NULL
ORDER BY m.object_id;)sql";

const char kForeignKeys2000[] = VORN_TABLE_SET R"sql(SELECT o.parent_obj AS table_id, o.id,
       o.name, USER_NAME(r.uid) AS referenced_owner, r.name AS referenced_table,
       ISNULL(OBJECTPROPERTY(o.id, N'CnstIsDeleteCascade'), 0) AS delete_action,
       ISNULL(OBJECTPROPERTY(o.id, N'CnstIsUpdateCascade'), 0) AS update_action,
       1 - ISNULL(OBJECTPROPERTY(o.id, N'CnstIsDisabled'), 0) AS is_enabled,
       ISNULL(OBJECTPROPERTY(o.id, N'CnstIsNotRepl'), 0) AS not_for_replication
FROM @t AS t
JOIN dbo.sysobjects AS o ON o.parent_obj = t.id AND o.xtype = 'F'
JOIN dbo.sysreferences AS ref ON ref.constid = o.id
JOIN dbo.sysobjects AS r ON r.id = ref.rkeyid
ORDER BY t.ord, o.name;
SELECT fk.constid AS id, pc.name AS column_name, rc.name AS referenced_column
FROM @t AS t
JOIN dbo.sysforeignkeys AS fk ON fk.fkeyid = t.id
JOIN dbo.syscolumns AS pc ON pc.id = fk.fkeyid AND pc.colid = fk.fkey
JOIN dbo.syscolumns AS rc ON rc.id = fk.rkeyid AND rc.colid = fk.rkey
ORDER BY fk.constid, fk.keyno;)sql";

const char kForeignKeys2005[] = VORN_TABLE_SET R"sql(SELECT fk.parent_object_id AS table_id,
       fk.object_id AS id, fk.name, rs.name AS referenced_owner, rt.name AS referenced_table,
       CAST(fk.delete_referential_action AS int) AS delete_action,
       CAST(fk.update_referential_action AS int) AS update_action,
       CASE fk.is_disabled WHEN 1 THEN 0 ELSE 1 END AS is_enabled,
       CAST(fk.is_not_for_replication AS int) AS not_for_replication
FROM @t AS t
JOIN sys.foreign_keys AS fk ON fk.parent_object_id = t.id
JOIN sys.objects AS rt ON rt.object_id = fk.referenced_object_id
JOIN sys.schemas AS rs ON rs.schema_id = rt.schema_id
ORDER BY t.ord, fk.name;
SELECT fkc.constraint_object_id AS id, pc.name AS column_name, rc.name AS referenced_column
FROM @t AS t
JOIN sys.foreign_key_columns AS fkc ON fkc.parent_object_id = t.id
JOIN sys.columns AS pc ON pc.object_id = fkc.parent_object_id AND pc.column_id = fkc.parent_column_id
JOIN sys.columns AS rc
  ON rc.object_id = fkc.referenced_object_id AND rc.column_id = fkc.referenced_column_id
ORDER BY fkc.constraint_object_id, fkc.constraint_column_id;)sql";

#undef VORN_TABLE_IDS
#undef VORN_TABLE_SET

const StatementRegistry::Entry kTableSet[] = {
    {Stmt::TableSetColumns, 8, kColumns2000},
    {Stmt::TableSetColumns, 9, kColumns2005},
    {Stmt::TableSetIndexes, 8, kIndexes2000},
    {Stmt::TableSetIndexes, 9, kIndexes2005},
    {Stmt::TableSetChecks, 8, kChecks2000},
    {Stmt::TableSetChecks, 9, kChecks2005},
    {Stmt::TableSetTriggers, 8, kTriggers2000},
    {Stmt::TableSetTriggers, 9, kTriggers2005},
    {Stmt::TableSetForeignKeys, 8, kForeignKeys2000},
    {Stmt::TableSetForeignKeys, 9, kForeignKeys2005},
};

} // namespace

std::span<const StatementRegistry::Entry> TableSetStatements() {
    return kTableSet;
}

} // namespace vorn::tsql
