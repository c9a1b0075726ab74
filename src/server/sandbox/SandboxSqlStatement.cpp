#include "server/sandbox/SandboxSqlStatement.h"

#include "server/sandbox/SandboxSession.h"
#include "server/sandbox/SandboxSqlResults.h"
#include "server/sandbox/SqliteDb.h"

#include <QScopeGuard>
#include <sqlite3.h>

namespace vorn::sandbox {

SandboxSqlStatement::SandboxSqlStatement(SandboxSession& session, const QString& text)
    : m_session(&session)
    , m_parts(SplitSqlBatch(text)) {
    for (const SqlBatchPart& part : m_parts)
        m_parameterCount += part.parameterCount;
}

SandboxSqlStatement::~SandboxSqlStatement() {
    m_session->forget(this);
    finalizeCurrent();
}

void SandboxSqlStatement::finalizeCurrent() {
    if (m_current)
        sqlite3_finalize(m_current);
    m_current = nullptr;
}

void SandboxSqlStatement::close() {
    finalizeCurrent();
    m_open = false;
    m_atEnd = true;
    m_firstRow.reset();
    m_columns.clear();
    m_rowsAffected = -1;
}

void SandboxSqlStatement::cancel() {
    m_cancelRequested = true;
    std::lock_guard lock(m_session->m_mutex);
    if (m_session->m_running == this && m_session->m_db)
        sqlite3_interrupt(m_session->m_db);
}

void SandboxSqlStatement::throwIfCancelled() {
    if (m_cancelRequested.exchange(false))
        throw CancelledFailure();
}

void SandboxSqlStatement::reportFailure(const ESessionError& error) {
    m_session->report(error.errorCode() == OleCode::Cancelled ? ExecuteStatus::Cancelled
                                                              : ExecuteStatus::ErrorsOccurred);
}

template <typename Body> auto SandboxSqlStatement::guarded(bool clock, Body&& body) {
    m_session->setRunning(this);
    if (clock)
        m_session->startClock();
    const auto done = qScopeGuard([&] {
        if (clock)
            m_session->stopClock();
        m_session->setRunning(nullptr);
    });
    try {
        return body();
    } catch (ESessionError& e) {
        e.setMessages(m_messages);
        close();
        reportFailure(e);
        throw;
    } catch (const EOleException& e) {
        ESessionError error(e.message(), e.errorCode());
        error.setMessages(m_messages);
        close();
        reportFailure(error);
        throw error;
    }
}

void SandboxSqlStatement::execute(const QVariantList& parameters) {
    close();
    m_session->handle();
    m_session->closeOtherResults(this);
    m_messages.clear();
    m_cancelRequested = false;
    guarded(true, [&] {
        if (parameters.size() != m_parameterCount) {
            const QString message = QStringLiteral("COUNT field incorrect or syntax error");
            throw ESessionError(message, OleCode::Generic,
                                {Diagnostic{QStringLiteral("07002"), 0, message}});
        }
        m_parameters = parameters;
        m_nextPart = 0;
        m_nextParameter = 0;
        m_open = true;
        advance();
        throwIfCancelled();
    });
    m_session->report(ExecuteStatus::Ok);
}

bool SandboxSqlStatement::nextResult() {
    if (!m_open)
        return false;
    return guarded(true, [&] {
        const bool more = advance();
        throwIfCancelled();
        return more;
    });
}

std::optional<Row> SandboxSqlStatement::next() {
    if (m_atEnd)
        return std::nullopt;
    return guarded(false, [&]() -> std::optional<Row> {
        throwIfCancelled();
        if (m_firstRow) {
            std::optional<Row> row = std::move(m_firstRow);
            m_firstRow.reset();
            return row;
        }
        const int rc = step(m_current);
        if (rc == SQLITE_DONE) {
            m_atEnd = true;
            return std::nullopt;
        }
        if (rc != SQLITE_ROW)
            fail(m_current);
        return readRow();
    });
}

bool SandboxSqlStatement::advance() {
    finalizeCurrent();
    m_columns.clear();
    m_rowsAffected = -1;
    m_atEnd = true;
    m_firstRow.reset();
    while (m_nextPart < m_parts.size()) {
        throwIfCancelled();
        const SqlBatchPart& part = m_parts.at(m_nextPart++);
        const QVariantList values = m_parameters.mid(m_nextParameter, part.parameterCount);
        m_nextParameter += part.parameterCount;
        const SandboxSql sql = RewriteSqlStatement(part.text, *m_session);
        if (sql.action == SqlAction::Use) {
            m_session->switchDatabase(sql.text, false);
            continue;
        }
        if (sql.action == SqlAction::Print) {
            runPrint(sql, values);
            continue;
        }
        m_current = prepareSqlite(sql.text, values);
        if (!m_current)
            continue; // nothing SQLite would run
        if (sqlite3_column_count(m_current) > 0) {
            const int rc = step(m_current);
            if (rc != SQLITE_ROW && rc != SQLITE_DONE)
                fail(m_current);
            const QVariantList raw = rc == SQLITE_ROW ? rawRow() : QVariantList();
            m_columns = m_session->describeColumns(m_current, raw, rc == SQLITE_ROW);
            if (rc == SQLITE_ROW) {
                m_firstRow = convert(raw);
                m_atEnd = false;
            }
            return true;
        }
        const int rc = step(m_current);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW)
            fail(m_current);
        finalizeCurrent();
        if (sql.countsRows) {
            m_rowsAffected = sqlite3_changes64(m_session->handle());
            return true;
        }
    }
    m_open = false;
    return false;
}

