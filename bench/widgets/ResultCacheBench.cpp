// The result grid's budgets: the first rows show before the whole result has arrived, and the
// memory the row cache holds grows with the rows held and nothing else.
//
// 1. A fake source hands 100 chunks of 1,000 rows, each after 2 ms (a server sending a large
//    result); the grid is on screen (offscreen platform). Reported: when the grid first showed
//    rows and when the last row arrived.
// 2. Heap bytes held per row (four columns: integer, text, float, date-time) for 100,000 and
//    1,000,000 rows appended chunk by chunk.
//
//   bench_result_cache            exits 1 when a budget is missed
#include "widgets/DataGrid.h"
#include "widgets/ResultTable.h"
#include "widgets/RowFetcher.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <chrono>
#include <cstdio>
#include <malloc.h>
#include <thread>

using namespace vorn;

namespace {

RowFetcher::Chunk MakeRows(qint64 first, int count) {
    static const QDateTime base(QDate(2004, 12, 5), QTime(15, 7));
    RowFetcher::Chunk rows;
    rows.reserve(count);
    for (qint64 i = first; i < first + count; ++i)
        rows.append({i, QStringLiteral("customer %1").arg(i), double(i) * 1.25, base.addSecs(i)});
    return rows;
}

std::size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd; // large blocks are mapped, not in the arena
}

double BytesPerRow(int rows) {
    const std::size_t before = HeapInUse();
    double perRow = 0;
    {
        TResultTable table;
        table.setColumns({"id", "name", "amount", "created"});
        for (int first = 0; first < rows; first += 1000)
            table.appendRows(MakeRows(first, 1000));
        perRow = double(HeapInUse() - before) / rows;
    }
    return perRow;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    bool ok = true;

    constexpr int chunks = 100;
    constexpr int chunkRows = 1000;
    TResultTable table;
    table.setColumns({"id", "name", "amount", "created"});
    TDataGrid grid;
    grid.setModel(&table);
    grid.resize(800, 600);
    grid.show();

    RowFetcher fetcher;
    fetcher.setChunkSize(chunkRows);
    QElapsedTimer clock;
    qint64 firstShown = -1;
    qint64 sourceDone = -1;
    QObject::connect(&fetcher, &RowFetcher::chunkReady, &table, [&](const RowFetcher::Chunk& rows) {
        table.appendRows(rows);
        if (firstShown < 0) {
            grid.viewport()->repaint();
            firstShown = clock.elapsed();
        }
    });
    QObject::connect(&fetcher, &RowFetcher::finished, &app, [&] { app.quit(); });
    int served = 0; // worker thread only
    clock.start();
    fetcher.start([&](RowFetcher::Chunk& chunk, int maxRows) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        chunk = MakeRows(qint64(served) * maxRows, maxRows);
        if (++served < chunks)
            return true;
        sourceDone = clock.elapsed();
        return false;
    });
    app.exec();
    const qint64 allShown = clock.elapsed();
    std::printf("rows: %d; first rows shown after %lld ms; source finished after %lld ms; "
                "all rows in the grid after %lld ms\n",
                table.rowCount(), static_cast<long long>(firstShown),
                static_cast<long long>(sourceDone), static_cast<long long>(allShown));
    if (table.rowCount() != chunks * chunkRows || firstShown < 0 || firstShown >= sourceDone) {
        std::printf("BUDGET MISSED: the first rows must show before the result has arrived\n");
        ok = false;
    }

    const double small = BytesPerRow(100000);
    const double large = BytesPerRow(1000000);
    std::printf("heap per held row (4 columns): %.1f bytes at 100,000 rows, %.1f bytes at "
                "1,000,000 rows\n",
                small, large);
    if (large > small * 1.5) {
        std::printf("BUDGET MISSED: memory per row must not grow with the result\n");
        ok = false;
    }
    return ok ? 0 : 1;
}
