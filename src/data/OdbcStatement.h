#pragma once

#include "data/OdbcRowBlock.h"
#include "data/Session.h"

#include <atomic>
#include <sql.h>
#include <sqlext.h>
#include <vector>

namespace vorn {

class OdbcSession;

// One ODBC statement handle of an OdbcSession. Text without parameters runs directly (as a
// batch, so a USE in it changes the session's database); text run with parameters is prepared
// once and executed with each new list of values.
class OdbcStatement final : public Statement {
public:
    OdbcStatement(OdbcSession& session, QString text);
    ~OdbcStatement() override;

    void execute(const QVariantList& parameters = {}) override;
    bool hasRows() const override { return !m_columns.isEmpty(); }
    const QList<ColumnInfo>& columns() const override { return m_columns; }
    QList<Row> fetch(int maxRows) override;
    std::optional<Row> next() override;
    bool atEnd() const override { return m_atEnd && m_pendingPos >= m_pending.size(); }
    bool nextResult() override;
    qint64 rowsAffected() const override { return m_rowsAffected; }
    const QList<Diagnostic>& messages() const override { return m_messages; }
    void cancel() override;
    void close() override;

    // Rows are fetched in blocks through bound buffers where the driver allows it; off, every
    // cell is read with its own SQLGetData call (a driver that misbehaves with row arrays, and
    // the tests that compare the two paths). Takes effect from the next result.
    void setBlockFetch(bool enabled) { m_blockFetch = enabled; }
    // Rows one SQLFetch brings for the current result: 1 when rows come one at a time (a long
    // column in the result, a driver without row arrays, block fetch off); 0 before the first
    // fetch.
    qulonglong rowsPerFetch() const;

private:
    friend class OdbcSession;

    // A call on the handle with the checks every call needs: informational records kept,
    // errors raised (as cancelled when a cancel was asked for).
    SQLRETURN check(SQLRETURN rc, const char* what);
    void ensureHandle();
    void bindParameters(const QVariantList& parameters);
    void describeResult();
    QVariant readColumn(SQLUSMALLINT index, FieldKind kind);
    QString readText(SQLUSMALLINT index, bool* isNull);
    QByteArray readBinary(SQLUSMALLINT index, bool* isNull);
    // Fetches the next block of rows into m_pending; at the end of the result sets m_atEnd.
    void fetchBlock();
    Row readRow(SQLULEN blockRow);
    void dropPendingIfCancelled();
    GetDataAbilities getDataAbilities();
    void throwIfCancelled();
    void reportFailure(const ESessionError& error);
    // The session lost its link: the handle is gone with it.
    void detach() {
        m_stmt = nullptr;
        m_block.release(nullptr);
    }

    OdbcSession* m_session;
    QString m_text;
    SQLHSTMT m_stmt = nullptr;
    bool m_prepared = false;
    bool m_open = false; // a cursor or further results are pending
    bool m_atEnd = true;
    std::atomic<bool> m_cancelRequested = false;
    QList<ColumnInfo> m_columns;
    qint64 m_rowsAffected = -1;
    QList<Diagnostic> m_messages;
    // Rows are fetched a block at a time through bound buffers; the rows of the block not yet
    // handed out wait in m_pending.
    OdbcRowBlock m_block;
    bool m_blockFetch = true;
    bool m_blockBound = false; // bind() was tried for the current result
    std::optional<GetDataAbilities> m_abilities;
    QList<Row> m_pending;
    qsizetype m_pendingPos = 0;
    // Parameter buffers live until the next execute: the driver reads them at SQLExecute.
    std::vector<QByteArray> m_paramData;
    std::vector<SQLLEN> m_paramIndicators;
};

} // namespace vorn
