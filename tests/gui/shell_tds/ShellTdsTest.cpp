// The application shell connecting a SQL Server registration end to end over the FreeTDS ODBC
// driver, against the scripted TDS peer: the shell's query session, the server object model's
// own session with its version probe, and the database list, as they go to a real server.
#include "app/vnApplication.h"
#include "connection/vnConnection.h"
#include "core/ConnectString.h"
#include "core/SettingsKeys.h"
#include "server/Database.h"
#include "server/SQLServer.h"
#include "support/ShellFixture.h"
#include "support/TdsPeer.h"

#include <QDialog>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace vorn::test {
namespace {

// Gtest builds a new fixture for each test, so each test gets its own TdsPeer member; the log
// counts in every test are taken against that test's own peer.
class ShellOverTds : public ShellTest {
protected:
    void SetUp() override {
        // If the peer did not start, the test stops here with the peer's own error instead of
        // failing later on a login that waits for a peer that is not there.
        ASSERT_TRUE(peer.isRunning()) << peer.error().toStdString();
        // A driver that stops answering fails the test instead of holding up the run.
        AppObject().Storage().Write(Settings::LoginTimeout, 10);
        AppObject().Storage().Write(Settings::QueryTimeout, 20);
    }

    TvnApplication& app() { return AppObject(); }

    // A registration of kind SQL Server for the peer, as the registration dialog writes it.
    TvnRegistration* AddPeerRegistration(const QString& name, const QString& password) {
        // The registration is created inside the application's registration list and filled in
        // place; the helper hands back that same object for the test to connect with.
        TvnRegistration* registration = app().Registrations().Add();
        registration->Name = name;
        registration->Kind = dkSQLServer;
        SetConnectString(
            *registration,
            QStringLiteral("Provider=SQLOLEDB.1;Data Source=127.0.0.1,%1;User ID=%2;"
                           "Password=%3")
                .arg(peer.port())
                .arg(QuoteConnectStringValue(peer.user()), QuoteConnectStringValue(password)));
        return registration;
    }

    // A line counts once if the text appears anywhere in it, so "LOGIN OK" also matches a line
    // like "LOGIN OK spid=52".
    int LogLinesWith(const QString& text) {
        int count = 0;
        for (const QString& line : peer.log())
            if (line.contains(text))
                ++count;
        return count;
    }

