/*
 * Checks which provider a connection string turns into. Make resolves the text with
 * ResolveConnection and passes the result to MakeProvider, and each test casts the returned
 * provider to see which class was chosen. SQL Server strings, with or without a Provider key, are
 * expected to give a TsqlProvider, and the sandbox string gives a SandboxProvider. Strings given
 * as "FILE NAME=" plus a data link file are judged by the file's contents, and any other provider
 * name throws EOleException. The last test hands one ResolvedConnection to both OpenServerSession
 * and MakeProvider through a scripted opener, and checks what each session received.
 */
#include "connection/ProviderFactory.h"
#include "connection/SessionFactory.h"
#include "core/Errors.h"
#include "core/SettingsFolder.h"
#include "core/vnStorage.h"
#include "data/DataLink.h"
#include "server/sandbox/SandboxProvider.h"
#include "server/tsql/TsqlProvider.h"
#include "support/ScriptedSession.h"
#include "support/TestEnv.h"

#include <QFile>
#include <gtest/gtest.h>

namespace vorn {
namespace {

// The second argument is default-constructed and no opener is passed, so only the connection text
// decides which provider comes back.
std::shared_ptr<Provider> Make(const QString& connectString) {
    return MakeProvider(ResolveConnection(connectString, {}));
}

// The five strings cover upper- and lower-case OLE DB names, a port after the server name,
// integrated security, and a string with no Provider key at all. Every one of them must still map
// to the T-SQL provider.
TEST(ProviderFactory, SqlServerStringsGetTheTsqlProvider) {
    test::ScopedVornHome home;
    for (const char* text : {"Provider=SQLOLEDB.1;Data Source=db1;Initial Catalog=x",
                             "Provider=sqloledb;Data Source=db1",
                             "Provider=SQLNCLI11;Data Source=db1,1433;Integrated Security=SSPI",
                             "Provider=MSOLEDBSQL19;Data Source=db1;User ID=ann",
                             "Data Source=db1;Initial Catalog=x"}) {
        const auto provider = Make(QLatin1String(text));
        // dynamic_cast gives null for any other provider class, so the failure message names the
        // string that went astray.
        EXPECT_TRUE(dynamic_cast<tsql::TsqlProvider*>(provider.get())) << text;
        // Nothing is opened until the server object connects.
        EXPECT_FALSE(provider->isConnected()) << text;
    }
}

// The home is needed because the data link files are written into it. The sandbox's folder is
// expected at the same settings path however the string reaches the factory.
TEST(ProviderFactory, TheSandboxStaysTheSandboxAlsoThroughADataLink) {
    test::ScopedVornHome home;
    const QString sandboxString =
        QStringLiteral("Provider=VORN.Sandbox;Data Source=sandbox;Initial Catalog=Bookshop");
    const auto sandbox = Make(sandboxString);
    ASSERT_TRUE(dynamic_cast<sandbox::SandboxProvider*>(sandbox.get()));
    // The expected folder is SettingsFilePath("sandbox"), compared against what the provider
    // reports.
    EXPECT_EQ(dynamic_cast<sandbox::SandboxProvider*>(sandbox.get())->folder(),
              SettingsFilePath(QStringLiteral("sandbox")));

    // A link file holding the sandbox string must also give the sandbox provider, so the linked
    // text, not the FILE NAME wrapper, picks the class.
    const QString link = home.file(QStringLiteral("sandbox.udl"));
    WriteDataLinkFile(link, sandboxString);
    EXPECT_TRUE(
        dynamic_cast<sandbox::SandboxProvider*>(Make(QStringLiteral("FILE NAME=") + link).get()));

    // This is the control case: a link holding a SQL Server string gives the T-SQL provider. It
    // shows that the link is read, rather than every link mapping to one class.
    const QString sqlLink = home.file(QStringLiteral("sql.udl"));
    WriteDataLinkFile(sqlLink, QStringLiteral("Provider=SQLOLEDB.1;Data Source=db1"));
    EXPECT_TRUE(
        dynamic_cast<tsql::TsqlProvider*>(Make(QStringLiteral("FILE NAME=") + sqlLink).get()));
}

// A provider name outside the known set must raise EOleException whose message quotes the name in
// single quotes.
TEST(ProviderFactory, OtherProvidersAreRefusedByName) {
    try {
        Make(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=c:\\x.mdb"));
        // This is reached only when Make returned instead of throwing. ADD_FAILURE records that
        // without ending the test.
        ADD_FAILURE() << "made a provider";
    } catch (const EOleException& e) {
        // Only the quoted name is checked, so the rest of the message's wording can change freely.
        EXPECT_TRUE(e.message().contains(QStringLiteral("'Microsoft.Jet.OLEDB.4.0'")));
    }
}

// The query session and the object model's session of one connection open from one resolved
// value: the data link file is read once (it is gone before either session opens) and both get
// the settings as they are in memory, not as the file on disk has them.
TEST(ProviderFactory, BothSessionsOpenFromOneResolvedValue) {
    // The INI file on disk says query timeout 5 and login timeout 9. The in-memory storage then
    // sets query timeout 42. Both sessions are expected to see 42 and 9: the memory value wins
    // where it was written, and the file value comes through where it was not.
    test::ScopedVornHome home;
    test::WriteTextFile(home.file(QStringLiteral("VORN_SS.INI")),
                        QStringLiteral("[Connection]\nQuery timeout=5\nLogin timeout=9\n"));
    TvnStorage settings;
    settings.WriteInteger(QStringLiteral("Connection"), QStringLiteral("Query timeout"), 42);
    const QString linked = QStringLiteral("Provider=SQLOLEDB.1;Data Source=dbhost;User ID=ann");
    const QString link = home.file(QStringLiteral("sales.udl"));
    WriteDataLinkFile(link, linked);

    // Options and credentials are captured into the resolved value here, before the link file is
    // deleted.
    const ResolvedConnection resolved = ResolveConnection(
        QStringLiteral("FILE NAME=") + link, SessionOptions::fromSettings(settings),
        Credentials{QStringLiteral("ann"), QStringLiteral("typed")});
    // Once the file is gone, a session that re-read the link could not find it. The expectations
    // below therefore prove both sessions work from the resolved value alone.
    ASSERT_TRUE(QFile::remove(link));
    EXPECT_EQ(resolved.target, ConnectTarget::SqlServer);
    EXPECT_EQ(resolved.server, "dbhost");

    const auto script = test::SessionScript::create();
    // The opener records the connection text, credentials and options it is handed, so the asserts
    // that follow read exactly what OpenServerSession passed.
    const auto query = OpenServerSession(resolved, script->opener());
    // The recorded text is the string inside the link, not the "FILE NAME=" form that was
    // resolved.
    EXPECT_EQ(script->lastConnectString, linked);
    ASSERT_TRUE(script->lastOptions);
    EXPECT_EQ(script->lastOptions->queryTimeout, 42);
    EXPECT_EQ(script->lastOptions->loginTimeout, 9);
    ASSERT_TRUE(script->lastCredentials);
    EXPECT_EQ(script->lastCredentials->password, "typed");

    // The first session's record is cleared, so the next checks can only pass if MakeProvider's
    // connect opened a session of its own and recorded fresh values.
    script->lastOptions.reset();
    script->lastConnectString.clear();
    // connect sends a statement containing SERVERPROPERTY('ProductVersion'). Without this scripted
    // answer, answerFor would report an unscripted statement.
    script->answerServer(QStringLiteral("15.0.2000.5"), QStringLiteral("DBHOST"),
                         QStringLiteral("ann"));
    const auto provider = MakeProvider(resolved, script->opener());
    provider->connect(QStringLiteral("ann"), QStringLiteral("typed"), false);
    EXPECT_EQ(script->lastConnectString, linked);
    ASSERT_TRUE(script->lastOptions);
    EXPECT_EQ(script->lastOptions->queryTimeout, 42);
    // Two sessions are expected: one from OpenServerSession and one from the provider's connect.
    EXPECT_EQ(script->sessionsOpened, 2);
}

} // namespace
} // namespace vorn
