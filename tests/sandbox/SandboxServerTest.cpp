/*
 * Exercises the sandbox back end of the server object model from end to end. A SandboxProvider
 * rooted at a folder is wrapped in an SQLServer, and tests drive logins, databases, file groups,
 * files, roles and catalogs through the ordinary object API, then check both the objects and the
 * files on disk. Most tests use the SandboxServerTest fixture, which copies a prepared sandbox
 * folder and connects as sa before each test. Its connect helper replaces both the provider and
 * the server, so every later call runs under the new login. Rule violations are checked by
 * comparing ServerErrorNumber against the native error number each rule is expected to raise.
 */
#include "core/SettingsFolder.h"
#include "core/SettingsKeys.h"
#include "data/Session.h"
#include "server/DBFile.h"
#include "server/Database.h"
#include "server/FileGroup.h"
#include "server/FullTextCatalog.h"
#include "server/LogFile.h"
#include "server/Login.h"
#include "server/SQLServer.h"
#include "server/ServerRole.h"
#include "server/StoredProcedure.h"
#include "server/Table.h"
#include "server/sandbox/SandboxProvider.h"
#include "support/PreparedSandbox.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>

using namespace vorn;
using vorn::test::ColumnValues;
using vorn::test::Names;
using vorn::test::ServerErrorNumber;

namespace {

// Builds a minimal single int column named Id, which is enough for createTable to place a table in
// a chosen file group.
ColumnDef IntColumn() {
    ColumnDef column;
    column.name = QStringLiteral("Id");
    column.datatype = QStringLiteral("int");
    column.length = 4;
    return column;
}

// Each test gets its own copy of a prepared sandbox folder under a scoped home, and starts
// connected as sa with an empty password.
class SandboxServerTest : public ::testing::Test {
protected:
    // The copy comes first because connect builds the provider on that folder; tests may then
    // create and drop objects without touching the prepared original.
    void SetUp() override {
        folder = test::CopyPreparedSandbox();
        connect(QStringLiteral("sa"), QString());
    }

    // Builds a new provider and server instead of reconnecting the old ones, so later calls run
    // under this login. If Connect throws, the new objects are already stored in the fields and
    // the next connect replaces them.
    void connect(const QString& login, const QString& password) {
        sandbox = std::make_shared<sandbox::SandboxProvider>(folder);
        server = std::make_shared<SQLServer>(sandbox);
        server->Connect(QStringLiteral("sandbox"), login, password);
    }

    // The login is added through the live collection, so the add reaches the sandbox at once and
    // is subject to the connected login's rights. The old-password argument is empty, as when a
    // sysadmin sets a password.
    std::shared_ptr<Login> addLogin(const QString& name, const QString& password) {
        auto login = std::make_shared<Login>();
        login->SetName(name);
        login->SetPassword({}, password);
        server->Logins().Add(login);
        return login;
    }

    // A database with a primary file, a second file in file group FG2 and one log file.
    std::shared_ptr<Database> addDatabase(const QString& name) {
        auto database = std::make_shared<Database>();
        database->SetName(name);
        // The fourth value is the size in MB (3, 5 and 10, which the space test sums to 18) and
        // the fifth is the maximum (-1 or 50, read back through MaximumSize and EnumFiles column
        // 5).
        database->NewDataFiles()
            << DBFileDef{name, {}, {}, 3, -1, 10, 1, false}
            << DBFileDef{
                   name + QStringLiteral("_2"), {}, QStringLiteral("FG2"), 5, 50, 1, 0, false};
        database->NewLogFiles() << DBFileDef{
            name + QStringLiteral("_log"), {}, {}, 10, -1, 10, 1, false};
        // Adding to the live collection creates the database at once, owned by the connected
        // login; without the right to create databases Add throws, as the role test shows.
        server->Databases().Add(database);
        return database;
    }

