#include "server/tsql/TsqlProvider.h"
#include "core/Errors.h"
#include "server/Database.h"
#include "server/Login.h"
#include "server/SQLServer.h"
#include "server/tsql/TsqlStatements.h"
#include "support/ScriptedSession.h"

#include <functional>
#include <gtest/gtest.h>

namespace vorn::tsql {
namespace {

using test::SessionScript;

const QString kConnectString =
    QStringLiteral("Provider=SQLOLEDB.1;Data Source=dbhost,1433;Initial Catalog=master");

const QStringList kDatabaseColumns = {"name",
                                      "owner",
                                      "is_system",
                                      "status",
                                      "compatibility_level",
                                      "create_date",
                                      "fulltext_enabled",
                                      "primary_file",
                                      "user_name",
                                      "role_bits",
                                      "privilege_bits"};

// A server of one version, as the tests meet it: its connect answer and a provider over it.
struct Server {
    const char* productVersion;
    const char* serverName;
    const char* catalogFragment; // what its database list reads
};

const Server k2000{"8.00.2039", "OLDBOX", "FROM master.dbo.sysdatabases AS d"};
const Server k2019{"15.0.2000.5", "NEWBOX\\SQL2019", "FROM sys.databases AS d"};

class TsqlProviderTest : public ::testing::Test {
protected:
    std::shared_ptr<SessionScript> script = SessionScript::create();
    TsqlProvider provider{ResolveConnection(kConnectString, {}), script->opener()};

