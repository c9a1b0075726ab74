// The statements that read a table's children. Each runs inside the table's database (see
// Stmt::InDatabase) and finds the table by @table, its quoted two-part name.
#include "server/tsql/TsqlStatements.h"

namespace vorn::tsql {

namespace {

// Lengths are declared lengths: nvarchar and nchar (system types 231 and 239) keep two bytes a
// character, max types -1.
// A DEFAULT constraint and a bound default share syscolumns.cdefault; the constraint carries
// category bit 2048. syscolumns.domain holds a bound rule or a column CHECK: rules only.
const char kColumns2000[] = R"sql(SET NOCOUNT ON;
DECLARE @id int;
SET @id = OBJECT_ID(@table);
SELECT c.colid AS position, c.name, ut.name AS datatype,
       CASE WHEN c.xtype IN (231, 239) THEN c.length / 2 ELSE c.length END AS length, c.xprec AS precision,
       c.xscale AS scale, c.isnullable AS allow_nulls,
       CASE WHEN EXISTS (SELECT 1 FROM dbo.sysindexes AS ik
                         JOIN dbo.sysindexkeys AS k ON k.id = ik.id AND k.indid = ik.indid
                         WHERE ik.id = c.id AND ik.status & 2048 <> 0 AND k.colid = c.colid)
            THEN 1 ELSE 0 END AS in_primary_key,
       ISNULL(COLUMNPROPERTY(c.id, c.name, N'IsIdentity'), 0) AS is_identity,
       CASE COLUMNPROPERTY(c.id, c.name, N'IsIdentity') WHEN 1 THEN IDENT_SEED(@table) ELSE 1 END
           AS seed,
       CASE COLUMNPROPERTY(c.id, c.name, N'IsIdentity') WHEN 1 THEN IDENT_INCR(@table) ELSE 1 END
           AS increment,
       CASE WHEN d.category & 2048 = 0 THEN d.name ELSE N'' END AS default_name,
       CASE WHEN d.category & 2048 = 0 THEN USER_NAME(d.uid) ELSE N'' END AS default_owner,
       ISNULL(r.name, N'') AS rule_name, ISNULL(USER_NAME(r.uid), N'') AS rule_owner,
       CASE WHEN d.category & 2048 <> 0 THEN d.name ELSE N'' END AS declared_default_name,
       CASE WHEN d.category & 2048 <> 0
            THEN (SELECT TOP 1 t.text FROM dbo.syscomments AS t WHERE t.id = d.id ORDER BY t.colid)
            ELSE N'' END AS declared_default_text
FROM dbo.syscolumns AS c
JOIN dbo.systypes AS ut ON ut.xusertype = c.xusertype
LEFT JOIN dbo.sysobjects AS d ON d.id = c.cdefault AND c.cdefault <> 0
LEFT JOIN dbo.sysobjects AS r ON r.id = c.domain AND r.xtype = 'R'
WHERE c.id = @id AND c.number = 0
ORDER BY c.colid;)sql";

// default_object_id holds either a DEFAULT constraint (parent: the table) or a bound default
// (no parent); rule_object_id only bound rules. Identity values are sql_variant: cast.
const char kColumns2005[] = R"sql(SET NOCOUNT ON;
SELECT c.column_id AS position, c.name, TYPE_NAME(c.user_type_id) AS datatype,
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
FROM sys.columns AS c
LEFT JOIN sys.identity_columns AS ic ON ic.object_id = c.object_id AND ic.column_id = c.column_id
LEFT JOIN sys.default_constraints AS dc ON dc.object_id = c.default_object_id
LEFT JOIN sys.objects AS bd
  ON bd.object_id = c.default_object_id AND bd.type = 'D' AND bd.parent_object_id = 0
LEFT JOIN sys.schemas AS bds ON bds.schema_id = bd.schema_id
LEFT JOIN sys.objects AS br ON br.object_id = c.rule_object_id
LEFT JOIN sys.schemas AS brs ON brs.schema_id = br.schema_id
WHERE c.object_id = OBJECT_ID(@table)
ORDER BY c.column_id;)sql";

