// The T-SQL provider over the real FreeTDS ODBC driver against the scripted TDS peer: the data
// browser's path from the server to a table's columns and indexes, end to end once. The peer
// answers the catalog reads from tests/tds_peer/catalog.json; its log shows what the driver
// sent.

#include "data/ResolvedConnection.h"
#include "server/Column.h"
#include "server/Database.h"
#include "server/Index.h"
#include "server/SQLServer.h"
#include "server/Table.h"
#include "server/tsql/TsqlProvider.h"
#include "support/TdsPeer.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

using namespace vorn;
using vorn::test::TdsPeer;

class TsqlOverTds : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(peer.isRunning()) << peer.error().toStdString();
        SessionOptions options;
        options.odbcDriver = QStringLiteral("FreeTDS");
        options.loginTimeout = 10;
        options.queryTimeout = 20; // a driver that never answers fails the test, not the run
        // The registration names master; every catalog read must name its own database.
        auto provider = std::make_shared<tsql::TsqlProvider>(
            ResolveConnection(peer.oleDbConnectString(QString()), options));
        server = std::make_shared<SQLServer>(provider);
        server->Connect(QStringLiteral("TDSPEER"), peer.user(), peer.password());
    }

    // The lines the peer logged from `from` on that start with `prefix`.
    QStringList logged(const QString& prefix, qsizetype from = 0) {
        QStringList lines = peer.log().mid(from);
        lines.removeIf([&](const QString& line) { return !line.startsWith(prefix); });
        return lines;
    }

    TdsPeer peer;
    std::shared_ptr<SQLServer> server;
};

