// Builds sandbox databases of 1,000 and 20,000 tables (10 columns each) straight into the
// catalog (with --data-tables also every table's SQLite data table: SQLite's schema grows by a
// scan per CREATE TABLE, so that takes minutes for 20,000), then measures through the object model,
// with a provider that counts its calls: filling a database's Tables collection, reading the
// columns of 100 tables, and exporting a 100,000-row table with BulkCopy. Prints the figures; the
// calls of a collection fill must not grow with the number of tables.

#include "CountingProvider.h"

#include "server/BulkCopy.h"
#include "server/Column.h"
#include "server/Database.h"
#include "server/SQLServer.h"
#include "server/Table.h"
#include "server/sandbox/SandboxProvider.h"
#include "server/sandbox/SandboxSchema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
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
            if (c % 2 == 0)
                insert.bind(c, QByteArray("value ") + QByteArray::number(r * c));
            else
                insert.bind(c, static_cast<qint64>(r) * c);
        }
        insert.run();
    }
    transaction.commit();
}

QString CreateDatabase(sandbox::SandboxProvider& provider, const QString& name) {
    DatabaseDef def;
    def.name = name;
    provider.createDatabase(def, {}, {});
    return name;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bool dataTables = app.arguments().contains(QStringLiteral("--data-tables"));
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

    const auto exported = tables.Item(QStringLiteral("Table1"));
    FillRows(*sandboxProvider, QStringLiteral("Bench20k"), QStringLiteral("Table1"));
    BulkCopy copy;
    copy.SetDataFilePath(dir.filePath("export.txt"));
    copy.SetDataFileType(DataFileType::TabDelimited);
    counting->reset();
    timer.restart();
    const qint64 rows = exported->ExportData(copy);
    const qint64 ms = timer.elapsed();
    std::printf("export of %lld rows x %d columns: %lld provider calls, %lld ms (%.0f rows/s), "
                "%.1f MB written\n",
                static_cast<long long>(rows), Columns, static_cast<long long>(counting->calls()),
                static_cast<long long>(ms), ms > 0 ? rows * 1000.0 / ms : 0.0,
                QFileInfo(copy.DataFilePath()).size() / 1048576.0);
    return 0;
}
