#include "CliFixture.h"

#include "cli/CreationOrder.h"
#include "cli/ScriptFiles.h"
#include "core/SettingsKeys.h"
#include "core/vnStorage.h"
#include "server/BulkCopy.h"
#include "server/Database.h"
#include "server/SQLServer.h"
#include "server/Table.h"
#include "server/sandbox/SandboxProvider.h"
#include "server/sandbox/SandboxSchema.h"
#include "server/script/ScriptFlags.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>

namespace vorn::test {
namespace {

QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QMap<QString, QByteArray> FolderContents(const QString& folder) {
    QMap<QString, QByteArray> contents;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        QFile file(QDir(folder).filePath(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        contents.insert(name, file.readAll());
    }
    return contents;
}

TEST_F(CliTest, ScriptingTheSampleIntoAFolderTwiceGivesIdenticalFiles) {
    const QString first = file(QStringLiteral("first"));
    const QString second = file(QStringLiteral("second/deeper"));
    const QStringList flags = {QStringLiteral("--flags"),
                               QStringLiteral("indexes,constraints,triggers,headers")};
    const CliRun a = Cli(QStringList{QStringLiteral("script")} +
                         Sample(flags + QStringList{QStringLiteral("--dir"), first}));
    ASSERT_EQ(a.exitCode, 0) << a.err.toStdString();
    const CliRun b = Cli(QStringList{QStringLiteral("script")} +
                         Sample(flags + QStringList{QStringLiteral("--dir"), second}));
    ASSERT_EQ(b.exitCode, 0) << b.err.toStdString();
    const auto one = FolderContents(first);
    EXPECT_EQ(one, FolderContents(second));
    // Every kind of the sample, in creation order, one file each.
    EXPECT_TRUE(one.contains(QStringLiteral("06-table-dbo.Books.sql")))
        << one.keys().join(' ').toStdString();
    EXPECT_TRUE(one.contains(QStringLiteral("07-view-dbo.BookList.sql")));
    EXPECT_TRUE(std::any_of(one.keyBegin(), one.keyEnd(), [](const QString& name) {
        return name.startsWith(QStringLiteral("08-stored-procedure-"));
    }));
    EXPECT_TRUE(one.value(QStringLiteral("06-table-dbo.Books.sql")).contains("CREATE TABLE"));
    // One file per object, and the list of the order they run in.
    EXPECT_TRUE(one.contains(QStringLiteral("run-order.txt")));
    EXPECT_TRUE(a.err.contains(QStringLiteral("%1 objects scripted").arg(one.size() - 1)));

    // Scripting into the folder again removes the script of an object that is gone, and only
    // files named the way it names them.
    WriteTextFile(QDir(first).filePath(QStringLiteral("06-table-dbo.Gone.sql")),
                  QStringLiteral("x"));
    WriteTextFile(QDir(first).filePath(QStringLiteral("README.sql")), QStringLiteral("kept"));
    ASSERT_EQ(Cli(QStringList{QStringLiteral("script")} +
                  Sample(flags + QStringList{QStringLiteral("--dir"), first}))
                  .exitCode,
              0);
    auto again = FolderContents(first);
    EXPECT_EQ(again.take(QStringLiteral("README.sql")), "kept");
    EXPECT_EQ(again, one);

    // One kind, one name, into one file.
    const QString single = file(QStringLiteral("books.sql"));
    const CliRun c =
        Cli(QStringList{QStringLiteral("script")} +
            Sample({QStringLiteral("--kind"), QStringLiteral("tables"), QStringLiteral("--name"),
                    QStringLiteral("dbo.book*"), QStringLiteral("-o"), single}));
    ASSERT_EQ(c.exitCode, 0) << c.err.toStdString();
    const QString text = ReadTextFile(single);
    EXPECT_TRUE(text.contains(QStringLiteral("[Books]"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("CREATE VIEW")));
}

// Without --flags the command scripts as the windows do, from the stored Script Options and the
// "brackets in DDL" box; --flags stands for both.
TEST_F(CliTest, ScriptTakesTheStoredScriptOptionsUnlessFlagsAreGiven) {
    {
        TvnStorage storage;
        storage.Write(Settings::ScriptOptionSetting,
                      ScriptFlag::PrimaryObject | ScriptFlag::OwnerQualify);
        storage.Write(Settings::ExcludeBracketsInDdl, true);
        storage.UpdateFile();
    }
    const auto script = [&](const QStringList& more) {
        const CliRun run =
            Cli(QStringList{QStringLiteral("script")} +
                Sample(QStringList{QStringLiteral("--kind"), QStringLiteral("table"),
                                   QStringLiteral("--name"), QStringLiteral("Books")} +
                       more));
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        return QString::fromUtf8(run.out);
    };
    const QString stored = script({});
    EXPECT_TRUE(stored.contains(QStringLiteral("CREATE TABLE dbo.Books"))) << stored.toStdString();
    EXPECT_FALSE(stored.contains(QLatin1Char('[')));
    const QString given = script({QStringLiteral("--flags"), QStringLiteral("create")});
    EXPECT_TRUE(given.contains(QStringLiteral("CREATE TABLE [Books]"))) << given.toStdString();
    const QString named =
        script({QStringLiteral("--flags"), QStringLiteral("owner-qualify,no-brackets")});
    EXPECT_EQ(named, stored);
}

TEST(CliScriptFiles, NamesAreSafeForAnyObjectNameAndFlagsReadByName) {
    const QList<QPair<QString, QString>> cases = {
        {QStringLiteral("Books"), QStringLiteral("Books")},
        {QStringLiteral("../etc/passwd"), QStringLiteral("%2E%2E%2Fetc%2Fpasswd")},
        {QStringLiteral(".."), QStringLiteral("%2E%2E")},
        {QStringLiteral("a b.c"), QStringLiteral("a%20b%2Ec")},
        {QStringLiteral("Zoë"), QStringLiteral("Zo%C3%AB")},
        {QStringLiteral("100%"), QStringLiteral("100%25")},
        {QString(), QStringLiteral("%00")},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(cli::SafeFileNamePart(name), expected) << name.toStdString();
    const QString longName(300, QLatin1Char('x'));
    const QString cut = cli::SafeFileNamePart(longName);
    EXPECT_LE(cut.size(), 120);
    EXPECT_NE(cut, cli::SafeFileNamePart(longName + QLatin1Char('y')));

    const QList<QPair<QString, std::optional<cli::ScriptChoice>>> flags = {
        {QStringLiteral("drops, existence-check"),
         cli::ScriptChoice{
             ScriptFlag::PrimaryObject | ScriptFlag::Drops | ScriptFlag::ExistenceCheck, false}},
        {QStringLiteral("0x2004"), cli::ScriptChoice{0x2004, false}},
        {QStringLiteral("no-brackets"), cli::ScriptChoice{ScriptFlag::PrimaryObject, true}},
        {QStringLiteral("0x2000+no-brackets+headers"),
         cli::ScriptChoice{0x2000 | ScriptFlag::Headers, true}},
        {QStringLiteral("indexes+bogus"), std::nullopt},
        {QStringLiteral("-4"), std::nullopt},
    };
    for (const auto& [text, expected] : flags)
        EXPECT_EQ(cli::ParseScriptFlags(text), expected) << text.toStdString();
}

TEST(CliCreationOrder, ObjectsFollowWhatTheyReferenceAndCyclesBreakAtTheirLowestMember) {
    struct Case {
        const char* what;
        int count;
        QList<QSet<int>> references;
        QList<int> order;
        QSet<int> deferred;
    };
    const QList<Case> cases = {
        {"name order where nothing refers", 3, {{}, {}, {}}, {0, 1, 2}, {}},
        {"a reference to a later name", 3, {{2}, {}, {}}, {1, 2, 0}, {}},
        {"self references and strangers ignored", 2, {{0, 7}, {-1}}, {0, 1}, {}},
        {"a chain", 3, {{1}, {2}, {}}, {2, 1, 0}, {}},
        {"a two-table cycle", 2, {{1}, {0}}, {0, 1}, {0}},
        // 0 only waits on the cycle of 1 and 2: the cycle is broken at 1, 0 keeps its key.
        {"waiting on a cycle", 3, {{1}, {2}, {1}}, {1, 0, 2}, {1}},
    };
    for (const Case& c : cases) {
        const cli::CreationOrder got = cli::OrderByReferences(c.count, c.references);
        EXPECT_EQ(got.order, c.order) << c.what;
        EXPECT_EQ(got.deferred, c.deferred) << c.what;
    }
}

// The model's export (what the export dialog calls) writes the format its bulk copy names, as the
// command line does: unicode as UTF-16LE of the char file, native as length-prefixed values.
TEST_F(CliTest, TheModelsExportWritesTheFormatItsBulkCopyNames) {
    const auto server =
        std::make_shared<SQLServer>(std::make_shared<sandbox::SandboxProvider>(m_sandbox));
    server->Connect(QStringLiteral("sandbox"), QStringLiteral("sa"), {});
    const auto books = server->Databases()
                           .Item(sandbox::SandboxProvider::SampleDatabaseName())
                           ->Tables()
                           .Item(QStringLiteral("Books"), QStringLiteral("dbo"));
    const QList<QPair<QString, ExportFormat>> formats = {
        {QStringLiteral("char"), ExportFormat::Char},
        {QStringLiteral("unicode"), ExportFormat::Unicode},
        {QStringLiteral("native"), ExportFormat::Native},
    };
    QMap<QString, QByteArray> written;
    for (const auto& [name, format] : formats) {
        BulkCopy copy;
        copy.SetDataFilePath(file(QStringLiteral("model-%1.dat").arg(name)));
        copy.SetFormat(format);
        EXPECT_GT(books->ExportData(copy), 0) << name.toStdString();
        written.insert(name, ReadBytes(copy.DataFilePath()));
    }
    server->DisConnect();
    const QString charText = QString::fromUtf8(written.value(QStringLiteral("char")));
    ASSERT_TRUE(charText.contains(QStringLiteral("\r\n")));
    EXPECT_EQ(written.value(QStringLiteral("unicode")),
              QByteArray(reinterpret_cast<const char*>(charText.utf16()), charText.size() * 2));
    const QByteArray native = written.value(QStringLiteral("native"));
    EXPECT_FALSE(native.contains("\r\n"));
    EXPECT_TRUE(native.startsWith(QByteArray("\x04\0\0\0", 4)) ||
                native.startsWith(QByteArray("\x08\0\0\0", 4)))
        << native.left(8).toHex().toStdString();
}

// A table of `rows` rows (Id, and Label "row, <Id>" or NULL every tenth), made through the
// sandbox and filled by SQLite itself.
void MakeNumberedTable(const QString& folder, const QString& name, int rows) {
    auto sandbox = std::make_shared<sandbox::SandboxProvider>(folder);
    SQLServer server(sandbox);
    server.Connect(QStringLiteral("sandbox"), QStringLiteral("sa"), {});
    const QString db = sandbox::SandboxProvider::SampleDatabaseName();
    TableDef table;
    table.name = name;
    table.owner = QStringLiteral("dbo");
    ColumnDef id;
    id.name = QStringLiteral("Id");
    id.datatype = QStringLiteral("int");
    ColumnDef label;
    label.name = QStringLiteral("Label");
    label.datatype = QStringLiteral("varchar");
    label.length = 40;
    label.allowNulls = true;
    sandbox->createTable(db, table, {id, label});
    sandbox->databaseDb(db).exec(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                       "%2) INSERT INTO %1 SELECT i, CASE WHEN i % 10 = 0 THEN NULL ELSE "
                       "'row, ' || i END FROM n")
            .arg(sandbox::SqliteDb::quoteIdentifier(
                sandbox::DataTableName(QStringLiteral("dbo"), name)))
            .arg(rows));
    server.DisConnect();
}

TEST_F(CliTest, ExportsAMillionRowTableAndRowRanges) {
    MakeNumberedTable(m_sandbox, QStringLiteral("Million"), 1000000);
    const QString out = file(QStringLiteral("million.csv"));
    QElapsedTimer timer;
    timer.start();
    const CliRun run = Cli(QStringList{QStringLiteral("export")} +
                           Sample({QStringLiteral("--table"), QStringLiteral("dbo.Million"),
                                   QStringLiteral("-o"), out}));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.err.trimmed(), QStringLiteral("1000000 rows exported to %1").arg(out));
    QFile written(out);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    qint64 lines = 0;
    QByteArray last;
    QByteArray first;
    while (!written.atEnd()) {
        last = written.readLine();
        if (lines++ == 0)
            first = last;
    }
    EXPECT_EQ(lines, 1000000);
    EXPECT_EQ(first, "1,\"row, 1\"\r\n");
    EXPECT_EQ(last, "1000000,\r\n");
    EXPECT_EQ(QDir(m_home->path()).entryList({QStringLiteral("million*")}, QDir::Files),
              QStringList{QStringLiteral("million.csv")});

    // A range in tab-separated unicode; a failed export leaves the file it would replace.
    const QString range = file(QStringLiteral("range.txt"));
    const CliRun part = Cli(
        QStringList{QStringLiteral("export")} +
        Sample({QStringLiteral("--table"), QStringLiteral("Million"), QStringLiteral("--format"),
                QStringLiteral("unicode"), QStringLiteral("--delimiter"), QStringLiteral("tab"),
                QStringLiteral("--row-delimiter"), QStringLiteral("lf"),
                QStringLiteral("--first-row"), QStringLiteral("9"), QStringLiteral("--last-row"),
                QStringLiteral("10"), QStringLiteral("-o"), range}));
    ASSERT_EQ(part.exitCode, 0) << part.err.toStdString();
    QFile rangeFile(range);
    ASSERT_TRUE(rangeFile.open(QIODevice::ReadOnly));
    const QByteArray bytes = rangeFile.readAll();
    EXPECT_EQ(
        QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2),
        QStringLiteral("9\trow, 9\n10\t\n"));
}

// `run` streams a result: a large one prints in csv exactly as the whole result would, across
// the writer's chunks.
TEST_F(CliTest, RunPrintsALargeResultAsCsvRowByRow) {
    constexpr int kRows = 30000;
    MakeNumberedTable(m_sandbox, QStringLiteral("Numbered"), kRows);
    QByteArray expected = "Id,Label\n";
    for (int i = 1; i <= kRows; ++i)
        expected += QByteArray::number(i) +
                    (i % 10 == 0 ? QByteArray(",\n") : ",\"row, " + QByteArray::number(i) + "\"\n");
    const CliRun run = Cli(QStringList{QStringLiteral("run")} +
                           Sample({QStringLiteral("-Q"),
                                   QStringLiteral("SELECT Id, Label FROM dbo.Numbered ORDER BY Id"),
                                   QStringLiteral("--format"), QStringLiteral("csv")}));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.size(), expected.size());
    EXPECT_TRUE(run.out == expected);
    EXPECT_TRUE(run.err.contains(QStringLiteral("(%1 rows)").arg(kRows)));
}

} // namespace
} // namespace vorn::test
