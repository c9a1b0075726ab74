/* The password is not scripted: the login gets a random one and stays disabled until its password is set with ALTER LOGIN. */
IF NOT EXISTS (SELECT * FROM sys.server_principals WHERE name = N'O''Brien')
BEGIN
DECLARE @statement nvarchar(max)
SET @statement = N'CREATE LOGIN [O''Brien] WITH PASSWORD = N''' + CONVERT(nvarchar(36), NEWID()) + N''', DEFAULT_DATABASE = [Bookshop], DEFAULT_LANGUAGE = [us_english]'
EXEC (@statement)
ALTER LOGIN [O'Brien] DISABLE
END
GO
IF NOT EXISTS (SELECT * FROM sys.server_principals WHERE name = N'SHOP\Clerks')
CREATE LOGIN [SHOP\Clerks] FROM WINDOWS WITH DEFAULT_DATABASE = [Bookshop], DEFAULT_LANGUAGE = [us_english]
GO
IF NOT EXISTS (SELECT * FROM sys.server_principals WHERE name = N'SHOP\Temp')
BEGIN
CREATE LOGIN [SHOP\Temp] FROM WINDOWS WITH DEFAULT_DATABASE = [Bookshop], DEFAULT_LANGUAGE = [us_english]
DENY CONNECT SQL TO [SHOP\Temp]
END
GO
