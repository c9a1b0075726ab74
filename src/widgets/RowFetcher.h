#pragma once

#include <QList>
#include <QObject>
#include <QVariant>
#include <atomic>
#include <exception>
#include <functional>
#include <thread>

namespace vorn {

// Pulls a result's rows chunk by chunk on a worker thread and hands each chunk to the GUI thread,
// so a grid shows the first rows while the rest are still arriving. Every signal is emitted on
// the thread the fetcher lives in. After cancel() no further chunk is delivered.
class RowFetcher : public QObject {
    Q_OBJECT

public:
    using Chunk = QList<QVariantList>;
    // Called on the worker thread: fills the chunk with at most maxRows rows and returns false
    // once the source has no more rows (the chunk may still hold the last ones). It is the only
    // user of its statement while the fetch runs. An exception ends the fetch (signal failed).
    using Source = std::function<bool(Chunk& chunk, int maxRows)>;

    explicit RowFetcher(QObject* parent = nullptr);
    // Cancels a running fetch and waits for the worker.
    ~RowFetcher() override;

    void setChunkSize(int rows) { m_chunkSize = std::max(rows, 1); }
    int chunkSize() const { return m_chunkSize; }
    // The most rows to fetch; 0 fetches all.
    void setRowLimit(qint64 rows) { m_rowLimit = std::max<qint64>(rows, 0); }
    // Called by cancel() on this thread, to interrupt a source that waits on the server
    // (cancelling the statement); the source then returns or throws.
    void setCancelHook(std::function<void()> hook) { m_cancelHook = std::move(hook); }

    // Starts fetching; a fetch still running is cancelled and waited for first.
    void start(Source source);
    // Asks the worker to stop after the chunk it is reading; does not wait.
    void cancel();
    // Blocks until the worker has ended (its last signals are still queued).
    void wait();
    bool isRunning() const { return m_running.load(); }
    // Rows handed over through chunkReady since the last start.
    qint64 rowsDelivered() const { return m_delivered; }

signals:
    void chunkReady(const QList<QVariantList>& rows);
    // The fetch ended: complete when the source ran out of rows (not cancelled, not cut off by
    // the row limit, not failed).
    void finished(qint64 rows, bool complete);
    // The source raised an error; finished follows.
    void failed(std::exception_ptr error);

private:
    void run(Source source, quint64 generation, int chunkSize, qint64 limit);

    std::thread m_worker;
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_running{false};
    std::function<void()> m_cancelHook;
    quint64 m_generation = 0; // tells the chunks of an earlier fetch from the current one
    int m_chunkSize = 1000;
    qint64 m_rowLimit = 0;
    qint64 m_delivered = 0;
};

} // namespace vorn
