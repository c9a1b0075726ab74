/****** Object:  Table [dbo].[Books] ******/
IF EXISTS (SELECT * FROM sys.objects WHERE object_id = OBJECT_ID(N'[dbo].[Books]') AND type IN (N'U'))
DROP TABLE [dbo].[Books]
IF NOT EXISTS (SELECT * FROM sys.objects WHERE object_id = OBJECT_ID(N'[dbo].[Books]') AND type IN (N'U'))
BEGIN
CREATE TABLE [dbo].[Books] (
    [BookId] int NOT NULL,
    [ISBN] [isbn_code] NOT NULL,
    [Title] nvarchar(120) COLLATE Latin1_General_BIN NOT NULL,
    [PublisherId] int NOT NULL,
    [Price] money NOT NULL CONSTRAINT [DF_Books_Price] DEFAULT ((0)),
    [Weight] decimal(6, 2) NULL,
    [Notes] text NULL,
    [Gross] AS ([Price]*(1.2)),
    CONSTRAINT [PK_Books] PRIMARY KEY CLUSTERED ([BookId] ASC) WITH (FILLFACTOR = 90) ON [PRIMARY],
    CONSTRAINT [UQ_Books_ISBN] UNIQUE NONCLUSTERED ([ISBN] ASC)
) ON [PRIMARY] TEXTIMAGE_ON [ARCHIVE]
END
IF NOT EXISTS (SELECT * FROM sys.objects WHERE object_id = OBJECT_ID(N'[dbo].[CK_Books_Price]') AND type IN (N'C', N'D', N'F', N'PK', N'UQ'))
ALTER TABLE [dbo].[Books] WITH CHECK ADD CONSTRAINT [CK_Books_Price] CHECK ([Price] >= 0)
IF NOT EXISTS (SELECT * FROM sys.objects WHERE object_id = OBJECT_ID(N'[dbo].[CK_Books_Title]') AND type IN (N'C', N'D', N'F', N'PK', N'UQ'))
ALTER TABLE [dbo].[Books] WITH NOCHECK ADD CONSTRAINT [CK_Books_Title] CHECK NOT FOR REPLICATION (len([Title]) > 0)
ALTER TABLE [dbo].[Books] NOCHECK CONSTRAINT [CK_Books_Title]
IF NOT EXISTS (SELECT * FROM sys.indexes WHERE object_id = OBJECT_ID(N'[dbo].[Books]') AND name = N'IX_Books_Title')
CREATE NONCLUSTERED INDEX [IX_Books_Title] ON [dbo].[Books] ([Title] DESC, [BookId] ASC) WITH (PAD_INDEX = ON, FILLFACTOR = 80, STATISTICS_NORECOMPUTE = ON) ON [ARCHIVE]
IF NOT EXISTS (SELECT * FROM sys.objects WHERE object_id = OBJECT_ID(N'[dbo].[FK_Books_Publishers]') AND type IN (N'C', N'D', N'F', N'PK', N'UQ'))
ALTER TABLE [dbo].[Books] WITH CHECK ADD CONSTRAINT [FK_Books_Publishers] FOREIGN KEY ([PublisherId]) REFERENCES [dbo].[Publishers] ([PublisherId]) ON DELETE CASCADE
IF NOT EXISTS (SELECT * FROM sys.objects WHERE object_id = OBJECT_ID(N'[dbo].[trBooks_Insert]') AND type IN (N'TR'))
BEGIN
EXEC dbo.sp_executesql N'CREATE TRIGGER [dbo].[trBooks_Insert] ON [dbo].[Books]
FOR INSERT
AS
SET NOCOUNT ON
PRINT ''A book''''s row arrived'''
END
ALTER TABLE [dbo].[Books] DISABLE TRIGGER [trBooks_Insert]
EXEC dbo.sp_bindrule @rulename = N'[dbo].[PositiveAmount]', @objname = N'[dbo].[Books].[Price]'
EXEC dbo.sp_bindefault @defname = N'[dbo].[DefaultZero]', @objname = N'[dbo].[Books].[Weight]'
