#pragma once

#include "core/SqlBatch.h"
#include "data/Session.h"
#include "server/sandbox/SandboxSqlRewrite.h"

#include <atomic>

struct sqlite3_stmt;

namespace vorn::sandbox {

class SandboxSession;

// One statement of a SandboxSession: a batch of T-SQL statements run one after the other, each
// rewritten just before it runs (a USE in the batch changes what the later ones name). Every
// statement that returns rows or changes rows makes one result; the rows are read from SQLite as
// they are fetched.
class SandboxSqlStatement final : public Statement {
public:
    SandboxSqlStatement(SandboxSession& session, const QString& text);
    ~SandboxSqlStatement() override;

    void execute(const QVariantList& parameters = {}) override;
    bool hasRows() const override { return !m_columns.isEmpty(); }
    const QList<ColumnInfo>& columns() const override { return m_columns; }
    std::optional<Row> next() override;
    bool atEnd() const override { return m_atEnd; }
    bool nextResult() override;
    qint64 rowsAffected() const override { return m_rowsAffected; }
    const QList<Diagnostic>& messages() const override { return m_messages; }
    void cancel() override;
    void close() override;

private:
    friend class SandboxSession;

    // Runs the batch's statements from the next one on until one makes a result; false when
    // none is left.
    bool advance();
    void runPrint(const SandboxSql& sql, const QVariantList& parameters);
    // Prepares a statement on the session's connection with its values.
    sqlite3_stmt* prepareSqlite(const QString& text, const QVariantList& parameters);
    // One step of the current SQLite statement, stoppable by cancel() and the query timeout.
    int step(sqlite3_stmt* statement);
    QVariantList rawRow() const;
    Row convert(const QVariantList& raw) const;
    // The current SQLite row as the columns' values.
    Row readRow() const;
    void finalizeCurrent();
    void throwIfCancelled();
    [[noreturn]] void fail(sqlite3_stmt* statement);
    void reportFailure(const ESessionError& error);
    // Runs body as the session's running statement (with the query timeout's clock when
    // `clock`); a failure closes the statement, is reported and raised as ESessionError.
    template <typename Body> auto guarded(bool clock, Body&& body);

    SandboxSession* m_session;
    QList<SqlBatchPart> m_parts;
    int m_parameterCount = 0;
    QVariantList m_parameters;
    int m_nextPart = 0;
    int m_nextParameter = 0;
    bool m_open = false; // further results may follow
    sqlite3_stmt* m_current = nullptr;
    std::optional<Row> m_firstRow; // read while describing the result, not yet fetched
    bool m_atEnd = true;
    std::atomic<bool> m_cancelRequested = false;
    QList<ColumnInfo> m_columns;
    qint64 m_rowsAffected = -1;
    QList<Diagnostic> m_messages;
};

} // namespace vorn::sandbox
