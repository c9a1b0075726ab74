#pragma once

#include <QString>

namespace vorn::sandbox {

// The sandbox session runs T-SQL on SQLite with a few rewrites of the text, so that what the
// program and a newcomer type most often works: bracketed names, owner prefixes and three-part
// names of tables and views, TOP n, USE, PRINT, GETDATE(), ISNULL, N'...' strings and '+'
// between strings. Everything else goes to SQLite as it is written.

// How the rewrites find the tables and views a statement names.
class SqlNameResolver {
public:
    virtual ~SqlNameResolver() = default;
    // The SQLite name (quoted, with its schema when it is not the current database's) of the
    // table or view `database`.`owner`.`name`; an empty database is the current one, an empty
    // owner the user's own or dbo's object. Empty when there is no such object. Raises the
    // server's error for a database that does not exist or that the login may not use.
    virtual QString tableName(const QString& database, const QString& owner,
                              const QString& name) = 0;
    // Whether a database of that name exists.
    virtual bool isDatabase(const QString& name) = 0;
};

enum class SqlAction {
    Run,   // the text is a SQLite statement
    Use,   // the text is the database to switch to
    Print, // the text is a SQLite expression whose value is the message
};

struct SandboxSql {
    SqlAction action = SqlAction::Run;
    QString text;
    // INSERT, UPDATE and DELETE report the rows they changed.
    bool countsRows = false;
    friend bool operator==(const SandboxSql&, const SandboxSql&) = default;
};

// One statement (as SplitSqlBatch gives it) in the form the session runs.
SandboxSql RewriteSqlStatement(const QString& statement, SqlNameResolver& resolver);

} // namespace vorn::sandbox
