// The statements that change objects: drops, property changes, security and membership.
// %1, %2, ... stand for names the provider quotes with QuoteName (or keywords of its own);
// every other value is a named parameter (@name, @value, ...). Where a version has the modern
// statement it gets it; older versions get the system procedure that does the same.
#include "server/tsql/TsqlStatements.h"

namespace vorn::tsql {

namespace {

// An index that enforces a PRIMARY KEY or UNIQUE constraint goes with its constraint.
const char kDropIndex2000[] = R"sql(IF EXISTS (SELECT 1 FROM dbo.sysobjects
           WHERE name = @name AND parent_obj = OBJECT_ID(@table) AND xtype IN ('PK', 'UQ'))
    ALTER TABLE %1 DROP CONSTRAINT %2;
ELSE
    DROP INDEX %1.%2;)sql";

const char kDropIndex2005[] = R"sql(IF EXISTS (SELECT 1 FROM sys.key_constraints
           WHERE name = @name AND parent_object_id = OBJECT_ID(@table))
    ALTER TABLE %1 DROP CONSTRAINT %2;
ELSE
    DROP INDEX %2 ON %1;)sql";

const char kDropDatabaseRole2000[] =
    R"sql(IF EXISTS (SELECT 1 FROM dbo.sysusers WHERE name = @name AND isapprole = 1)
    EXEC sp_dropapprole @name;
ELSE
    EXEC sp_droprole @name;)sql";

const char kDropDatabaseRole2005[] =
    R"sql(IF EXISTS (SELECT 1 FROM sys.database_principals WHERE name = @name AND type = 'A')
    DROP APPLICATION ROLE %1;
ELSE
    DROP ROLE %1;)sql";

// Windows logins are revoked, SQL Server logins dropped.
const char kDropLogin2000[] =
    R"sql(IF EXISTS (SELECT 1 FROM master.dbo.syslogins WHERE loginname = @name AND isntname = 1)
    EXEC sp_revokelogin @name;
ELSE
    EXEC sp_droplogin @name;)sql";

// A column's DEFAULT constraint is replaced: the old one (whatever its name) dropped, the new
// one added unless the expression is empty. The expression is the user's T-SQL. Names inside
// the built text are quoted on the server (@tablename: the table's quoted two-part name).
const char kDeclaredDefault2000[] = R"sql(DECLARE @old sysname, @s nvarchar(4000);
SELECT @old = d.name FROM dbo.syscolumns AS c
JOIN dbo.sysobjects AS d ON d.id = c.cdefault AND d.category & 2048 <> 0
WHERE c.id = OBJECT_ID(@table) AND c.name = @column;
IF @old IS NOT NULL
BEGIN
    SET @s = N'ALTER TABLE ' + @tablename + N' DROP CONSTRAINT ' + QUOTENAME(@old);
    EXEC (@s);
END;
IF @expression <> N''
BEGIN
    SET @s = N'ALTER TABLE ' + @tablename + N' ADD '
           + CASE WHEN @constraint <> N'' THEN N'CONSTRAINT ' + QUOTENAME(@constraint) + N' '
                  ELSE N'' END
           + N'DEFAULT ' + @expression + N' FOR ' + QUOTENAME(@column);
    EXEC (@s);
END;)sql";

const char kDeclaredDefault2005[] = R"sql(DECLARE @old sysname, @s nvarchar(max);
SELECT @old = dc.name FROM sys.columns AS c
JOIN sys.default_constraints AS dc ON dc.object_id = c.default_object_id
WHERE c.object_id = OBJECT_ID(@table) AND c.name = @column;
IF @old IS NOT NULL
BEGIN
    SET @s = N'ALTER TABLE ' + @tablename + N' DROP CONSTRAINT ' + QUOTENAME(@old);
    EXEC (@s);
END;
IF @expression <> N''
BEGIN
    SET @s = N'ALTER TABLE ' + @tablename + N' ADD '
           + CASE WHEN @constraint <> N'' THEN N'CONSTRAINT ' + QUOTENAME(@constraint) + N' '
                  ELSE N'' END
           + N'DEFAULT ' + @expression + N' FOR ' + QUOTENAME(@column);
    EXEC (@s);
END;)sql";

// A password is a value: it reaches the statement quoted on the server, never in the text.
// No language given: the server's default (NULL), not a language named ''.
const char kCreateLogin2000[] = R"sql(DECLARE @lang sysname;
SET @lang = NULLIF(@language, N'');
IF @type = 2
    EXEC sp_addlogin @name, @password, @database, @lang;
ELSE
BEGIN
    EXEC sp_grantlogin @name;
    EXEC sp_defaultdb @name, @database;
    IF @lang IS NOT NULL EXEC sp_defaultlanguage @name, @lang;
END;)sql";

