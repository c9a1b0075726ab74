IF EXISTS (SELECT * FROM sys.database_principals WHERE name = N'clerk')
DROP USER [clerk]
GO
IF NOT EXISTS (SELECT * FROM sys.database_principals WHERE name = N'clerk')
CREATE USER [clerk] FOR LOGIN [clerk_login]
GO
IF EXISTS (SELECT * FROM sys.database_principals WHERE name = N'Sales Staff')
DROP ROLE [Sales Staff]
GO
IF NOT EXISTS (SELECT * FROM sys.database_principals WHERE name = N'Sales Staff')
CREATE ROLE [Sales Staff]
GO
IF EXISTS (SELECT * FROM sys.database_principals WHERE name = N'webshop_app')
DROP APPLICATION ROLE [webshop_app]
GO
/* The password is not scripted: the application role gets a random one; set its password before it is used. */
IF NOT EXISTS (SELECT * FROM sys.database_principals WHERE name = N'webshop_app')
BEGIN
DECLARE @statement nvarchar(max)
SET @statement = N'CREATE APPLICATION ROLE [webshop_app] WITH PASSWORD = N''' + CONVERT(nvarchar(36), NEWID()) + N''''
EXEC (@statement)
END
GO
IF EXISTS (SELECT * FROM dbo.sysusers WHERE name = N'clerk')
EXEC dbo.sp_revokedbaccess @name_in_db = N'clerk'
GO
IF NOT EXISTS (SELECT * FROM dbo.sysusers WHERE name = N'clerk')
EXEC dbo.sp_grantdbaccess @loginame = N'clerk_login', @name_in_db = N'clerk'
GO
IF EXISTS (SELECT * FROM dbo.sysusers WHERE name = N'Sales Staff')
EXEC dbo.sp_droprole @rolename = N'Sales Staff'
GO
IF NOT EXISTS (SELECT * FROM dbo.sysusers WHERE name = N'Sales Staff')
EXEC dbo.sp_addrole @rolename = N'Sales Staff'
GO
IF EXISTS (SELECT * FROM dbo.sysusers WHERE name = N'webshop_app')
EXEC dbo.sp_dropapprole @rolename = N'webshop_app'
GO
/* The password is not scripted: the application role gets a random one; set its password before it is used. */
IF NOT EXISTS (SELECT * FROM dbo.sysusers WHERE name = N'webshop_app')
BEGIN
DECLARE @password sysname
SET @password = CONVERT(sysname, NEWID())
EXEC dbo.sp_addapprole @rolename = N'webshop_app', @password = @password
END
GO
