#include "server/Column.h"
#include "server/Database.h"
#include "server/Login.h"
#include "server/SQLServer.h"
#include "server/ServerRole.h"
#include "server/Table.h"
#include "support/FakeProvider.h"
#include "support/PreparedSandbox.h"

#include <gtest/gtest.h>

using namespace vorn;
using test::FakeProvider;

namespace {

// The object model over a server kept in memory, connected as sa.
class ServerCollections : public ::testing::Test {
protected:
    void SetUp() override { server->Connect(QStringLiteral("FAKE"), QStringLiteral("sa")); }

    std::shared_ptr<FakeProvider> fake = std::make_shared<FakeProvider>();
    std::shared_ptr<SQLServer> server = std::make_shared<SQLServer>(fake);
};

QString MessageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Exception& e) {
        return e.message();
    }
    return {};
}

} // namespace

TEST_F(ServerCollections, ReadOnceAndAgainOnlyAfterRefresh) {
    Collection<Database>& databases = server->Databases();
    EXPECT_EQ(databases.Count(), 1);
    const auto master = databases.Item(1);
    EXPECT_EQ(databases.Item(QStringLiteral("MASTER")), master); // names ignore case
    EXPECT_EQ(databases.Find(QStringLiteral("nope")), nullptr);
    EXPECT_EQ(fake->callCount("databases"), 1);

    // A database made behind the model's back shows only after a refresh.
    DatabaseDef sales;
    sales.name = QStringLiteral("Sales");
    fake->databaseDefs.append(sales);
    EXPECT_EQ(databases.Count(), 1);
    databases.Refresh();
    EXPECT_EQ(test::Names(databases), (QStringList{"master", "Sales"}));
    EXPECT_EQ(fake->callCount("databases"), 2);

    // Disconnecting forgets the members; after a reconnect they are read again.
    server->DisConnect();
    server->Connect();
    EXPECT_EQ(databases.Count(), 2);
    EXPECT_EQ(fake->callCount("databases"), 3);
}

TEST_F(ServerCollections, ItemsThatAreNotThereSayWhich) {
    const struct {
        std::function<void()> action;
        const char* message;
    } cases[] = {
        {[&] { server->Databases().Item(0); }, "The index 0 is out of range (1 to 1)."},
        {[&] { server->Databases().Item(2); }, "The index 2 is out of range (1 to 1)."},
        {[&] { server->Logins().Item(QStringLiteral("joe")); },
         "'joe' was not found in the collection."},
        {[&] {
             server->Databases().Item(1)->Tables().Item(QStringLiteral("t"),
                                                        QStringLiteral("guest"));
         },
         "'guest.t' was not found in the collection."},
        {[&] { server->ServerRoles().Add(std::make_shared<ServerRole>()); },
         "Objects cannot be added to this collection."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessageOf(c.action), QLatin1String(c.message));
}

TEST_F(ServerCollections, AddCreatesOnTheServerAndTheObjectGoesLive) {
    auto sales = std::make_shared<Database>();
    sales->SetName(QStringLiteral("Sales"));
    EXPECT_FALSE(sales->IsLive());
    server->Databases().Add(sales);

    // The object now holds what the server decided, and writes go to the server at once.
    EXPECT_TRUE(sales->IsLive());
    EXPECT_EQ(sales->Owner(), QStringLiteral("sa"));
    EXPECT_FALSE(sales->CreateDate().isEmpty());
    sales->SetCompatibilityLevel(150);
    EXPECT_EQ(fake->databaseDefs.last().compatibilityLevel, 150);
    EXPECT_EQ(test::Names(server->Databases()), (QStringList{"master", "Sales"}));

    // Its own collections act on it: a table added to it is created in Sales, with its columns.
    auto table = std::make_shared<Table>();
    table->SetName(QStringLiteral("orders"));
    auto id = std::make_shared<Column>();
    id->SetName(QStringLiteral("id"));
    id->SetDatatype(QStringLiteral("int"));
    table->Columns().Add(id);
    EXPECT_EQ(fake->callCount("createTable"), 0); // a client-side table collects its columns
    sales->Tables().Add(table);
    EXPECT_TRUE(fake->log.contains(QStringLiteral("createTable:Sales.dbo.orders")));
    EXPECT_TRUE(table->IsLive());
    EXPECT_EQ(table->Owner(), QStringLiteral("dbo"));
    EXPECT_EQ(test::Names(table->Columns()), QStringList{"id"});
    EXPECT_EQ(test::Names(sales->Tables()), QStringList{"orders"});
    EXPECT_TRUE(server->Databases().Item(1)->Tables().items().isEmpty()); // not in master
}

TEST_F(ServerCollections, AddThatTheServerRefusesLeavesEverythingAsItWas) {
    auto duplicate = std::make_shared<Database>();
    duplicate->SetName(QStringLiteral("MASTER"));
    EXPECT_EQ(test::ServerErrorNumber([&] { server->Databases().Add(duplicate); }), 1801);
    EXPECT_FALSE(duplicate->IsLive());
    EXPECT_EQ(server->Databases().Count(), 1);

    auto table = std::make_shared<Table>();
    table->SetName(QStringLiteral("t"));
    auto column = std::make_shared<Column>();
    column->SetName(QStringLiteral("c"));
    table->Columns().Add(column);
    DatabaseDef gone;
    gone.name = QStringLiteral("gone");
    fake->databaseDefs.append(gone);
    server->Databases().Refresh();
    const auto live = server->Databases().Item(QStringLiteral("gone"));
    fake->databaseDefs.removeLast(); // dropped by someone else meanwhile
    EXPECT_EQ(test::ServerErrorNumber([&] { live->Tables().Add(table); }), 911);
    EXPECT_FALSE(table->IsLive());
    EXPECT_EQ(test::Names(table->Columns()), QStringList{"c"}); // still client-side
}

TEST_F(ServerCollections, AddedLoginsKeepNoPasswordAndRefusedWritesChangeNothing) {
    auto login = std::make_shared<Login>();
    login->SetName(QStringLiteral("ann"));
    login->SetPassword({}, QStringLiteral("s3cret"));
    server->Logins().Add(login);
    EXPECT_EQ(fake->passwords.value(QStringLiteral("ann")), QStringLiteral("s3cret"));
    EXPECT_TRUE(login->Def().password.isEmpty());
    EXPECT_EQ(test::Names(server->Logins()), (QStringList{"sa", "ann"}));

    EXPECT_EQ(test::ServerErrorNumber([&] { login->SetDefaultDatabase(QStringLiteral("none")); }),
              15010);
    EXPECT_EQ(login->DefaultDatabase(), QStringLiteral("master"));
    login->SetDefaultDatabase(QStringLiteral("master"));
    EXPECT_TRUE(fake->log.contains(QStringLiteral("setProperty:.ann")));
}
