// Builds sandbox databases of 1,000 and 20,000 tables (10 columns each) straight into the
// catalog (with --data-tables also every table's SQLite data table: SQLite's schema grows by a
// scan per CREATE TABLE, so that takes minutes for 20,000), then measures through the object model,
// with a provider that counts its calls: filling a database's Tables collection, reading the
// columns of 100 tables, and exporting a 100,000-row table with BulkCopy. The calls of a
// collection fill must not grow with the number of tables.
//
// Then the panes' reads for a small and a large selection, as a table of provider calls per
// action (each must stay the same for 1 and for many): the table pane (columns, indexes,
// checks, triggers and foreign keys of 1 and of 100 tables), the login pane (properties, DB
// user, server roles and database roles of 1 and of 50 logins, each a user in 10 databases),
// and selecting 1,000 of the 20,000 tables by name with their children. Beside each, for
// contrast, the calls of reading the same one object at a time.
//
// The export's partner is the sqlite3 tool writing the same rows of the same SQLite table to a
// file, in CSV (quoted where needed) beside our comma-delimited file and with tabs beside our
// tab-delimited file. One text column holds commas and quotes, so both sides quote a field in
// every row. The tool's time includes starting the process (a few milliseconds).
//
//   bench_sandbox [--data-tables] [--rounds N]     (default: 3 export rounds, best counts)

#include "support/CountingProvider.h"

#include "server/BulkCopy.h"
#include "server/Check.h"
#include "server/Column.h"
#include "server/Database.h"
#include "server/DatabaseRole.h"
#include "server/ForeignKey.h"
#include "server/Index.h"
#include "server/Login.h"
#include "server/SQLServer.h"
#include "server/ServerRole.h"
#include "server/Table.h"
#include "server/Trigger.h"
#include "server/sandbox/SandboxProvider.h"
#include "server/sandbox/SandboxSchema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>

using namespace vorn;
using sandbox::SqliteDb;

