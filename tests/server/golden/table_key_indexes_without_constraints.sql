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
GO
CREATE UNIQUE CLUSTERED INDEX [PK_Books] ON [Books] ([BookId] ASC) WITH (FILLFACTOR = 90) ON [PRIMARY]
GO
CREATE UNIQUE NONCLUSTERED INDEX [UQ_Books_ISBN] ON [Books] ([ISBN] ASC)
GO
CREATE NONCLUSTERED INDEX [IX_Books_Title] ON [Books] ([Title] DESC, [BookId] ASC) WITH (PAD_INDEX = ON, FILLFACTOR = 80, STATISTICS_NORECOMPUTE = ON) ON [ARCHIVE]
GO
ALTER TABLE [Books] WITH CHECK ADD CONSTRAINT [FK_Books_Publishers] FOREIGN KEY ([PublisherId]) REFERENCES [Publishers] ([PublisherId]) ON DELETE CASCADE
GO
