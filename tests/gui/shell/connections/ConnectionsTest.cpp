// Connections and the application object's connection operations, end to end against the
// sandbox server.
#include "app/Broadcast.h"
#include "app/ChildWindows.h"
#include "app/GlobalsDM.h"
#include "app/MDIParentForm.h"
#include "app/vnApplication.h"
#include "browser/DataBrowserForm.h"
#include "core/SettingsKeys.h"
#include "data/Session.h"
#include "editor/EditorForm.h"
#include "server/SQLServer.h"
#include "support/ShellFixture.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <gtest/gtest.h>

namespace vorn::test {
namespace {

// A form that records the window messages it receives.
class MessageRecorder : public QWidget {
public:
    // Message number and wParam of each matching event, in arrival order.
    QList<std::pair<int, qintptr>> received;

protected:
    // Looks for each listed message in the event and then passes the event on, so normal widget
    // handling still runs.
    bool event(QEvent* event) override {
        for (int message : {int(WindowMessage::ExecuteComplete)})
            if (const auto* m = TWindowMessageEvent::As(event, message))
                received.append({m->message(), m->wParam()});
        return QWidget::event(event);
    }
};

// Child windows need the main window's child area; these tests give them one of their own.
class ConnectionsTest : public ShellTest {
protected:
    // The area is sized and shown, then registered as where child windows open. The destructor
    // unregisters it before the member is destroyed.
    ConnectionsTest() {
        area.resize(1000, 800);
        area.show();
        TMDIParentForm::SetChildArea(&area);
    }
    ~ConnectionsTest() override { TMDIParentForm::SetChildArea(nullptr); }

    TvnApplication& app() { return AppObject(); }

