CREATE TABLE [dbo].[Books] (
    [BookId] int IDENTITY(1000, 5) NOT NULL,
    [ISBN] [isbn_code] NOT NULL,
    [Title] nvarchar(120) COLLATE Latin1_General_BIN NOT NULL,
    [PublisherId] int NOT NULL,
    [Price] money NOT NULL CONSTRAINT [DF_Books_Price] DEFAULT ((0)),
    [Weight] decimal(6, 2) NULL,
    [Notes] text NULL,
    [Gross] AS ([Price]*(1.2)),
    CONSTRAINT [PK_Books] PRIMARY KEY CLUSTERED ([BookId] ASC) WITH FILLFACTOR = 90 ON [PRIMARY],
    CONSTRAINT [UQ_Books_ISBN] UNIQUE NONCLUSTERED ([ISBN] ASC)
) ON [PRIMARY] TEXTIMAGE_ON [ARCHIVE]
GO
ALTER TABLE [dbo].[Books] WITH CHECK ADD CONSTRAINT [CK_Books_Price] CHECK ([Price] >= 0)
GO
ALTER TABLE [dbo].[Books] WITH NOCHECK ADD CONSTRAINT [CK_Books_Title] CHECK NOT FOR REPLICATION (len([Title]) > 0)
GO
ALTER TABLE [dbo].[Books] NOCHECK CONSTRAINT [CK_Books_Title]
GO
CREATE NONCLUSTERED INDEX [IX_Books_Title] ON [dbo].[Books] ([Title] DESC, [BookId] ASC) WITH PAD_INDEX, FILLFACTOR = 80, STATISTICS_NORECOMPUTE ON [ARCHIVE]
GO
ALTER TABLE [dbo].[Books] WITH CHECK ADD CONSTRAINT [FK_Books_Publishers] FOREIGN KEY ([PublisherId]) REFERENCES [dbo].[Publishers] ([PublisherId]) ON DELETE CASCADE
GO
CREATE TRIGGER [dbo].[trBooks_Insert] ON [dbo].[Books]
FOR INSERT
AS
SET NOCOUNT ON
PRINT 'A book''s row arrived'
GO
ALTER TABLE [dbo].[Books] DISABLE TRIGGER [trBooks_Insert]
GO
EXEC dbo.sp_bindrule @rulename = N'[dbo].[PositiveAmount]', @objname = N'[dbo].[Books].[Price]'
GO
EXEC dbo.sp_bindefault @defname = N'[dbo].[DefaultZero]', @objname = N'[dbo].[Books].[Weight]'
GO
