// A million rows of ten columns streamed from the sandbox into the SQL editor's result grid: a
// sandbox session runs the query, the row fetcher hands the rows chunk by chunk from a worker
// thread to a TResultGrid on screen (offscreen platform). Reported: the time until the first
// rows were painted, the time until the last row was in the grid's model, and the peak resident
// memory of the stream (VmHWM, reset before it starts).
//
// The partner is the sqlite3 command-line tool dumping the same rows of the same database file
// to /dev/null as CSV.
//
//   bench_result_grid [rows]     (default 1000000)
//
// Exits 1 when the stream fails or the first rows did not show before the whole result was read.
#include "SandboxOrders.h"
#include "server/sandbox/SandboxProvider.h"
#include "server/sandbox/SandboxSchema.h"
#include "server/sandbox/SandboxSession.h"
#include "server/sandbox/SqliteDb.h"
#include "widgets/ResultGrid.h"
#include "widgets/RowFetcher.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

using namespace vorn;

namespace {

const QString Database = QStringLiteral("BenchRows");

qint64 StatusKb(const char* key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Resets VmHWM to the current resident size (Linux 4.0 and later).
void ResetPeak() {
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// Creates dbo.Orders with `rows` rows of ten columns; returns the path of its SQLite file.
QString MakeTable(const QString& folder, int rows) {
    using bench::OrdersColumn;
    return bench::MakeOrdersTable(
        folder, Database,
        {OrdersColumn("id", "int"), OrdersColumn("customer", "varchar", 40),
         OrdersColumn("amount", "float"), OrdersColumn("created", "datetime"),
         OrdersColumn("qty", "int"), OrdersColumn("code", "varchar", 10),
         OrdersColumn("price", "float"), OrdersColumn("note", "varchar", 60),
         OrdersColumn("flag", "bit"), OrdersColumn("total", "bigint")},
        QStringLiteral("x, 'customer ' || x, x * 1.25, datetime(1102259220 + x, 'unixepoch'), "
                       "x % 1000, 'C' || (x % 9973), x / 7.0, 'order ' || x || ' shipped', "
                       "x % 2, x * 1000003"),
        rows);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("VORN_HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(1000, std::atoi(argv[1])) : 1000000;

    const QString folder = home.filePath(QStringLiteral("sandbox"));
    QElapsedTimer made;
    made.start();
    const QString file = MakeTable(folder, rows);
    std::printf("table of %d rows x 10 columns made in %lld ms\n", rows,
                static_cast<long long>(made.elapsed()));
    const QString columns =
        QStringLiteral("id, customer, amount, created, qty, code, price, note, flag, total");

    sandbox::SandboxLogin login;
    login.userName = QStringLiteral("sa");
    login.initialCatalog = Database;
    sandbox::SandboxSession session(login, 0, folder);

    double firstMs = 0;
    double sourceMs = 0;
    double allMs = 0;
    qint64 held = 0;
    qint64 baseKb = 0;
    qint64 peakKb = 0;
    {
        TResultGrid grid;
        grid.resize(1000, 700);
        grid.show();
        QApplication::processEvents();
        ResetPeak();
        baseKb = StatusKb("VmRSS:");

        RowFetcher fetcher;
        // Chunks small enough to show the first rows at once.
        fetcher.setChunkSize(1000);
        std::atomic<qint64> sourceDone = -1;
        QElapsedTimer clock;
        bool shown = false;
        bool failed = false;
        QObject::connect(&fetcher, &RowFetcher::chunkReady, &grid,
                         [&](const RowFetcher::Chunk& chunk) {
                             grid.appendRows(chunk);
                             if (!shown) {
                                 shown = true;
                                 grid.viewport()->repaint();
                                 firstMs = double(clock.nsecsElapsed()) / 1e6;
                             }
                         });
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
        std::unique_ptr<Statement> statement =
            session.open(QStringLiteral("SELECT %1 FROM dbo.Orders").arg(columns));
        QStringList names;
        for (const ColumnInfo& column : statement->columns())
            names.append(column.name);
        grid.setColumns(names);
        fetcher.start([&](RowFetcher::Chunk& chunk, int maxRows) {
            chunk = statement->fetch(maxRows);
            if (!chunk.isEmpty())
                return true;
            sourceDone = clock.nsecsElapsed();
            return false;
        });
        app.exec();
        allMs = double(clock.nsecsElapsed()) / 1e6;
        sourceMs = double(sourceDone.load()) / 1e6;
        held = grid.rowCount();
        // Scrolling to the end and back paints rows from both ends of the million.
        grid.scrollToBottom();
        grid.viewport()->repaint();
        grid.scrollToTop();
        grid.viewport()->repaint();
        peakKb = StatusKb("VmHWM:");
        if (failed)
            return 1;
    }

    QElapsedTimer timer;
    timer.start();
    QProcess tool;
    tool.setStandardOutputFile(QStringLiteral("/dev/null"));
    tool.start(QStringLiteral("sqlite3"),
               {QStringLiteral("-csv"), file,
                QStringLiteral("SELECT %1 FROM %2")
                    .arg(columns, sandbox::SqliteDb::quoteIdentifier(sandbox::DataTableName(
                                      QStringLiteral("dbo"), QStringLiteral("Orders"))))});
    if (!tool.waitForFinished(-1) || tool.exitCode() != 0) {
        std::fprintf(stderr, "sqlite3 tool failed: %s %s\n", qPrintable(tool.errorString()),
                     tool.readAllStandardError().constData());
        return 1;
    }
    const double toolMs = double(timer.nsecsElapsed()) / 1e6;

    if (held != rows) {
        std::fprintf(stderr, "the grid holds %lld rows, expected %d\n",
                     static_cast<long long>(held), rows);
        return 1;
    }
    std::printf("ours: %lld rows x 10 columns from a sandbox session into the result grid:\n",
                static_cast<long long>(held));
    std::printf("  first rows painted after %.1f ms; last row read after %.0f ms; all rows in the "
                "grid after %.0f ms = %.0f rows/s\n",
                firstMs, sourceMs, allMs, held * 1000.0 / allMs);
    std::printf("  peak resident memory of the stream: %lld kB (%lld kB before it) = %.0f bytes "
                "per row\n",
                static_cast<long long>(peakKb), static_cast<long long>(baseKb),
                double(peakKb - baseKb) * 1024.0 / double(held));
    std::printf("partner: sqlite3 -csv dumping the same rows to /dev/null: %.0f ms = %.0f rows/s\n",
                toolMs, held * 1000.0 / toolMs);
    std::printf("first rows: %.1f ms (goal < 100 ms)\n", firstMs);
    std::printf("time ours/sqlite3, whole stream: %.2f (goal <= 2)\n", allMs / toolMs);
    if (firstMs <= 0 || firstMs >= sourceMs) {
        std::printf("BUDGET MISSED: the first rows must show before the whole result is read\n");
        return 1;
    }
    return 0;
}
