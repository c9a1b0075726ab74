/*
 * Tests background row fetching into a TResultTable. The source callback runs on a worker thread:
 * each call fills a chunk with at most maxRows rows and returns whether more rows remain. The
 * fetcher emits chunkReady for each chunk and ends with one finished signal, whose arguments are
 * the rows delivered and whether the source ran out of rows. Gate holds a source blocked until the
 * test thread releases it, which lets the tests check the states in between.
 */
#include "widgets/RowFetcher.h"
#include "core/Errors.h"
#include "widgets/ResultTable.h"

#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>

using namespace vorn;

namespace {

// A gate the fake source waits at until the test opens it.
class Gate {
public:
    // Sets the flag under the lock before notifying, so a thread about to wait cannot miss the
    // opening.
    void open() {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    void pass() {
        std::unique_lock lock(m_mutex);
        // The predicate guards against spurious wakeups and returns at once if the gate was
        // already opened.
        m_changed.wait(lock, [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
};

// Builds rows numbered first to first+count-1, each holding the number and "row N".
RowFetcher::Chunk Rows(int first, int count) {
    RowFetcher::Chunk rows;
    for (int i = first; i < first + count; ++i)
        rows.append({i, QString("row %1").arg(i)});
    return rows;
}

} // namespace

TEST(ResultTable, ChunksAppendBehindTheRowsAlreadyShown) {
    TResultTable result;
    result.setColumns({"id", "name"});
    QSignalSpy inserted(&result, &QAbstractItemModel::rowsInserted);
    // Each appendRows call emits one rowsInserted, so two calls give two signals whatever their
    // row counts.
    result.appendRows(Rows(0, 2));
    result.appendRows({{7}}); // a short row is padded with NULL
    EXPECT_EQ(result.rowCount(), 3);
    EXPECT_EQ(inserted.count(), 2);
    EXPECT_EQ(result.data(result.index(1, 1)), QVariant("row 1"));
    EXPECT_FALSE(result.value(2, 1).isValid());
    EXPECT_EQ(result.headerData(1, Qt::Horizontal), QVariant("name"));

    // Row 7 has a NULL name, so it sorts first ascending. Sorting ids descending gives 7, 1, 0.
    result.sort(1, Qt::AscendingOrder);
    EXPECT_EQ(result.value(0, 0), QVariant(7)); // NULL first
    result.sort(0, Qt::DescendingOrder);
    EXPECT_EQ(result.value(0, 0), QVariant(7));
    EXPECT_EQ(result.value(2, 0), QVariant(0));

    // Setting new columns drops every existing row.
    result.setColumns({"x"});
    EXPECT_EQ(result.rowCount(), 0);
}

TEST(RowFetcher, FirstChunkArrivesBeforeTheSourceHasFinished) {
    Gate gate;
    std::atomic<bool> sourceDone{false};
    int calls = 0; // worker thread only
    TResultTable result;
    result.setColumns({"id", "name"});
    RowFetcher fetcher;
    fetcher.setChunkSize(2);
    // The rows reach the table only through this connection, across from the worker thread to the
    // GUI thread.
    QObject::connect(&fetcher, &RowFetcher::chunkReady, &result, &TResultTable::appendRows);
    QSignalSpy finished(&fetcher, &RowFetcher::finished);

    // The first call returns two rows. The second blocks at the gate and then delivers the last
    // row with false, meaning no more rows.
    fetcher.start([&](RowFetcher::Chunk& chunk, int maxRows) {
        EXPECT_EQ(maxRows, 2);
        if (calls++ == 0) {
            chunk = Rows(0, 2);
            return true;
        }
        gate.pass();
        chunk = Rows(2, 1);
        sourceDone = true;
        return false;
    });

    // QTRY keeps the event loop running, which is needed for the queued chunkReady to reach the
    // table while the source still waits.
    QTRY_COMPARE_WITH_TIMEOUT(result.rowCount(), 2, 10000);
    EXPECT_FALSE(sourceDone.load());
    EXPECT_TRUE(fetcher.isRunning());
    EXPECT_TRUE(finished.isEmpty());

    gate.open();
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(result.rowCount(), 3);
    // The finished signal reports 3 rows in total and true because the source said it had run out
    // of rows.
    EXPECT_EQ(finished.at(0).at(0).toLongLong(), 3);
    EXPECT_TRUE(finished.at(0).at(1).toBool());
}

TEST(RowFetcher, CancelStopsTheDeliveryAndTheSource) {
    std::atomic<int> calls{0};
    RowFetcher fetcher;
    fetcher.setChunkSize(10);
    QSignalSpy chunks(&fetcher, &RowFetcher::chunkReady);
    QSignalSpy finished(&fetcher, &RowFetcher::finished);
    fetcher.start([&](RowFetcher::Chunk& chunk, int maxRows) {
        // Each call hands back a full chunk with numbers following on from the last, without end,
        // so only cancel can stop the fetch.
        chunk = Rows(calls++ * maxRows, maxRows);
        return true; // never runs out
    });
    ASSERT_TRUE(chunks.wait(10000));
    fetcher.cancel();
    // Counted right after cancel(); any chunk still queued at that point must be dropped, so the
    // count must not grow before finished.
    const qsizetype delivered = chunks.count();
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(chunks.count(), delivered);
    EXPECT_FALSE(finished.at(0).at(1).toBool());
    EXPECT_EQ(finished.at(0).at(0).toLongLong(), fetcher.rowsDelivered());
    EXPECT_FALSE(fetcher.isRunning());
    // Waiting 20 ms afterwards shows the source is not called again once the fetch has ended.
    const int callsAfterEnd = calls.load();
    QTest::qWait(20);
    EXPECT_EQ(calls.load(), callsAfterEnd);
}

TEST(RowFetcher, CancelHookInterruptsAWaitingSourceWithoutAFailure) {
    Gate serverAnswer;
    RowFetcher fetcher;
    // The hook releases the blocked source, much as cancelling a statement would unblock a waiting
    // server call.
    fetcher.setCancelHook([&] { serverAnswer.open(); });
    QSignalSpy failed(&fetcher, &RowFetcher::failed);
    QSignalSpy finished(&fetcher, &RowFetcher::finished);
    fetcher.start([&](RowFetcher::Chunk&, int) -> bool {
        serverAnswer.pass(); // blocked until the statement is cancelled
        // A Cancelled exception after cancel() ends the fetch without a failed signal, and
        // finished reports false.
        throw EOleException("Operation cancelled", OleCode::Cancelled);
    });
    fetcher.cancel();
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_TRUE(failed.isEmpty());
    EXPECT_FALSE(finished.at(0).at(1).toBool());
}

TEST(RowFetcher, SourceErrorReachesTheGuiThreadAfterTheRowsBeforeIt) {
    RowFetcher fetcher;
    fetcher.setChunkSize(5);
    int calls = 0;
    QSignalSpy chunks(&fetcher, &RowFetcher::chunkReady);
    QSignalSpy finished(&fetcher, &RowFetcher::finished);
    std::exception_ptr error;
    QObject::connect(&fetcher, &RowFetcher::failed, [&](std::exception_ptr e) {
        // When failed arrives, the chunk produced before the error must already have been
        // delivered.
        EXPECT_EQ(chunks.count(), 1);
        error = e;
    });
    fetcher.start([&](RowFetcher::Chunk& chunk, int maxRows) -> bool {
        if (calls++ > 0)
            throw EOleException("Connection lost", OleCode::Generic);
        chunk = Rows(0, maxRows);
        return true;
    });
    ASSERT_TRUE(finished.wait(10000));
    ASSERT_TRUE(error);
    try {
        std::rethrow_exception(error);
    } catch (const EOleException& e) {
        EXPECT_EQ(e.message(), QString("Connection lost"));
    }
    // The five rows from the first call count as delivered, and false shows the source did not run
    // to its end.
    EXPECT_EQ(finished.at(0).at(0).toLongLong(), 5);
    EXPECT_FALSE(finished.at(0).at(1).toBool());
}

TEST(RowFetcher, RowLimitCutsTheLastChunk) {
    RowFetcher fetcher;
    fetcher.setChunkSize(10);
    fetcher.setRowLimit(15);
    // Filled on the worker and read only after finished, so no lock is needed.
    QList<int> asked; // worker thread until finished
    int next = 0;
    QSignalSpy finished(&fetcher, &RowFetcher::finished);
    fetcher.start([&](RowFetcher::Chunk& chunk, int maxRows) {
        asked.append(maxRows);
        const int count = std::min(maxRows, 25 - next);
        chunk = Rows(next, count);
        next += count;
        return next < 25;
    });
    ASSERT_TRUE(finished.wait(10000));
    // With a chunk size of 10 and a limit of 15, the second request asks for only 5 and no third
    // request follows, although the source still has rows.
    EXPECT_EQ(asked, QList<int>({10, 5}));
    EXPECT_EQ(finished.at(0).at(0).toLongLong(), 15);
    EXPECT_FALSE(finished.at(0).at(1).toBool()); // rows were left unread
}