namespace {

constexpr int Columns = 10;
constexpr int ExportRows = 100000;

// One prepared statement, run many times.
class Statement {
public:
    Statement(SqliteDb& db, const QString& sql)
        : m_db(db) {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(db.handle(), text.constData(), -1, &m_statement, nullptr) !=
            SQLITE_OK)
            fail();
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement& bind(int index, qint64 value) {
        sqlite3_bind_int64(m_statement, index, value);
        return *this;
    }
    Statement& bind(int index, const QByteArray& text) {
        sqlite3_bind_text(m_statement, index, text.constData(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
        return *this;
    }
    void run() {
        if (sqlite3_step(m_statement) != SQLITE_DONE)
            fail();
        sqlite3_reset(m_statement);
    }

private:
    [[noreturn]] void fail() {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(m_db.handle()));
        std::exit(1);
    }
    SqliteDb& m_db;
    sqlite3_stmt* m_statement = nullptr;
};

// Writes `count` tables of ten columns into the catalog of `database` in one transaction, with
// the data table of the first one, or of all with `dataTables`.
void FillCatalog(sandbox::SandboxProvider& provider, const QString& database, int count,
                 bool dataTables) {
    SqliteDb& db = provider.databaseDb(database);
    sandbox::Transaction transaction(db);
    Statement table(db, QStringLiteral("INSERT INTO sb_objects (name, owner, type, created, "
                                       "filegroup) VALUES (?, 'dbo', 'U', '2024-01-01 00:00:00', "
                                       "'PRIMARY')"));
    Statement column(db, QStringLiteral("INSERT INTO sb_columns (object_id, name, position, "
                                        "datatype, length, nullable) VALUES (?, ?, ?, ?, ?, 1)"));
    for (int t = 1; t <= count; ++t) {
        const QByteArray name = QByteArray("Table") + QByteArray::number(t);
        table.bind(1, name).run();
        const qint64 id = db.lastInsertId();
        QStringList definitions;
        for (int c = 1; c <= Columns; ++c) {
            const bool text = c % 2 == 0;
            const QByteArray columnName = QByteArray("Col") + QByteArray::number(c);
            column.bind(1, id)
                .bind(2, columnName)
                .bind(3, c)
                .bind(4, text ? QByteArray("varchar") : QByteArray("int"))
                .bind(5, text ? 40 : 4)
                .run();
            definitions.append(
                QStringLiteral("\"%1\" %2")
                    .arg(QString::fromLatin1(columnName), text ? "TEXT" : "INTEGER"));
        }
        if (t == 1 || dataTables)
            db.exec(QStringLiteral("CREATE TABLE %1 (%2)")
                        .arg(SqliteDb::quoteIdentifier(sandbox::DataTableName(
                                 QStringLiteral("dbo"), QString::fromLatin1(name))),
                             definitions.join(QStringLiteral(", "))));
    }
    transaction.commit();
}

void FillRows(sandbox::SandboxProvider& provider, const QString& database, const QString& table) {
    SqliteDb& db = provider.databaseDb(database);
    sandbox::Transaction transaction(db);
    Statement insert(db, QStringLiteral("INSERT INTO %1 VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                             .arg(SqliteDb::quoteIdentifier(
                                 sandbox::DataTableName(QStringLiteral("dbo"), table))));
    for (int r = 1; r <= ExportRows; ++r) {
        for (int c = 1; c <= Columns; ++c) {
            if (c == 2) // a field that CSV must quote
                insert.bind(c, QByteArray("Smith, \"Jr\" ") + QByteArray::number(r));
            else if (c % 2 == 0)
                insert.bind(c, QByteArray("value ") + QByteArray::number(r * c));
            else
                insert.bind(c, static_cast<qint64>(r) * c);
        }
        insert.run();
    }
    transaction.commit();
}

// The best of several timed exports of one kind.
struct Export {
    qint64 rows = 0;
    qint64 nanoseconds = 0;
    qint64 calls = 0;
    qint64 bytes = 0;
    void keep(qint64 rowCount, qint64 ns, qint64 callCount, qint64 size) {
        if (nanoseconds != 0 && ns >= nanoseconds)
            return;
        rows = rowCount;
        nanoseconds = ns;
        calls = callCount;
        bytes = size;
    }
    double ms() const { return double(nanoseconds) / 1e6; }
    double rowsPerSecond() const { return nanoseconds > 0 ? rows * 1e9 / double(nanoseconds) : 0; }
};

// The sqlite3 tool writing the rows of `select` in `mode` to `file`.
void RunTool(const char* mode, const QString& database, const QString& select,
             const QString& file) {
    QProcess tool;
    tool.setStandardOutputFile(file);
    tool.start(QStringLiteral("sqlite3"),
               {QStringLiteral("-batch"), QStringLiteral("-init"), QStringLiteral("/dev/null"),
                QStringLiteral("-noheader"), QString::fromLatin1(mode), database, select});
    if (!tool.waitForFinished(-1) || tool.exitStatus() != QProcess::NormalExit ||
        tool.exitCode() != 0) {
        std::fprintf(stderr, "sqlite3 tool failed: %s %s\n", qPrintable(tool.errorString()),
                     tool.readAllStandardError().constData());
        std::exit(1);
    }
}

// The lines of a file: its rows, as no field of the benchmark's table holds a line break.
qint64 CountLines(const QString& file) {
    QFile out(file);
    if (!out.open(QIODevice::ReadOnly))
        return -1;
    qint64 lines = 0;
    while (!out.atEnd()) {
        const QByteArray block = out.read(1 << 20);
        lines += block.count('\n');
    }
    return lines;
}

QString CreateDatabase(sandbox::SandboxProvider& provider, const QString& name) {
    DatabaseDef def;
    def.name = name;
    provider.createDatabase(def, {}, {});
    return name;
}

// Reads what a table pane shows of one table: every child of every kind.
int ReadChildren(Table& table) {
    return table.Columns().Count() + table.Indexes().Count() + table.Checks().Count() +
           table.Triggers().Count() + table.ForeignKeys().Count();
}

// One line of the calls-per-action table: the calls of the action for a small and a large
// selection, and of the object-at-a-time reading beside it.
struct PaneLine {
    QString action;
    int small = 0, large = 0;
    qint64 calls[2] = {0, 0};
    qint64 oneAtATime[2] = {0, 0};
    qint64 largeMs = 0;
};

void PrintPaneTable(const QList<PaneLine>& lines) {
    std::printf("\nprovider calls per action (one pane refresh), small and large selection:\n");
    std::printf("  %-34s %9s %9s   %-27s %8s\n", "action", "small", "large", "one object at a time",
                "large ms");
    for (const PaneLine& line : lines) {
        const QString small = QStringLiteral("%1: %2").arg(line.small).arg(line.calls[0]);
        const QString large = QStringLiteral("%1: %2").arg(line.large).arg(line.calls[1]);
        const QString single =
            QStringLiteral("%1 / %2").arg(line.oneAtATime[0]).arg(line.oneAtATime[1]);
        std::printf("  %-34s %9s %9s   %-27s %8lld\n", qPrintable(line.action), qPrintable(small),
                    qPrintable(large), qPrintable(single), static_cast<long long>(line.largeMs));
    }
    std::printf("  (\"n: c\" = c calls for n selected objects)\n");
}

// 50 logins, each mapped to a user of another name in each of `databases` and a member of a
// role there, written through the provider.
QStringList MakeLogins(sandbox::SandboxProvider& provider, const QStringList& databases) {
    QStringList logins;
    for (int i = 1; i <= 50; ++i) {
        LoginDef login;
        login.name = QStringLiteral("benchlogin%1").arg(i);
        login.password = QStringLiteral("Bench#%1pw").arg(i);
        provider.createLogin(login);
        logins << login.name;
    }
    for (const QString& database : databases) {
        DatabaseRoleDef role;
        role.name = QStringLiteral("Readers");
        provider.createDatabaseRole(database, role);
        for (const QString& login : logins) {
            UserDef user;
            user.name = QStringLiteral("u_") + login;
            user.login = login;
            provider.createUser(database, user);
            provider.addRoleMember(ObjectKind::DatabaseRole, {database, {}, role.name, {}, {}},
                                   user.name);
        }
    }
    return logins;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const bool dataTables = arguments.contains(QStringLiteral("--data-tables"));
    const qsizetype roundsAt = arguments.indexOf(QStringLiteral("--rounds"));
    const int rounds = roundsAt > 0 ? std::max(1, arguments.value(roundsAt + 1).toInt()) : 3;
    QTemporaryDir dir;
    qputenv("VORN_HOME", dir.path().toUtf8());
    auto sandboxProvider = std::make_shared<sandbox::SandboxProvider>(dir.filePath("sandbox"));
    auto counting = std::make_shared<CountingProvider>(sandboxProvider);
    auto server = std::make_shared<SQLServer>(counting);
    QElapsedTimer timer;
    timer.start();
    server->Connect(QStringLiteral("sandbox"), QStringLiteral("sa"), {});
    std::printf("first connection (creates master and the sample): %lld ms\n",
                static_cast<long long>(timer.elapsed()));

    struct Size {
        QString database;
        int tables;
    };
    const Size sizes[] = {{QStringLiteral("Bench1k"), 1000}, {QStringLiteral("Bench20k"), 20000}};
    for (const Size& size : sizes) {
        CreateDatabase(*sandboxProvider, size.database);
        timer.restart();
        FillCatalog(*sandboxProvider, size.database, size.tables, dataTables);
        std::printf("catalog of %d tables x %d columns written in %lld ms\n", size.tables, Columns,
                    static_cast<long long>(timer.elapsed()));
    }

    server->Databases().Refresh();
    for (const Size& size : sizes) {
        const auto database = server->Databases().Item(size.database);
        counting->reset();
        timer.restart();
        const int count = database->Tables().Count();
        std::printf("fill Tables of %s: %d tables, %lld provider calls, %lld ms\n",
                    qPrintable(size.database), count, static_cast<long long>(counting->calls()),
                    static_cast<long long>(timer.elapsed()));
    }

    const auto big = server->Databases().Item(QStringLiteral("Bench20k"));
    Collection<Table>& tables = big->Tables();
    counting->reset();
    timer.restart();
    int columns = 0;
    for (int i = 0; i < 100; ++i)
        columns += tables.Item(1 + i * (tables.Count() / 100))->Columns().Count();
    std::printf("columns of 100 tables: %d columns, %lld provider calls, %lld ms\n", columns,
                static_cast<long long>(counting->calls()), static_cast<long long>(timer.elapsed()));

    QList<PaneLine> pane;
    QElapsedTimer paneTimer;

    // Table pane: the children of 1 and of 100 selected tables.
    {
        PaneLine line{QStringLiteral("table pane: children of N tables"), 1, 100};
        for (int round = 0; round < 2; ++round) {
            const int n = round == 0 ? line.small : line.large;
            tables.Refresh();
            tables.Count();
            QList<std::shared_ptr<Table>> selection;
            for (int i = 0; i < n; ++i)
                selection << tables.Item(QStringLiteral("Table%1").arg(1 + i * 200));
            counting->reset();
            paneTimer.restart();
            Table::LoadChildren(selection);
            for (const auto& table : selection)
                ReadChildren(*table);
            line.calls[round] = counting->calls();
            if (round == 1)
                line.largeMs = paneTimer.elapsed();
            // For contrast: the same tables, each collection reading itself.
            for (const auto& table : selection)
                table->Refresh();
            counting->reset();
            for (const auto& table : selection)
                ReadChildren(*table);
            line.oneAtATime[round] = counting->calls();
        }
        pane << line;
    }

    // Login pane: 1 and 50 logins, each a user in 10 databases.
    {
        QStringList databases{QStringLiteral("Bench1k"), QStringLiteral("Bench20k")};
        for (int i = 1; i <= 8; ++i)
            databases << CreateDatabase(*sandboxProvider, QStringLiteral("BenchLogins%1").arg(i));
        timer.restart();
        const QStringList logins = MakeLogins(*sandboxProvider, databases);
        std::printf("50 logins as users of 10 databases written in %lld ms\n",
                    static_cast<long long>(timer.elapsed()));
        server->Databases().Refresh();
        server->Logins().Refresh();
        const auto current = server->Databases().Item(QStringLiteral("Bench20k"));
        PaneLine line{QStringLiteral("login pane: N logins x 10 databases"), 1, 50};
        for (int round = 0; round < 2; ++round) {
            const int n = round == 0 ? line.small : line.large;
            server->Logins().Refresh();
            server->ServerRoles().Refresh();
            counting->reset();
            paneTimer.restart();
            // The logins and server roles read afresh, then properties (the collection's
            // members), DB user (one mapping list), server roles (each fixed role's members)
            // and database roles (one list over all databases).
            int cells = 0;
            const QHash<QString, QString> users = current->LoginUsers();
            for (int i = 0; i < n; ++i) {
                const auto login = server->Logins().Item(logins.at(i));
                cells += login->Type() + login->DefaultDatabase().size() +
                         users.value(login->Name()).size();
            }
            for (const auto& role : server->ServerRoles())
                cells += role->EnumServerRoleMember().Rows();
            cells += server->EnumLoginDatabaseRoles().Rows();
            line.calls[round] = counting->calls();
            if (round == 1)
                line.largeMs = paneTimer.elapsed();
            // For contrast: per login its user name, its server roles, and the member list of
            // every role of every database (what a scan per login costs).
            for (const auto& database : server->Databases())
                database->DatabaseRoles().Count();
            counting->reset();
            for (int i = 0; i < n; ++i) {
                const auto login = server->Logins().Item(logins.at(i));
                cells += login->GetUserName(current->Name()).size();
                cells += login->ListMembers().Rows();
                for (const auto& database : server->Databases())
                    for (const auto& role : database->DatabaseRoles())
                        if (!role->AppRole())
                            cells += role->EnumDatabaseRoleMember().Rows();
            }
            line.oneAtATime[round] = counting->calls();
            if (cells < 0)
                std::printf("unreachable\n");
        }
        pane << line;
    }

    // Selecting 1,000 of the 20,000 tables by name, with their children.
    {
        PaneLine line{QStringLiteral("select N of 20,000 tables by name"), 1, 1000};
        for (int round = 0; round < 2; ++round) {
            const int n = round == 0 ? line.small : line.large;
            tables.Refresh();
            tables.Count();
            counting->reset();
            paneTimer.restart();
            QList<std::shared_ptr<Table>> selection;
            for (int i = 0; i < n; ++i)
                selection << tables.Item(QStringLiteral("Table%1").arg(20000 - i * 19));
            Table::LoadChildren(selection);
            for (const auto& table : selection)
                ReadChildren(*table);
            line.calls[round] = counting->calls();
            if (round == 1)
                line.largeMs = paneTimer.elapsed();
            for (const auto& table : selection)
                table->Refresh();
            counting->reset();
            for (const auto& table : selection)
                ReadChildren(*table);
            line.oneAtATime[round] = counting->calls();
        }
        pane << line;
    }
    PrintPaneTable(pane);
    for (const PaneLine& line : pane)
        if (line.calls[0] != line.calls[1]) {
            std::fprintf(stderr, "%s: the calls grow with the selection\n",
                         qPrintable(line.action));
            return 1;
        }

    const auto exported = tables.Item(QStringLiteral("Table1"));
    FillRows(*sandboxProvider, QStringLiteral("Bench20k"), QStringLiteral("Table1"));
    const QString dataFile = sandboxProvider->databaseDb(QStringLiteral("Bench20k")).path();
    const QString toolSelect = QStringLiteral("SELECT * FROM %1 ORDER BY rowid")
                                   .arg(SqliteDb::quoteIdentifier(sandbox::DataTableName(
                                       QStringLiteral("dbo"), QStringLiteral("Table1"))));

    struct Format {
        const char* name;
        int type;
        const char* toolMode;
        Export ours;
        Export tool;
    };
    Format formats[] = {{"CSV", DataFileType::CommaDelimited, "-csv", {}, {}},
                        {"tab-delimited", DataFileType::TabDelimited, "-tabs", {}, {}}};
    // Rounds alternate between the sides so that a busy machine slows them alike.
    for (int r = 0; r < rounds; ++r) {
        for (Format& format : formats) {
            BulkCopy copy;
            copy.SetDataFilePath(dir.filePath(QStringLiteral("ours.txt")));
            copy.SetDataFileType(format.type);
            counting->reset();
            timer.restart();
            const qint64 rows = exported->ExportData(copy);
            const qint64 ourNs = timer.nsecsElapsed();
            format.ours.keep(rows, ourNs, counting->calls(), QFileInfo(copy.DataFilePath()).size());
            QFile::remove(copy.DataFilePath());

            const QString toolFile = dir.filePath(QStringLiteral("tool.txt"));
            timer.restart();
            RunTool(format.toolMode, dataFile, toolSelect, toolFile);
            const qint64 toolNs = timer.nsecsElapsed();
            format.tool.keep(CountLines(toolFile), toolNs, 0, QFileInfo(toolFile).size());
            QFile::remove(toolFile);
        }
    }
    for (const Format& format : formats) {
        if (format.ours.rows != ExportRows || format.tool.rows != ExportRows) {
            std::fprintf(stderr, "%s export: %lld rows, sqlite3: %lld rows, expected %d\n",
                         format.name, static_cast<long long>(format.ours.rows),
                         static_cast<long long>(format.tool.rows), ExportRows);
            return 1;
        }
        std::printf("%s export of %lld rows x %d columns, best of %d:\n", format.name,
                    static_cast<long long>(format.ours.rows), Columns, rounds);
        std::printf("  ours, %lld provider call(s): %7.1f ms  %9.0f rows/s  %.1f MB\n",
                    static_cast<long long>(format.ours.calls), format.ours.ms(),
                    format.ours.rowsPerSecond(), format.ours.bytes / 1048576.0);
        std::printf("  partner, sqlite3 %-6s   %7.1f ms  %9.0f rows/s  %.1f MB\n", format.toolMode,
                    format.tool.ms(), format.tool.rowsPerSecond(), format.tool.bytes / 1048576.0);
        std::printf("  time ours/sqlite3: %.2f\n", format.ours.ms() / format.tool.ms());
    }
    return 0;
}
