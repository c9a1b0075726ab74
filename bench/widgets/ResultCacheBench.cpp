// A large result streamed into the result grid: a sandbox session runs a query over a table of
// 1,000,000 rows (int, varchar, float, datetime) made for the benchmark, and the rows go chunk
// by chunk from a worker thread through the row cache into a grid on screen (offscreen
// platform), as the SQL editor streams a result. Reported: when the first rows showed, when the
// last row was in the grid, and the heap the row cache holds per row.
//
// The partner is the same query read with SQLite's C API directly from the same database file:
// each value of each row read as its column's type, nothing converted or kept. It is the floor
// under the stream: what is left is the sandbox's statement (T-SQL rewrite, server types and
// values), the hand-over between threads, the row cache and the grid.
//
//   bench_result_cache [rows] [rounds]     (defaults: 1000000, 1; best round of each side)
//
// Exits 1 when the first rows did not show before the whole result had been read.
#include "SandboxOrders.h"
#include "server/sandbox/SandboxProvider.h"
#include "server/sandbox/SandboxSchema.h"
#include "server/sandbox/SandboxSession.h"
#include "server/sandbox/SqliteDb.h"
#include "widgets/DataGrid.h"
#include "widgets/ResultTable.h"
#include "widgets/RowFetcher.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <sqlite3.h>

using namespace vorn;

namespace {

constexpr int ChunkRows = 1000;
const QString Database = QStringLiteral("BenchRows");

std::size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd; // large blocks are mapped, not in the arena
}

// Creates the table dbo.Orders with `rows` rows in a new sandbox database; returns the path of
// the database's SQLite file.
QString MakeTable(const QString& folder, int rows) {
    using bench::OrdersColumn;
    return bench::MakeOrdersTable(
        folder, Database,
        {OrdersColumn("id", "int"), OrdersColumn("name", "varchar", 40),
         OrdersColumn("amount", "float"), OrdersColumn("created", "datetime")},
        QStringLiteral("x, 'customer ' || x, x * 1.25, datetime(1102259220 + x, 'unixepoch')"),
        rows);
}

struct Stream {
    qint64 rows = 0;
    double firstMs = 0; // first rows in hand (ours: on screen)
    double allMs = 0;   // every row in hand (ours: in the grid)
    double sourceMs = 0;
    double heapPerRow = 0;
};

// Ours: the query through a sandbox session, streamed by the row fetcher into the row cache
// behind a grid on screen.
Stream OurStream(QApplication& app, const QString& folder, const QString& query) {
    sandbox::SandboxLogin login;
    login.userName = QStringLiteral("sa");
    login.initialCatalog = Database;
    sandbox::SandboxSession session(login, 0, folder);

    const std::size_t heapBefore = HeapInUse();
    Stream result;
    {
        TResultTable table;
        TDataGrid grid;
        grid.setModel(&table);
        grid.resize(800, 600);
        grid.show();
        QApplication::processEvents();

        RowFetcher fetcher;
        fetcher.setChunkSize(ChunkRows);
        std::atomic<qint64> sourceDone = -1;
        QElapsedTimer clock;
        bool shown = false;
        QObject::connect(&fetcher, &RowFetcher::chunkReady, &table,
                         [&](const RowFetcher::Chunk& rows) {
                             table.appendRows(rows);
                             if (!shown) {
                                 shown = true;
                                 grid.viewport()->repaint();
                                 result.firstMs = double(clock.nsecsElapsed()) / 1e6;
                             }
                         });
        bool failed = false;
        QObject::connect(&fetcher, &RowFetcher::failed, &app, [&](std::exception_ptr error) {
            failed = true;
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "stream failed: %s\n", e.what());
            }
        });
        QObject::connect(&fetcher, &RowFetcher::finished, &app, [&] { app.quit(); });

        clock.start();
        std::unique_ptr<Statement> statement = session.open(query);
        QStringList names;
        for (const ColumnInfo& column : statement->columns())
            names.append(column.name);
        table.setColumns(names);
        fetcher.start([&](RowFetcher::Chunk& chunk, int maxRows) {
            chunk = statement->fetch(maxRows);
            if (!chunk.isEmpty())
                return true;
            sourceDone = clock.nsecsElapsed();
            return false;
        });
        app.exec();
        result.allMs = double(clock.nsecsElapsed()) / 1e6;
        result.sourceMs = double(sourceDone.load()) / 1e6;
        result.rows = table.rowCount();
        if (failed)
            std::exit(1);
        statement.reset();
        result.heapPerRow =
            double(HeapInUse() - heapBefore) / double(std::max<qint64>(1, result.rows));
    }
    return result;
}

