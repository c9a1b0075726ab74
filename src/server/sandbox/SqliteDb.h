#pragma once

#include <QString>
#include <QVariant>
#include <functional>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;

namespace vorn::sandbox {

// A small RAII wrapper over one SQLite database file: statements with positional '?' values,
// rows as QVariantLists, and transactions. SQLite's own failures raise EOleException; the
// server-like errors the sandbox reports are raised with RaiseServerError (SandboxErrors.h).
class SqliteDb {
public:
    explicit SqliteDb(const QString& path);
    ~SqliteDb();
    SqliteDb(const SqliteDb&) = delete;
    SqliteDb& operator=(const SqliteDb&) = delete;

    const QString& path() const { return m_path; }

    // Runs statements without results (may hold several, separated by ';').
    void exec(const QString& sql);
    // Runs one statement with values; returns the rows changed.
    int run(const QString& sql, const QVariantList& values = {});
    // Runs one query; calls onRow for every row (return false to stop early).
    void query(const QString& sql, const QVariantList& values,
               const std::function<bool(const QVariantList&)>& onRow);
    // Every row of a query.
    QList<QVariantList> rows(const QString& sql, const QVariantList& values = {});
    // The first column of the first row, or a null QVariant.
    QVariant scalar(const QString& sql, const QVariantList& values = {});
    qint64 lastInsertId() const;

    // "name" with '"' doubled, for SQLite identifiers.
    static QString quoteIdentifier(const QString& name);
    // 'text' with '\'' doubled, for SQLite string literals.
    static QString quoteLiteral(const QString& text);

    sqlite3* handle() const { return m_db; }

private:
    sqlite3_stmt* prepare(const QString& sql, const QVariantList& values);
    [[noreturn]] void fail(const QString& what) const;

    QString m_path;
    sqlite3* m_db = nullptr;
};

// A value as SQLite keeps it: qint64, double, QString, QByteArray or null.
QVariant ReadSqliteValue(sqlite3_stmt* statement, int column);
QVariant ReadSqliteValue(sqlite3_value* value);
// Binds a value for a '?' marker (index from 1); dates and times as ISO text.
void BindSqliteValue(sqlite3_stmt* statement, int index, const QVariant& value);

// A transaction that rolls back unless committed: every change the sandbox makes runs in one,
// so a failure or a crash never leaves half an object.
class Transaction {
public:
    explicit Transaction(SqliteDb& db);
    ~Transaction();
    void commit();

private:
    SqliteDb& m_db;
    bool m_done = false;
};

} // namespace vorn::sandbox