    TdsPeer peer;
};

// With the right password no dialog should appear, and both sessions and the version probe should
// reach the peer.
TEST_F(ShellOverTds, ConnectingFillsTheServerObjectAndTheDatabaseList) {
    TvnRegistration* registration = AddPeerRegistration(QStringLiteral("Peer"), peer.password());

    TvnConnection* connection = app().Connect(registration);

    // An empty list means no message was shown; on failure the last text is printed to say why.
    EXPECT_TRUE(env.dialogs().texts().isEmpty()) << env.dialogs().lastText().toStdString();
    ASSERT_NE(connection, nullptr);
    // qobject_cast gives null for a connection of another class, so the assert guards every use of
    // ss below.
    auto* ss = qobject_cast<TssConnection*>(connection);
    ASSERT_NE(ss, nullptr);
    EXPECT_TRUE(ss->Connected());
    ASSERT_TRUE(ss->Server());
    EXPECT_TRUE(ss->Server()->IsConnected());
    // Version number, version string and login name are the answers the scripted peer gives to the
    // object model's probe.
    EXPECT_EQ(ss->Server()->VersionMajor(), 15);
    EXPECT_EQ(ss->Server()->VersionString(), QStringLiteral("15.0.2000.5"));
    EXPECT_EQ(ss->Server()->TrueLogin(), peer.user());
    EXPECT_EQ(app().Connections().Count(), 1);
    // A successful connect stamps LastConnect; the wrong-password test checks that it stays null.
    EXPECT_FALSE(registration->LastConnect.isNull());

    // The list is seeded with "stale" to show that GetDatabaseNames replaces the caller's contents
    // instead of appending to them.
    QStringList names{QStringLiteral("stale")};
    GetDatabaseNames(connection, names);
    EXPECT_EQ(names, (QStringList{"master", "model", "msdb", "Sales", "tempdb"}));

    // Two logins: the shell's query session and the object model's own, which sent the probe.
    EXPECT_EQ(LogLinesWith(QStringLiteral("LOGIN OK")), 2);
    // The version probe goes to the server exactly once, from the object model's session only.
    EXPECT_EQ(LogLinesWith(QStringLiteral("SERVERPROPERTY('ProductVersion')")), 1);
    EXPECT_EQ(LogLinesWith(QStringLiteral("LOGIN REFUSED")), 0);
}

TEST_F(ShellOverTds, TheServerObjectListsTheDatabasesWithTheirDetails) {
    TvnConnection* connection =
        app().Connect(AddPeerRegistration(QStringLiteral("Peer"), peer.password()));
    auto* ss = qobject_cast<TssConnection*>(connection);
    ASSERT_NE(ss, nullptr);
    ASSERT_TRUE(ss->Server());

    Collection<Database>& databases = ss->Server()->Databases();
    // Positions are 1-based: Item(1) is the first database, "master".
    ASSERT_EQ(databases.Count(), 5);
    EXPECT_EQ(databases.Item(1)->Name(), QStringLiteral("master"));
    EXPECT_TRUE(databases.Item(1)->SystemObject());
    // Lookup by name ignores case: "sales" finds the database the server calls "Sales".
    const std::shared_ptr<Database> sales = databases.Item(QStringLiteral("sales"));
    EXPECT_EQ(sales->Name(), QStringLiteral("Sales"));
    EXPECT_EQ(sales->Owner(), QStringLiteral("sa"));
    EXPECT_FALSE(sales->SystemObject());
    EXPECT_EQ(sales->Status(), 0);
    EXPECT_EQ(sales->CompatibilityLevel(), 150);
    EXPECT_EQ(sales->CreateDate(), QStringLiteral("2024-02-29 13:45:30"));
    EXPECT_TRUE(sales->IsFullTextEnabled());
    EXPECT_EQ(sales->PrimaryFilePath(), QStringLiteral("/var/opt/mssql/data/Sales.mdf"));
    EXPECT_EQ(sales->UserName(), QStringLiteral("dbo"));
    EXPECT_TRUE(sales->IsOwner());
    EXPECT_EQ(sales->FixedRoleMask(), 128); // db_owner
    // The 2005-and-later statement ran.
    EXPECT_EQ(LogLinesWith(QStringLiteral("FROM sys.databases AS d")), 1);

    // One database by name: the name goes to the server as a parameter.
    const QList<DatabaseDef> one =
        ss->Server()->provider()->databases({{}, QStringLiteral("msdb")});
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one.first().name, QStringLiteral("msdb"));
    EXPECT_TRUE(one.first().isSystem);
    // The peer logs the parameter values after the statement, so a line ending in ", ?='msdb'" is
    // the name travelling as a parameter; exactly one such line means it was bound once.
    int passed = 0;
    for (const QString& line : peer.log())
        passed += line.endsWith(QStringLiteral(", ?='msdb'")) ? 1 : 0;
    EXPECT_EQ(passed, 1);
}