// Returns two result sets, both read by TsqlProvider::indexes. The first has one row per index,
// led by index_id, in the column order IndexOf expects. The second lists key columns ordered by
// indid then keyno, so each index's columns arrive in key order. Only indid 1 through 254 are
// kept, and entries INDEXPROPERTY reports as statistics or hypothetical are dropped. Key rows are
// not filtered the same way: any row whose index_id is missing from the first set is skipped by
// the reader. Each status bit is reported under the alias beside it, as 1 or 0.
const char kIndexes2000[] = R"sql(SET NOCOUNT ON;
DECLARE @id int;
SET @id = OBJECT_ID(@table);
SELECT i.indid AS index_id, i.name,
       CASE i.indid WHEN 1 THEN 1 ELSE 0 END AS is_clustered,
       CASE WHEN i.status & 2 <> 0 THEN 1 ELSE 0 END AS is_unique,
       CASE WHEN i.status & 2048 <> 0 THEN 1 ELSE 0 END AS is_primary_key,
       CASE WHEN i.status & 4096 <> 0 THEN 1 ELSE 0 END AS is_unique_constraint,
       CASE WHEN i.status & 1 <> 0 THEN 1 ELSE 0 END AS ignore_dup_key,
       ISNULL(INDEXPROPERTY(i.id, i.name, N'IsPadIndex'), 0) AS pad_index,
       ISNULL(INDEXPROPERTY(i.id, i.name, N'IndexFillFactor'), 0) AS fill_factor,
       CASE WHEN i.status & 16777216 <> 0 THEN 1 ELSE 0 END AS no_recompute,
       ISNULL(fg.groupname, N'') AS filegroup
FROM dbo.sysindexes AS i
LEFT JOIN dbo.sysfilegroups AS fg ON fg.groupid = i.groupid
WHERE i.id = @id AND i.indid > 0 AND i.indid < 255
  AND INDEXPROPERTY(i.id, i.name, N'IsStatistics') = 0
  AND INDEXPROPERTY(i.id, i.name, N'IsHypothetical') = 0
ORDER BY i.indid;
SELECT k.indid AS index_id, c.name,
       ISNULL(INDEXKEY_PROPERTY(k.id, k.indid, k.keyno, N'IsDescending'), 0) AS is_descending
FROM dbo.sysindexkeys AS k
JOIN dbo.syscolumns AS c ON c.id = k.id AND c.colid = k.colid AND c.number = 0
WHERE k.id = @id
ORDER BY k.indid, k.keyno;)sql";

// Relational indexes only (clustered and nonclustered); NORECOMPUTE lives in sys.stats.
const char kIndexes2005[] = R"sql(SET NOCOUNT ON;
SELECT i.index_id, i.name,
       CASE i.type WHEN 1 THEN 1 ELSE 0 END AS is_clustered,
       CAST(i.is_unique AS int) AS is_unique, CAST(i.is_primary_key AS int) AS is_primary_key,
       CAST(i.is_unique_constraint AS int) AS is_unique_constraint,
       CAST(i.ignore_dup_key AS int) AS ignore_dup_key, CAST(i.is_padded AS int) AS pad_index,
       i.fill_factor, CAST(ISNULL(s.no_recompute, 0) AS int) AS no_recompute,
       CASE WHEN ds.type = 'FG' THEN ds.name ELSE N'' END AS filegroup
FROM sys.indexes AS i
LEFT JOIN sys.stats AS s ON s.object_id = i.object_id AND s.stats_id = i.index_id
LEFT JOIN sys.data_spaces AS ds ON ds.data_space_id = i.data_space_id
WHERE i.object_id = OBJECT_ID(@table) AND i.type IN (1, 2) AND i.is_hypothetical = 0
ORDER BY i.index_id;
SELECT ic.index_id, c.name, CAST(ic.is_descending_key AS int) AS is_descending
FROM sys.index_columns AS ic
JOIN sys.columns AS c ON c.object_id = ic.object_id AND c.column_id = ic.column_id
WHERE ic.object_id = OBJECT_ID(@table) AND ic.key_ordinal > 0
ORDER BY ic.index_id, ic.key_ordinal;)sql";

// One result set, read by CheckOf in this column order: name, definition, is_enforced,
// not_for_replication. The definition is taken from the syscomments row with the lowest colid, or
// an empty string if there is none. is_enforced is 1 minus the disabled property, so a NULL
// property counts as enforced. For example, a disabled check gives 1 - 1 = 0.
const char kChecks2000[] = R"sql(SET NOCOUNT ON;
SELECT o.name,
       ISNULL((SELECT TOP 1 t.text FROM dbo.syscomments AS t WHERE t.id = o.id ORDER BY t.colid),
              N'') AS definition,
       1 - ISNULL(OBJECTPROPERTY(o.id, N'CnstIsDisabled'), 0) AS is_enforced,
       ISNULL(OBJECTPROPERTY(o.id, N'CnstIsNotRepl'), 0) AS not_for_replication
