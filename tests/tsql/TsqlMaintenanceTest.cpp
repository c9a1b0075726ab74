// Maintenance, space, bindings, system procedures and export through the T-SQL provider.
#include "TsqlFixture.h"
#include "core/Errors.h"

#include <QFile>
#include <QTemporaryDir>

namespace vorn::tsql::test {
namespace {

class TsqlMaintenanceTest : public TsqlFixture {};

const ObjectRef kOrders{
    QStringLiteral("Sales"), QStringLiteral("dbo"), QStringLiteral("Orders"), {}, {}};

TEST_F(TsqlMaintenanceTest, DbccReportsComeBackAsTheOperationsText) {
    connect(8);
    const QList<Diagnostic> report = {
        {"01000", 2536, "DBCC results for 'Orders'."},
        {"01000", 2593, "There are 2155 rows in 31 pages for object 'Orders'."},
        {"01000", 2528,
         "DBCC execution completed. If DBCC printed error messages, contact your system "
         "administrator."}};
    script->answer(QStringLiteral("DBCC CHECKTABLE"), QList<SessionScript::Result>{}, report);
    const QString text = provider.maintain(ObjectKind::Table, kOrders, Maintenance::CheckTable);
    EXPECT_EQ(text, "DBCC results for 'Orders'.\nThere are 2155 rows in 31 pages for object "
                    "'Orders'.\nDBCC execution completed. If DBCC printed error messages, contact "
                    "your system administrator.");
    // The table's name reaches DBCC as a value, quoted on the server.
    EXPECT_EQ(script->lastCall().parameters, QVariantList{QStringLiteral("[dbo].[Orders]")});
    EXPECT_TRUE(script->lastCall().text.startsWith("EXEC [Sales].dbo.sp_executesql N'"));
}

TEST_F(TsqlMaintenanceTest, RebuildsAndStatisticsByVersion) {
    const ObjectRef index{QStringLiteral("Sales"),
                          {},
                          QStringLiteral("IX_customer"),
                          QStringLiteral("dbo"),
                          QStringLiteral("Orders")};
    for (const int major : {8, 12}) {
        SCOPED_TRACE(major);
        connect(major);
        script->answer(QStringLiteral("sp_executesql"), QList<SessionScript::Result>{});
        provider.maintain(ObjectKind::Table, kOrders, Maintenance::RebuildIndexes, {0, 80});
        const QString rebuild = InnerStatement(script->lastCall().text);
        if (major == 8) {
            EXPECT_TRUE(rebuild.contains("DBCC DBREINDEX")) << rebuild.toStdString();
            EXPECT_EQ(script->lastCall().parameters,
                      (QVariantList{QStringLiteral("[dbo].[Orders]"), 80}));
        } else {
            EXPECT_EQ(rebuild, "ALTER INDEX ALL ON [dbo].[Orders] REBUILD WITH (FILLFACTOR = 80);");
        }
        provider.maintain(ObjectKind::Index, index, Maintenance::RebuildIndex);
        if (major > 8) {
            EXPECT_EQ(InnerStatement(script->lastCall().text),
                      "ALTER INDEX [IX_customer] ON [dbo].[Orders] REBUILD;");
        }
        provider.maintain(ObjectKind::Index, index, Maintenance::UpdateStatistics);
        EXPECT_EQ(InnerStatement(script->lastCall().text),
                  "UPDATE STATISTICS [dbo].[Orders] [IX_customer];");
        provider.maintain(ObjectKind::Table, kOrders, Maintenance::Truncate);
        EXPECT_EQ(InnerStatement(script->lastCall().text), "TRUNCATE TABLE [dbo].[Orders];");
    }
    EXPECT_THROW(
        provider.maintain(ObjectKind::Table, kOrders, Maintenance::RebuildIndexes, {0, 101}),
        EOleException);
}

TEST_F(TsqlMaintenanceTest, ReadsADatabasesSpaceFromPages) {
    connect(16);
    script->answer(
        QStringLiteral("sys.allocation_units"),
        {"data_file_pages", "log_file_pages", "reserved_pages", "data_pages", "used_pages"},
        {{1280.0, 256.0, 400.0, 300.0, 360.0}});
    const DatabaseSpace space = provider.databaseSpace(QStringLiteral("Sales"));
    EXPECT_DOUBLE_EQ(space.sizeMB, 12.0);
    EXPECT_DOUBLE_EQ(space.dataSpaceUsedKB, 2400.0);
    EXPECT_DOUBLE_EQ(space.indexSpaceUsedKB, 480.0);
    EXPECT_DOUBLE_EQ(space.spaceAvailableMB, 880.0 / 128.0);
}

TEST_F(TsqlMaintenanceTest, BindsThroughTheLowerCaseProceduresWithNamesAsValues) {
    connect(15);
    script->answer(QStringLiteral("sp_executesql"), QList<SessionScript::Result>{});
    const ObjectRef rule{
        QStringLiteral("Sales"), QStringLiteral("dbo"), QStringLiteral("Phone.Rule"), {}, {}};
    provider.bindToColumn(ObjectKind::Rule, rule, kOrders, QStringLiteral("phone"));
    EXPECT_EQ(InnerStatement(script->lastCall().text),
              "EXEC sp_bindrule @object, @target, @futureonly;");
    // A name holding a dot stays one part: bracketed inside the value.
    EXPECT_EQ(script->lastCall().parameters,
              (QVariantList{QStringLiteral("[dbo].[Phone.Rule]"),
                            QStringLiteral("[dbo].[Orders].[phone]"), QVariant()}));
    provider.unbindFromDatatype(ObjectKind::Default, QStringLiteral("Sales"),
                                QStringLiteral("Phone"), true);
    EXPECT_EQ(InnerStatement(script->lastCall().text),
              "EXEC sp_unbindefault @target, @futureonly;");
    EXPECT_EQ(script->lastCall().parameters,
              (QVariantList{QStringLiteral("[Phone]"), QStringLiteral("futureonly")}));
    provider.unbindFromColumn(ObjectKind::Rule, kOrders, QStringLiteral("phone"));
    EXPECT_EQ(InnerStatement(script->lastCall().text), "EXEC sp_unbindrule @target, @futureonly;");
}

TEST_F(TsqlMaintenanceTest, RunsASystemProcedureWithItsValuesAsParameters) {
    connect(16);
    script->answer(QStringLiteral("sp_executesql"), QList<SessionScript::Result>{});
    provider.execStoredProc(QStringLiteral("Sales"), QStringLiteral("sp_changeobjectowner"),
                            {QStringLiteral("dbo.Orders"), QStringLiteral("x'; --")});
    const SessionScript::Call call = script->lastCall();
    EXPECT_EQ(InnerStatement(call.text), "EXEC [sp_changeobjectowner] @p1, @p2;");
    EXPECT_EQ(call.parameters,
              (QVariantList{QStringLiteral("dbo.Orders"), QStringLiteral("x'; --")}));
    EXPECT_TRUE(call.text.startsWith("EXEC [Sales].sys.sp_executesql N'"));
}

TEST_F(TsqlMaintenanceTest, ExportsRowsBcpStyleWithinTheRowRange) {
    connect(16);
    script->answer(QStringLiteral("SELECT * FROM [dbo].[Orders]"),
                   {"id", "customer", "paid", "placed", "blob", "note"},
                   {{1, "Ann", true, QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 60)),
                     QByteArray("\x01\xAB", 2), QVariant()},
                    {2, "Bob, Jr.", false, QDateTime(QDate(2024, 2, 3), QTime(4, 5, 6)),
                     QByteArray(), "say \"hi\""},
                    {3, "Cy", true, QVariant(), QVariant(), "x"}});
    QTemporaryDir dir;
    BulkCopyDef copy;
    copy.dataFilePath = dir.filePath(QStringLiteral("orders.csv"));
    EXPECT_EQ(provider.exportData(ObjectKind::Table, kOrders, copy), 3);
    QFile file(copy.dataFilePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "1,Ann,1,2024-01-02 03:04:05.060,01AB,\r\n"
                              "2,\"Bob, Jr.\",0,2024-02-03 04:05:06.000,,\"say \"\"hi\"\"\"\r\n"
                              "3,Cy,1,,,x\r\n");
    file.close();

    copy.dataFileType = DataFileType::SpecialDelimited;
    copy.columnDelimiter = QStringLiteral("|");
    copy.rowDelimiter = QStringLiteral("\n");
    copy.firstRow = 2;
    copy.lastRow = 2;
    EXPECT_EQ(provider.exportData(ObjectKind::Table, kOrders, copy), 1);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "2|Bob, Jr.|0|2024-02-03 04:05:06.000||say \"hi\"\n");
    EXPECT_TRUE(
        script->lastCall().text.startsWith("EXEC [Sales].sys.sp_executesql N'SELECT * FROM"));
    EXPECT_THROW(provider.exportData(ObjectKind::Index, kOrders, copy), EOleException);
}

} // namespace
} // namespace vorn::tsql::test
