#pragma once

#include <QString>
#include <QStringList>

namespace vorn::sandbox {

// The sandbox session runs T-SQL on SQLite with rewrites of the statement's tokens (strings,
// comments and bracketed names are never touched), so that queries run as on a server:
// bracketed, quoted, one-, two- and three-part names of tables and views (db..name too), each
// checked for the permission the statement needs; TOP n [PERCENT]; TRUNCATE TABLE; INSERT and
// DELETE without INTO / FROM; CONVERT and CAST; the date functions with their date part; the
// server's column names (an unnamed expression has an empty name, `name = expr` names it);
// USE, PRINT, GETDATE(), ISNULL, N'...' strings and '+' between strings; the DEFAULT keyword
// in INSERT ... VALUES (the column is left out, so it takes its default). Scalar variables
// (@name) stay as they are: the session binds them as SQLite named parameters. What has no
// SQLite form is refused with "The sandbox server does not support <construct>.".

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
    // Raises the server's error when the login may not act on the table or view with
    // `privilege` ("SELECT", "INSERT", "UPDATE", "DELETE", or "TRUNCATE" for TRUNCATE TABLE):
    // called for every table reference the statement names.
    virtual void requireAccess(const QString& database, const QString& owner, const QString& name,
                               const QString& privilege) {
        Q_UNUSED(database)
        Q_UNUSED(owner)
        Q_UNUSED(name)
        Q_UNUSED(privilege)
    }
    // The columns an INSERT without a column list fills, in order (identity columns left out);
    // empty when unknown.
    virtual QStringList insertColumns(const QString& database, const QString& owner,
                                      const QString& table) {
        Q_UNUSED(database)
        Q_UNUSED(owner)
        Q_UNUSED(table)
        return {};
    }
    // The declared type ("nvarchar(40)") of a column of the table or view; empty when unknown.
    virtual QString columnType(const QString& database, const QString& owner, const QString& table,
                               const QString& column) {
        Q_UNUSED(database)
        Q_UNUSED(owner)
        Q_UNUSED(table)
        Q_UNUSED(column)
        return {};
    }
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
    // A query's result columns whose type the statement says (CONVERT, CAST, DATEADD, ...), in
    // select list order: the declared type, empty where the statement does not say, "*" for a
    // `*` or `x.*` (columns in a number the statement does not show).
    QStringList columnTypes;
    friend bool operator==(const SandboxSql&, const SandboxSql&) = default;
};

// One statement (as SplitSqlBatch gives it) in the form the session runs. Raises the server's
// error for a construct the sandbox cannot run and for a table the login may not use.
SandboxSql RewriteSqlStatement(const QString& statement, SqlNameResolver& resolver);

} // namespace vorn::sandbox
