EXEC master.dbo.sp_droplogin @loginame = N'O''Brien'
GO
/* The password is not scripted: the login gets a random one; set its password with sp_password. */
DECLARE @password sysname
SET @password = CONVERT(sysname, NEWID())
EXEC master.dbo.sp_addlogin @loginame = N'O''Brien', @passwd = @password, @defdb = N'Bookshop', @deflanguage = N'us_english'
GO
EXEC master.dbo.sp_revokelogin @loginame = N'SHOP\Clerks'
GO
EXEC master.dbo.sp_grantlogin @loginame = N'SHOP\Clerks'
EXEC master.dbo.sp_defaultdb @loginame = N'SHOP\Clerks', @defdb = N'Bookshop'
EXEC master.dbo.sp_defaultlanguage @loginame = N'SHOP\Clerks', @language = N'us_english'
GO
