#include "core/Errors.h"
#include "server/tsql/TsqlProvider.h"
#include "server/tsql/TsqlStatements.h"
#include "support/ScriptedSession.h"

#include <functional>
#include <gtest/gtest.h>

namespace vorn::tsql {
namespace {

using test::SessionScript;

class TsqlEnginesTest : public ::testing::Test {
protected:
    std::shared_ptr<SessionScript> script = SessionScript::create();
    TsqlProvider provider{
        ResolveConnection(QStringLiteral("Provider=SQLOLEDB.1;Data Source=dbhost"), {}),
        script->opener()};
};

TEST_F(TsqlEnginesTest, TheEngineEditionDecidesTheEngineAndRefusesSynapse) {
    const struct {
        QVariant edition;
        std::optional<ServerEngine> engine;
    } cases[] = {{QVariant(), ServerEngine::SqlServer},
                 {1, ServerEngine::SqlServer},
                 {3, ServerEngine::SqlServer},
                 {4, ServerEngine::SqlServer},
                 {9, ServerEngine::SqlServer},
                 {5, ServerEngine::SqlDatabase},
                 {8, ServerEngine::ManagedInstance},
                 {6, std::nullopt},
                 {11, std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(TsqlProvider::EngineOfEdition(c.edition), c.engine)
            << c.edition.toString().toStdString();
}

TEST_F(TsqlEnginesTest, ConnectsToTheAzureEnginesWithTheModernDialect) {
    // Azure SQL Database counts its versions apart: 12 there is newer than 16 here, and even a
    // number below SQL Server's oldest is no reason to refuse.
    for (const auto& [version, edition, engine] :
         {std::tuple{"12.0.2000.8", 5, ServerEngine::SqlDatabase},
          std::tuple{"7.0.1", 5, ServerEngine::SqlDatabase},
          std::tuple{"16.0.5100.0", 8, ServerEngine::ManagedInstance}}) {
        script->answerServer(QLatin1String(version), QStringLiteral("azbox"),
                             QStringLiteral("admin"), edition);
        script->answer(QStringLiteral("FROM sys.databases"), {QStringLiteral("name")}, {});
        const ServerInfo info =
            provider.connect(QStringLiteral("admin"), QStringLiteral("pw"), false);
        EXPECT_EQ(info.engine, engine) << version;
        EXPECT_EQ(provider.scriptDialect(), ScriptDialect::Sql2005) << version;
        EXPECT_TRUE(provider.isConnected());
        provider.disconnect();
    }
}

TEST_F(TsqlEnginesTest, RefusesSynapsePoolsAndClosesTheSession) {
    script->answerServer(QStringLiteral("10.0.0.0"), QStringLiteral("pool"), QStringLiteral("x"),
                         11);
    try {
        provider.connect(QStringLiteral("x"), QStringLiteral("pw"), false);
        ADD_FAILURE() << "connected to a serverless pool";
    } catch (const EOleException& e) {
        EXPECT_TRUE(e.message().contains("Synapse")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("Azure SQL Database")) << e.message().toStdString();
    }
    EXPECT_FALSE(provider.isConnected());
    EXPECT_EQ(script->sessionsClosed, script->sessionsOpened);
}

// A logical server of Azure SQL Database whose registration names the database "sales".
class SqlDatabaseTest : public ::testing::Test {
protected:
    std::shared_ptr<SessionScript> script = SessionScript::create();
    TsqlProvider provider{
        ResolveConnection(QStringLiteral("Provider=MSOLEDBSQL;Data Source=tcp:az.database.windows."
                                         "net,1433;Initial Catalog=sales"),
                          {}),
        script->opener()};

    void connect(int edition = 5) {
        script->answer(QString(), {QStringLiteral("x")}, {}); // every list empty
        script->answerServer(QStringLiteral("12.0.2000.8"), QStringLiteral("az"),
                             QStringLiteral("admin"), edition, QStringLiteral("sales"));
        provider.connect(QStringLiteral("admin"), QStringLiteral("pw"), false);
    }
    static bool In(const SessionScript::Call& call, const char* database) {
        return call.session.contains(
            QStringLiteral("Initial Catalog=%1").arg(QLatin1String(database)), Qt::CaseInsensitive);
    }
};

TEST_F(SqlDatabaseTest, EachDatabaseIsReadThroughItsOwnSessionAndServerListsThroughMaster) {
    connect();
    // The session connect opened serves "sales"; the server-level one is in master.
    EXPECT_EQ(script->sessionsOpened, 2);
    const qsizetype connected = script->calls.size();

    provider.databases();
    provider.logins();
    for (const auto& call : script->calls.mid(connected))
        EXPECT_TRUE(In(call, "master")) << call.text.toStdString();

    provider.tables(QStringLiteral("sales"));
    EXPECT_TRUE(In(script->lastCall(), "sales"));
    EXPECT_EQ(script->sessionsOpened, 2);

    provider.tables(QStringLiteral("hr"));
    EXPECT_TRUE(In(script->lastCall(), "hr"));
    EXPECT_EQ(script->sessionsOpened, 3);
    provider.users(QStringLiteral("HR")); // the same database, whatever its case
    EXPECT_TRUE(In(script->lastCall(), "hr"));
    EXPECT_EQ(script->sessionsOpened, 3);

    for (const auto& call : script->calls.mid(connected)) {
        EXPECT_FALSE(call.text.contains(QLatin1String("USE "))) << call.text.toStdString();
        EXPECT_FALSE(call.text.contains(QLatin1String("].sys."))) << call.text.toStdString();
        EXPECT_FALSE(call.text.contains(QLatin1String("[hr]."))) << call.text.toStdString();
    }
    EXPECT_TRUE(script->lastCall().text.startsWith(QLatin1String("EXEC sys.sp_executesql N'")));

    provider.disconnect();
    EXPECT_EQ(script->sessionsClosed, script->sessionsOpened);
}

TEST_F(SqlDatabaseTest, AContainedUserWithoutMasterSeesOnlyItsOwnDatabase) {
    script->openError =
        ESessionError(QStringLiteral("Login failed for user 'app'."), OleCode::LoginFailed);
    script->openErrorWhen = QStringLiteral("Initial Catalog=master");
    connect();
    EXPECT_TRUE(provider.isConnected());
    EXPECT_EQ(script->sessionsOpened, 1);
    // In a user database sys.databases holds that database and master.
    script->answer(QStringLiteral("FROM sys.databases"), {QStringLiteral("name")},
                   {{QStringLiteral("master")}, {QStringLiteral("sales")}});
    const QList<DatabaseDef> list = provider.databases();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.first().name, "sales");
    EXPECT_TRUE(In(script->lastCall(), "sales"));
    provider.tables(QStringLiteral("sales"));
    EXPECT_EQ(script->sessionsOpened, 1);
}

TEST_F(SqlDatabaseTest, ManagedInstanceKeepsOneSessionAndNamesTheDatabase) {
    connect(8);
    EXPECT_EQ(script->sessionsOpened, 1);
    provider.tables(QStringLiteral("hr"));
    EXPECT_TRUE(script->lastCall().text.startsWith(QLatin1String("EXEC [hr].sys.sp_executesql")));
    EXPECT_EQ(script->sessionsOpened, 1);
}

TEST_F(SqlDatabaseTest, LoginRolesAreMatchedByLoginSidAcrossTheDatabasesSessions) {
    connect();
    script->answer(
        QStringLiteral("FROM sys.databases"), {QStringLiteral("name")},
        {{QStringLiteral("master")}, {QStringLiteral("sales")}, {QStringLiteral("tempdb")}});
    script->answer(QStringLiteral("login_exists"),
                   {SessionScript::Result{{ColumnInfo{}}, {{1}}},
                    SessionScript::Result{{ColumnInfo{}, ColumnInfo{}},
                                          {{QStringLiteral("ann"), QStringLiteral("0x01AB")}}}});
    script->answer(
        QStringLiteral("sys.database_role_members"), {"sid", "user", "role"},
        {{QStringLiteral("0x01ab"), QStringLiteral("ann_user"), QStringLiteral("db_owner")},
         {QStringLiteral("0x99"), QStringLiteral("contained"), QStringLiteral("db_owner")}});
    const QueryResults roles =
        provider.enumerate(ObjectKind::Login, {QString(), QString(), QStringLiteral("ann"), {}, {}},
                           Enumeration::LoginDatabaseRoles);
    ASSERT_EQ(roles.Rows(), 2); // master and sales, not tempdb, not the contained user
    EXPECT_EQ(roles.rows()[0][1].toString(), "master");
    EXPECT_EQ(roles.rows()[1][1].toString(), "sales");
    EXPECT_EQ(roles.rows()[1][2].toString(), "ann_user");
    for (const auto& call : script->callsWith(QStringLiteral("database_role_members")))
        EXPECT_FALSE(call.text.contains(QLatin1String("USE ")));
}

TEST_F(SqlDatabaseTest, WhatTheEngineLacksIsRefusedBeforeAnythingIsSent) {
    connect();
    const qsizetype connected = script->calls.size();
    const int sessions = script->sessionsOpened;
    const ObjectRef file{QStringLiteral("sales"), QString(), QStringLiteral("f1"), {}, {}};
    LoginDef windowsLogin;
    windowsLogin.type = 0;
    const std::pair<const char*, std::function<void()>> refused[] = {
        {"Adding data files is not available on Azure SQL Database.",
         [&] { provider.addDataFile(QStringLiteral("sales"), {}); }},
        {"Adding log files", [&] { provider.addLogFile(QStringLiteral("sales"), {}); }},
        {"Creating file groups", [&] { provider.createFileGroup(QStringLiteral("sales"), {}); }},
        {"Dropping file groups", [&] { provider.drop(ObjectKind::FileGroup, file); }},
        {"Removing data files", [&] { provider.drop(ObjectKind::DBFile, file); }},
        {"Renaming file groups",
         [&] { provider.rename(ObjectKind::FileGroup, file, QStringLiteral("f2")); }},
        {"Changing file groups",
         [&] {
             provider.setProperty(ObjectKind::FileGroup, file, Property::FileGroupReadOnly, true);
         }},
        {"Checking file groups",
         [&] { provider.maintain(ObjectKind::FileGroup, file, Maintenance::CheckFileGroup); }},
        {"Windows logins", [&] { provider.createLogin(windowsLogin); }},
        {"Naming the data files", [&] { provider.createDatabase({}, {DBFileDef{}}, {}); }},
    };
    for (const auto& [message, operation] : refused) {
        try {
            operation();
            ADD_FAILURE() << "not refused: " << message;
        } catch (const EOleException& e) {
            EXPECT_EQ(e.errorCode(), OleCode::NotImplemented) << message;
            EXPECT_TRUE(e.message().startsWith(QLatin1String(message)))
                << e.message().toStdString();
            EXPECT_TRUE(
                e.message().endsWith(QLatin1String(" is not available on Azure SQL Database.")))
                << e.message().toStdString();
        }
    }
    EXPECT_EQ(script->calls.size(), connected);
    EXPECT_EQ(script->sessionsOpened, sessions);
    // What it has stays offered: defaults and rules, full-text catalogs, table checks.
    for (const Feature feature : {Feature::DefaultsAndRules, Feature::FullTextCatalogs,
                                  Feature::CheckTable, Feature::ServerRoleChanges})
        EXPECT_TRUE(provider.unavailable(feature).isEmpty());
    EXPECT_EQ(provider.unavailable(Feature::DatabaseSwitch),
              "Switching databases with USE is not available on Azure SQL Database.");
}

TEST_F(SqlDatabaseTest, FilesAndFileGroupsAreReadAndShrunkThroughTheDatabasesOwnSession) {
    connect();
    const qsizetype connected = script->calls.size();
    const ObjectRef log{QStringLiteral("hr"), QString(), QStringLiteral("log"), {}, {}};
    const ObjectRef primary{QStringLiteral("hr"), QString(), QStringLiteral("PRIMARY"), {}, {}};
    // Each with what its statement reads there (sys.master_files and the 2000 tables are not).
    const std::pair<const char*, std::function<void()>> sent[] = {
        {"sys.filegroups", [&] { provider.fileGroups(QStringLiteral("hr")); }},
        {"sys.database_files", [&] { provider.logFiles(QStringLiteral("hr")); }},
        {"sys.database_files", [&] { provider.dataFiles(QStringLiteral("hr"), {}); }},
        {"sys.database_files",
         [&] { provider.enumerate(ObjectKind::FileGroup, primary, Enumeration::FileGroupFiles); }},
        {"sys.data_spaces",
         [&] {
             provider.enumerate(ObjectKind::FileGroup, primary, Enumeration::FileGroupObjects);
         }},
        {"DBCC SHRINKFILE",
         [&] {
             provider.maintain(ObjectKind::LogFile, log, Maintenance::ShrinkLogFile, {10, 0});
         }},
    };
    for (const auto& [reads, operation] : sent) {
        const qsizetype before = script->calls.size();
        EXPECT_NO_THROW(operation()) << reads;
        ASSERT_EQ(script->calls.size(), before + 1) << reads;
        const SessionScript::Call& call = script->lastCall();
        EXPECT_TRUE(In(call, "hr")) << reads;
        EXPECT_TRUE(call.text.startsWith(QLatin1String("EXEC sys.sp_executesql N'"))) << reads;
        EXPECT_TRUE(call.text.contains(QLatin1String(reads))) << call.text.toStdString();
        for (const char* absent : {"USE ", "[hr].", "master_files", "sysfiles", "sysfilegroups"})
            EXPECT_FALSE(call.text.contains(QLatin1String(absent))) << call.text.toStdString();
    }
    EXPECT_EQ(script->sessionsOpened, 3); // sales and master at connect, then hr once
    EXPECT_GT(script->calls.size(), connected);
}

TEST_F(SqlDatabaseTest, ManagedInstanceAndSqlServerLackNothing) {
    for (const int edition : {8, 3}) {
        connect(edition);
        for (const Feature feature :
             {Feature::DataFileChanges, Feature::LogFileChanges, Feature::FileGroupChanges,
              Feature::FullTextCatalogs, Feature::DefaultsAndRules, Feature::CheckTable,
              Feature::CheckFileGroup, Feature::ServerRoleChanges, Feature::WindowsLogins,
              Feature::DatabaseSwitch})
            EXPECT_TRUE(provider.unavailable(feature).isEmpty()) << edition;
        provider.disconnect();
    }
}

TEST(StatementRegistryEngines, AnEnginesOwnTextWinsAndOtherEnginesKeepTheGeneralOne) {
    const StatementRegistry& registry = StatementRegistry::instance();
    const QString general = registry.resolve(Stmt::Databases, 16);
    EXPECT_EQ(registry.resolve(Stmt::Databases, 16, ServerEngine::ManagedInstance), general);
    const QString azure = registry.resolve(Stmt::Databases, 16, ServerEngine::SqlDatabase);
    EXPECT_NE(azure, general);
    // What the browser lists of files and file groups, and shrinking a file, are there too.
    const QStringList azureNames = registry.names(ServerEngine::SqlDatabase);
    for (const char* name : {Stmt::FileGroups, Stmt::DataFiles, Stmt::LogFiles,
                             Stmt::FileGroupFiles, Stmt::FileGroupObjects, Stmt::ShrinkFile})
        EXPECT_TRUE(azureNames.contains(QLatin1String(name))) << name;
    // Whatever an engine has its own text for, that text never switches database or names
    // another database's objects.
    for (const QString& name : registry.names(ServerEngine::SqlDatabase)) {
        const QByteArray key = name.toLatin1();
        const QString text = registry.resolve(key.constData(), 16, ServerEngine::SqlDatabase);
        EXPECT_FALSE(text.contains(QLatin1String("USE "), Qt::CaseSensitive)) << key.constData();
        EXPECT_FALSE(text.contains(QLatin1String("HAS_DBACCESS"))) << key.constData();
        EXPECT_FALSE(text.contains(QLatin1String("%1.sys"))) << key.constData();
    }
}

} // namespace
} // namespace vorn::tsql