    // Declared first, so it is destroyed last, after folder, sandbox and server.
    test::ScopedVornHome home;
    QString folder;
    std::shared_ptr<sandbox::SandboxProvider> sandbox;
    std::shared_ptr<SQLServer> server;
};

// First use: connecting a provider on a fresh folder must build server.db, the four system
// databases and the sample.
TEST(SandboxFirstUse, ConnectCreatesTheServerTheSystemDatabasesAndTheSample) {
    test::ScopedVornHome home;
    const QString folder = home.file(QStringLiteral("fresh"));
    const auto provider = std::make_shared<sandbox::SandboxProvider>(folder);
    auto server = std::make_shared<SQLServer>(provider);
    server->Connect(QStringLiteral("sandbox"), QStringLiteral("sa"), QString());

    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/server.db")));
    EXPECT_EQ(server->TrueLogin(), QStringLiteral("sa"));
    EXPECT_EQ(server->VersionMajor(), 8);
    EXPECT_EQ(Names(server->Databases()),
              (QStringList{"Bookshop", "master", "model", "msdb", "tempdb"}));
    for (const auto& database : server->Databases()) {
        EXPECT_TRUE(QFile::exists(database->PrimaryFilePath())) << database->Name().toStdString();
        // Only the sample is a user database; every other database must report SystemObject.
        EXPECT_EQ(database->SystemObject(), database->Name() != QLatin1String("Bookshop"));
    }
    // The sample is looked up through SampleDatabaseName. The checks below expect two file groups
    // with PRIMARY as the default, one file in ARCHIVE, one log file and one full-text catalog.
    const auto bookshop = server->Databases().Item(sandbox::SandboxProvider::SampleDatabaseName());
    EXPECT_EQ(Names(bookshop->FileGroups()), (QStringList{"PRIMARY", "ARCHIVE"}));
    EXPECT_TRUE(bookshop->FileGroups().Item("PRIMARY")->IsDefault());
    EXPECT_EQ(bookshop->FileGroups().Item("ARCHIVE")->DBFiles().Count(), 1);
    EXPECT_EQ(bookshop->GetTransactionLog().LogFiles().Count(), 1);
    EXPECT_EQ(Names(bookshop->FullTextCatalogs()), QStringList{"BookCatalog"});
    EXPECT_TRUE(bookshop->IsFullTextEnabled());

    // Master holds system objects of every kind the browser can show.
    const auto master = server->Databases().Item("master");
    EXPECT_TRUE(master->StoredProcedures().Item("sp_help", "dbo")->Def().isSystem);
    EXPECT_TRUE(master->Tables().Item("sysobjects", "dbo")->Def().isSystem);
    // Their rows read like any table's: each is a view over the database's own catalog.
    for (const auto& table : master->Tables()) {
        SCOPED_TRACE(table->Name().toStdString());
        EXPECT_TRUE(table->Def().isSystem);
        // Counting rows proves that each listed system table can be queried by its quoted
        // owner.name identifier in master's own database file; a listed table with nothing behind
        // it would throw here.
        EXPECT_NO_THROW(provider->databaseDb("master").scalar(
            QStringLiteral("SELECT COUNT(*) FROM %1")
                .arg(sandbox::SqliteDb::quoteIdentifier(table->Owner() + '.' + table->Name()))));
    }
    // The catalog must carry more than ten rows with xtype 'P', not just sp_help.
    EXPECT_GT(
        provider->databaseDb("master")
            .scalar(QStringLiteral("SELECT COUNT(*) FROM \"dbo.sysobjects\" WHERE xtype = 'P'"))
            .toInt(),
        10);

    // Each login is rendered as name:type, so one comparison covers names, order and types. The
    // expected list is in case-insensitive alphabetical order; READER (0) and
    // BUILTIN\Administrators (1) are the only ones not of type 2.
    QStringList logins;
    for (const auto& login : server->Logins())
        logins << QStringLiteral("%1:%2").arg(login->Name()).arg(login->Type());
    EXPECT_EQ(logins, (QStringList{"bookkeeper:2", "BUILTIN\\Administrators:1", "clerk:2",
                                   "READER:0", "sa:2", "webshop:2"}));
    EXPECT_TRUE(server->Logins().Item("sa")->SystemObject());
    EXPECT_EQ(server->ServerRoles().Count(), 8);
    EXPECT_EQ(server->ServerRoles().Item("sysadmin")->FullName(),
              QStringLiteral("System Administrators"));
    EXPECT_FALSE(server->ServerRoles().Item("dbcreator")->Description().isEmpty());
    // Aliases map to server language names; us_english is also what a login gets after SetLanguage
    // with an empty string.
    EXPECT_EQ(server->LanguageOfAlias(QStringLiteral("German")), QStringLiteral("Deutsch"));
    EXPECT_EQ(server->LanguageOfAlias(QStringLiteral("English")), QStringLiteral("us_english"));
}

// Each case opens a fresh provider on the fixture's folder and calls connect directly, bypassing
// SQLServer, so that the session's loginName and the thrown ESessionError can be checked.
TEST_F(SandboxServerTest, LoginsConnectOnlyWithTheirPasswords) {
    struct Case {
        const char* login;
        const char* password;
        bool secure;
        const char* connectedAs; // nullptr: the login fails
    };
    // bookkeeper with an empty password must fail, so an empty password does not skip the check. A
    // secure connect with no name connects as the BUILTIN\Administrators group login.
    const Case cases[] = {
        {"sa", "", false, "sa"},
        {"SA", "wrong", false, nullptr},
        {"bookkeeper", "ledger", false, "bookkeeper"},
        {"bookkeeper", "", false, nullptr},
        {"nobody", "", false, nullptr},
        {"READER", "", false, nullptr}, // a Windows login cannot use a password
        {"", "", true, "BUILTIN\\Administrators"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.login);
        sandbox::SandboxProvider provider(folder);
        if (c.connectedAs) {
            EXPECT_EQ(provider.connect(c.login, c.password, c.secure).loginName,
                      QString::fromUtf8(c.connectedAs));
            // Cases that connect skip the failure checks below, including isConnected.
            continue;
        }
        // Every failing case must raise the same code, number and message whatever the cause, so a
        // wrong password, an unknown login and a Windows login look alike from outside.
        try {
            provider.connect(c.login, c.password, c.secure);
            ADD_FAILURE() << "connected";
        } catch (const ESessionError& e) {
            EXPECT_EQ(e.errorCode(), OleCode::LoginFailed);
            // The native number is in the first diagnostics record. QList::value yields a default
            // record when the list is empty, so a missing record fails the comparison rather than
            // crashing.
            EXPECT_EQ(e.diagnostics().value(0).nativeError, 18456);
            EXPECT_EQ(e.message(), QStringLiteral("Login failed for user '%1'.").arg(c.login));
        }
        EXPECT_FALSE(provider.isConnected());
    }
}

// The sa password setting is written and flushed to file before the provider connects. After that
// an empty password is refused and only the stored value admits sa.
TEST_F(SandboxServerTest, SaPasswordIsASettingAndDeniedWindowsAccessBlocksSecureLogins) {
    TvnStorage settings;
    settings.Write(Settings::SandboxSaPassword, QStringLiteral("s3cret"));
    settings.UpdateFile();
    sandbox::SandboxProvider provider(folder);
    EXPECT_EQ(ServerErrorNumber([&] { provider.connect("sa", "", false); }), 18456);
    EXPECT_EQ(provider.connect("sa", "s3cret", false).loginName, QStringLiteral("sa"));

    // The change goes through the fixture's server, still connected as sa, yet the separate
    // provider sees it on its next secure connect because both work on the same folder.
    server->Logins().Item("BUILTIN\\Administrators")->SetDenyNTLogin(true);
    EXPECT_EQ(ServerErrorNumber([&] { provider.connect({}, {}, true); }), 18456);
    // Denying applies to Windows logins only.
    EXPECT_EQ(ServerErrorNumber([&] { server->Logins().Item("clerk")->SetDenyNTLogin(true); }),
              15407);
}

// A database created by sa is live at once, owned by sa at level 80, with its primary file on
// disk, and sa is mapped as dbo with db_owner and the right to create tables.
TEST_F(SandboxServerTest, CreatedDatabaseHasItsFilesGroupsAndTheCreatorsView) {
    const auto database = addDatabase(QStringLiteral("Ledger"));
    EXPECT_TRUE(database->IsLive());
    EXPECT_EQ(database->Owner(), QStringLiteral("sa"));
    EXPECT_EQ(database->CompatibilityLevel(), 80);
    EXPECT_FALSE(database->CreateDate().isEmpty());
    EXPECT_TRUE(QFile::exists(database->PrimaryFilePath()));
    EXPECT_EQ(database->UserName(), QStringLiteral("dbo"));
    EXPECT_TRUE(database->IsOwner());
    // FixedRoleMask holds one bit per fixed database role, at the index FixedDatabaseRoles() gives
    // for that role.
    EXPECT_NE(database->FixedRoleMask() & (1 << FixedDatabaseRoles().indexOf("db_owner")), 0);
    // Masking with CreateTable and comparing against it checks that flag alone, whatever other
    // privileges are set.
    EXPECT_EQ(database->Privileges() & Privilege::CreateTable, Privilege::CreateTable);

    EXPECT_EQ(Names(database->FileGroups()), (QStringList{"PRIMARY", "FG2"}));
    const auto fg2 = database->FileGroups().Item("FG2");
    EXPECT_DOUBLE_EQ(fg2->Size(), 5);
    const auto second = fg2->DBFiles().Item("Ledger_2");
    EXPECT_DOUBLE_EQ(second->MaximumSize(), 50);
    EXPECT_EQ(second->FileGrowthType(), 0);
    // Item(1) is the first entry, since collections are indexed from 1: here the primary file,
    // whose physical name must equal PrimaryFilePath.
    const auto primary = database->FileGroups().Item("PRIMARY")->DBFiles().Item(1);
    EXPECT_TRUE(primary->PrimaryFile());
    EXPECT_EQ(primary->PhysicalName(), database->PrimaryFilePath());
    EXPECT_EQ(database->GetTransactionLog().LogFiles().Item(1)->Name(),
              QStringLiteral("Ledger_log"));

    // Real figures of the file: something is used, the files' declared sizes add up.
    const DatabaseSpace space = database->Space();
    EXPECT_GT(space.dataSpaceUsedKB, 0);
    EXPECT_GE(space.sizeMB, 3 + 5 + 10);
    EXPECT_GT(space.spaceAvailableMB, 0);

    // A login without access to the database has no user name there.
    addLogin(QStringLiteral("ann"), QStringLiteral("pw"));
    // GetUserName gives an empty string for a database where the login has no user, and dbo for
    // the owner.
    EXPECT_EQ(server->Logins().Item("ann")->GetUserName(QStringLiteral("Ledger")), QString());
    EXPECT_EQ(server->Logins().Item("sa")->GetUserName(QStringLiteral("Ledger")),
              QStringLiteral("dbo"));
}

// Checks the database rules: names clash case-insensitively, logical file names clash across data
// and log files, compatibility levels are validated, master cannot be dropped, and a second drop
// fails.
TEST_F(SandboxServerTest, DatabaseRulesAndErrors) {
    const auto database = addDatabase(QStringLiteral("Ledger"));
    const QString file = database->PrimaryFilePath();

    auto duplicate = std::make_shared<Database>();
    duplicate->SetName(QStringLiteral("LEDGER"));
    // LEDGER clashes with Ledger, so database names are compared without case.
    EXPECT_EQ(ServerErrorNumber([&] { server->Databases().Add(duplicate); }), 1801);
    auto sameFiles = std::make_shared<Database>();
    sameFiles->SetName(QStringLiteral("Other"));
    sameFiles->NewDataFiles() << DBFileDef{"x", {}, {}, 1, -1, 10, 1, false};
    sameFiles->NewLogFiles() << DBFileDef{"X", {}, {}, 1, -1, 10, 1, false};
    // Data file x and log file X collide, so logical names also ignore case and span data and log
    // files. The failed Add must not leave Other behind.
    EXPECT_EQ(ServerErrorNumber([&] { server->Databases().Add(sameFiles); }), 1828);
    EXPECT_FALSE(server->Databases().Find(QStringLiteral("Other")));

    // Level 75 is refused while 70 is accepted. Refresh reloads from the server, so the check
    // below reads the stored level rather than the object's copy.
    EXPECT_EQ(ServerErrorNumber([&] { database->SetCompatibilityLevel(75); }), 15048);
    database->SetCompatibilityLevel(70);
    server->Databases().Refresh();
    EXPECT_EQ(server->Databases().Item("Ledger")->CompatibilityLevel(), 70);

    // master refuses removal with 3708. Removing Ledger deletes its primary file, and a second
    // Remove on the stale object raises 3701.
    EXPECT_EQ(ServerErrorNumber([&] { server->Databases().Item("master")->Remove(); }), 3708);
    database->Remove();
    EXPECT_FALSE(QFile::exists(file));
    server->Databases().Refresh();
    EXPECT_FALSE(server->Databases().Find(QStringLiteral("Ledger")));
    EXPECT_EQ(ServerErrorNumber([&] { database->Remove(); }), 3701);
}

// Names with a space, a slash, a quote, or the word server must still get a file directly in the
// sandbox folder, so the database name is not used as a path.
TEST_F(SandboxServerTest, DatabaseNamesNeedNotBeFileNames) {
    for (const QString& name : {QStringLiteral("Sales 2024"), QStringLiteral("a/b"),
                                QStringLiteral("O'Hara"), QStringLiteral("server")}) {
        SCOPED_TRACE(name.toStdString());
        const auto database = addDatabase(name);
        const QString file = database->PrimaryFilePath();
        EXPECT_EQ(QFileInfo(file).dir(), QDir(folder));
        EXPECT_TRUE(QFile::exists(file));
        EXPECT_EQ(server->Databases().Item(name)->Name(), name);
        database->Remove();
        EXPECT_FALSE(QFile::exists(file));
    }
    // The server's own file is never taken by a database.
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/server.db")));
}

// Deleting the created marker from sb_server makes the next connect treat the sandbox as
// unfinished. It then rebuilds from scratch: ann, Ledger and Ledger's file are gone, and only the
// five standard databases remain.
TEST_F(SandboxServerTest, AnInterruptedFirstUseStartsOver) {
    addLogin(QStringLiteral("ann"), QStringLiteral("pw"));
    addDatabase(QStringLiteral("Ledger"));
    const QString ledger = server->Databases().Item("Ledger")->PrimaryFilePath();
    sandbox->serverDb().run(QStringLiteral("DELETE FROM sb_server WHERE key = 'created'"));
    // Both old objects are released before connect builds new ones on the same folder.
    server.reset();
    sandbox.reset();

    connect(QStringLiteral("sa"), QString());
    EXPECT_EQ(server->Databases().Count(), 5);
    EXPECT_FALSE(server->Logins().Find(QStringLiteral("ann")));
    EXPECT_FALSE(QFile::exists(ledger));
}

TEST_F(SandboxServerTest, LoginLifecycleAndPasswords) {
    // ann is built offline and then added. After Add, Def holds no password, and the French alias
    // has become its language name.
    auto ann = std::make_shared<Login>();
    ann->SetName(QStringLiteral("ann"));
    ann->SetPassword({}, QStringLiteral("first"));
    ann->SetDefaultDatabase(QStringLiteral("Bookshop"));
    ann->SetLanguage(QStringLiteral("French")); // an alias is taken for its language
    server->Logins().Add(ann);
    EXPECT_TRUE(ann->Def().password.isEmpty());
    EXPECT_EQ(ann->Language(), QStringLiteral("Français"));
    EXPECT_EQ(ann->DefaultDatabase(), QStringLiteral("Bookshop"));
    EXPECT_EQ(ann->Type(), 2);

    // Builds a login from the given name, default database and language, adds it, and returns the
    // error number raised. Each call below changes one input from a valid login.
    const auto failing = [&](const QString& name, const QString& database,
                             const QString& language) {
        auto login = std::make_shared<Login>();
        login->SetName(name);
        login->SetDefaultDatabase(database);
        login->SetLanguage(language);
        return ServerErrorNumber([&] { server->Logins().Add(login); });
    };
    // ANN clashes with ann (15025); an unknown default database gives 15010 and an unknown
    // language 15033.
    EXPECT_EQ(failing("ANN", "master", {}), 15025);
    EXPECT_EQ(failing("bob", "NoSuchDb", {}), 15010);
    EXPECT_EQ(failing("bob", "master", "Klingon"), 15033);

    // Live changes go to the server.
    ann->SetDefaultDatabase(QStringLiteral("tempdb"));
    // An empty language resets the login to us_english, as the refreshed entry shows.
    ann->SetLanguage(QString());
    server->Logins().Refresh();
    EXPECT_EQ(server->Logins().Item("ann")->DefaultDatabase(), QStringLiteral("tempdb"));
    EXPECT_EQ(server->Logins().Item("ann")->Language(), QStringLiteral("us_english"));
    // A bad default database on a live login raises the same 15010 as on Add.
    EXPECT_EQ(ServerErrorNumber([&] { ann->SetDefaultDatabase(QStringLiteral("NoSuchDb")); }),
              15010);

    // Not a sysadmin: the old password is checked, and only one's own login can be changed.
    connect(QStringLiteral("ann"), QStringLiteral("first"));
    auto self = server->Logins().Item("ann");
    // A wrong old password gives 15211; the right one changes the password to second.
    EXPECT_EQ(ServerErrorNumber([&] { self->SetPassword("wrong", "second"); }), 15211);
    self->SetPassword(QStringLiteral("first"), QStringLiteral("second"));
    // Changing another login's password, adding a login and dropping a login are all refused to
    // ann.
    EXPECT_EQ(
        ServerErrorNumber([&] { server->Logins().Item("clerk")->SetPassword("counter", "x"); }),
        15151);
    EXPECT_EQ(ServerErrorNumber([&] { addLogin(QStringLiteral("carl"), {}); }), 15247);
    EXPECT_EQ(ServerErrorNumber([&] { server->Logins().Item("clerk")->Remove(); }), 15151);
    // The old password no longer works. The failed connect leaves an unconnected server in the
    // fixture, which the next connect replaces.
    EXPECT_EQ(ServerErrorNumber([&] { connect(QStringLiteral("ann"), QStringLiteral("first")); }),
              18456);
    connect(QStringLiteral("ann"), QStringLiteral("second"));

    // A sysadmin sets a password without the old one.
    connect(QStringLiteral("sa"), QString());
    // As sysadmin the old-password argument stays empty. The two connects that follow prove the
    // new password and return to sa.
    server->Logins().Item("ann")->SetPassword({}, QStringLiteral("third"));
    connect(QStringLiteral("ann"), QStringLiteral("third"));
    connect(QStringLiteral("sa"), QString());

    // Remove on the freshly fetched object drops ann; the original ann object still names the
    // dropped login, so its Remove fails with 15151.
    server->Logins().Item("ann")->Remove();
    server->Logins().Refresh();
    EXPECT_FALSE(server->Logins().Find(QStringLiteral("ann")));
    EXPECT_EQ(ServerErrorNumber([&] { ann->Remove(); }), 15151);
}

// sa and BUILTIN\Administrators cannot be dropped. A login that owns a database cannot be dropped,
// and the connected login cannot drop itself.
TEST_F(SandboxServerTest, LoginsThatCannotBeDropped) {
    EXPECT_EQ(ServerErrorNumber([&] { server->Logins().Item("sa")->Remove(); }), 15151);
    EXPECT_EQ(
        ServerErrorNumber([&] { server->Logins().Item("BUILTIN\\Administrators")->Remove(); }),
        15151);
    // Owning a database keeps a login.
    addLogin(QStringLiteral("owner"), QStringLiteral("pw"));
    server->ServerRoles().Item("dbcreator")->AddMember(QStringLiteral("owner"));
    connect(QStringLiteral("owner"), QStringLiteral("pw"));
    addDatabase(QStringLiteral("Owned"));
    // Connected as owner, the drop fails with 15151, the same number as any refused drop. Only
    // under sa does the owned database show through as 15174.
    EXPECT_EQ(ServerErrorNumber([&] { server->Logins().Item("owner")->Remove(); }), 15151);
    connect(QStringLiteral("sa"), QString());
    EXPECT_EQ(ServerErrorNumber([&] { server->Logins().Item("owner")->Remove(); }), 15174);
    // Nor can the connected login drop itself.
    addLogin(QStringLiteral("admin"), QStringLiteral("pw"));
    // admin is made a sysadmin, so the only rule left to stop the drop is the one against dropping
    // oneself (15434).
    server->ServerRoles().Item("sysadmin")->AddMember(QStringLiteral("admin"));
    connect(QStringLiteral("admin"), QStringLiteral("pw"));
    EXPECT_EQ(ServerErrorNumber([&] { server->Logins().Item("admin")->Remove(); }), 15434);
}

// Without dbcreator, ann cannot create a database (262); with it, ann can and owns the result.
// After DropMember, ann's role list is empty again.
TEST_F(SandboxServerTest, ServerRoleMembershipGrantsItsRights) {
    addLogin(QStringLiteral("ann"), QStringLiteral("pw"));
    const auto sysadmin = server->ServerRoles().Item("sysadmin");
    // Column 1 of EnumServerRoleMember holds the member logins.
    EXPECT_TRUE(ColumnValues(sysadmin->EnumServerRoleMember(), 1).contains("sa"));

    connect(QStringLiteral("ann"), QStringLiteral("pw"));
    EXPECT_EQ(ServerErrorNumber([&] { addDatabase(QStringLiteral("AnnDb")); }), 262);

    connect(QStringLiteral("sa"), QString());
    server->ServerRoles().Item("dbcreator")->AddMember(QStringLiteral("ann"));
    // ListMembers gives the roles a login belongs to, in column 1; EnumServerRoleMember gives the
    // same link seen from the role.
    EXPECT_EQ(ColumnValues(server->Logins().Item("ann")->ListMembers(), 1),
              QStringList{"dbcreator"});
    EXPECT_TRUE(ColumnValues(server->ServerRoles().Item("dbcreator")->EnumServerRoleMember(), 1)
                    .contains("ann"));

    connect(QStringLiteral("ann"), QStringLiteral("pw"));
    const auto database = addDatabase(QStringLiteral("AnnDb"));
    EXPECT_EQ(database->Owner(), QStringLiteral("ann"));
    EXPECT_TRUE(database->IsOwner());
    // Not a sysadmin: system databases show ann as nobody in particular.
    EXPECT_NE(server->Databases().Item("master")->UserName(), QStringLiteral("dbo"));

    connect(QStringLiteral("sa"), QString());
    server->ServerRoles().Item("dbcreator")->DropMember(QStringLiteral("ann"));
    EXPECT_EQ(server->Logins().Item("ann")->ListMembers().Rows(), 0);
    // A fixed server role cannot be dropped even by sa.
    EXPECT_EQ(ServerErrorNumber([&] { server->ServerRoles().Item("dbcreator")->Remove(); }), 15151);
}

// Checks the file group rules: names are case-insensitive, an empty group cannot be default or
// read-only, only one group is default at a time, PRIMARY is fixed, a non-empty group is kept, and
// the log keeps at least one file.
TEST_F(SandboxServerTest, FileGroupAndFileRules) {
    const auto database = addDatabase(QStringLiteral("Ledger"));
    auto extra = std::make_shared<FileGroup>();
    extra->SetName(QStringLiteral("Extra"));
    database->FileGroups().Add(extra);
    auto again = std::make_shared<FileGroup>();
    again->SetName(QStringLiteral("EXTRA"));
    // EXTRA clashes with Extra.
    EXPECT_EQ(ServerErrorNumber([&] { database->FileGroups().Add(again); }), 5035);

    // An empty file group can be neither default nor read-only.
    EXPECT_EQ(ServerErrorNumber([&] { extra->SetIsDefault(true); }), 5050);
    // A 7 MB file makes Extra non-empty, which SetIsDefault needs; the group's Size later reads
    // back as 7.
    auto file = std::make_shared<DBFile>();
    file->SetName(QStringLiteral("extra1"));
    file->SetSize(7);
    extra->DBFiles().Add(file);
    auto clash = std::make_shared<DBFile>();
    clash->SetName(QStringLiteral("Ledger_log")); // logical names are unique across the database
    // The clash raises 1828, the same number as the data/log clash in the database test.
    EXPECT_EQ(ServerErrorNumber([&] { extra->DBFiles().Add(clash); }), 1828);
    EXPECT_EQ(ColumnValues(extra->EnumFiles(), 1), QStringList{"extra1"});

    // One default file group at a time.
    extra->SetIsDefault(true);
    // Refresh reloads the groups, so both flags are read as stored: PRIMARY has lost the flag to
    // Extra.
    database->FileGroups().Refresh();
    EXPECT_FALSE(database->FileGroups().Item("PRIMARY")->IsDefault());
    EXPECT_TRUE(database->FileGroups().Item("Extra")->IsDefault());
    EXPECT_DOUBLE_EQ(database->FileGroups().Item("Extra")->Size(), 7);
    // Clearing the flag on Extra hands it back to PRIMARY rather than leaving no default.
    database->FileGroups().Item("Extra")->SetIsDefault(false);
    database->FileGroups().Refresh();
    EXPECT_TRUE(database->FileGroups().Item("PRIMARY")->IsDefault());

    const auto primary = database->FileGroups().Item("PRIMARY");
    // PRIMARY cannot be made read-only (5047); Extra, now holding a file, can.
    EXPECT_EQ(ServerErrorNumber([&] { primary->SetReadOnly(true); }), 5047);
    extra->SetReadOnly(true);
    database->FileGroups().Refresh();
    EXPECT_TRUE(database->FileGroups().Item("Extra")->ReadOnly());

    // PRIMARY and its primary file refuse removal with 5020. Extra refuses with 5042 while it
    // still holds a file, and goes once the file is removed.
    EXPECT_EQ(ServerErrorNumber([&] { primary->Remove(); }), 5020);
    EXPECT_EQ(ServerErrorNumber([&] { primary->DBFiles().Item(1)->Remove(); }), 5020);
    EXPECT_EQ(ServerErrorNumber([&] { extra->Remove(); }), 5042);
    extra->DBFiles().Item("extra1")->Remove();
    extra->Remove();
    database->FileGroups().Refresh();
    EXPECT_EQ(Names(database->FileGroups()), (QStringList{"PRIMARY", "FG2"}));

    // A table placed in a file group keeps its last file.
    sandbox->createTable(QStringLiteral("Ledger"),
                         TableDef{0, "Entries", "dbo", false, "FG2", {}, {}}, {IntColumn()});
    // Entries was created directly through the provider in FG2. It lists in EnumObjects and keeps
    // FG2's only file from being removed.
    const auto fg2 = database->FileGroups().Item("FG2");
    EXPECT_EQ(ColumnValues(fg2->EnumObjects(), 1), QStringList{"Entries"});
    EXPECT_EQ(ServerErrorNumber([&] { fg2->DBFiles().Item(1)->Remove(); }), 5042);

    // The log keeps at least one file.
    auto& logs = database->GetTransactionLog().LogFiles();
    // The only log file refuses removal; once a second file exists, the first can go.
    EXPECT_EQ(ServerErrorNumber([&] { logs.Item(1)->Remove(); }), 5020);
    auto secondLog = std::make_shared<LogFile>();
    secondLog->SetName(QStringLiteral("Ledger_log2"));
    logs.Add(secondLog);
    EXPECT_EQ(logs.Count(), 2);
    logs.Item("Ledger_log")->Remove();
    logs.Refresh();
    EXPECT_EQ(Names(logs), QStringList{"Ledger_log2"});
}

// Enumeration rows and columns are indexed from 1; the test pins the column that each value sits
// in.
TEST_F(SandboxServerTest, DatabaseEnumerationsHaveTheirColumnsInPlace) {
    const auto database = addDatabase(QStringLiteral("Ledger"));
    EXPECT_EQ(ColumnValues(database->EnumFileGroups(), 4), (QStringList{"PRIMARY", "FG2"}));

    const QueryResults files = database->EnumFiles();
    ASSERT_EQ(files.Rows(), 3);
    EXPECT_EQ(files.GetColumnString(1, 9), database->PrimaryFilePath());
    // Column 6 reads 2 for both data files and 64 for the log.
    EXPECT_EQ(ColumnValues(files, 6), (QStringList{"2", "2", "64"}));
    // Column 5 is the maximum: 50 for Ledger_2 and -1 for the primary file, as declared in
    // addDatabase.
    EXPECT_EQ(files.GetColumnLong(2, 5), 50);
    EXPECT_EQ(files.GetColumnLong(1, 5), -1);

    // With -1 a single row comes back, with 51 in column 1 and DB in column 2; 77 matches nothing.
    const QueryResults locks = database->EnumLocks(-1);
    ASSERT_EQ(locks.Rows(), 1);
    EXPECT_EQ(locks.GetColumnLong(1, 1), 51);
    EXPECT_EQ(locks.GetColumnString(1, 2), QStringLiteral("DB"));
    EXPECT_EQ(database->EnumLocks(77).Rows(), 0);

    // Column 4 holds the database user and column 3 the login; the dbo row must map to sa.
    const QueryResults mappings = database->EnumLoginMappings();
    ASSERT_GE(mappings.Rows(), 1);
    EXPECT_TRUE(ColumnValues(mappings, 4).contains("dbo"));
    EXPECT_EQ(ColumnValues(mappings, 3).value(ColumnValues(mappings, 4).indexOf("dbo")),
              QStringLiteral("sa"));
    // No Windows groups have access to a new database.
    EXPECT_EQ(database->EnumNTGroups().Rows(), 0);
}

// The report has the same fixed opening, summary and closing for both the data-only and the full
// check.
TEST_F(SandboxServerTest, CheckFileGroupReportsEveryTableInIt) {
    const auto bookshop = server->Databases().Item("Bookshop");
    for (const bool dataOnly : {false, true}) {
        const QString report = bookshop->FileGroups().Item("PRIMARY")->CheckFileGroup(dataOnly);
        EXPECT_TRUE(report.startsWith(QStringLiteral("DBCC results for 'Bookshop'.")));
        EXPECT_TRUE(report.contains(QStringLiteral("CHECKFILEGROUP found 0 allocation errors and "
                                                   "0 consistency errors in database "
                                                   "'Bookshop'.")));
        EXPECT_TRUE(report.endsWith(QStringLiteral("contact your system administrator.")));
    }
    // A new empty table in ARCHIVE shows up in that group's report with a count of 0 rows.
    sandbox->createTable(QStringLiteral("Bookshop"),
                         TableDef{0, "Ledger", "dbo", false, "ARCHIVE", {}, {}}, {IntColumn()});
    EXPECT_TRUE(bookshop->FileGroups().Item("ARCHIVE")->CheckFileGroup().contains(
        QStringLiteral("There are 0 rows in")));

    // Checking needs the database owner.
    addLogin(QStringLiteral("ann"), QStringLiteral("pw"));
    connect(QStringLiteral("ann"), QStringLiteral("pw"));
    // Under ann the database and group are fetched anew from the fixture's new server, and the
    // refusal must come from CheckFileGroup itself.
    EXPECT_EQ(
        ServerErrorNumber([&] {
            server->Databases().Item("Bookshop")->FileGroups().Item("PRIMARY")->CheckFileGroup();
        }),
        2571);
}

// Each case shrinks the 10 MB log of a fresh database. With method 0, target 4 leaves 4 MB, -1
// leaves 1 and 20 leaves 10, since shrinking never grows the file. Method 1 keeps 10 whatever the
// target, and methods 2 and 3 go to 1.
TEST_F(SandboxServerTest, ShrinkingALogFile) {
    struct Case {
        double target;
        int method;
        double size; // from 10 MB
    };
    const Case cases[] = {{-1, 0, 1}, {4, 0, 4}, {20, 0, 10}, {4, 1, 10}, {4, 2, 1}, {-1, 3, 1}};
    // n gives each case its own database (Shrink1, Shrink2 and so on) and labels the trace.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        const auto database = addDatabase(QStringLiteral("Shrink%1").arg(++n));
        const auto log = database->GetTransactionLog().LogFiles().Item(1);
        const QString report = log->Shrink(c.target, c.method);
        EXPECT_TRUE(report.startsWith(QStringLiteral("DbId FileId CurrentSize")));
        // Size is checked on the object and again after Refresh, so the result must be both on the
        // object and stored.
        EXPECT_DOUBLE_EQ(log->Size(), c.size);
        database->GetTransactionLog().LogFiles().Refresh();
        EXPECT_DOUBLE_EQ(database->GetTransactionLog().LogFiles().Item(1)->Size(), c.size);
    }
    const auto log = server->Databases().Item("Shrink1")->GetTransactionLog().LogFiles().Item(1);
    // Method 7 lies outside the cases above and is refused.
    EXPECT_EQ(ServerErrorNumber([&] { log->Shrink(1, 7); }), 2560);
}