TEST_F(TsqlOverTds, BrowsesOneDatabaseDownToAColumnsAndIndexes) {
    EXPECT_EQ(server->VersionMajor(), 15);
    EXPECT_EQ(server->TrueLogin(), peer.user());

    const auto sales = server->Databases().Item(QStringLiteral("Sales"));
    // Bits arrive as bits: full-text is on for user databases only.
    EXPECT_TRUE(sales->IsFullTextEnabled());
    EXPECT_FALSE(server->Databases().Item(QStringLiteral("master"))->IsFullTextEnabled());
    EXPECT_TRUE(sales->IsOwner());

    const qsizetype before = peer.log().size();
    auto& tables = sales->Tables();
    ASSERT_EQ(tables.Count(), 2);
    EXPECT_EQ(tables.Item(1)->Owner(), QStringLiteral("dbo"));
    EXPECT_EQ(tables.Item(1)->ID(), 901578250);
    EXPECT_EQ(tables.Item(1)->FileGroup(), QStringLiteral("PRIMARY"));
    EXPECT_EQ(tables.Item(1)->CreateDate(), QStringLiteral("2024-02-29 13:45:30"));
    // Non-ASCII names come through whole, in and out.
    EXPECT_EQ(tables.Item(2)->Name(), QStringLiteral("Aufträge"));
    EXPECT_EQ(tables.Item(2)->Owner(), QStringLiteral("sales"));
    EXPECT_EQ(tables.Item(2)->TextFileGroup(), QString());

    const auto customers = tables.Item(QStringLiteral("Customers"), QStringLiteral("dbo"));
    auto& columns = customers->Columns();
    ASSERT_EQ(columns.Count(), 5);
    const auto id = columns.Item(1);
    EXPECT_EQ(id->Name(), QStringLiteral("CustomerID"));
    EXPECT_EQ(id->Datatype(), QStringLiteral("int"));
    EXPECT_TRUE(id->InPrimaryKey());
    EXPECT_FALSE(id->AllowNulls());
    EXPECT_TRUE(id->Identity());
    // decimal(38, 0) seed and increment read as whole numbers.
    EXPECT_EQ(id->IdentitySeed(), 1000);
    EXPECT_EQ(id->IdentityIncrement(), 5);
    EXPECT_EQ(id->NumericPrecision(), 10);
    EXPECT_EQ(columns.Item(2)->Length(), 100);
    // TYPE_NAME's NULL (a type the login may not see) reads as no name, not as text.
    EXPECT_EQ(columns.Item(3)->Datatype(), QString());
    EXPECT_TRUE(columns.Item(3)->AllowNulls());
    const auto street = columns.Item(4);
    EXPECT_EQ(street->Name(), QStringLiteral("Straße"));
    EXPECT_EQ(street->Length(), -1);
    EXPECT_EQ(street->Def().declaredDefaultName, QStringLiteral("DF_Customers_Straße"));
    // nvarchar(max) arrives in chunks of its own encoding.
    EXPECT_EQ(street->Def().declaredDefaultText, QStringLiteral("(N'Hauptstraße 1, 東京')"));
    EXPECT_EQ(columns.Item(5)->Default(), QStringLiteral("DefaultActive"));
    EXPECT_EQ(columns.Item(5)->DefaultOwner(), QStringLiteral("dbo"));

    auto& indexes = customers->Indexes();
    ASSERT_EQ(indexes.Count(), 2);
    const auto key = indexes.Item(1);
    EXPECT_EQ(key->Name(), QStringLiteral("PK_Customers"));
    EXPECT_EQ(key->Type(), IndexType::Clustered | IndexType::Unique | IndexType::PrimaryKey);
    EXPECT_EQ(key->IndexedColumns(), QStringList{QStringLiteral("CustomerID")});
    const auto byName = indexes.Item(2);
    EXPECT_EQ(byName->Type(), IndexType::PadIndex);
    EXPECT_EQ(byName->FillFactor(), 90);
    EXPECT_TRUE(byName->NoRecompute());
    EXPECT_EQ(byName->FileGroup(), QStringLiteral("PRIMARY"));
    EXPECT_EQ(byName->IndexedColumns(),
              (QStringList{QStringLiteral("Name"), QStringLiteral("Active")}));
    EXPECT_EQ(byName->Def().descending, (QList<bool>{false, true}));

    // What the driver sent: each read one prepared request (then its release) that runs the
    // statement through Sales' own sp_executesql, its values as parameters, never as literals.
    EXPECT_TRUE(logged(QStringLiteral("UNSCRIPTED"), before).isEmpty())
        << peer.log().join('\n').toStdString();
    EXPECT_TRUE(logged(QStringLiteral("BATCH "), before).isEmpty());
    const QStringList requests = logged(QStringLiteral("RPC sp_prepexec "), before);
    ASSERT_EQ(requests.size(), 3) << requests.join('\n').toStdString();
    const QStringList values = {QStringLiteral("?='', ?=''"),
                                QStringLiteral("?='[dbo].[Customers]'"),
                                QStringLiteral("?='[dbo].[Customers]'")};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(requests[i].contains(QStringLiteral("?=\"EXEC [Sales].sys.sp_executesql N'")))
            << requests[i].toStdString();
        EXPECT_TRUE(requests[i].endsWith(values[i])) << requests[i].toStdString();
    }
    EXPECT_EQ(logged(QStringLiteral("RPC sp_unprepare "), before).size(), 3);
    EXPECT_EQ(logged(QStringLiteral("IN Sales"), before),
              (QStringList{QStringLiteral("IN Sales @owner='', @name=''"),
                           QStringLiteral("IN Sales @table='[dbo].[Customers]'"),
                           QStringLiteral("IN Sales @table='[dbo].[Customers]'")}));
}

TEST_F(TsqlOverTds, ADatabaseTheServerDoesNotKnowRaisesItsError) {
    try {
        server->provider()->tables(QStringLiteral("Gone]; DROP TABLE x --"));
        FAIL() << "no error raised";
    } catch (const ESessionError& error) {
        EXPECT_EQ(error.nativeError(), 911);
        EXPECT_TRUE(error.message().contains(
            QStringLiteral("Database 'Gone]; DROP TABLE x --' does not exist")))
            << error.message().toStdString();
    }
}

} // namespace
