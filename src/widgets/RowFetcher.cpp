/*
 * Runs a Source on a std::thread and posts each non-empty chunk, then failed when an error remains
 * and always finished, back to the fetcher's own thread as queued calls. A generation counter,
 * raised by each start, lets a queued call from an earlier fetch drop itself, and the cancelled
 * flag stops both the loop and chunks still waiting in the queue. start, cancel, wait and the
 * destructor run on the owner's thread; only run and the source run on the worker.
 */
#include "widgets/RowFetcher.h"

namespace vorn {

RowFetcher::RowFetcher(QObject* parent)
    : QObject(parent) {}

RowFetcher::~RowFetcher() {
    // The worker uses this, so it must end before the object goes; cancelling first keeps the join
    // from waiting out the whole result.
    cancel();
    wait();
}

void RowFetcher::start(Source source) {
    cancel();
    // Joining before m_worker is reassigned is required: assigning to a joinable std::thread
    // terminates the program.
    wait();
    m_cancelled = false;
    m_delivered = 0;
    m_running = true;
    const quint64 generation = ++m_generation;
    // Chunk size and limit are copied now, so setters called during a fetch only affect the next
    // one.
    m_worker = std::thread(
        [this, source = std::move(source), generation, chunkSize = m_chunkSize,
         limit = m_rowLimit]() mutable { run(std::move(source), generation, chunkSize, limit); });
}

void RowFetcher::cancel() {
    // Set even when the worker has ended: its last chunks may still wait in the event queue.
    const bool already = m_cancelled.exchange(true);
    // The hook runs at most once per fetch, and only while the worker is still running.
    if (!already && m_running.load() && m_cancelHook)
        m_cancelHook();
}

void RowFetcher::wait() {
    if (m_worker.joinable())
        m_worker.join();
}

void RowFetcher::run(Source source, quint64 generation, int chunkSize, qint64 limit) {
    qint64 fetched = 0;
    bool complete = false;
    std::exception_ptr error;
    while (!m_cancelled.load()) {
        int wanted = chunkSize;
        if (limit > 0) {
            if (fetched >= limit)
                break;
            // With a limit of 2500 and chunks of 1000, the source is asked for 1000, 1000 and 500
            // rows, and the loop stops at 2500 without calling it again.
            wanted = int(std::min<qint64>(wanted, limit - fetched));
        }
        Chunk chunk;
        bool more = false;
        try {
            more = source(chunk, wanted);
        } catch (...) {
            error = std::current_exception();
            break;
        }
        // A source that overfills is cut back, so the limit holds.
        if (chunk.size() > wanted)
            chunk.resize(wanted);
        fetched += chunk.size();
        if (!chunk.isEmpty()) {
            QMetaObject::invokeMethod(
                this,
                [this, generation, chunk = std::move(chunk)] {
                    // Checked when the call runs on the owner's thread, where m_generation is also
                    // written.
                    if (generation != m_generation || m_cancelled.load())
                        return;
                    m_delivered += chunk.size();
                    emit chunkReady(chunk);
                },
                Qt::QueuedConnection);
        }
        if (!more) {
            complete = true;
            break;
        }
    }
    // An error caused by cancelling (the statement was interrupted) is no failure.
    if (error && m_cancelled.load())
        error = nullptr;
    // Before finished is posted, so a receiver of finished never sees the fetch still running.
    m_running = false;
    QMetaObject::invokeMethod(
        this,
        [this, generation, error, complete] {
            if (generation != m_generation)
                return;
            if (error)
                emit failed(error);
            // A fetch that ran to the end and was then cancelled still reports incomplete.
            emit finished(m_delivered, complete && !m_cancelled.load());
        },
        Qt::QueuedConnection);
}

} // namespace vorn
