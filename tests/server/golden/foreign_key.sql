/****** Object:  ForeignKey [dbo].[FK_Books_Publishers] ******/
ALTER TABLE [dbo].[Books] DROP CONSTRAINT [FK_Books_Publishers]
GO
ALTER TABLE [dbo].[Books] WITH CHECK ADD CONSTRAINT [FK_Books_Publishers] FOREIGN KEY ([PublisherId]) REFERENCES [dbo].[Publishers] ([PublisherId]) ON DELETE CASCADE
GO
