IF EXISTS (SELECT * FROM [Bookshop].sys.database_files WHERE name = N'Bookshop_archive')
ALTER DATABASE [Bookshop] REMOVE FILE [Bookshop_archive]
GO
IF EXISTS (SELECT * FROM [Bookshop].sys.filegroups WHERE name = N'ARCHIVE')
ALTER DATABASE [Bookshop] REMOVE FILEGROUP [ARCHIVE]
GO
IF NOT EXISTS (SELECT * FROM [Bookshop].sys.filegroups WHERE name = N'ARCHIVE')
ALTER DATABASE [Bookshop] ADD FILEGROUP [ARCHIVE]
GO
IF NOT EXISTS (SELECT * FROM [Bookshop].sys.database_files WHERE name = N'Bookshop_archive')
ALTER DATABASE [Bookshop] ADD FILE (NAME = N'Bookshop_archive', FILENAME = N'/var/opt/mssql/data/O''Brien archive.ndf', SIZE = 1536KB, MAXSIZE = 100MB, FILEGROWTH = 2MB) TO FILEGROUP [ARCHIVE]
GO
ALTER DATABASE [Bookshop] MODIFY FILEGROUP [ARCHIVE] DEFAULT
GO
ALTER DATABASE [Bookshop] ADD LOG FILE (NAME = N'Bookshop_log', FILENAME = N'/var/opt/mssql/data/Bookshop_log.ldf', SIZE = 1MB, MAXSIZE = UNLIMITED, FILEGROWTH = 10%)
GO
