// Lists 20,000 tables in the data browser's table list (the list control over its row model,
// shown and painted) beside the provider's own fill of the Tables collection, then selects
// 1,000 of them and hands the live objects to a pane as GetSelectedObjects does, counting the
// provider calls for 1 and for 1,000 rows: the count must not grow with the selection.
//
//   bench_browser            (runs on the offscreen platform unless QT_QPA_PLATFORM is set)

#include "support/CountingProvider.h"

#include "browser/DMOVirtualStringTree.h"
#include "browser/ObjectListModel.h"
#include "server/Database.h"
#include "server/SQLServer.h"
#include "server/ServerObject.h"
#include "server/Table.h"
#include "server/sandbox/SandboxProvider.h"
#include "server/sandbox/SandboxSchema.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>

using namespace vorn;

namespace {

constexpr int Tables = 20000;
constexpr int Selected = 1000;

// Writes the catalog rows of `count` two-column tables in one transaction.
void FillCatalog(sandbox::SandboxProvider& provider, const QString& database, int count) {
    sandbox::SqliteDb& db = provider.databaseDb(database);
    sandbox::Transaction transaction(db);
    sqlite3_stmt* table = nullptr;
    sqlite3_prepare_v2(db.handle(),
                       "INSERT INTO sb_objects (name, owner, type, created, filegroup) VALUES "
                       "(?, 'dbo', 'U', '2024-01-01 00:00:00', 'PRIMARY')",
                       -1, &table, nullptr);
    for (int t = 1; t <= count; ++t) {
        const QByteArray name = QByteArray("Table") + QByteArray::number(t);
        sqlite3_bind_text(table, 1, name.constData(), static_cast<int>(name.size()),
                          SQLITE_TRANSIENT);
        if (sqlite3_step(table) != SQLITE_DONE) {
            std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db.handle()));
            std::exit(1);
        }
        sqlite3_reset(table);
    }
    sqlite3_finalize(table);
    transaction.commit();
}

// Selects every n-th row until `count` rows are selected.
void SelectRows(TDMOVirtualStringTree& tree, int count) {
    QItemSelection selection;
    const int rows = tree.model()->rowCount();
    const int step = std::max(1, rows / count);
    for (int i = 0; i < count; ++i) {
        const QModelIndex index = tree.model()->index(i * step, 0);
        selection.select(index, index);
    }
    tree.selectionModel()->select(selection,
                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    qputenv("VORN_HOME", dir.path().toUtf8());
    auto sandboxProvider = std::make_shared<sandbox::SandboxProvider>(dir.filePath("sandbox"));
    auto counting = std::make_shared<CountingProvider>(sandboxProvider);
    auto server = std::make_shared<SQLServer>(counting);
    server->Connect(QStringLiteral("sandbox"), QStringLiteral("sa"), {});
    DatabaseDef def;
    def.name = QStringLiteral("Bench20k");
    sandboxProvider->createDatabase(def, {}, {});
    FillCatalog(*sandboxProvider, def.name, Tables);
    server->Databases().Refresh();
    const auto database = server->Databases().Item(def.name);

    // The provider's own fill: the collection read again, as the list's refresh does.
    QElapsedTimer timer;
    counting->reset();
    timer.start();
    database->Tables().Refresh(true);
    const int count = database->Tables().Count();
    const qint64 providerMs = timer.elapsed();
    const qint64 providerCalls = counting->calls();
    std::printf("provider fill of Tables: %d tables, %lld calls, %lld ms\n", count,
                static_cast<long long>(providerCalls), static_cast<long long>(providerMs));

    // The tab: the same refresh through the list control, then the list shown and painted.
    TDMOVirtualStringTree tree(dnTable);
    tree.resize(265, 700);
    tree.SetDatabase(database);
    tree.show();
    QApplication::processEvents();
    counting->reset();
    timer.restart();
    tree.RefreshNodes();
    tree.repaint();
    QApplication::processEvents();
    const qint64 listMs = timer.elapsed();
    std::printf("list of tables shown: %d rows, %lld calls, %lld ms (provider fill %lld ms, "
                "time ours/provider fill %.2f)\n",
                tree.model()->rowCount(), static_cast<long long>(counting->calls()),
                static_cast<long long>(listMs), static_cast<long long>(providerMs),
                providerMs > 0 ? double(listMs) / double(providerMs) : 0.0);

    // The selection handed to a pane: the live objects fetched again by name.
    qint64 calls[2] = {0, 0};
    qint64 ms[2] = {0, 0};
    const int sizes[2] = {1, Selected};
    for (int round = 0; round < 2; ++round) {
        SelectRows(tree, sizes[round]);
        QList<std::shared_ptr<ServerObject>> objects;
        counting->reset();
        timer.restart();
        tree.GetSelectedObjects(objects);
        ms[round] = timer.elapsed();
        calls[round] = counting->calls();
        if (objects.size() != sizes[round]) {
            std::fprintf(stderr, "selected %d rows, got %lld objects\n", sizes[round],
                         static_cast<long long>(objects.size()));
            return 1;
        }
    }
    std::printf("selection of 1 / %d rows to live objects: %lld / %lld calls, %lld / %lld ms\n",
                Selected, static_cast<long long>(calls[0]), static_cast<long long>(calls[1]),
                static_cast<long long>(ms[0]), static_cast<long long>(ms[1]));
    if (calls[1] > calls[0]) {
        std::fprintf(stderr, "the provider calls grow with the selection\n");
        return 1;
    }
    if (listMs >= 1000)
        std::fprintf(stderr, "warning: the list took a second or more\n");
    return 0;
}
