CREATE TABLE [Books] (
    [BookId] int NOT NULL,
    [ISBN] [isbn_code] NOT NULL,
    [Title] nvarchar(120) COLLATE Latin1_General_BIN NOT NULL,
    [PublisherId] int NOT NULL,
    [Price] money NOT NULL,
    [Weight] decimal(6, 2) NULL,
    [Notes] text NULL,
    [Gross] AS ([Price]*(1.2)),
    CONSTRAINT [PK_Books] PRIMARY KEY CLUSTERED ([BookId] ASC) WITH (FILLFACTOR = 90) ON [PRIMARY]
) ON [PRIMARY] TEXTIMAGE_ON [ARCHIVE]
GO