FROM dbo.sysobjects AS o
WHERE o.xtype = 'C' AND o.parent_obj = OBJECT_ID(@table)
ORDER BY o.name;)sql";

// Keeps the same four columns in the same order as the other checks text, so one reader serves
// both. is_disabled is inverted into is_enforced, and the bit is cast to int so Flag reads it like
// the computed 0 or 1 of the other text.
const char kChecks2005[] = R"sql(SET NOCOUNT ON;
SELECT cc.name, cc.definition, CASE cc.is_disabled WHEN 1 THEN 0 ELSE 1 END AS is_enforced,
       CAST(cc.is_not_for_replication AS int) AS not_for_replication
FROM sys.check_constraints AS cc
WHERE cc.parent_object_id = OBJECT_ID(@table)
ORDER BY cc.name;)sql";

// Returns two result sets. The first has one row per trigger on the table, led by its id, which
// TriggerOf reads from column 0. The second has the id and text rows of those triggers, ordered by
// id, number and colid, with encrypted rows left out. The triggers reader hands this second set to
// JoinedTexts and looks each trigger's text up by id. A trigger whose rows are all encrypted gets
// no entry, so its text stays empty. The three event flags are read independently, so one trigger
// can carry several.
const char kTriggers2000[] = R"sql(SET NOCOUNT ON;
DECLARE @id int;
SET @id = OBJECT_ID(@table);
SELECT o.id, o.name, USER_NAME(o.uid) AS owner,
       1 - ISNULL(OBJECTPROPERTY(o.id, N'ExecIsTriggerDisabled'), 0) AS is_enabled,
       ISNULL(OBJECTPROPERTY(o.id, N'ExecIsInsertTrigger'), 0) AS on_insert,
       ISNULL(OBJECTPROPERTY(o.id, N'ExecIsUpdateTrigger'), 0) AS on_update,
       ISNULL(OBJECTPROPERTY(o.id, N'ExecIsDeleteTrigger'), 0) AS on_delete
FROM dbo.sysobjects AS o
WHERE o.xtype = 'TR' AND o.parent_obj = @id
ORDER BY o.name;
SELECT c.id, c.text
FROM dbo.syscomments AS c
JOIN dbo.sysobjects AS o ON o.id = c.id
WHERE o.xtype = 'TR' AND o.parent_obj = @id AND c.encrypted = 0
ORDER BY c.id, c.number, c.colid;)sql";

// Produces the same two sets, with the same id, text and flag columns, as the other triggers text.
// Here the second set has a single definition row per trigger, and rows with a NULL definition are
// dropped, so those triggers also end up with empty text. parent_class = 1 keeps triggers whose
// parent_id is an object id, which makes the comparison with OBJECT_ID(@table) meaningful. The
// owner is the schema name taken through sys.objects.
const char kTriggers2005[] = R"sql(SET NOCOUNT ON;
SELECT tr.object_id AS id, tr.name, s.name AS owner,
       CASE tr.is_disabled WHEN 1 THEN 0 ELSE 1 END AS is_enabled,
       ISNULL(OBJECTPROPERTY(tr.object_id, 'ExecIsInsertTrigger'), 0) AS on_insert,
       ISNULL(OBJECTPROPERTY(tr.object_id, 'ExecIsUpdateTrigger'), 0) AS on_update,
       ISNULL(OBJECTPROPERTY(tr.object_id, 'ExecIsDeleteTrigger'), 0) AS on_delete
FROM sys.triggers AS tr
JOIN sys.objects AS o ON o.object_id = tr.object_id
JOIN sys.schemas AS s ON s.schema_id = o.schema_id
WHERE tr.parent_class = 1 AND tr.parent_id = OBJECT_ID(@table)
ORDER BY tr.name;
SELECT m.object_id AS id, m.definition AS text
FROM sys.sql_modules AS m
JOIN sys.triggers AS tr ON tr.object_id = m.object_id
WHERE tr.parent_class = 1 AND tr.parent_id = OBJECT_ID(@table) AND m.definition IS NOT NULL
ORDER BY m.object_id;)sql";

