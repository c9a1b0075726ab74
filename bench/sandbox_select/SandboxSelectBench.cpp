// Rows per second of `SELECT *` of a sandbox table through a sandbox session (prepare, execute,
// fetch every row as the data layer's values), beside the sqlite3 command-line tool reading the
// same rows of the same SQLite file (as CSV to /dev/null). The sandbox reads SQLite directly,
// so the goal is a rate of at least 0.7 of the tool's.
//
//   bench_sandbox_select [rows]     (default 1000000)
//
// Runs each side three times and keeps the best. Exits 1 when a side fails or reads a different
// number of rows.
#include "SandboxOrders.h"
#include "server/sandbox/SandboxSession.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace vorn;

namespace {

const QString Database = QStringLiteral("BenchSelect");

// Seconds to read every row through a session; -1 on failure. `rows` gets the count.
double SessionSeconds(const QString& folder, qint64& rows) {
    sandbox::SandboxLogin login;
    login.userName = QStringLiteral("sa");
    login.initialCatalog = Database;
    sandbox::SandboxSession session(login, 0, folder);
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<Statement> statement = session.open(QStringLiteral("SELECT * FROM dbo.Orders"));
    rows = 0;
    qint64 check = 0;
    while (std::optional<Row> row = statement->next()) {
        ++rows;
        check += row->size();
    }
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    return check > 0 ? seconds : -1;
}

// Seconds for the sqlite3 tool to print every row; -1 when it fails.
double ToolSeconds(const QString& file) {
    QProcess tool;
    tool.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    tool.start(QStringLiteral("sqlite3"),
               {QStringLiteral("-csv"), file, QStringLiteral("SELECT * FROM \"dbo.Orders\"")});
    if (!tool.waitForFinished(-1) || tool.exitCode() != 0)
        return -1;
    return double(clock.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("VORN_HOME", home.path().toLocal8Bit());
    const int rows = argc > 1 ? std::max(1000, std::atoi(argv[1])) : 1000000;
    const QString folder = home.filePath(QStringLiteral("sandbox"));
    using bench::OrdersColumn;
    const QString file = bench::MakeOrdersTable(
        folder, Database,
        {OrdersColumn("id", "int"), OrdersColumn("customer", "varchar", 40),
         OrdersColumn("created", "datetime"), OrdersColumn("amount", "money"),
         OrdersColumn("qty", "int"), OrdersColumn("note", "varchar", 60)},
        QStringLiteral("x, 'customer ' || x, datetime(1102259220 + x, 'unixepoch'), x * 1.25, "
                       "x % 1000, 'order ' || x || ' shipped'"),
        rows);
    std::printf("SELECT * of %d rows x 6 columns (int, varchar, datetime, money, int, varchar); "
                "TZ %s\n",
                rows, qEnvironmentVariableIsSet("TZ") ? "set" : "unset");

    double ours = 1e9;
    double tool = 1e9;
    qint64 read = 0;
    for (int run = 0; run < 3; ++run) {
        const double s = SessionSeconds(folder, read);
        const double t = ToolSeconds(file);
        if (s < 0 || t < 0 || read != rows) {
            std::fprintf(stderr, "a side failed (session %.3f s, %lld rows; sqlite3 %.3f s)\n", s,
                         static_cast<long long>(read), t);
            return 1;
        }
        ours = std::min(ours, s);
        tool = std::min(tool, t);
    }
    const double ourRate = rows / ours;
    const double toolRate = rows / tool;
    std::printf("sandbox session: %.3f s, %.0f rows/s\n", ours, ourRate);
    std::printf("sqlite3 -csv:    %.3f s, %.0f rows/s\n", tool, toolRate);
    std::printf("rate ours/sqlite3 %.2f (goal >= 0.7); time ours/sqlite3 %.2f\n",
                ourRate / toolRate, ours / tool);
    return 0;
}
