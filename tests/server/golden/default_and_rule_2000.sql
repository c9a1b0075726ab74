IF EXISTS (SELECT * FROM dbo.sysobjects WHERE id = OBJECT_ID(N'[dbo].[DefaultZero]') AND type IN (N'D') AND parent_obj = 0)
DROP DEFAULT [dbo].[DefaultZero]
GO
IF NOT EXISTS (SELECT * FROM dbo.sysobjects WHERE id = OBJECT_ID(N'[dbo].[DefaultZero]') AND type IN (N'D') AND parent_obj = 0)
EXEC dbo.sp_executesql N'CREATE DEFAULT dbo.DefaultZero AS 0'
GO
IF EXISTS (SELECT * FROM dbo.sysobjects WHERE id = OBJECT_ID(N'[dbo].[PositiveAmount]') AND type IN (N'R'))
DROP RULE [dbo].[PositiveAmount]
GO
IF NOT EXISTS (SELECT * FROM dbo.sysobjects WHERE id = OBJECT_ID(N'[dbo].[PositiveAmount]') AND type IN (N'R'))
EXEC dbo.sp_executesql N'CREATE RULE dbo.PositiveAmount AS @value >= 0'
GO