// 2000 knows NO ACTION and CASCADE only.
const char kForeignKeys2000[] = R"sql(SET NOCOUNT ON;
DECLARE @id int;
SET @id = OBJECT_ID(@table);
SELECT o.id, o.name, USER_NAME(r.uid) AS referenced_owner, r.name AS referenced_table,
       ISNULL(OBJECTPROPERTY(o.id, N'CnstIsDeleteCascade'), 0) AS delete_action,
       ISNULL(OBJECTPROPERTY(o.id, N'CnstIsUpdateCascade'), 0) AS update_action,
       1 - ISNULL(OBJECTPROPERTY(o.id, N'CnstIsDisabled'), 0) AS is_enabled,
       ISNULL(OBJECTPROPERTY(o.id, N'CnstIsNotRepl'), 0) AS not_for_replication
FROM dbo.sysobjects AS o
JOIN dbo.sysreferences AS ref ON ref.constid = o.id
JOIN dbo.sysobjects AS r ON r.id = ref.rkeyid
WHERE o.xtype = 'F' AND o.parent_obj = @id
ORDER BY o.name;
SELECT fk.constid AS id, pc.name AS column_name, rc.name AS referenced_column
FROM dbo.sysforeignkeys AS fk
JOIN dbo.syscolumns AS pc ON pc.id = fk.fkeyid AND pc.colid = fk.fkey
JOIN dbo.syscolumns AS rc ON rc.id = fk.rkeyid AND rc.colid = fk.rkey
WHERE fk.fkeyid = @id
ORDER BY fk.constid, fk.keyno;)sql";

// The referential actions are numbered as the model numbers them: 0 no action, 1 cascade,
// 2 set null, 3 set default.
const char kForeignKeys2005[] = R"sql(SET NOCOUNT ON;
SELECT fk.object_id AS id, fk.name, rs.name AS referenced_owner, rt.name AS referenced_table,
       CAST(fk.delete_referential_action AS int) AS delete_action,
       CAST(fk.update_referential_action AS int) AS update_action,
       CASE fk.is_disabled WHEN 1 THEN 0 ELSE 1 END AS is_enabled,
       CAST(fk.is_not_for_replication AS int) AS not_for_replication
FROM sys.foreign_keys AS fk
JOIN sys.objects AS rt ON rt.object_id = fk.referenced_object_id
JOIN sys.schemas AS rs ON rs.schema_id = rt.schema_id
WHERE fk.parent_object_id = OBJECT_ID(@table)
ORDER BY fk.name;
SELECT fkc.constraint_object_id AS id, pc.name AS column_name, rc.name AS referenced_column
FROM sys.foreign_key_columns AS fkc
JOIN sys.columns AS pc ON pc.object_id = fkc.parent_object_id AND pc.column_id = fkc.parent_column_id
JOIN sys.columns AS rc
  ON rc.object_id = fkc.referenced_object_id AND rc.column_id = fkc.referenced_column_id
WHERE fkc.parent_object_id = OBJECT_ID(@table)
ORDER BY fkc.constraint_object_id, fkc.constraint_column_id;)sql";

// Each of the five kinds of child appears twice: once under 8 with its 2000 text, and once under 9
// with its 2005 text. The Stmt value is what TsqlProvider passes to executeIn with @table bound.
// Whichever of a pair is chosen, it must yield the same columns in the same order, because the
// same reader handles both.
const StatementRegistry::Entry kTableChildren[] = {
    {Stmt::Columns, 8, kColumns2000},         {Stmt::Columns, 9, kColumns2005},
    {Stmt::Indexes, 8, kIndexes2000},         {Stmt::Indexes, 9, kIndexes2005},
    {Stmt::Checks, 8, kChecks2000},           {Stmt::Checks, 9, kChecks2005},
    {Stmt::Triggers, 8, kTriggers2000},       {Stmt::Triggers, 9, kTriggers2005},
    {Stmt::ForeignKeys, 8, kForeignKeys2000}, {Stmt::ForeignKeys, 9, kForeignKeys2005},
};

} // namespace

// The span views a namespace-scope array, so it stays valid for the whole run of the program and
// can be held by the registry without copying.
std::span<const StatementRegistry::Entry> TableChildStatements() {
    return kTableChildren;
}

} // namespace vorn::tsql