TEST_F(ShellOverTds, DisconnectingClosesBothSessions) {
    TvnRegistration* registration = AddPeerRegistration(QStringLiteral("Peer"), peer.password());
    ASSERT_NE(app().Connect(registration), nullptr);
    QStringList sessions;
    // mid(9) skips the nine characters of "LOGIN OK ", so "LOGIN OK spid=52" gives "spid=52", the
    // key the peer's close lines use.
    for (const QString& line : peer.log())
        if (line.startsWith(QStringLiteral("LOGIN OK ")))
            sessions << line.mid(9); // "spid=<n>"
    ASSERT_EQ(sessions.size(), 2);
    // Nothing is closed before the disconnect, so any CLOSED line after it is due to Disconnect.
    EXPECT_EQ(LogLinesWith(QStringLiteral("CLOSED")), 0);

    app().Disconnect(registration);

    EXPECT_EQ(app().Connections().Count(), 0);
    // Each session's close is waited for on the peer's log, not read once, so a close that reaches
    // the peer after Disconnect returns still counts.
    for (const QString& spid : std::as_const(sessions))
        EXPECT_TRUE(peer.waitForLog(QStringLiteral("CLOSED ") + spid)) << spid.toStdString();
}

TEST_F(ShellOverTds, TypedCredentialsLogBothSessionsIn) {
    // Persist Security Info=False: the user name and password are asked for at every connect
    // and replace the string's.
    TvnRegistration* registration = app().Registrations().Add();
    registration->Name = QStringLiteral("Ask me");
    registration->Kind = dkSQLServer;
    SetConnectString(*registration,
                     QStringLiteral("Provider=SQLOLEDB.1;Persist Security Info=False;"
                                    "Data Source=127.0.0.1,%1;User ID=nobody")
                         .arg(peer.port()));
    // SetConnectString derives the flag from "Persist Security Info=False"; it is checked before
    // connecting, since the dialog handler below only runs if a prompt is shown.
    ASSERT_TRUE(registration->PromptForCredentials);
    // The handler fills the dialog's first line edit with the user and the second with the
    // password, then accepts; it relies on that child order.
    env.dialogs().onDialog([this](QDialog& dialog) {
        const QList<QLineEdit*> edits = dialog.findChildren<QLineEdit*>();
        edits.at(0)->setText(peer.user());
        edits.at(1)->setText(peer.password());
        return int(QDialog::Accepted);
    });

    TvnConnection* connection = app().Connect(registration);

    EXPECT_TRUE(env.dialogs().texts().isEmpty()) << env.dialogs().lastText().toStdString();
    ASSERT_NE(connection, nullptr);
    auto* ss = qobject_cast<TssConnection*>(connection);
    ASSERT_NE(ss, nullptr);
    ASSERT_TRUE(ss->Server());
    EXPECT_TRUE(ss->Server()->IsConnected());
    EXPECT_EQ(ss->Server()->TrueLogin(), peer.user());
    // Both logins carry the typed user. The trailing space stops a longer user name that starts
    // with the same text from matching.
    EXPECT_EQ(LogLinesWith(QStringLiteral("LOGIN user=") + peer.user() + QLatin1Char(' ')), 2);
    EXPECT_EQ(LogLinesWith(QStringLiteral("LOGIN OK")), 2);
    // The user named in the string never reaches the peer, so the typed value replaced it rather
    // than being added.
    EXPECT_EQ(LogLinesWith(QStringLiteral("nobody")), 0);
}

TEST_F(ShellOverTds, AWrongPasswordSaysInvalidUserOrPasswordAndOpensNothing) {
    TvnRegistration* registration =
        AddPeerRegistration(QStringLiteral("Wrong"), QStringLiteral("not-the-password"));

    // A refused login gives a null connection, and no connection is added to the list.
    EXPECT_EQ(app().Connect(registration), nullptr);

    // Exactly one message is shown, with this text.
    EXPECT_EQ(env.dialogs().texts(), QStringList{QStringLiteral("Invalid user or password")});
    EXPECT_EQ(app().Connections().Count(), 0);
    EXPECT_TRUE(registration->LastConnect.isNull());
    // One refused login and no successful one: after the refusal no second session is attempted.
    EXPECT_EQ(LogLinesWith(QStringLiteral("LOGIN REFUSED")), 1);
    EXPECT_EQ(LogLinesWith(QStringLiteral("LOGIN OK")), 0);
}

} // namespace
} // namespace vorn::test
