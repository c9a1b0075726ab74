#include "connection/ConnectionManager.h"
#include "core/PasswordVault.h"
#include "core/vnRegistration.h"
#include "core/vnStorage.h"
#include "data/DataLink.h"
#include "server/SQLServer.h"
#include "support/PreparedSandbox.h"
#include "support/ScriptedSession.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

const QString kSandbox =
    QStringLiteral("Provider=VORN.Sandbox;Data Source=sandbox;Initial Catalog=Bookshop;User ID=sa");

class ConnectionManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::CopyPreparedSandbox();
        manager.SetPasswordVault(&vault);
    }

    TvnRegistration* add(const QString& connectString, TDBKind kind = dkSQLServer) {
        TvnRegistration* registration = registrations.Add();
        registration->Kind = kind;
        SetConnectString(*registration, connectString);
        return registration;
    }

    test::ScopedVornHome home;
    TvnStorage settings;
    TvnRegistrations registrations;
    MemoryPasswordVault vault;
    ConnectionManager manager{settings};
};

// This executable links no GUI library at all: the manager opens, lists and closes on its own.
TEST_F(ConnectionManagerTest, OpensListsAndClosesASandboxConnectionWithoutAGui) {
    QStringList events;
    QObject::connect(&manager, &ConnectionManager::opened, [&](TvnConnection* c) {
        events << QStringLiteral("opened %1").arg(manager.Connections().IndexOf(c));
    });
    QObject::connect(&manager, &ConnectionManager::currentChanged,
                     [&](TvnConnection* c) { events << (c ? "current" : "current none"); });
    QObject::connect(&manager, &ConnectionManager::closing, [&](TvnConnection* c) {
        // The session has closed and the connection is no longer current, but still listed.
        events << QStringLiteral("closing connected=%1 current=%2 listed=%3")
                      .arg(c->Connected())
                      .arg(manager.Current() != nullptr)
                      .arg(manager.Connections().IndexOf(c) >= 0);
    });
    QObject::connect(&manager, &ConnectionManager::connectionsChanged, [&] {
        events << QStringLiteral("count %1").arg(manager.Connections().Count());
    });
    QList<int> statuses;
    QObject::connect(&manager, &ConnectionManager::executeComplete,
                     [&](int status) { statuses << status; });

    TvnRegistration* registration = add(kSandbox);
    auto* connection = qobject_cast<TssConnection*>(manager.Open(registration));
    ASSERT_TRUE(connection);
    EXPECT_TRUE(connection->Connected());
    EXPECT_TRUE(registration->LastConnect.isValid());
    ASSERT_TRUE(connection->Server());
    QStringList names{QStringLiteral("left alone")};
    GetDatabaseNames(connection, names);
    EXPECT_EQ(names, (QStringList{"Bookshop", "master", "model", "msdb", "tempdb"}));

    statuses.clear(); // the database list read at connect reported too
    connection->ADOConnection()->execute(QStringLiteral("SELECT 1"));
    EXPECT_EQ(statuses, QList<int>{0});
    EXPECT_THROW(connection->ADOConnection()->execute(QStringLiteral("SELECT * FROM nothere")),
                 ESessionError);
    EXPECT_EQ(statuses, (QList<int>{0, 1}));

    manager.SetCurrent(connection);
    EXPECT_EQ(manager.LastOf(registration), connection);
    manager.Close(connection);
    EXPECT_EQ(manager.Connections().Count(), 0);
    EXPECT_EQ(manager.Current(), nullptr);
    EXPECT_EQ(events, (QStringList{"count 1", "opened 0", "current", "current none",
                                   "closing connected=0 current=0 listed=1", "count 0"}));
}

TEST_F(ConnectionManagerTest, APromptingRegistrationAsksEveryTimeAndRefusalsAddNothing) {
    TvnRegistration* registration = add(
        QStringLiteral("Provider=VORN.Sandbox;Data Source=sandbox;Persist Security Info=False"));
    ASSERT_TRUE(registration->PromptForCredentials);
    std::optional<Credentials> answer;
    int asked = 0;
    manager.SetCredentialsPrompt([&](const TvnRegistration&) {
        ++asked;
        return answer;
    });

    EXPECT_EQ(manager.Open(registration), nullptr); // cancelled
    answer = Credentials{QStringLiteral("sa"), QStringLiteral("wrong")};
    try {
        manager.Open(registration);
        ADD_FAILURE() << "a wrong password opened";
    } catch (const EOleException& e) {
        EXPECT_EQ(e.errorCode(), OleCode::LoginFailed);
    }
    EXPECT_EQ(manager.Connections().Count(), 0);

    answer = Credentials{QStringLiteral("sa"), QString()};
    TvnConnection* connection = manager.Open(registration);
    ASSERT_TRUE(connection);
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(registration->UserID, "sa"); // in memory only
    // A second connection of the same registration is independent of the first.
    TvnConnection* second = manager.Open(registration);
    ASSERT_TRUE(second);
    EXPECT_NE(second, connection);
    EXPECT_EQ(manager.LastOf(registration), second);
}

