IF EXISTS (SELECT * FROM sys.types WHERE name = N'isbn_code' AND schema_id = SCHEMA_ID(N'dbo') AND is_user_defined = 1)
DROP TYPE [dbo].[isbn_code]
GO
IF NOT EXISTS (SELECT * FROM sys.types WHERE name = N'isbn_code' AND schema_id = SCHEMA_ID(N'dbo') AND is_user_defined = 1)
CREATE TYPE [dbo].[isbn_code] FROM varchar(17) NOT NULL
GO
EXEC dbo.sp_bindefault @defname = N'[dbo].[DefaultUnknown]', @objname = N'[dbo].[isbn_code]'
GO
EXEC dbo.sp_bindrule @rulename = N'[dbo].[IsbnFormat]', @objname = N'[dbo].[isbn_code]'
GO
IF EXISTS (SELECT * FROM dbo.systypes WHERE name = N'isbn_code')
EXEC dbo.sp_droptype @typename = N'isbn_code'
GO
IF NOT EXISTS (SELECT * FROM dbo.systypes WHERE name = N'isbn_code')
EXEC dbo.sp_addtype @typename = N'isbn_code', @phystype = N'varchar(17)', @nulltype = N'NOT NULL', @owner = N'dbo'
GO
EXEC dbo.sp_bindefault @defname = N'[dbo].[DefaultUnknown]', @objname = N'[dbo].[isbn_code]'
GO
EXEC dbo.sp_bindrule @rulename = N'[dbo].[IsbnFormat]', @objname = N'[dbo].[isbn_code]'
GO
