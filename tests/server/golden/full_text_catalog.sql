IF NOT EXISTS (SELECT * FROM sys.fulltext_catalogs WHERE name = N'BookText')
CREATE FULLTEXT CATALOG [BookText] IN PATH N'/var/opt/mssql/ftdata'
GO
IF NOT EXISTS (SELECT * FROM dbo.sysfulltextcatalogs WHERE name = N'BookText')
EXEC dbo.sp_fulltext_catalog @ftcat = N'BookText', @action = N'create', @path = N'/var/opt/mssql/ftdata'
GO