// A registration whose saved password the vault does not have (a store that went away, or
// one that kept it for its run only) is tried without it; only a refused login asks for it.
TEST_F(ConnectionManagerTest, ALostSavedPasswordIsAskedForWhenTheLoginIsRefused) {
    TvnRegistration* sa = add(kSandbox);
    TvnRegistration* books = add(QStringLiteral(
        "Provider=VORN.Sandbox;Data Source=sandbox;Initial Catalog=Bookshop;User ID=bookkeeper"));
    const QString stored = books->ConnectString;
    sa->PasswordInVault = books->PasswordInVault = true; // as loaded
    std::optional<QString> answer;
    int asked = 0;
    manager.SetPasswordPrompt([&](const TvnRegistration& registration) {
        ++asked;
        EXPECT_EQ(&registration, books);
        return answer;
    });
    auto refused = [&] {
        try {
            manager.Open(books);
        } catch (const EOleException& e) {
            return e.errorCode() == OleCode::LoginFailed;
        }
        return false;
    };

    ASSERT_TRUE(manager.Open(sa)); // sa has no password: nothing to ask
    EXPECT_EQ(asked, 0);

    EXPECT_EQ(manager.Open(books), nullptr); // cancelled
    answer = QStringLiteral("wrong");
    EXPECT_TRUE(refused());
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(books->ConnectString, stored);
    EXPECT_EQ(books->Password, "");

    answer = QStringLiteral("ledger");
    ASSERT_TRUE(manager.Open(books));
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(books->ConnectString, stored + ";Password=ledger");
    EXPECT_EQ(books->Password, "ledger");
    ASSERT_TRUE(manager.Open(books)); // the rest of the run uses what was typed
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(manager.Connections().Count(), 3);
}

// A SQL Server registration through a data link: the query session and the object model's
// session both open from the one resolved value, with the settings as they are in memory.
TEST_F(ConnectionManagerTest, BothSessionsGetTheLinkedStringAndTheSettingsInMemory) {
    test::WriteTextFile(home.file(QStringLiteral("VORN_SS.INI")),
                        QStringLiteral("[Connection]\nQuery timeout=5\n"));
    TvnStorage fromDisk;
    fromDisk.WriteInteger(QStringLiteral("Connection"), QStringLiteral("Query timeout"), 42);
    ConnectionManager withSettings(fromDisk);
    withSettings.SetPasswordVault(&vault);

    const QString linked = QStringLiteral("Provider=SQLOLEDB.1;Data Source=dbhost;User ID=ann");
    const QString link = home.file(QStringLiteral("sales.udl"));
    WriteDataLinkFile(link, linked);
    TvnRegistration* registration = add(QStringLiteral("FILE NAME=") + link);

    const auto script = test::SessionScript::create();
    script->answerServer(QStringLiteral("15.0.2000.5"), QStringLiteral("DBHOST"),
                         QStringLiteral("ann"));
    // The database list: name, ..., the login's user there (none: not offered).
    script->answer(QStringLiteral("FROM sys.databases AS d"),
                   {"name", "owner", "is_system", "status", "level", "created", "fulltext", "file",
                    "user_name", "role_bits", "privilege_bits"},
                   {{QStringLiteral("Sales"), QString(), 0, 0, 150, QString(), 0, QString(),
                     QStringLiteral("ann"), 0, 0},
                    {QStringLiteral("Other"), QString(), 0, 0, 150, QString(), 0, QString(),
                     QString(), 0, 0}});
    QStringList texts;
    QList<int> timeouts;
    const SessionOpener scripted = script->opener();
    withSettings.SetSessionOpener([&](const ResolvedConnection& connection) {
        texts << connection.text;
        timeouts << connection.options.queryTimeout;
        return scripted(connection);
    });

    auto* connection = qobject_cast<TssConnection*>(withSettings.Open(registration));
    ASSERT_TRUE(connection);
    EXPECT_EQ(texts, (QStringList{linked, linked}));
    EXPECT_EQ(timeouts, (QList<int>{42, 42}));
    QStringList names;
    GetDatabaseNames(connection, names);
    EXPECT_EQ(names, QStringList{"Sales"});
}

// Azure SQL Database: the connection's database list comes from master's catalog through the
// object model's session there, not from names across databases.
TEST_F(ConnectionManagerTest, AnAzureSqlDatabaseListsItsDatabasesFromMaster) {
    TvnRegistration* registration =
        add(QStringLiteral("Provider=MSOLEDBSQL;Data Source=az.database.windows.net;Initial "
                           "Catalog=sales;User ID=ann"));
    const auto script = test::SessionScript::create();
    script->answerServer(QStringLiteral("12.0.2000.8"), QStringLiteral("az"), QStringLiteral("ann"),
                         5, QStringLiteral("sales"));
    script->answer(
        QStringLiteral("FROM sys.databases"), {QStringLiteral("name")},
        {{QStringLiteral("master")}, {QStringLiteral("sales")}, {QStringLiteral("tempdb")}});
    manager.SetSessionOpener(script->opener());

    auto* connection = qobject_cast<TssConnection*>(manager.Open(registration));
    ASSERT_TRUE(connection);
    QStringList names;
    GetDatabaseNames(connection, names);
    EXPECT_EQ(names, (QStringList{"master", "sales"}));
    EXPECT_TRUE(script->callsWith(QStringLiteral("has_dbaccess")).isEmpty());
    const auto lists = script->callsWith(QStringLiteral("FROM sys.databases"));
    ASSERT_FALSE(lists.isEmpty());
    EXPECT_TRUE(lists.last().session.contains(QLatin1String("Initial Catalog=master")));
}

} // namespace
} // namespace vorn