const char kCreateLogin2005[] = R"sql(DECLARE @s nvarchar(max);
SET @s = N'CREATE LOGIN ' + QUOTENAME(@name) + N' '
       + CASE WHEN @type = 2
              THEN N'WITH PASSWORD = ' + QUOTENAME(@password, N'''') + N', '
              ELSE N'FROM WINDOWS WITH ' END
       + N'DEFAULT_DATABASE = ' + QUOTENAME(@database)
       + CASE WHEN @language <> N'' THEN N', DEFAULT_LANGUAGE = ' + QUOTENAME(@language)
              ELSE N'' END;
EXEC (@s);)sql";

// The old password is checked by the server where one is given; an administrator may reset
// without it.
const char kSetPassword2000[] = R"sql(EXEC sp_password @old, @new, @name;)sql";
const char kSetPassword2005[] = R"sql(DECLARE @s nvarchar(max);
SET @s = N'ALTER LOGIN ' + QUOTENAME(@name) + N' WITH PASSWORD = ' + QUOTENAME(@new, N'''')
       + CASE WHEN @old IS NOT NULL THEN N' OLD_PASSWORD = ' + QUOTENAME(@old, N'''') ELSE N'' END;
EXEC (@s);)sql";

// The user a login maps to in the database ('' when it has none).
const char kLoginUserName2000[] = R"sql(SET NOCOUNT ON;
SELECT ISNULL((SELECT u.name FROM dbo.sysusers AS u WHERE u.sid = SUSER_SID(@name)), N'')
    AS user_name;)sql";
const char kLoginUserName2005[] = R"sql(SET NOCOUNT ON;
SELECT ISNULL((SELECT u.name FROM sys.database_principals AS u WHERE u.sid = SUSER_SID(@name)),
              N'') AS user_name;)sql";

const char kCreateUser2000[] = R"sql(EXEC sp_grantdbaccess @login, @name;
IF @role <> N'' EXEC sp_addrolemember @role, @name;)sql";
const char kCreateUser2005[] = R"sql(CREATE USER %1 FOR LOGIN %2;
IF @role <> N'' EXEC sp_addrolemember @role, @name;)sql";
const char kCreateUser2012[] = R"sql(CREATE USER %1 FOR LOGIN %2;
IF @role <> N'' ALTER ROLE %3 ADD MEMBER %1;)sql";

const char kCreateRole2000[] = R"sql(IF @app = 1
    EXEC sp_addapprole @name, @password;
ELSE
    EXEC sp_addrole @name;)sql";
const char kCreateRole2005[] = R"sql(DECLARE @s nvarchar(max);
IF @app = 1
    SET @s = N'CREATE APPLICATION ROLE ' + QUOTENAME(@name) + N' WITH PASSWORD = ' + QUOTENAME(@password, N'''');
ELSE
    SET @s = N'CREATE ROLE ' + QUOTENAME(@name);
EXEC (@s);)sql";

const char kRenameRole2005[] =
    R"sql(IF EXISTS (SELECT 1 FROM sys.database_principals WHERE name = @name AND type = 'A')
    ALTER APPLICATION ROLE %1 WITH NAME = %2;
ELSE
    ALTER ROLE %1 WITH NAME = %2;)sql";

