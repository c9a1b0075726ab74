#include "server/sandbox/SandboxSqlStatement.h"

#include "server/sandbox/SandboxDdl.h"
#include "server/sandbox/SandboxErrors.h"
#include "server/sandbox/SandboxProvider.h"
#include "server/sandbox/SandboxSession.h"
#include "server/sandbox/SandboxSqlResults.h"
#include "server/sandbox/SqliteDb.h"

#include <QScopeGuard>
#include <sqlite3.h>

namespace vorn::sandbox {

SandboxSqlStatement::SandboxSqlStatement(SandboxSession& session, const QString& text)
    : m_session(&session)
    , m_text(text) {
    try {
        m_program = ParseBatch(text);
    } catch (const ESessionError& e) {
        m_parseError = e; // a server reports a batch's syntax errors when it runs it
    }
}

SandboxSqlStatement::~SandboxSqlStatement() {
    m_session->forget(this);
    finalizeCurrent();
    endTriggers(false);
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
    m_frames.clear();
    m_countFetched = false;
    endTriggers(false); // a statement closed while its triggers ran is taken back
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
        if (m_parseError)
            throw *m_parseError;
        if (parameters.size() != m_program->markerCount) {
            const QString message = QStringLiteral("COUNT field incorrect or syntax error");
            throw ESessionError(message, OleCode::Generic,
                                {Diagnostic{QStringLiteral("07002"), 0, message}});
        }
        Frame batch(m_program);
        batch.markers = parameters;
        m_frames.append(std::move(batch));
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
    return guarded(false, [&] { return nextRow(); });
}

QList<Row> SandboxSqlStatement::fetch(int maxRows) {
    QList<Row> rows;
    if (m_atEnd || maxRows <= 0)
        return rows;
    // One guard for the whole chunk: marking the statement running costs a lock each time.
    return guarded(false, [&] {
        rows.reserve(qMin(maxRows, 4096));
        while (rows.size() < maxRows) {
            std::optional<Row> row = nextRow();
            if (!row)
                break;
            rows.append(std::move(*row));
        }
        return std::move(rows);
    });
}

std::optional<Row> SandboxSqlStatement::nextRow() {
    if (m_atEnd)
        return std::nullopt;
    throwIfCancelled();
    if (m_firstRow) {
        std::optional<Row> row = std::move(m_firstRow);
        m_firstRow.reset();
        ++m_fetched;
        return row;
    }
    const int rc = step(m_current);
    if (rc == SQLITE_DONE) {
        m_atEnd = true;
        return std::nullopt;
    }
    if (rc != SQLITE_ROW)
        fail(m_current);
    ++m_fetched;
    return readRow();
}

bool SandboxSqlStatement::advance() {
    finalizeCurrent();
    if (m_countFetched)
        m_session->m_rowCount = m_fetched;
    m_countFetched = false;
    m_columns.clear();
    m_rowsAffected = -1;
    m_atEnd = true;
    m_firstRow.reset();
    while (!m_frames.isEmpty()) {
        throwIfCancelled();
        Frame& frame = m_frames.last();
        if (frame.pc >= frame.program->steps.size()) {
            if (finishFrame(0))
                return true;
            continue;
        }
        const BatchStep step = frame.program->steps.at(frame.pc++);
        m_session->m_chainOwner = frame.moduleOwner;
        m_session->m_triggerLevel = frame.triggerLevel;
        switch (step.op) {
        case BatchOp::Jump:
            frame.pc = step.target;
            break;
        case BatchOp::JumpIfNot:
            if (!condition(frame, step))
                frame.pc = step.target;
            break;
        case BatchOp::Return: {
            if (step.first < step.last && frame.procedure.isEmpty())
                RaiseServerError(178, QStringLiteral("A RETURN statement with a return value "
                                                     "cannot be used in this context."));
            const QVariant status =
                step.first < step.last ? evaluate(frame, step.first, step.last) : QVariant(0);
            if (finishFrame(status))
                return true;
            break;
        }
        case BatchOp::Statement:
            if (runStatement(frame, step))
                return true;
            break;
        }
    }
    m_open = false;
    return false;
}

bool SandboxSqlStatement::finishFrame(const QVariant& status) {
    Frame done = m_frames.takeLast();
    if (done.pendingRows >= 0) { // the triggers of a statement are done
        if (std::none_of(m_frames.begin(), m_frames.end(),
                         [](const Frame& f) { return f.pendingRows >= 0; }))
            endTriggers(true); // the outermost statement's: its savepoint is kept
        m_session->m_rowCount = done.pendingRows;
        if (m_session->m_noCount)
            return false;
        m_rowsAffected = done.pendingRows;
        return true;
    }
    if (m_frames.isEmpty())
        return false;
    Frame& caller = m_frames.last();
    for (const auto& [inner, outer] : done.outputs)
        assign(caller, outer, done.variables.value(inner).value);
    if (!done.statusVariable.isEmpty())
        assign(caller, done.statusVariable, status.isNull() ? QVariant(0) : status);
    return false;
}

bool SandboxSqlStatement::runStatement(Frame& frame, const BatchStep& step) {
    const QList<CodeToken>& tokens = frame.program->tokens;
    const QString head = StatementHead(tokens, step.first, step.last);
    const QString first = head.section(QLatin1Char(' '), 0, 0);
    if (first == QLatin1String("USE")) {
        if (step.last - step.first != 2 || !tokens.at(step.first + 1).isIdentifier())
            RaiseServerError(102, QStringLiteral("Incorrect syntax near 'USE'."));
        m_session->switchDatabase(tokens.at(step.first + 1).text, false);
        return false;
    }
    if (first == QLatin1String("PRINT")) {
        runPrint(frame, step);
        return false;
    }
    if (first == QLatin1String("RAISERROR")) {
        runRaiserror(frame, step);
        return false;
    }
    if (first == QLatin1String("DECLARE")) {
        runDeclare(frame, step);
        return false;
    }
    if (first == QLatin1String("SET")) {
        runSet(frame, step);
        return false;
    }
    if (first == QLatin1String("EXEC"))
        return runExec(frame, step);
    if (first == QLatin1String("{"))
        return runCall(frame, step);
    if (first == QLatin1String("SELECT") && isAssigningSelect(frame, step)) {
        runAssigningSelect(frame, step);
        return false;
    }
    // Queries and DML go to SQLite through the rewrite; transactions are SQLite's own.
    static const QStringList queries = {
        QStringLiteral("SELECT"),
        QStringLiteral("INSERT"),
        QStringLiteral("UPDATE"),
        QStringLiteral("DELETE"),
        QStringLiteral("TRUNCATE TABLE"),
        QStringLiteral("WITH"),
        QStringLiteral("BEGIN TRANSACTION"),
        QStringLiteral("COMMIT"),
        QStringLiteral("COMMIT TRANSACTION"),
        QStringLiteral("COMMIT WORK"),
        QStringLiteral("ROLLBACK"),
        QStringLiteral("ROLLBACK TRANSACTION"),
        QStringLiteral("ROLLBACK WORK"),
    };
    if (first == QLatin1String("ROLLBACK") && !frame.triggerTable.isEmpty()) {
        // A trigger that rolls back ends the statement's transaction and the batch: the
        // statement's savepoint, and the transaction the batch had begun, if any.
        endTriggers(false);
        if (!sqlite3_get_autocommit(m_session->handle()))
            sqlite3_exec(m_session->handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        RaiseServerError(3609, QStringLiteral("The transaction ended in the trigger. The batch "
                                              "has been aborted."));
    }
    static const QHash<QString, int> events = {{QStringLiteral("INSERT"), TriggerType::Insert},
                                               {QStringLiteral("UPDATE"), TriggerType::Update},
                                               {QStringLiteral("DELETE"), TriggerType::Delete}};
    if (events.contains(first) && fireTriggers(frame, step, events.value(first)))
        return false;
    if (queries.contains(first) || queries.contains(head))
        return runQuery(frame, step);
    if (RunSandboxDdl(*m_session->m_provider, m_session->m_current, m_session->m_login,
                      *frame.program, step.first, step.last)) {
        m_session->m_rowCount = 0;
        return false;
    }
    if (!IsStatementWord(tokens.at(step.first)))
        RaiseServerError(
            102, QStringLiteral("Incorrect syntax near '%1'.").arg(tokens.at(step.first).text));
    RaiseServerError(kNotSupportedError,
                     QStringLiteral("The sandbox server does not support %1.").arg(head));
}

void SandboxSqlStatement::runChange(Frame& frame, const BatchStep& step) {
    const SandboxSql sql = RewriteSqlStatement(sqlText(frame, step.first, step.last), *m_session);
    m_current = prepareSqlite(sql.text, &frame, step.markerBase);
    if (!m_current)
        return;
    int rc = SQLITE_ROW;
    while ((rc = this->step(m_current)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        fail(m_current);
    finalizeCurrent();
    m_session->m_rowCount = sqlite3_changes64(m_session->handle());
}

bool SandboxSqlStatement::runQuery(Frame& frame, const BatchStep& step) {
    const SandboxSql sql = RewriteSqlStatement(sqlText(frame, step.first, step.last), *m_session);
    m_current = prepareSqlite(sql.text, &frame, step.markerBase);
    if (!m_current)
        return false; // nothing SQLite would run
    if (sqlite3_column_count(m_current) > 0) {
        const int rc = this->step(m_current);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            fail(m_current);
        const QVariantList raw = rc == SQLITE_ROW ? rawRow() : QVariantList();
        m_columns = m_session->describeColumns(m_current, raw, rc == SQLITE_ROW, sql.columnTypes);
        m_fetched = 0;
        m_countFetched = true;
        if (rc == SQLITE_ROW) {
            m_firstRow = convert(raw);
            m_atEnd = false;
        }
        return true;
    }
    const int rc = this->step(m_current);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        fail(m_current);
    finalizeCurrent();
    m_session->m_rowCount = sql.countsRows ? sqlite3_changes64(m_session->handle()) : 0;
    if (sql.countsRows && !m_session->m_noCount) {
        m_rowsAffected = m_session->m_rowCount;
        return true;
    }
    return false;
}

sqlite3_stmt* SandboxSqlStatement::prepareSqlite(const QString& text, const Frame* frame,
                                                 int markerBase) {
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
    if (!statement)
        return nullptr;
    // '?' markers take the batch's values in order; @name parameters are the batch's variables,
    // @__name ones the @@functions (see sqlText).
    const int count = sqlite3_bind_parameter_count(statement);
    int marker = markerBase;
    for (int i = 1; i <= count; ++i) {
        const char* rawName = sqlite3_bind_parameter_name(statement, i);
        const QString name = rawName ? QString::fromUtf8(rawName) : QString();
        QVariant value;
        if (name.isEmpty() || name.startsWith(QLatin1Char('?'))) {
            value = frame ? frame->markers.value(marker++) : QVariant();
        } else if (name.startsWith(QLatin1String("@__"))) {
            value = globalValue(name.mid(3));
        } else {
            const Variable* variable = frame ? [&]() -> const Variable* {
                const auto it = frame->variables.constFind(name.toLower());
                return it == frame->variables.constEnd() ? nullptr : &*it;
            }()
                : nullptr;
            if (!variable) {
                sqlite3_finalize(statement);
                RaiseServerError(
                    137, QStringLiteral("Must declare the scalar variable \"%1\".").arg(name));
            }
            value = variable->value;
        }
        BindSqliteValue(statement, i, value);
    }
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
    // Each value straight from SQLite into the row (this is the loop every fetched row goes
    // through), with the connection's lock held once for the row rather than taken again by
    // every column read; the values read are then protected as SQLite asks.
    Row row;
    const int count = sqlite3_column_count(m_current);
    row.reserve(count);
    sqlite3_mutex* lock = sqlite3_db_mutex(sqlite3_db_handle(m_current));
    sqlite3_mutex_enter(lock);
    const auto unlock = qScopeGuard([lock] { sqlite3_mutex_leave(lock); });
    static const ColumnInfo untyped;
    for (int c = 0; c < count; ++c) // by reference: a copy of each column's info costs
        row.append(FetchedColumnValue(sqlite3_column_value(m_current, c),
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
