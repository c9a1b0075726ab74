IF EXISTS (SELECT * FROM sys.objects WHERE object_id = OBJECT_ID(N'[dbo].[DF_Books_Price]') AND type IN (N'C', N'D', N'F', N'PK', N'UQ'))
ALTER TABLE [dbo].[Books] DROP CONSTRAINT [DF_Books_Price]
GO
IF EXISTS (SELECT * FROM sys.columns WHERE object_id = OBJECT_ID(N'[dbo].[Books]') AND name = N'Price')
ALTER TABLE [dbo].[Books] DROP COLUMN [Price]
GO
IF NOT EXISTS (SELECT * FROM sys.columns WHERE object_id = OBJECT_ID(N'[dbo].[Books]') AND name = N'Price')
ALTER TABLE [dbo].[Books] ADD [Price] money NOT NULL CONSTRAINT [DF_Books_Price] DEFAULT ((0))
GO
EXEC dbo.sp_bindrule @rulename = N'[dbo].[PositiveAmount]', @objname = N'[dbo].[Books].[Price]'
GO
