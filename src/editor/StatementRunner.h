#pragma once

#include "data/Session.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace vorn {

// What one run of an editor window sends, in order.
struct TRunRequest {
    QString UseDatabase;     // sent first as "USE [name]" when not empty
    QStringList Statements;  // one statement, or the batches of a script
    bool IsQuery = false;    // a query's result sets are shown; a command's rows are discarded
    QVariantList Parameters; // positional values of the (single) statement's '?' markers
};

// Runs an editor window's statements on its own session, off the GUI thread, so the window
// stays responsive and can cancel. The session is opened on first use from the window's
// connection and kept, with its current database, until the connection changes. One run at a
// time; every signal arrives on the thread the runner lives in, in the order things happened.
class TStatementRunner : public QObject {
    Q_OBJECT
public:
    using Opener = std::function<std::unique_ptr<Session>()>;

    explicit TStatementRunner(QObject* parent = nullptr);
    // Cancels a run and waits for it; the session closes.
    ~TStatementRunner() override;

    // The session to use from now on opens through this; the previous one (if any) is closed.
    // A run still going is cancelled and waited for first.
    void SetOpener(Opener opener);
    bool HasOpener() const { return bool(m_opener); }

    // Starts a run; false (and nothing happens) while another run is going.
    bool Start(TRunRequest request);
    // Cancels the running statement on the server; finished follows with Cancelled.
    void Cancel();
    bool IsRunning() const { return m_running.load(); }
    // Runs one short statement (an edit of the result grid, posted by key) on the window's
    // session, on a worker thread as every run is, and waits for it: the session is never used
    // by two threads at once. Its outcome is not reported as a run's (no executeComplete, no
    // finished); statementSent is. Raises a clear error while a run is going or without a
    // connection, and the server's error as it came.
    ExecuteResult ExecuteNow(const QString& sql, const QVariantList& parameters);
    // The refusal ExecuteNow raises while a run is going (the editor shows it too).
    static QString BusyMessage();

    // Blocks until the worker has ended (its last signals are still queued). For tests and
    // shutting down.
    void Wait();

    // The session's current database as last reported ("" before the first run).
    const QString& SessionDatabase() const { return m_sessionDatabase; }

signals:
    // A text was sent to the server (the USE step included), before its execution.
    void statementSent(const QString& text);
    // The USE step succeeded.
    void databaseUsed(const QString& name);
    // A statement finished executing, with its status (before its rows are fetched).
    void executeComplete(int status);
    // A result set with rows starts; rows follow in chunks. `database` is the session's current
    // database when the statement was sent (where its unqualified names point).
    void resultStarted(const QList<vorn::ColumnInfo>& columns, int statementIndex,
                       const QString& database);
    void rowsArrived(const QList<QVariantList>& rows);
    // The run ended: its status (ExecuteStatus), the error that ended it (null when none or
    // cancelled) and the index of the statement that failed (-1 when none).
    void finished(int status, std::exception_ptr error, int failedStatement);

private:
    void run(TRunRequest request, quint64 generation);
    void post(quint64 generation, std::function<void()> call);
    Session* session(quint64 generation);

    Opener m_opener;
    std::thread m_worker;
    std::mutex m_sessionMutex; // guards m_session between the worker and Cancel
    std::unique_ptr<Session> m_session;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_quiet{false}; // an ExecuteNow: the session's outcome is not a run's
    std::atomic<quint64> m_generation{0};
    QString m_sessionDatabase;
};

} // namespace vorn
