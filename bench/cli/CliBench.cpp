// vorn-cli export of a 1,000,000-row sandbox table to CSV beside `sqlite3 -csv` writing the same
// rows to a file, and vorn-cli script of a 2,000-table database: its time, and the provider
// calls of the same scripting routine counted in-process. Each figure is the best of a few runs.
#include "cli/DatabaseScripts.h"
#include "server/Database.h"
#include "server/SQLServer.h"
#include "server/sandbox/SandboxProvider.h"
#include "server/sandbox/SandboxSchema.h"
#include "server/script/ScriptFlags.h"
#include "support/CountingProvider.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

using namespace vorn;

namespace {

constexpr int kRows = 1000000;
constexpr int kTables = 2000;
constexpr int kRounds = 3;
const char kFlags[] = "indexes,constraints,triggers";

ColumnDef Column(const char* name, const char* type, int length, bool nulls) {
    ColumnDef column;
    column.name = QString::fromLatin1(name);
    column.datatype = QString::fromLatin1(type);
    column.length = length;
    column.allowNulls = nulls;
    return column;
}

TableDef NewTable(const QString& name) {
    TableDef table;
    table.name = name;
    table.owner = QStringLiteral("dbo");
    return table;
}

qint64 Run(const QString& program, const QStringList& arguments, const QString& output = {}) {
    QProcess process;
    if (!output.isEmpty())
        process.setStandardOutputFile(output);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program),
                     process.readAllStandardError().constData());
        std::exit(1);
    }
    return timer.nsecsElapsed();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    // --script-only leaves the million rows out, --export-only the 2,000 tables.
    const bool exportToo = !app.arguments().contains(QStringLiteral("--script-only"));
    const bool scriptToo = !app.arguments().contains(QStringLiteral("--export-only"));
    QTemporaryDir dir;
    qputenv("VORN_HOME", dir.path().toUtf8());
    const QString folder = dir.filePath(QStringLiteral("sandbox"));
    const QString sample = sandbox::SandboxProvider::SampleDatabaseName();
    QString sampleFile;
    {
        auto provider = std::make_shared<sandbox::SandboxProvider>(folder);
        SQLServer server(provider);
        server.Connect(QStringLiteral("sandbox"), QStringLiteral("sa"), {});
        if (exportToo) {
            provider->createTable(
                sample, NewTable(QStringLiteral("Million")),
                {Column("Id", "int", 0, false), Column("Name", "varchar", 40, false),
                 Column("Amount", "float", 0, true), Column("Note", "varchar", 40, true)});
            provider->databaseDb(sample).exec(
                QStringLiteral(
                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE "
                    "i < %1) INSERT INTO %2 SELECT i, 'Smith, \"Jr\" ' || i, i * 0.25, "
                    "CASE WHEN i % 7 = 0 THEN NULL ELSE 'note ' || i END FROM n")
                    .arg(kRows)
                    .arg(sandbox::SqliteDb::quoteIdentifier(
                        sandbox::DataTableName(QStringLiteral("dbo"), QStringLiteral("Million")))));
        }
        sampleFile = provider->databaseDb(sample).path();

        DatabaseDef big;
        big.name = QStringLiteral("Bench2k");
        provider->createDatabase(big, {}, {});
        QElapsedTimer timer;
        timer.start();
        for (int t = 1; scriptToo && t <= kTables; ++t)
            provider->createTable(big.name, NewTable(QStringLiteral("Table%1").arg(t)),
                                  {Column("Id", "int", 0, false),
                                   Column("Name", "varchar", 40, true),
                                   Column("Amount", "decimal", 0, true)});
        std::printf("setup: %d rows in dbo.Million, %d tables in Bench2k (tables: %lld ms)\n",
                    exportToo ? kRows : 0, scriptToo ? kTables : 0,
                    static_cast<long long>(timer.elapsed()));
        server.DisConnect();
    }

    // VORN_CLI names another build of the program to measure (an earlier one, say).
    const QString cli = qEnvironmentVariableIsEmpty("VORN_CLI") ? QStringLiteral(VORN_CLI_PATH)
                                                                : qEnvironmentVariable("VORN_CLI");
    const QStringList connection = {QStringLiteral("-r"), QStringLiteral("Sandbox (embedded)")};
    qint64 ours = 0;
    qint64 tool = 0;
    for (int round = 0; exportToo && round < kRounds; ++round) {
        const qint64 a =
            Run(cli, QStringList{QStringLiteral("export")} + connection +
                         QStringList{QStringLiteral("-d"), sample, QStringLiteral("--table"),
                                     QStringLiteral("dbo.Million"), QStringLiteral("-o"),
                                     dir.filePath("ours.csv")});
        const qint64 b = Run(QStringLiteral("sqlite3"),
                             {QStringLiteral("-batch"), QStringLiteral("-init"),
                              QStringLiteral("/dev/null"), QStringLiteral("-csv"), sampleFile,
                              QStringLiteral("SELECT * FROM \"dbo.Million\"")},
                             dir.filePath("tool.csv"));
        ours = ours == 0 ? a : std::min(ours, a);
        tool = tool == 0 ? b : std::min(tool, b);
    }
    if (exportToo)
        std::printf("export of %d rows to CSV: vorn-cli %.0f ms, sqlite3 -csv %.0f ms; time "
                    "ours/sqlite3 %.2f; throughput sqlite3-time/ours %.2f (goal >= 0.8)\n",
                    kRows, ours / 1e6, tool / 1e6, double(ours) / double(tool),
                    double(tool) / double(ours));

    if (!scriptToo)
        return 0;
    qint64 script = 0;
    for (int round = 0; round < 2; ++round) {
        const QString into = dir.filePath(QStringLiteral("scripts%1").arg(round));
        const qint64 t =
            Run(cli, QStringList{QStringLiteral("script")} + connection +
                         QStringList{QStringLiteral("-d"), QStringLiteral("Bench2k"),
                                     QStringLiteral("--flags"), QString::fromLatin1(kFlags),
                                     QStringLiteral("--dir"), into});
        script = script == 0 ? t : std::min(script, t);
    }
    std::printf("script of %d tables with vorn-cli (process, files included): %.0f ms\n", kTables,
                script / 1e6);
    // The same routine in-process, over a provider that counts its calls.
    auto counting =
        std::make_shared<CountingProvider>(std::make_shared<sandbox::SandboxProvider>(folder));
    // The model's objects hold their server weakly: it lives in a shared pointer.
    const auto server = std::make_shared<SQLServer>(counting);
    server->Connect(QStringLiteral("sandbox"), QStringLiteral("sa"), {});
    const auto database = server->Databases().Item(QStringLiteral("Bench2k"));
    counting->reset();
    cli::ScriptSelection selection;
    selection.scriptType = ScriptFlag::PrimaryObject | ScriptFlag::Indexes |
                           ScriptFlag::Constraints | ScriptFlag::Triggers;
    QElapsedTimer timer;
    timer.start();
    const auto scripts = cli::ScriptDatabase(*database, selection);
    std::printf("the same in-process: %lld ms, %lld provider calls for %lld scripts\n",
                static_cast<long long>(timer.elapsed()), static_cast<long long>(counting->calls()),
                static_cast<long long>(scripts.size()));
    server->DisConnect();
    return 0;
}