// The partner: the same rows read with SQLite's C API.
Stream SqliteStream(const QString& file, const QString& select) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(file));
        std::exit(1);
    }
    Stream result;
    QElapsedTimer clock;
    clock.start();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, select.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
    qint64 checksum = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        checksum += sqlite3_column_int64(statement, 0);
        checksum +=
            sqlite3_column_bytes(statement, 1) + (sqlite3_column_text(statement, 1) != nullptr);
        checksum += static_cast<qint64>(sqlite3_column_double(statement, 2));
        checksum +=
            sqlite3_column_bytes(statement, 3) + (sqlite3_column_text(statement, 3) != nullptr);
        if (++result.rows == ChunkRows)
            result.firstMs = double(clock.nsecsElapsed()) / 1e6;
    }
    result.allMs = double(clock.nsecsElapsed()) / 1e6;
    sqlite3_finalize(statement);
    sqlite3_close(db);
    if (checksum == 0)
        std::printf("(empty result)\n");
    return result;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("VORN_HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(ChunkRows, std::atoi(argv[1])) : 1000000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;

    // Date-times convert in local time; without TZ the C library looks up the zone again for
    // each conversion, which the stream pays for every date-time value.
    std::printf("TZ: %s\n", qEnvironmentVariableIsSet("TZ") ? qPrintable(qEnvironmentVariable("TZ"))
                                                            : "not set");
    const QString folder = home.filePath(QStringLiteral("sandbox"));
    QElapsedTimer made;
    made.start();
    const QString file = MakeTable(folder, rows);
    std::printf("table of %d rows made in %lld ms\n", rows, static_cast<long long>(made.elapsed()));

    const QString query = QStringLiteral("SELECT id, name, amount, created FROM dbo.Orders");
    const QString direct = QStringLiteral("SELECT id, name, amount, created FROM %1")
                               .arg(sandbox::SqliteDb::quoteIdentifier(sandbox::DataTableName(
                                   QStringLiteral("dbo"), QStringLiteral("Orders"))));

    // Rounds alternate between the sides so that a busy machine slows both alike.
    Stream ours;
    Stream theirs;
    for (int r = 0; r < rounds; ++r) {
        const Stream our = OurStream(app, folder, query);
        if (r == 0 || our.allMs < ours.allMs)
            ours = our;
        const Stream their = SqliteStream(file, direct);
        if (r == 0 || their.allMs < theirs.allMs)
            theirs = their;
    }
    if (ours.rows != rows || theirs.rows != rows) {
        std::fprintf(stderr, "streamed %lld rows, SQLite read %lld, expected %d\n",
                     static_cast<long long>(ours.rows), static_cast<long long>(theirs.rows), rows);
        return 1;
    }

    std::printf("ours: %lld rows through a sandbox session, the row fetcher and the row cache "
                "into a grid on screen (best of %d):\n",
                static_cast<long long>(ours.rows), rounds);
    std::printf("  first %d rows shown after %.1f ms; last row read after %.0f ms; all rows in "
                "the grid after %.0f ms = %.0f rows/s\n",
                ChunkRows, ours.firstMs, ours.sourceMs, ours.allMs,
                ours.rows * 1000.0 / ours.allMs);
    std::printf("  heap held by the row cache: %.1f bytes per row\n", ours.heapPerRow);
    std::printf("partner: the same rows read with SQLite's C API:\n");
    std::printf("  first %d rows after %.1f ms; all rows after %.0f ms = %.0f rows/s\n", ChunkRows,
                theirs.firstMs, theirs.allMs, theirs.rows * 1000.0 / theirs.allMs);
    std::printf("time ours/sqlite3, first rows: %.2f\n", ours.firstMs / theirs.firstMs);
    std::printf("time ours/sqlite3, whole stream: %.2f\n", ours.allMs / theirs.allMs);
    if (ours.firstMs <= 0 || ours.firstMs >= ours.sourceMs) {
        std::printf("BUDGET MISSED: the first rows must show before the whole result is read\n");
        return 1;
    }
    return 0;
}
