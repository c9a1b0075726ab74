CREATE VIEW dbo.BookList
AS
SELECT b.Title, 'it''s' AS Note FROM dbo.Books b
GO
