CREATE TABLE [dbo].[T] ([a] int) -- note
