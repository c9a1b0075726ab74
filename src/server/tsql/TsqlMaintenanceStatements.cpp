// Maintenance, space, bindings and data reading. DBCC commands take names as string
// arguments: they are built on the server from values, each quote doubled there, never from
// text pasted on the client.
#include "server/tsql/TsqlStatements.h"

namespace vorn::tsql {

namespace {

// @table: the table's quoted two-part name; @fill: 0 keeps each index's fill factor.
const char kRebuildIndexes2000[] = R"sql(DECLARE @s nvarchar(4000);
SET @s = N'DBCC DBREINDEX (N''' + REPLACE(@table, N'''', N'''''') + N''', N'''', '
       + CAST(@fill AS nvarchar(10)) + N')';
EXEC (@s);)sql";

// %2: " WITH (FILLFACTOR = n)" or nothing.
const char kRebuildIndexes2005[] = "ALTER INDEX ALL ON %1 REBUILD%2;";

const char kRebuildIndex2000[] = R"sql(DECLARE @s nvarchar(4000);
SET @s = N'DBCC DBREINDEX (N''' + REPLACE(@table, N'''', N'''''') + N''', N'''
       + REPLACE(@name, N'''', N'''''') + N''')';
EXEC (@s);)sql";

const char kCheckTable[] = R"sql(DECLARE @s nvarchar(4000);
SET @s = N'DBCC CHECKTABLE (N''' + REPLACE(@table, N'''', N'''''') + N''')';
EXEC (@s);)sql";

// An index is checked by its id.
const char kCheckIndex[] = R"sql(DECLARE @s nvarchar(4000), @index int;
SET @index = INDEXPROPERTY(OBJECT_ID(@table), @name, N'IndexID');
IF @index IS NULL
    RAISERROR (N'Cannot find index ''%s''.', 16, 1, @name);
ELSE
BEGIN
    SET @s = N'DBCC CHECKTABLE (N''' + REPLACE(@table, N'''', N'''''') + N''', '
           + CAST(@index AS nvarchar(10)) + N')';
    EXEC (@s);
END;)sql";

// @dataonly 1 leaves nonclustered indexes out.
const char kCheckFileGroup[] = R"sql(DECLARE @s nvarchar(4000);
SET @s = N'DBCC CHECKFILEGROUP (N''' + REPLACE(@name, N'''', N'''''') + N''''
       + CASE @dataonly WHEN 1 THEN N', NOINDEX' ELSE N'' END + N')';
EXEC (@s);)sql";

// @size: the target in MB (-1: as small as it goes); @method 0 shrink, 1 NOTRUNCATE,
// 2 TRUNCATEONLY, 3 EMPTYFILE. Its result set (sizes in pages) is read as the report.
const char kShrinkFile[] = R"sql(DECLARE @s nvarchar(4000);
SET @s = N'DBCC SHRINKFILE (N''' + REPLACE(@name, N'''', N'''''') + N''''
       + CASE WHEN @method IN (2, 3) THEN N''
              WHEN @size >= 0 THEN N', ' + CAST(@size AS nvarchar(10)) ELSE N', 0' END
       + CASE @method WHEN 1 THEN N', NOTRUNCATE' WHEN 2 THEN N', TRUNCATEONLY'
                      WHEN 3 THEN N', EMPTYFILE' ELSE N'' END + N')';
EXEC (@s);)sql";

// Sizes in pages (8 KB): data files, log files, reserved, data and used pages.
const char kDatabaseSpace2000[] = R"sql(SET NOCOUNT ON;
SELECT (SELECT SUM(CONVERT(float, size)) FROM dbo.sysfiles WHERE status & 64 = 0) AS data_file_pages,
       (SELECT SUM(CONVERT(float, size)) FROM dbo.sysfiles WHERE status & 64 <> 0) AS log_file_pages,
       (SELECT SUM(CONVERT(float, reserved)) FROM dbo.sysindexes WHERE indid IN (0, 1, 255))
           AS reserved_pages,
       (SELECT SUM(CONVERT(float, dpages)) FROM dbo.sysindexes WHERE indid < 2)
         + (SELECT ISNULL(SUM(CONVERT(float, used)), 0) FROM dbo.sysindexes WHERE indid = 255)
           AS data_pages,
       (SELECT SUM(CONVERT(float, used)) FROM dbo.sysindexes WHERE indid IN (0, 1, 255))
           AS used_pages;)sql";

const char kDatabaseSpace2005[] = R"sql(SET NOCOUNT ON;
SELECT (SELECT SUM(CAST(size AS float)) FROM sys.database_files WHERE type IN (0, 2, 4))
           AS data_file_pages,
       (SELECT SUM(CAST(size AS float)) FROM sys.database_files WHERE type IN (1, 3))
           AS log_file_pages,
       ISNULL(SUM(CAST(a.total_pages AS float)), 0) AS reserved_pages,
       ISNULL(SUM(CAST(CASE WHEN it.internal_type IN (202, 204, 207, 211, 212, 213, 214, 215, 216)
                            THEN 0
                            WHEN a.type <> 1 THEN a.used_pages
                            WHEN p.index_id < 2 THEN a.data_pages ELSE 0 END AS float)), 0)
           AS data_pages,
       ISNULL(SUM(CAST(a.used_pages AS float)), 0) AS used_pages
