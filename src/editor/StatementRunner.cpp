#include "editor/StatementRunner.h"

#include "core/Errors.h"
#include "core/QuoteName.h"

namespace vorn {

namespace {

// The first rows come in a small chunk so the grid shows them at once; the rest in larger ones.
constexpr int kFirstChunk = 200;
constexpr int kChunk = 5000;

} // namespace

TStatementRunner::TStatementRunner(QObject* parent)
    : QObject(parent) {}

TStatementRunner::~TStatementRunner() {
    Cancel();
    Wait();
    std::lock_guard lock(m_sessionMutex);
    m_session.reset();
}

void TStatementRunner::SetOpener(Opener opener) {
    Cancel();
    Wait();
    ++m_generation; // what the old session still had queued no longer counts
    {
        std::lock_guard lock(m_sessionMutex);
        m_session.reset();
    }
    m_sessionDatabase.clear();
    m_opener = std::move(opener);
}

bool TStatementRunner::Start(TRunRequest request) {
    if (m_running.load() || !m_opener)
        return false;
    Wait();
    m_cancelled = false;
    m_running = true;
    const quint64 generation = ++m_generation;
    m_worker = std::thread([this, request = std::move(request), generation]() mutable {
        run(std::move(request), generation);
    });
    return true;
}

void TStatementRunner::Cancel() {
    if (!m_running.load())
        return;
    m_cancelled = true;
    std::lock_guard lock(m_sessionMutex);
    if (m_session)
        m_session->cancel();
}

QString TStatementRunner::BusyMessage() {
    return tr("A statement is running in this window: the change waits until it has ended or "
              "been cancelled.");
}

ExecuteResult TStatementRunner::ExecuteNow(const QString& sql, const QVariantList& parameters) {
    if (m_running.load())
        throw Exception(BusyMessage());
    if (!m_opener)
        throw Exception(tr("The SQL editor is not bound to an open connection."));
    Wait();
    const quint64 generation = m_generation.load();
    ExecuteResult result;
    std::exception_ptr error;
    m_running = true;
    m_quiet = true;
    m_worker = std::thread([&] {
        try {
            Session* s = session(generation);
            post(generation, [this, sql] { emit statementSent(sql); });
            result = s->execute(sql, parameters);
        } catch (...) {
            error = std::current_exception();
        }
    });
    m_worker.join();
    m_quiet = false;
    m_running = false;
    if (error)
        std::rethrow_exception(error);
    return result;
}

void TStatementRunner::Wait() {
    if (m_worker.joinable())
        m_worker.join();
}

void TStatementRunner::post(quint64 generation, std::function<void()> call) {
    QMetaObject::invokeMethod(
        this,
        [this, generation, call = std::move(call)] {
            if (generation == m_generation.load())
                call();
        },
        Qt::QueuedConnection);
}

Session* TStatementRunner::session(quint64 generation) {
    {
        std::lock_guard lock(m_sessionMutex);
        if (m_session)
            return m_session.get();
    }
    // Opening may take a while (a login over the network): the lock is not held meanwhile.
    std::unique_ptr<Session> opened = m_opener();
    opened->setExecuteCompleteListener([this, generation](ExecuteStatus status) {
        if (m_quiet.load())
            return;
        post(generation, [this, status] { emit executeComplete(static_cast<int>(status)); });
    });
    std::lock_guard lock(m_sessionMutex);
    m_session = std::move(opened);
    return m_session.get();
}

void TStatementRunner::run(TRunRequest request, quint64 generation) {
    ExecuteStatus status = ExecuteStatus::Ok;
    std::exception_ptr error;
    int failed = -1;
    int index = -1;
    Session* s = nullptr;
    try {
        s = session(generation);
        if (!request.UseDatabase.isEmpty()) {
            const QString name = request.UseDatabase;
            post(generation,
                 [this, name] { emit statementSent(QStringLiteral("USE ") + QuoteName(name)); });
            s->useDatabase(name);
            post(generation, [this, name] { emit databaseUsed(name); });
        }
        for (index = 0; index < request.Statements.size() && !m_cancelled.load(); ++index) {
            const QString text = request.Statements.at(index);
            post(generation, [this, text] { emit statementSent(text); });
            const QString database = request.IsQuery ? s->currentDatabase() : QString();
            std::unique_ptr<Statement> statement = s->open(text, request.Parameters);
            if (!request.IsQuery) {
                // A command's rows are not shown.
                statement->close();
                continue;
            }
            do {
                if (!statement->hasRows())
                    continue;
                const QList<ColumnInfo> columns = statement->columns();
                post(generation, [this, columns, index, database] {
                    emit resultStarted(columns, index, database);
                });
                int chunk = kFirstChunk;
                while (!m_cancelled.load() && !statement->atEnd()) {
                    QList<Row> rows = statement->fetch(chunk);
                    chunk = kChunk;
                    if (rows.isEmpty())
                        break;
                    post(generation, [this, rows = std::move(rows)] { emit rowsArrived(rows); });
                }
            } while (!m_cancelled.load() && statement->nextResult());
        }
        index = -1;
        if (m_cancelled.load())
            status = ExecuteStatus::Cancelled;
    } catch (const ESessionError& e) {
        if (m_cancelled.load() || e.errorCode() == OleCode::Cancelled) {
            status = ExecuteStatus::Cancelled;
        } else {
            status = ExecuteStatus::ErrorsOccurred;
            error = std::current_exception();
            failed = index;
        }
    } catch (...) {
        status = ExecuteStatus::ErrorsOccurred;
        error = std::current_exception();
        failed = index;
    }
    QString database;
    if (s) {
        try {
            database = s->currentDatabase();
        } catch (...) {
            // A session that cannot say keeps the database last reported.
            database = QString();
        }
    }
    // Before finished is posted, so a receiver of finished may start the next run.
    m_running = false;
    post(generation, [this, status, error, failed, database] {
        if (!database.isEmpty())
            m_sessionDatabase = database;
        emit finished(static_cast<int>(status), error, failed);
    });
}

} // namespace vorn