void SandboxSqlStatement::runPrint(const SandboxSql& sql, const QVariantList& parameters) {
    m_current = prepareSqlite(QStringLiteral("SELECT ") + sql.text, parameters);
    const int rc = step(m_current);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        fail(m_current);
    const QString text = rc == SQLITE_ROW ? ReadSqliteValue(m_current, 0).toString() : QString();
    finalizeCurrent();
    m_messages.append(Diagnostic{QStringLiteral("01000"), 0, text});
}

sqlite3_stmt* SandboxSqlStatement::prepareSqlite(const QString& text,
                                                 const QVariantList& parameters) {
    sqlite3* db = m_session->handle();
    sqlite3_stmt* statement = nullptr;
    const int rc =
        sqlite3_prepare16_v2(db, text.utf16(), int(text.size() * 2), &statement, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(statement);
        if (rc == SQLITE_INTERRUPT)
            throw CancelledFailure();
        throw SqliteFailure(message);
    }
    for (int i = 0; statement && i < parameters.size(); ++i)
        BindSqliteValue(statement, i + 1, parameters.at(i));
    return statement;
}

int SandboxSqlStatement::step(sqlite3_stmt* statement) {
    if (m_cancelRequested)
        return SQLITE_INTERRUPT;
    return sqlite3_step(statement);
}

void SandboxSqlStatement::fail(sqlite3_stmt* statement) {
    const QString message = QString::fromUtf8(sqlite3_errmsg(m_session->handle()));
    const int rc = sqlite3_errcode(m_session->handle());
    const bool interrupted = rc == SQLITE_INTERRUPT || m_cancelRequested;
    if (statement == m_current)
        finalizeCurrent();
    else
        sqlite3_finalize(statement);
    if (interrupted && !m_cancelRequested.exchange(false) && m_session->timedOut())
        throw TimeoutFailure();
    if (interrupted)
        throw CancelledFailure();
    throw SqliteFailure(message);
}

QVariantList SandboxSqlStatement::rawRow() const {
    QVariantList row;
    const int count = sqlite3_column_count(m_current);
    row.reserve(count);
    for (int c = 0; c < count; ++c)
        row.append(ReadSqliteValue(m_current, c));
    return row;
}

Row SandboxSqlStatement::readRow() const {
    // Each value straight into the row: no list of raw values between (this is the loop every
    // fetched row goes through).
    Row row;
    const int count = sqlite3_column_count(m_current);
    row.reserve(count);
    static const ColumnInfo untyped;
    for (int c = 0; c < count; ++c) // by reference: a copy of each column's info costs
        row.append(ColumnValue(ReadSqliteValue(m_current, c),
                               c < m_columns.size() ? m_columns.at(c) : untyped));
    return row;
}

Row SandboxSqlStatement::convert(const QVariantList& raw) const {
    Row row;
    row.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i)
        row.append(ColumnValue(raw.at(i), m_columns.value(i)));
    return row;
}

} // namespace vorn::sandbox
