#pragma once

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
    std::optional<Row> next() override;
    bool atEnd() const override { return m_atEnd; }
    bool nextResult() override;
    qint64 rowsAffected() const override { return m_rowsAffected; }
    const QList<Diagnostic>& messages() const override { return m_messages; }
    void cancel() override;
    void close() override;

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
    void throwIfCancelled();
    void reportFailure(const ESessionError& error);
    // The session lost its link: the handle is gone with it.
    void detach() { m_stmt = nullptr; }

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
    // Parameter buffers live until the next execute: the driver reads them at SQLExecute.
    std::vector<QByteArray> m_paramData;
    std::vector<SQLLEN> m_paramIndicators;
};

} // namespace vorn
