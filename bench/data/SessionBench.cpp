// Fetches a 1,000,000-row, 5-column table through a Session over the SQLite ODBC driver and
// compares the time with the sqlite3 command-line tool dumping the same rows as CSV to
// /dev/null. Prints rows per second, peak resident memory and the ratio of the two times, for
// rows fetched in blocks through bound buffers and, beside it, each cell read by itself.

#include "data/OdbcSession.h"
#include "data/OdbcStatement.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>

using namespace vorn;

namespace {

constexpr int RowCount = 1000000;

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

bool CreateTable(const QString& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK)
        return false;
    const char* sql =
        "create table t (id integer, qty integer, name varchar(40), price double, note "
        "varchar(60));"
        "insert into t with recursive c(x) as (select 1 union all select x + 1 from c where x < "
        "1000000) select x, x % 1000, 'customer ' || x, x / 7.0, printf('order %08d shipped', "
        "x) from c;";
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    if (rc != SQLITE_OK)
        std::fprintf(stderr, "create: %s\n", error);
    sqlite3_free(error);
    sqlite3_close(db);
    return rc == SQLITE_OK;
}

QString SqliteDriver() {
    QFile ini(QStringLiteral("/etc/odbcinst.ini"));
    if (ini.open(QIODevice::ReadOnly) && ini.readAll().contains("[SQLite3]"))
        return QStringLiteral("SQLite3");
    return QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so");
}

} // namespace

int main() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.db"));
    if (!CreateTable(path))
        return 1;
    const qint64 baseKb = StatusKb("VmRSS:");

    // Rows in blocks through bound buffers, then every cell with its own SQLGetData call.
    QElapsedTimer timer;
    qint64 rows = 0;
    qulonglong rowsPerFetch = 0;
    double cellSeconds = 0;
    for (const bool blocks : {false, true}) {
        timer.restart();
        rows = 0;
        try {
            OdbcSession session(
                QStringLiteral("Driver={%1};Database=%2;StepAPI=1").arg(SqliteDriver(), path), path,
                15, 0);
            auto prepared = session.prepare(QStringLiteral("select * from t"));
            auto* statement = static_cast<OdbcStatement*>(prepared.get());
            statement->setBlockFetch(blocks);
            statement->execute();
            for (;;) {
                const QList<Row> chunk = statement->fetch(10000);
                if (chunk.isEmpty())
                    break;
                rowsPerFetch = std::max(rowsPerFetch, statement->rowsPerFetch());
                rows += chunk.size();
            }
        } catch (const Exception& e) {
            std::fprintf(stderr, "session: %s\n", e.what());
            return 1;
        }
        if (!blocks)
            cellSeconds = double(timer.nsecsElapsed()) / 1e9;
    }
    const double sessionSeconds = double(timer.nsecsElapsed()) / 1e9;
    const qint64 peakKb = StatusKb("VmHWM:");

    timer.restart();
    QProcess tool;
    tool.setStandardOutputFile(QStringLiteral("/dev/null"));
    tool.start(QStringLiteral("sqlite3"),
               {QStringLiteral("-csv"), path, QStringLiteral("select * from t")});
    if (!tool.waitForFinished(-1) || tool.exitCode() != 0) {
        std::fprintf(stderr, "sqlite3 tool failed: %s\n", qPrintable(tool.errorString()));
        return 1;
    }
    const double toolSeconds = double(timer.nsecsElapsed()) / 1e9;

    if (rows != RowCount) {
        std::fprintf(stderr, "fetched %lld rows, expected %d\n", rows, RowCount);
        return 1;
    }
    std::printf("session fetch: %lld rows x 5 columns in %.3f s = %.0f rows/s (%llu rows per "
                "fetch)\n",
                rows, sessionSeconds, double(rows) / sessionSeconds, rowsPerFetch);
    std::printf("the same, each cell read by itself: %.3f s = %.0f rows/s\n", cellSeconds,
                double(rows) / cellSeconds);
    std::printf("peak resident memory: %lld kB (%lld kB before fetching)\n", peakKb, baseKb);
    std::printf("sqlite3 -csv dump to /dev/null: %.3f s = %.0f rows/s\n", toolSeconds,
                double(rows) / toolSeconds);
    std::printf("time ours/sqlite3: %.2f (cell by cell: %.2f); rows/s ours/sqlite3: %.2f\n",
                sessionSeconds / toolSeconds, cellSeconds / toolSeconds,
                toolSeconds / sessionSeconds);
    return 0;
}