FROM sys.partitions AS p
JOIN sys.allocation_units AS a ON a.container_id = p.partition_id
LEFT JOIN sys.internal_tables AS it ON it.object_id = p.object_id;)sql";

const StatementRegistry::Entry kMaintenance[] = {
    {Stmt::RebuildIndexes, 8, kRebuildIndexes2000},
    {Stmt::RebuildIndexes, 9, kRebuildIndexes2005},
    {Stmt::RebuildIndex, 8, kRebuildIndex2000},
    {Stmt::RebuildIndex, 9, "ALTER INDEX %2 ON %1 REBUILD;"},
    // %2: the index, or nothing for every statistic of the table.
    {Stmt::UpdateStatistics, 8, "UPDATE STATISTICS %1%2;"},
    {Stmt::CheckTable, 8, kCheckTable},
    {Stmt::CheckIndex, 8, kCheckIndex},
    {Stmt::CheckFileGroup, 8, kCheckFileGroup},
    {Stmt::Recompile, 8, "EXEC sp_recompile @table;"},
    {Stmt::Truncate, 8, "TRUNCATE TABLE %1;"},
    {Stmt::ShrinkFile, 8, kShrinkFile},
    {Stmt::DatabaseSpace, 8, kDatabaseSpace2000},
    {Stmt::DatabaseSpace, 9, kDatabaseSpace2005},
    // Bindings: @object the default or rule, @target 'owner.table.column' or a datatype.
    {Stmt::BindDefault, 8, "EXEC sp_bindefault @object, @target, @futureonly;"},
    {Stmt::BindRule, 8, "EXEC sp_bindrule @object, @target, @futureonly;"},
    {Stmt::UnbindDefault, 8, "EXEC sp_unbindefault @target, @futureonly;"},
    {Stmt::UnbindRule, 8, "EXEC sp_unbindrule @target, @futureonly;"},
    // A table's or view's rows for an export: %1 the object.
    {Stmt::ExportRows, 8, "SELECT * FROM %1;"},
};

} // namespace

std::span<const StatementRegistry::Entry> MaintenanceStatements() {
    return kMaintenance;
}

} // namespace vorn::tsql

namespace vorn::tsql {

namespace {

// Creating objects from definitions. The parts (%2, ...) are built by the provider: names
// quoted with QuoteName, literals with their quotes doubled, numbers it formatted itself;
// expressions (defaults, checks) are the user's T-SQL.
const StatementRegistry::Entry kCreates[] = {
    {Stmt::CreateTable, 8, "CREATE TABLE %1 (%2)%3;"},
    {Stmt::AddColumn, 8, "ALTER TABLE %1 ADD %2;"},
    {Stmt::CreateIndex, 8, "CREATE %2INDEX %3 ON %1 (%4)%5;"},
    {Stmt::AddKeyConstraint, 8, "ALTER TABLE %1 ADD CONSTRAINT %2 %3 (%4)%5;"},
    // %3 CHECK or NOCHECK (whether the rows there are checked), %4 NOT FOR REPLICATION or
    // nothing, %5 the expression; a check not enforced is switched off after.
    {Stmt::AddCheck, 8, "ALTER TABLE %1 WITH %3 ADD CONSTRAINT %2 CHECK %4(%5);%6"},
    // %3 CHECK or NOCHECK, %4 the columns, %5 the referenced table and its columns, %6 the
    // ON DELETE / ON UPDATE clauses, %7 NOT FOR REPLICATION or nothing; a key not enforced is
    // switched off after.
    {Stmt::AddForeignKey, 8,
     "ALTER TABLE %1 WITH %3 ADD CONSTRAINT %2 FOREIGN KEY (%4) REFERENCES %5%6%7;%8"},
    // Referential actions: SET NULL and SET DEFAULT came with 2005.
    {Stmt::ActionNoAction, 8, "NO ACTION"},
    {Stmt::ActionCascade, 8, "CASCADE"},
    {Stmt::ActionSetNull, 9, "SET NULL"},
    {Stmt::ActionSetDefault, 9, "SET DEFAULT"},
    // sp_addtype is deprecated from 2005 on; CREATE TYPE replaces it, its NULL or NOT NULL
    // after the base type as sp_addtype's third value.
    {Stmt::CreateUserDatatype, 8, "EXEC sp_addtype @name, @type, @nulls;"},
    {Stmt::CreateUserDatatype, 9, "CREATE TYPE %1 FROM %2 %3;"},
    {Stmt::CreateFileGroup, 8, "ALTER DATABASE %1 ADD FILEGROUP %2;"},
    {Stmt::AddDataFile, 8, "ALTER DATABASE %1 ADD FILE %2%3;"},
    {Stmt::AddLogFile, 8, "ALTER DATABASE %1 ADD LOG FILE %2;"},
    {Stmt::CreateDatabase, 8, "CREATE DATABASE %1%2%3;"},
};

} // namespace

std::span<const StatementRegistry::Entry> CreateStatements() {
    return kCreates;
}

} // namespace vorn::tsql