    ServerInfo connectTo(const Server& server, bool loginSecure = false) {
        script->answerServer(QLatin1String(server.productVersion), QLatin1String(server.serverName),
                             loginSecure ? QStringLiteral("CORP\\ann") : QStringLiteral("sa"));
        return provider.connect(QStringLiteral("sa"), QStringLiteral("s3cret"), loginSecure);
    }
};

TEST_F(TsqlProviderTest, ConnectsToA2000ServerWithTheGivenLogin) {
    const ServerInfo info = connectTo(k2000);
    EXPECT_TRUE(provider.isConnected());
    EXPECT_EQ(info.productVersion, "8.00.2039");
    EXPECT_EQ(info.majorVersion, 8);
    EXPECT_EQ(provider.scriptDialect(), ScriptDialect::Sql2000);
    EXPECT_EQ(info.name, "OLDBOX");
    EXPECT_EQ(info.loginName, "sa");
    EXPECT_FALSE(info.loginSecure);
    EXPECT_EQ(script->lastConnectString, kConnectString);
    ASSERT_TRUE(script->lastCredentials);
    EXPECT_EQ(script->lastCredentials->userName, "sa");
    EXPECT_EQ(script->lastCredentials->password, "s3cret");
    ASSERT_EQ(script->calls.size(), 1);
    EXPECT_TRUE(script->calls.first().text.contains("SERVERPROPERTY('ProductVersion')"));
}

TEST_F(TsqlProviderTest, ConnectsToA2019ServerWithIntegratedSecurity) {
    const ServerInfo info = connectTo(k2019, true);
    EXPECT_EQ(info.majorVersion, 15);
    EXPECT_EQ(provider.scriptDialect(), ScriptDialect::Sql2005);
    EXPECT_EQ(info.productVersion, "15.0.2000.5");
    EXPECT_EQ(info.name, "NEWBOX\\SQL2019");
    EXPECT_EQ(info.loginName, "CORP\\ann");
    EXPECT_TRUE(info.loginSecure);
    // The connection string's own integrated security applies; no user name replaces it.
    EXPECT_FALSE(script->lastCredentials);
}

TEST_F(TsqlProviderTest, ReadsTheMajorVersionOfEveryProductVersion) {
    const struct {
        const char* text;
        int major;
    } cases[] = {{"8.00.2039", 8},
                 {"9.00.5000.00", 9},
                 {"10.50.6000.34", 10},
                 {"11.0.7001.0", 11},
                 {"16.0.1000.6", 16},
                 {" 14.0.1000.169 ", 14},
                 {"", 0},
                 {"unknown", 0},
                 {"-1.0", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(TsqlProvider::MajorVersionOf(QLatin1String(c.text)), c.major) << c.text;
}

TEST_F(TsqlProviderTest, RefusesServersOlderThan2000AndStaysDisconnected) {
    for (const char* version : {"7.00.1063", ""}) {
        script->answerServer(QLatin1String(version), QStringLiteral("ANCIENT"),
                             QStringLiteral("sa"));
        try {
            provider.connect(QStringLiteral("sa"), QString(), false);
            ADD_FAILURE() << "connected to " << version;
        } catch (const EOleException& e) {
            EXPECT_TRUE(e.message().contains(*version ? QLatin1String(version)
                                                      : QLatin1String("(unknown)")))
                << e.message().toStdString();
            EXPECT_TRUE(e.message().contains("SQL Server 2000")) << e.message().toStdString();
        }
        EXPECT_FALSE(provider.isConnected());
    }
    EXPECT_EQ(script->sessionsClosed, script->sessionsOpened);
}

TEST_F(TsqlProviderTest, ServerErrorsArriveAsTheSessionRaisedThem) {
    script->openError = ESessionError(
        QStringLiteral("Login failed for user 'sa'."), OleCode::LoginFailed,
        {{QStringLiteral("28000"), 18456, QStringLiteral("Login failed for user 'sa'.")}});
    try {
        connectTo(k2019);
        ADD_FAILURE() << "connected";
    } catch (const ESessionError& e) {
        EXPECT_EQ(e.errorCode(), OleCode::LoginFailed);
        EXPECT_EQ(e.nativeError(), 18456);
        EXPECT_EQ(e.message(), "Login failed for user 'sa'.");
    }
    EXPECT_FALSE(provider.isConnected());

    script->openError.reset();
    connectTo(k2019);
    const QString denied = QStringLiteral("VIEW ANY DATABASE permission denied.");
    script->fail(
        QStringLiteral("sys.databases"),
        ESessionError(denied, OleCode::PermissionDenied, {{QStringLiteral("42000"), 262, denied}}));
    try {
        provider.databases();
        ADD_FAILURE() << "listed databases";
    } catch (const ESessionError& e) {
        EXPECT_EQ(e.errorCode(), OleCode::PermissionDenied);
        EXPECT_EQ(e.nativeError(), 262);
        EXPECT_EQ(e.message(), denied);
    }
    EXPECT_TRUE(provider.isConnected());
}

TEST_F(TsqlProviderTest, ListsNeedAConnectionAndDisconnectClosesIt) {
    EXPECT_THROW(provider.databases(), EOleException);
    EXPECT_THROW(provider.languages(), EOleException);
    connectTo(k2000);
    provider.disconnect();
    EXPECT_FALSE(provider.isConnected());
    EXPECT_EQ(script->sessionsClosed, 1);
    EXPECT_THROW(provider.logins(), EOleException);
    // Connecting again opens a new session and closes none twice.
    connectTo(k2019);
    EXPECT_TRUE(provider.isConnected());
    EXPECT_EQ(script->sessionsOpened, 2);
}

TEST_F(TsqlProviderTest, ListsThe2000DatabasesWithTheLoginsAccess) {
    connectTo(k2000);
    const int readerWriter = 4 | 8;
    script->answer(
        QLatin1String(k2000.catalogFragment), kDatabaseColumns,
        {{"master", "sa", 1, 0, 80, "2000-08-06 01:29:12", 0,
          "C:\\Program Files\\Microsoft SQL Server\\MSSQL\\data\\master.mdf", "dbo", 128,
          Privilege::CreateTable | Privilege::CreateDatabase},
         {"Old", "", 0, 512, 70, "2001-02-03 04:05:06", 0, "D:\\data\\old.mdf", "", 0, 0},
         {"Sales", "CORP\\bob", 0, 0, 80, "2004-05-12 10:11:12", 1, "D:\\data\\sales.mdf", "ann",
          readerWriter, Privilege::CreateTable | Privilege::CreateView}});

    const QList<DatabaseDef> list = provider.databases();
    ASSERT_EQ(list.size(), 3);
    const DatabaseDef& master = list[0];
    EXPECT_EQ(master.name, "master");
    EXPECT_EQ(master.owner, "sa");
    EXPECT_TRUE(master.isSystem);
    EXPECT_EQ(master.compatibilityLevel, 80);
    EXPECT_EQ(master.createDate, "2000-08-06 01:29:12");
    EXPECT_EQ(master.primaryFilePath,
              "C:\\Program Files\\Microsoft SQL Server\\MSSQL\\data\\master.mdf");
    EXPECT_EQ(master.userName, "dbo");
    EXPECT_TRUE(master.isOwner);
    EXPECT_EQ(master.fixedRoleMask, 128);
    EXPECT_EQ(master.privilegeMask, Privilege::CreateTable | Privilege::CreateDatabase);

    // A database the login cannot enter: no user, no roles, no privileges.
    const DatabaseDef& old = list[1];
    EXPECT_EQ(old.status, 512);
    EXPECT_EQ(old.compatibilityLevel, 70);
    EXPECT_TRUE(old.userName.isEmpty());
    EXPECT_FALSE(old.isOwner);
    EXPECT_EQ(old.fixedRoleMask, 0);

    const DatabaseDef& sales = list[2];
    EXPECT_FALSE(sales.isSystem);
    EXPECT_TRUE(sales.fullTextEnabled);
    EXPECT_EQ(sales.userName, "ann");
    EXPECT_FALSE(sales.isOwner);
    EXPECT_EQ(sales.fixedRoleMask, readerWriter);
    EXPECT_EQ(sales.privilegeMask, Privilege::CreateTable | Privilege::CreateView);

    // One round trip, reading the system tables only.
    ASSERT_EQ(script->calls.size(), 2);
    const QString sent = script->lastCall().text;
    EXPECT_TRUE(sent.contains("master.dbo.sysdatabases"));
    EXPECT_FALSE(sent.contains("sys.databases"));
    EXPECT_TRUE(sent.contains("PERMISSIONS()"));
    EXPECT_EQ(script->lastCall().parameters, QVariantList{QString()});
}

TEST_F(TsqlProviderTest, ListsThe2019DatabasesFromTheCatalogViews) {
    connectTo(k2019);
    script->answer(
        QLatin1String(k2019.catalogFragment), kDatabaseColumns,
        {{"master", "sa", 1, 0, 150, "2003-04-08 09:13:36", true, "/var/opt/mssql/data/master.mdf",
          "dbo", 128, 0x1FF80},
         {"Restoring", "CORP\\ann", 0, 32, 150, "2024-01-02 03:04:05", false, "", "", 0, 0}});

    const QList<DatabaseDef> list = provider.databases();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].compatibilityLevel, 150);
    EXPECT_TRUE(list[0].fullTextEnabled);
    EXPECT_EQ(list[0].primaryFilePath, "/var/opt/mssql/data/master.mdf");
    EXPECT_TRUE(list[0].isOwner);
    EXPECT_EQ(list[1].status, 32);
    EXPECT_FALSE(list[1].fullTextEnabled);
    EXPECT_EQ(list[1].owner, "CORP\\ann");

    const QString sent = script->lastCall().text;
    EXPECT_TRUE(sent.contains("HAS_PERMS_BY_NAME"));
    EXPECT_FALSE(sent.contains("master.dbo.sys"));
}

// The name travels as a value: the statement is the very one of the whole list, so no name can
// change what it does.
TEST_F(TsqlProviderTest, ANameFilterTravelsAsAParameter) {
    const QString hostile = QStringLiteral("x'; DROP DATABASE [Sales]; --");
    for (const Server* server : {&k2000, &k2019}) {
        SCOPED_TRACE(server->productVersion);
        connectTo(*server);
        script->answer(QLatin1String(server->catalogFragment), kDatabaseColumns, {});
        script->answer(QStringLiteral("AS l"), {"name"}, {});
        script->answer(QStringLiteral("server_principals AS p"), {"name"}, {});

        provider.databases();
        const SessionScript::Call all = script->lastCall();
        EXPECT_TRUE(provider.databases({QString(), hostile}).isEmpty());
        EXPECT_EQ(script->lastCall().text, all.text);
        EXPECT_EQ(script->lastCall().parameters, QVariantList{hostile});
        EXPECT_FALSE(script->lastCall().text.contains("DROP DATABASE"));

        provider.logins({QString(), QStringLiteral("ann")});
        EXPECT_EQ(script->lastCall().parameters, QVariantList{QStringLiteral("ann")});
        EXPECT_FALSE(script->lastCall().text.contains("'ann'"));
    }
}

TEST_F(TsqlProviderTest, ListsLoginsOfBothDialects) {
    const QStringList columns = {"name",     "login_type", "deny_login", "default_database",
                                 "language", "is_system"};
    const QList<Row> rows = {{"BUILTIN\\Administrators", 1, 0, "master", "us_english", 0},
                             {"CORP\\bob", 0, 1, "Sales", "Deutsch", 0},
                             {"sa", 2, 0, "master", "us_english", 1},
                             {"web", 2, 1, "", "", 0}};
    for (const auto& [server, fragment] : {std::pair{&k2000, "FROM master.dbo.syslogins"},
                                           std::pair{&k2019, "FROM sys.server_principals"}}) {
        SCOPED_TRACE(server->productVersion);
        connectTo(*server);
        script->answer(QLatin1String(fragment), columns, rows);
        const QList<LoginDef> list = provider.logins();
        ASSERT_EQ(list.size(), 4);
        EXPECT_EQ(list[0].type, 1);
        EXPECT_FALSE(list[0].denyNTLogin);
        EXPECT_EQ(list[1].name, "CORP\\bob");
        EXPECT_EQ(list[1].type, 0);
        EXPECT_TRUE(list[1].denyNTLogin);
        EXPECT_EQ(list[1].defaultDatabase, "Sales");
        EXPECT_EQ(list[1].language, "Deutsch");
        EXPECT_TRUE(list[2].isSystem);
        EXPECT_EQ(list[2].type, 2);
        // Denying applies to Windows logins only; SQL Server logins never report it.
        EXPECT_FALSE(list[3].denyNTLogin);
        EXPECT_TRUE(list[3].defaultDatabase.isEmpty());
        EXPECT_TRUE(list[3].password.isEmpty());
    }
}

TEST_F(TsqlProviderTest, ListsFixedServerRolesWithNamesAndDescriptions) {
    connectTo(k2019);
    script->answer(QStringLiteral("sp_helpsrvrole"), {"ServerRole", "Description"},
                   {{"sysadmin", "System Administrators"},
                    {"bulkadmin", "Bulk Insert Administrators"},
                    {"newrole", "A role of this server"}});
    const QList<ServerRoleDef> roles = provider.serverRoles();
    ASSERT_EQ(roles.size(), 3);
    EXPECT_EQ(roles[0].name, "sysadmin");
    EXPECT_EQ(roles[0].fullName, "System Administrators");
    EXPECT_EQ(roles[0].description, "Can perform any activity in the server.");
    EXPECT_EQ(roles[1].description, "Can run bulk insert statements.");
    EXPECT_EQ(roles[2].fullName, "A role of this server");
    EXPECT_TRUE(roles[2].description.isEmpty());
}

TEST_F(TsqlProviderTest, ListsLanguagesOfBothDialects) {
    for (const auto& [server, fragment] : {std::pair{&k2000, "FROM master.dbo.syslanguages"},
                                           std::pair{&k2019, "FROM sys.syslanguages"}}) {
        connectTo(*server);
        script->answer(QLatin1String(fragment), {"name", "alias"},
                       {{"us_english", "English"}, {QString::fromUtf8("Français"), "French"}});
        const QList<LanguageDef> languages = provider.languages();
        ASSERT_EQ(languages.size(), 2) << server->productVersion;
        EXPECT_EQ(languages[0].name, "us_english");
        EXPECT_EQ(languages[1].name, QString::fromUtf8("Français"));
        EXPECT_EQ(languages[1].alias, "French");
    }
}

// A statement a version lacks says so with the not-available code, naming the version.
TEST_F(TsqlProviderTest, AStatementAVersionLacksIsNotAvailableThere) {
    try {
        StatementRegistry::instance().resolve(Stmt::Databases, 7);
        ADD_FAILURE() << "resolved for version 7";
    } catch (const EOleException& e) {
        EXPECT_EQ(e.errorCode(), OleCode::NotImplemented);
        EXPECT_EQ(e.message(), "Listing databases is not available on SQL Server 7.0.");
    }
    try {
        StatementRegistry::instance().resolve("NoSuchStatement", 16);
        ADD_FAILURE() << "resolved an unknown name";
    } catch (const EOleException& e) {
        EXPECT_EQ(e.errorCode(), OleCode::Generic);
    }
}

// The object model over the provider: what the shell does after opening its own session.
TEST_F(TsqlProviderTest, AServerObjectConnectsAndListsItsDatabases) {
    script->answerServer(QStringLiteral("16.0.1000.6"), QStringLiteral("BOX"),
                         QStringLiteral("ann"));
    script->answer(
        QStringLiteral("FROM sys.databases AS d"), kDatabaseColumns,
        {{"master", "sa", 1, 0, 160, "2003-04-08 09:13:36", false, "/m.mdf", "guest", 0, 0},
         {"Sales", "ann", 0, 0, 160, "2024-01-02 03:04:05", true, "/s.mdf", "dbo", 128, 0x1FF80}});
    const auto server = std::make_shared<SQLServer>(
        std::make_shared<TsqlProvider>(ResolveConnection(kConnectString, {}), script->opener()));
    server->SetLogin(QStringLiteral("ann"));
    server->SetPassword(QStringLiteral("pw"));
    server->Connect();
    EXPECT_TRUE(server->IsConnected());
    EXPECT_EQ(server->VersionMajor(), 16);
    EXPECT_EQ(server->VersionString(), "16.0.1000.6");
    EXPECT_EQ(server->TrueLogin(), "ann");
    ASSERT_EQ(server->Databases().Count(), 2);
    const auto sales = server->Databases().Item(QStringLiteral("Sales"));
    EXPECT_EQ(sales->UserName(), "dbo");
    EXPECT_TRUE(sales->IsOwner());
    EXPECT_EQ(sales->Privileges(), 0x1FF80);
    server->DisConnect();
    EXPECT_FALSE(server->IsConnected());
}

} // namespace
} // namespace vorn::tsql
