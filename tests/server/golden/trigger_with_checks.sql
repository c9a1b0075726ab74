IF EXISTS (SELECT * FROM sys.objects WHERE object_id = OBJECT_ID(N'[dbo].[trBooks_Insert]') AND type IN (N'TR'))
DROP TRIGGER [dbo].[trBooks_Insert]
GO
IF NOT EXISTS (SELECT * FROM sys.objects WHERE object_id = OBJECT_ID(N'[dbo].[trBooks_Insert]') AND type IN (N'TR'))
BEGIN
EXEC dbo.sp_executesql N'CREATE TRIGGER [dbo].[trBooks_Insert] ON [dbo].[Books]
FOR INSERT
AS
SET NOCOUNT ON
PRINT ''A book''''s row arrived'''
END
GO
ALTER TABLE [dbo].[Books] DISABLE TRIGGER [trBooks_Insert]
GO
