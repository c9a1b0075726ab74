/****** Object:  StoredProcedure [dbo].[GetBook] ******/
IF EXISTS (SELECT * FROM sys.objects WHERE object_id = OBJECT_ID(N'[dbo].[GetBook]') AND type IN (N'P', N'PC', N'X'))
DROP PROCEDURE [dbo].[GetBook]
GO
IF NOT EXISTS (SELECT * FROM sys.objects WHERE object_id = OBJECT_ID(N'[dbo].[GetBook]') AND type IN (N'P', N'PC', N'X'))
BEGIN
EXEC dbo.sp_executesql N'CREATE PROCEDURE dbo.GetBook @id int
AS
SELECT * FROM dbo.Books WHERE BookId = @id AND Title <> ''x'''
END
GO
