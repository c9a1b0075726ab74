CREATE DATABASE [Bookshop]
ON PRIMARY
(NAME = N'Bookshop', FILENAME = N'/var/opt/mssql/data/Bookshop.mdf', SIZE = 3MB, MAXSIZE = UNLIMITED, FILEGROWTH = 10%),
FILEGROUP [ARCHIVE]
(NAME = N'Bookshop_archive', FILENAME = N'/var/opt/mssql/data/O''Brien archive.ndf', SIZE = 1536KB, MAXSIZE = 100MB, FILEGROWTH = 2MB)
LOG ON
(NAME = N'Bookshop_log', FILENAME = N'/var/opt/mssql/data/Bookshop_log.ldf', SIZE = 1MB, MAXSIZE = UNLIMITED, FILEGROWTH = 10%)
COLLATE SQL_Latin1_General_CP1_CI_AS
GO
ALTER DATABASE [Bookshop] ADD FILEGROUP [SPARE]
GO
ALTER DATABASE [Bookshop] MODIFY FILEGROUP [ARCHIVE] DEFAULT
GO
ALTER DATABASE [Bookshop] MODIFY FILEGROUP [SPARE] READ_ONLY
GO
IF (@@MICROSOFTVERSION / 0x1000000) & 0xff >= 10
EXEC (N'ALTER DATABASE [Bookshop] SET COMPATIBILITY_LEVEL = 80')
ELSE
EXEC dbo.sp_dbcmptlevel @dbname = N'Bookshop', @new_cmptlevel = 80
GO
IF (1 = FULLTEXTSERVICEPROPERTY('IsFullTextInstalled'))
EXEC [Bookshop].dbo.sp_fulltext_database @action = 'enable'
GO
