#include "CliFixture.h"

#include "server/Database.h"
#include "server/SQLServer.h"
#include "server/sandbox/SandboxProvider.h"

#include <QDir>
#include <QFile>

namespace vorn::test {
namespace {

QMap<QString, QByteArray> FolderFiles(const QString& folder) {
    QMap<QString, QByteArray> contents;
    for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name)) {
        QFile file(QDir(folder).filePath(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        contents.insert(name, file.readAll());
    }
    return contents;
}

// Scripting a database into a folder and running the folder's scripts, in the order its
// run-order.txt gives, into a new database gives the same folder again. The sample gets what
// name order alone would create wrongly: a table whose foreign key references a later name, two
// tables referencing each other, and a view over a view of a later name.
TEST_F(CliTest, RunningAScriptedFolderIntoANewDatabaseReproducesTheObjects) {
    const CliRun setup =
        Cli(QStringList{QStringLiteral("run")} +
            Sample({QStringLiteral("-Q"),
                    QStringLiteral(
                        "CREATE TABLE dbo.Zone (Id int NOT NULL PRIMARY KEY, Name varchar(20))\n"
                        "GO\nCREATE TABLE dbo.Area (Id int NOT NULL PRIMARY KEY, ZoneId int "
                        "CONSTRAINT FK_Area_Zone REFERENCES dbo.Zone (Id))\n"
                        "GO\nCREATE TABLE dbo.Hen (Id int NOT NULL PRIMARY KEY, EggId int)\n"
                        "GO\nCREATE TABLE dbo.Egg (Id int NOT NULL PRIMARY KEY, HenId int "
                        "CONSTRAINT FK_Egg_Hen REFERENCES dbo.Hen (Id))\n"
                        "GO\nALTER TABLE dbo.Hen ADD CONSTRAINT FK_Hen_Egg FOREIGN KEY (EggId) "
                        "REFERENCES dbo.Egg (Id)\n"
                        "GO\nCREATE VIEW dbo.AllBooks AS SELECT * FROM dbo.BookList\n")}));
    ASSERT_EQ(setup.exitCode, 0) << setup.err.toStdString();

    const QStringList flags = {
        QStringLiteral("--flags"),
        QStringLiteral("owner-qualify,indexes,constraints,triggers,bindings")};
    const QString first = file(QStringLiteral("first"));
    const CliRun scripted = Cli(QStringList{QStringLiteral("script")} +
                                Sample(flags + QStringList{QStringLiteral("--dir"), first}));
    ASSERT_EQ(scripted.exitCode, 0) << scripted.err.toStdString();
    const QStringList runOrder = ReadTextFile(QDir(first).filePath(QStringLiteral("run-order.txt")))
                                     .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const auto at = [&](const char* name) { return runOrder.indexOf(QLatin1String(name)); };
    ASSERT_GE(at("06-table-dbo.Area.sql"), 0) << runOrder.join(' ').toStdString();
    EXPECT_GT(at("06-table-dbo.Area.sql"), at("06-table-dbo.Zone.sql"));
    EXPECT_GT(at("07-view-dbo.AllBooks.sql"), at("07-view-dbo.BookList.sql"));
    // Hen and Egg: the lower name is created without its key, which is added after all tables.
    const auto files = FolderFiles(first);
    EXPECT_FALSE(files.value(QStringLiteral("06-table-dbo.Egg.sql")).contains("FK_Egg_Hen"));
    EXPECT_TRUE(files.value(QStringLiteral("06-table-dbo.Hen.sql")).contains("FK_Hen_Egg"));
    EXPECT_TRUE(
        files.value(QStringLiteral("06-table-dbo.Egg.foreign-keys.sql")).contains("FK_Egg_Hen"));
    EXPECT_GT(at("06-table-dbo.Egg.foreign-keys.sql"), at("06-table-dbo.Zone.sql"));
    EXPECT_LT(at("06-table-dbo.Egg.foreign-keys.sql"), at("07-view-dbo.BookList.sql"));
    EXPECT_EQ(runOrder.size() + 1, files.size());

    {
        // The sandbox takes no CREATE DATABASE statement: the new database comes from the model,
        // with the sample's file group its tables are placed on.
        SQLServer server(std::make_shared<sandbox::SandboxProvider>(m_sandbox));
        server.Connect(QStringLiteral("sandbox"), QStringLiteral("sa"), {});
        auto copied = std::make_shared<Database>();
        copied->SetName(QStringLiteral("Copied"));
        copied->NewDataFiles() << DBFileDef{"Copied", {}, {}, 3, -1, 10, 1, false}
                               << DBFileDef{"Copied_2", {}, "ARCHIVE", 3, -1, 10, 1, false};
        copied->NewLogFiles() << DBFileDef{"Copied_log", {}, {}, 3, -1, 10, 1, false};
        server.Databases().Add(copied);
        server.DisConnect();
    }
    for (const QString& name : runOrder) {
        const CliRun ran =
            Cli({QStringLiteral("run"), QStringLiteral("-r"), QStringLiteral("Sandbox (embedded)"),
                 QStringLiteral("-d"), QStringLiteral("Copied"), QStringLiteral("-i"),
                 QDir(first).filePath(name)});
        ASSERT_EQ(ran.exitCode, 0) << name.toStdString() << ": " << ran.err.toStdString();
    }

    const QString second = file(QStringLiteral("second"));
    const CliRun again =
        Cli(QStringList{QStringLiteral("script"), QStringLiteral("-r"),
                        QStringLiteral("Sandbox (embedded)"), QStringLiteral("-d"),
                        QStringLiteral("Copied"), QStringLiteral("--dir"), second} +
            flags);
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_EQ(FolderFiles(second), FolderFiles(first));
}

} // namespace
} // namespace vorn::test