const StatementRegistry::Entry kChanges[] = {
    {Stmt::DropTable, 8, "DROP TABLE %1;"},
    {Stmt::DropView, 8, "DROP VIEW %1;"},
    {Stmt::DropProcedure, 8, "DROP PROCEDURE %1;"},
    {Stmt::DropDefault, 8, "DROP DEFAULT %1;"},
    {Stmt::DropRule, 8, "DROP RULE %1;"},
    {Stmt::DropTrigger, 8, "DROP TRIGGER %1;"},
    {Stmt::DropIndex, 8, kDropIndex2000},
    {Stmt::DropIndex, 9, kDropIndex2005},
    {Stmt::DropConstraint, 8, "ALTER TABLE %1 DROP CONSTRAINT %2;"},
    {Stmt::DropColumn, 8, "ALTER TABLE %1 DROP COLUMN %2;"},
    {Stmt::DropUserDatatype, 8, "EXEC sp_droptype @name;"},
    {Stmt::DropUserDatatype, 9, "DROP TYPE %1;"},
    {Stmt::DropUser, 8, "EXEC sp_revokedbaccess @name;"},
    {Stmt::DropUser, 9, "DROP USER %1;"},
    {Stmt::DropDatabaseRole, 8, kDropDatabaseRole2000},
    {Stmt::DropDatabaseRole, 9, kDropDatabaseRole2005},
    {Stmt::DropLogin, 8, kDropLogin2000},
    {Stmt::DropLogin, 9, "DROP LOGIN %1;"},
    {Stmt::DropDatabase, 8, "DROP DATABASE %1;"},
    {Stmt::DropFileGroup, 8, "ALTER DATABASE %1 REMOVE FILEGROUP %2;"},
    {Stmt::DropFile, 8, "ALTER DATABASE %1 REMOVE FILE %2;"},
    {Stmt::DropFullTextCatalog, 8, "EXEC sp_fulltext_catalog @name, N'drop';"},
    {Stmt::DropFullTextCatalog, 9, "DROP FULLTEXT CATALOG %1;"},

    // sp_dbcmptlevel is gone in 2012; ALTER DATABASE takes the level from 2008 on.
    {Stmt::SetCompatibilityLevel, 8, "EXEC sp_dbcmptlevel @name, @level;"},
    {Stmt::SetCompatibilityLevel, 10, "ALTER DATABASE %1 SET COMPATIBILITY_LEVEL = %2;"},
    // %3: CHECK or NOCHECK, ENABLE or DISABLE.
    {Stmt::SetCheckEnforced, 8, "ALTER TABLE %1 %3 CONSTRAINT %2;"},
    {Stmt::SetTriggerEnabled, 8, "ALTER TABLE %1 %3 TRIGGER %2;"},
    {Stmt::SetFileGroupDefault, 8, "ALTER DATABASE %1 MODIFY FILEGROUP %2 DEFAULT;"},
    // %3: READONLY/READWRITE on 2000, READ_ONLY/READ_WRITE later.
    {Stmt::SetFileGroupReadOnly, 8, "ALTER DATABASE %1 MODIFY FILEGROUP %2 %3;"},
    {Stmt::SetDefaultDatabase, 8, "EXEC sp_defaultdb @name, @value;"},
    {Stmt::SetDefaultDatabase, 9, "ALTER LOGIN %1 WITH DEFAULT_DATABASE = %2;"},
    {Stmt::SetLanguage, 8, "EXEC sp_defaultlanguage @name, @value;"},
    {Stmt::SetLanguage, 9, "ALTER LOGIN %1 WITH DEFAULT_LANGUAGE = %2;"},
    {Stmt::DenyLogin, 8, "EXEC sp_denylogin @name;"},
    {Stmt::DenyLogin, 9, "DENY CONNECT SQL TO %1;"},
    {Stmt::GrantLogin, 8, "EXEC sp_grantlogin @name;"},
    {Stmt::GrantLogin, 9, "GRANT CONNECT SQL TO %1;"},
    {Stmt::SetDeclaredDefault, 8, kDeclaredDefault2000},
    {Stmt::SetDeclaredDefault, 9, kDeclaredDefault2005},

    {Stmt::CreateLogin, 8, kCreateLogin2000},
    {Stmt::CreateLogin, 9, kCreateLogin2005},
    {Stmt::SetPassword, 8, kSetPassword2000},
    {Stmt::SetPassword, 9, kSetPassword2005},
    {Stmt::LoginUserName, 8, kLoginUserName2000},
    {Stmt::LoginUserName, 9, kLoginUserName2005},
    {Stmt::CreateUser, 8, kCreateUser2000},
    {Stmt::CreateUser, 9, kCreateUser2005},
    {Stmt::CreateUser, 11, kCreateUser2012},
    {Stmt::CreateDatabaseRole, 8, kCreateRole2000},
    {Stmt::CreateDatabaseRole, 9, kCreateRole2005},
    // Membership: ALTER ROLE / ALTER SERVER ROLE from 2012, the procedures before.
    {Stmt::AddRoleMember, 8, "EXEC sp_addrolemember @role, @member;"},
    {Stmt::AddRoleMember, 11, "ALTER ROLE %1 ADD MEMBER %2;"},
    {Stmt::DropRoleMember, 8, "EXEC sp_droprolemember @role, @member;"},
    {Stmt::DropRoleMember, 11, "ALTER ROLE %1 DROP MEMBER %2;"},
    {Stmt::AddServerRoleMember, 8, "EXEC sp_addsrvrolemember @member, @role;"},
    {Stmt::AddServerRoleMember, 11, "ALTER SERVER ROLE %1 ADD MEMBER %2;"},
    {Stmt::DropServerRoleMember, 8, "EXEC sp_dropsrvrolemember @member, @role;"},
    {Stmt::DropServerRoleMember, 11, "ALTER SERVER ROLE %1 DROP MEMBER %2;"},

    // sp_rename checks the new name and the object type as the server's own tools do.
    {Stmt::Rename, 8, "EXEC sp_rename @objname, @newname, @objtype;"},
    // sp_renamedb is deprecated from 2005 on; ALTER DATABASE ... MODIFY NAME replaces it.
    {Stmt::RenameDatabase, 8, "EXEC sp_renamedb @name, @newname;"},
    {Stmt::RenameDatabase, 9, "ALTER DATABASE %1 MODIFY NAME = %2;"},
    // 2000 cannot rename logins, users or roles: no statement before 2005.
    {Stmt::RenameLogin, 9, "ALTER LOGIN %1 WITH NAME = %2;"},
    {Stmt::RenameUser, 9, "ALTER USER %1 WITH NAME = %2;"},
    {Stmt::RenameDatabaseRole, 9, kRenameRole2005},
    // MODIFY FILEGROUP ... NAME = and MODIFY FILE (..., NEWNAME = ...) both came with 2000;
    // a MODIFY FILE changes one property, here the logical name alone.
    {Stmt::RenameFileGroup, 8, "ALTER DATABASE %1 MODIFY FILEGROUP %2 NAME = %3;"},
    {Stmt::RenameFile, 8, "ALTER DATABASE %1 MODIFY FILE (NAME = %2, NEWNAME = %3);"},
};

} // namespace

std::span<const StatementRegistry::Entry> ChangeStatements() {
    return kChanges;
}

} // namespace vorn::tsql