// Changes made through one provider must be on disk when a new provider opens the folder: a new
// database, login and file group, a dropped catalog and a changed tempdb level.
TEST_F(SandboxServerTest, EverythingPersistsAcrossProviders) {
    addDatabase(QStringLiteral("Ledger"));
    addLogin(QStringLiteral("ann"), QStringLiteral("pw"));
    auto extra = std::make_shared<FileGroup>();
    extra->SetName(QStringLiteral("Extra"));
    server->Databases().Item("Ledger")->FileGroups().Add(extra);
    server->Databases().Item("Bookshop")->FullTextCatalogs().Item("BookCatalog")->Remove();
    server->Databases().Item("tempdb")->SetCompatibilityLevel(65);
    // The server disconnects and both old objects are released before the reconnect.
    server->DisConnect();
    server.reset();
    sandbox.reset();

    // Connecting as ann first proves the login was stored; sa is then needed to see everything.
    connect(QStringLiteral("ann"), QStringLiteral("pw"));
    connect(QStringLiteral("sa"), QString());
    const auto ledger = server->Databases().Item("Ledger");
    EXPECT_EQ(Names(ledger->FileGroups()), (QStringList{"PRIMARY", "FG2", "Extra"}));
    EXPECT_EQ(ledger->FileGroups().Item("FG2")->DBFiles().Item(1)->Name(),
              QStringLiteral("Ledger_2"));
    EXPECT_EQ(server->Databases().Item("Bookshop")->FullTextCatalogs().Count(), 0);
    EXPECT_EQ(server->Databases().Item("tempdb")->CompatibilityLevel(), 65);

    // A sandbox is made once: a dropped sample stays dropped.
    server->Databases().Item("Bookshop")->Remove();
    // Reconnecting does not rerun first use, so the dropped sample is not recreated.
    connect(QStringLiteral("sa"), QString());
    EXPECT_FALSE(server->Databases().Find(QStringLiteral("Bookshop")));
}

// A second Remove on the same catalog object finds nothing to drop and raises 7641.
TEST_F(SandboxServerTest, FullTextCatalogDropNeedsAnExistingCatalog) {
    const auto bookshop = server->Databases().Item("Bookshop");
    const auto catalog = bookshop->FullTextCatalogs().Item("BookCatalog");
    catalog->Remove();
    EXPECT_EQ(ServerErrorNumber([&] { catalog->Remove(); }), 7641);
}

} // namespace
