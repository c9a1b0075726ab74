CREATE TABLE [dbo].[Books_copy] (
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
