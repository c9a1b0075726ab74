/****** Object:  Table [my.schema].[Order]]s 'Q1'] ******/
IF EXISTS (SELECT * FROM sys.objects WHERE object_id = OBJECT_ID(N'[my.schema].[Order]]s ''Q1'']') AND type IN (N'U'))
DROP TABLE [my.schema].[Order]]s 'Q1']
GO
IF NOT EXISTS (SELECT * FROM sys.objects WHERE object_id = OBJECT_ID(N'[my.schema].[Order]]s ''Q1'']') AND type IN (N'U'))
BEGIN
CREATE TABLE [my.schema].[Order]]s 'Q1'] (
    [Key [a]]] int NOT NULL CONSTRAINT [DF 'x'] DEFAULT (N'it''s'),
    CONSTRAINT [PK.Order]]s] PRIMARY KEY NONCLUSTERED ([Key [a]]] ASC)
)
END
GO
IF NOT EXISTS (SELECT * FROM sys.objects WHERE object_id = OBJECT_ID(N'[my.schema].[CK ''q'']') AND type IN (N'C', N'D', N'F', N'PK', N'UQ'))
ALTER TABLE [my.schema].[Order]]s 'Q1'] WITH CHECK ADD CONSTRAINT [CK 'q'] CHECK ([Key [a]]] > 0)
GO
EXEC dbo.sp_bindrule @rulename = N'[my.schema].[Odd]]Rule]', @objname = N'[my.schema].[Order]]s ''Q1''].[Key [a]]]'
GO
