IF EXISTS (SELECT * FROM dbo.sysobjects WHERE id = OBJECT_ID(N'[Books]') AND type IN (N'U'))
DROP TABLE [Books]
GO
IF NOT EXISTS (SELECT * FROM dbo.sysobjects WHERE id = OBJECT_ID(N'[Books]') AND type IN (N'U'))
BEGIN
CREATE TABLE [Books] (
    [BookId] int IDENTITY(1000, 5) NOT NULL,
    [ISBN] [isbn_code] NOT NULL,
    [Title] nvarchar(120) COLLATE Latin1_General_BIN NOT NULL,
    [PublisherId] int NOT NULL,
    [Price] money NOT NULL,
    [Weight] decimal(6, 2) NULL,
    [Notes] text NULL,
    [Gross] AS ([Price]*(1.2))
) ON [PRIMARY] TEXTIMAGE_ON [ARCHIVE]
END
GO
IF NOT EXISTS (SELECT * FROM dbo.sysobjects WHERE id = OBJECT_ID(N'[CK_Books_Price]') AND type IN (N'C', N'D', N'F', N'K'))
ALTER TABLE [Books] WITH CHECK ADD CONSTRAINT [CK_Books_Price] CHECK ([Price] >= 0)
GO
IF NOT EXISTS (SELECT * FROM dbo.sysobjects WHERE id = OBJECT_ID(N'[CK_Books_Title]') AND type IN (N'C', N'D', N'F', N'K'))
ALTER TABLE [Books] WITH NOCHECK ADD CONSTRAINT [CK_Books_Title] CHECK NOT FOR REPLICATION (len([Title]) > 0)
GO
ALTER TABLE [Books] NOCHECK CONSTRAINT [CK_Books_Title]
GO
IF NOT EXISTS (SELECT * FROM dbo.sysobjects WHERE id = OBJECT_ID(N'[trBooks_Insert]') AND type IN (N'TR'))
BEGIN
EXEC dbo.sp_executesql N'CREATE TRIGGER [dbo].[trBooks_Insert] ON [dbo].[Books]
FOR INSERT
AS
SET NOCOUNT ON
PRINT ''A book''''s row arrived'''
END
GO
ALTER TABLE [Books] DISABLE TRIGGER [trBooks_Insert]
GO