    QMdiArea area;
};

// A sandbox registration yields a TssConnection with a connected server object. LastConnect is
// only set once a connect succeeds.
TEST_F(ConnectionsTest, ConnectingToTheSandboxFillsTheServerObjectAndTheDatabaseList) {
    TvnRegistration* registration = env.AddSandboxRegistration(QStringLiteral("Sandbox"));
    ASSERT_TRUE(registration->LastConnect.isNull());

    TvnConnection* connection = app().Connect(registration);

    ASSERT_NE(connection, nullptr);
    auto* ss = qobject_cast<TssConnection*>(connection);
    ASSERT_NE(ss, nullptr);
    EXPECT_TRUE(ss->Connected());
    ASSERT_TRUE(ss->Server());
    EXPECT_TRUE(ss->Server()->IsConnected());
    EXPECT_EQ(ss->Server()->ApplicationName(), QStringLiteral("VORN for SQL Server"));
    EXPECT_FALSE(registration->LastConnect.isNull());
    EXPECT_EQ(app().Connections().Count(), 1);
    EXPECT_EQ(app().ConnectionCount(registration), 1);
    // Connect alone does not make the connection current.
    EXPECT_EQ(app().CurrentConnection(), nullptr);
    EXPECT_TRUE(app().HasSQLServerConnection());

    // Starts with "stale" to show the call replaces the list rather than adding to it. The names
    // come back sorted ignoring case.
    QStringList names{QStringLiteral("stale")};
    GetDatabaseNames(connection, names);
    EXPECT_TRUE(names.contains(QStringLiteral("Bookshop")));
    EXPECT_TRUE(names.contains(QStringLiteral("master")));
    QStringList sorted = names;
    sorted.sort(Qt::CaseInsensitive);
    EXPECT_EQ(names, sorted);
    EXPECT_FALSE(names.contains(QStringLiteral("stale")));
    EXPECT_TRUE(env.dialogs().shown().isEmpty());
}

// An Other registration gives a plain connection with only its ADO session, and GetDatabaseNames
// leaves the caller's list as it was.
TEST_F(ConnectionsTest, AnOtherConnectionHasOnlyItsSessionAndLeavesDatabaseListsAlone) {
    TvnConnection* connection = app().Connect(env.AddOtherRegistration(QStringLiteral("Local")));

    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(qobject_cast<TssConnection*>(connection), nullptr);
    EXPECT_NE(connection->ADOConnection(), nullptr);
    EXPECT_FALSE(app().HasSQLServerConnection());
    QStringList names{QStringLiteral("keep")};
    GetDatabaseNames(connection, names);
    EXPECT_EQ(names, QStringList{QStringLiteral("keep")});

    app().SelectSQLServerConnection(); // nothing of kind SQL Server: unchanged
    EXPECT_EQ(app().CurrentConnection(), nullptr);
}

// A wrong password gives one generic message, keeps no connection and leaves LastConnect unset.
TEST_F(ConnectionsTest, AWrongPasswordSaysInvalidUserOrPasswordAndOpensNothing) {
    TvnRegistration* registration = env.AddSandboxRegistration(
        QStringLiteral("Wrong"), QStringLiteral("bookkeeper"), QStringLiteral("not-the-password"));

    EXPECT_EQ(app().Connect(registration), nullptr);

    EXPECT_EQ(env.dialogs().texts(), QStringList{QStringLiteral("Invalid user or password")});
    EXPECT_EQ(app().Connections().Count(), 0);
    EXPECT_TRUE(registration->LastConnect.isNull());
}

// "Good" connects, then "Bad" fails. After that failure there is no current connection and no
// child window, though "Good" stays connected. "Manual" has no AutoConnect flag, so it is not
// opened.
TEST_F(ConnectionsTest, TheSecondOfTwoAutoConnectsFailingLeavesNoCurrentConnection) {
    TvnRegistration* good = env.AddSandboxRegistration(QStringLiteral("Good"));
    TvnRegistration* bad = env.AddSandboxRegistration(
        QStringLiteral("Bad"), QStringLiteral("bookkeeper"), QStringLiteral("wrong"));
    TvnRegistration* manual = env.AddSandboxRegistration(QStringLiteral("Manual"));
    good->AutoConnect = true;
    bad->AutoConnect = true;

    app().AutoConnect();

    EXPECT_EQ(env.dialogs().texts(), QStringList{QStringLiteral("Invalid user or password")});
    EXPECT_EQ(app().ConnectionCount(good), 1);
    EXPECT_EQ(app().ConnectionCount(bad), 0);
    EXPECT_EQ(app().ConnectionCount(manual), 0);
    EXPECT_EQ(app().CurrentConnection(), nullptr);
    EXPECT_TRUE(TMDIParentForm::ChildWindows().isEmpty());

    // The other way round, the last connection becomes current.
    bad->AutoConnect = false;
    // Now "Good" and "Manual" are flagged, "Manual" being added last. Its connection, the last to
    // succeed, becomes current.
    manual->AutoConnect = true;
    app().AutoConnect();
    ASSERT_EQ(app().ConnectionCount(manual), 1);
    EXPECT_EQ(app().CurrentConnection()->Registration(), manual);
}

// Two connects of one registration give separate server objects and database lists. Disconnect by
// registration closes the later one and leaves the first connected.
TEST_F(ConnectionsTest, ConnectingTwiceGivesTwoIndependentConnectionsAndDisconnectClosesTheLast) {
    TvnRegistration* registration = env.AddSandboxRegistration(QStringLiteral("Twice"));
    auto* first = qobject_cast<TssConnection*>(app().Connect(registration));
    auto* second = qobject_cast<TssConnection*>(app().Connect(registration));
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_NE(first->Server(), second->Server());
    EXPECT_NE(&first->Databases(), &second->Databases());
    EXPECT_EQ(first->Databases().size(), second->Databases().size());
    EXPECT_EQ(app().ConnectionCount(registration), 2);

    app().Disconnect(registration);

    ASSERT_EQ(app().Connections().Count(), 1);
    EXPECT_EQ(app().Connections().Items(0), first);
    EXPECT_TRUE(first->Server()->IsConnected());
    EXPECT_EQ(app().ConnectionCount(registration), 1);
}

TEST_F(ConnectionsTest, DisconnectingTheCurrentConnectionClosesOnlyItsWindows) {
    TvnRegistration* one = env.AddSandboxRegistration(QStringLiteral("One"));
    TvnRegistration* two = env.AddSandboxRegistration(QStringLiteral("Two"));
    TvnConnection* first = app().Connect(one);
    TvnConnection* second = app().Connect(two);
    app().SetCurrentConnection(first);
    // A new child window binds to the current connection, so the current one is switched before
    // each window is opened.
    QPointer<TMDIParentForm> firstEditor = OpenChildWindow(ChildWindowKind::Editor);
    QPointer<TMDIParentForm> firstBrowser = OpenChildWindow(ChildWindowKind::DataBrowser);
    app().SetCurrentConnection(second);
    QPointer<TMDIParentForm> secondEditor = OpenChildWindow(ChildWindowKind::Editor);
    ASSERT_EQ(firstEditor->Connection(), first);
    ASSERT_EQ(firstBrowser->Connection(), first);
    ASSERT_EQ(secondEditor->Connection(), second);
    app().SetCurrentConnection(first);

    app().Disconnect(one);
    // Delivers pending deferred deletes so the QPointers of closed windows read null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_EQ(app().CurrentConnection(), nullptr);
    EXPECT_TRUE(firstEditor.isNull());
    EXPECT_TRUE(firstBrowser.isNull());
    ASSERT_FALSE(secondEditor.isNull());
    EXPECT_EQ(secondEditor->Connection(), second);
    EXPECT_EQ(app().Connections().Count(), 1);
}

TEST_F(ConnectionsTest, AutoOpenedWindowsFollowTheOptionsAndInitialWindowChoosesTheFrontOne) {
    TvnStorage& storage = app().Storage();
    // Both windows open on connect, the database browser first. InitialWindow 1 puts the editor in
    // front, and 0 puts the browser in front.
    storage.Write(Settings::AutoOpenDatabaseBrowser, true);
    storage.Write(Settings::AutoOpenSqlEditor, true);
    storage.Write(Settings::InitialWindow, 1);

    TvnConnection* connection = app().Connect(env.AddSandboxRegistration(QStringLiteral("Auto")));
    ASSERT_NE(connection, nullptr);

    const QList<TMDIParentForm*> windows = TMDIParentForm::ChildWindows();
    ASSERT_EQ(windows.size(), 2);
    EXPECT_NE(qobject_cast<TDataBrowserForm*>(windows.at(0)), nullptr);
    EXPECT_NE(qobject_cast<TEditorForm*>(windows.at(1)), nullptr);
    for (TMDIParentForm* window : windows)
        EXPECT_EQ(window->Connection(), connection);
    ASSERT_NE(area.activeSubWindow(), nullptr);
    EXPECT_EQ(area.activeSubWindow()->widget(), windows.at(1));

    storage.Write(Settings::InitialWindow, 0);
    app().Connect(env.AddSandboxRegistration(QStringLiteral("Auto 2")));
    // The second connect adds its own two windows, four in all.
    ASSERT_EQ(TMDIParentForm::ChildWindows().size(), 4);
    EXPECT_NE(qobject_cast<TDataBrowserForm*>(area.activeSubWindow()->widget()), nullptr);
}

TEST_F(ConnectionsTest, APromptingRegistrationAsksAtEveryConnectAndCancellingIsSilent) {
    TvnRegistration* registration = AppObject().Registrations().Add();
    registration->Name = QStringLiteral("Ask me");
    // Persist Security Info=False with no password marks the registration as prompting.
    SetConnectString(*registration,
                     QStringLiteral("Provider=VORN.Sandbox;Data Source=sandbox;"
                                    "Persist Security Info=False;Initial Catalog=Bookshop"));
    ASSERT_TRUE(registration->PromptForCredentials);

    // Rejecting the prompt makes Connect return null with no message box, although the dialog
    // itself ran.
    env.dialogs().onDialog([](QDialog&) { return int(QDialog::Rejected); });
    EXPECT_EQ(app().Connect(registration), nullptr);
    EXPECT_TRUE(env.dialogs().shown().isEmpty());
    EXPECT_EQ(env.dialogs().dialogs().size(), 1);

    QString caption;
    env.dialogs().onDialog([&caption](QDialog& dialog) {
        caption = dialog.windowTitle();
        // The first line edit takes the user and the second the password. Clearing it leaves an
        // empty password, and the typed user is saved to UserID.
        const QList<QLineEdit*> edits = dialog.findChildren<QLineEdit*>();
        edits.at(0)->setText(QStringLiteral("sa"));
        edits.at(1)->clear();
        return int(QDialog::Accepted);
    });
    TvnConnection* connection = app().Connect(registration);
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(caption, QStringLiteral("Ask me"));
    EXPECT_EQ(registration->UserID, QStringLiteral("sa"));
    EXPECT_EQ(env.dialogs().dialogs().size(), 2);
}

TEST_F(ConnectionsTest, EveryStatementEndsInTheExecuteCompleteMessageToEveryForm) {
    MessageRecorder recorder;
    recorder.show();
    TvnConnection* connection = app().Connect(env.AddSandboxRegistration(QStringLiteral("Run")));
    ASSERT_NE(connection, nullptr);
    // Drops any messages sent while connecting, so only the two statements below count.
    recorder.received.clear();

    connection->ADOConnection()->execute(QStringLiteral("SELECT 1"));
    EXPECT_THROW(connection->ADOConnection()->execute(QStringLiteral("SELECT * FROM NoSuchTable")),
                 EOleException);

    using Received = QList<std::pair<int, qintptr>>;
    // Each execute, whether it succeeds or throws, ends in ExecuteComplete. wParam is 0 after the
    // successful one and 1 after the one that failed.
    EXPECT_EQ(recorder.received,
              (Received{{WindowMessage::ExecuteComplete, 0}, {WindowMessage::ExecuteComplete, 1}}));
}

TEST_F(ConnectionsTest,
       TheFirstActivationRunsOnceAndOpensOnlyTheConnectDialogWithoutRegistrations) {
    // With the connect-window option on and no registrations, activation opens only the login
    // dialog.
    app().Storage().Write(Settings::AutoOpenConnectWindow, true);

    GlobalsDM()->ApplicationActivated();
    // Activated() turns true on the first call, and the repeat call opens no further dialog.
    GlobalsDM()->ApplicationActivated(); // switching away and back runs nothing again

    EXPECT_TRUE(GlobalsDM()->Activated());
    EXPECT_EQ(env.dialogs().dialogs(), QStringList{QStringLiteral("vorn::TLoginForm")});
    EXPECT_EQ(app().Connections().Count(), 0);
}

TEST_F(ConnectionsTest, WithoutTheConnectWindowOptionTheFirstActivationOnlyAutoConnects) {
    TvnRegistration* registration = env.AddSandboxRegistration(QStringLiteral("Auto"));
    registration->AutoConnect = true;

    // With the option off, activation opens no dialog and auto-connects the flagged registration,
    // which becomes current.
    GlobalsDM()->ApplicationActivated();

    EXPECT_TRUE(env.dialogs().dialogs().isEmpty());
    ASSERT_NE(app().CurrentConnection(), nullptr);
    EXPECT_EQ(app().CurrentConnection()->Registration(), registration);
}

} // namespace
} // namespace vorn::test
