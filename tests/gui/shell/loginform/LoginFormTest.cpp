/*
 * Drives the connect dialog through ScriptedDialogs. Each test sets up registrations and
 * connections on the application object, then queues a body with OnLoginForm. ShowConnectDialog
 * then runs the form, and the test checks the result, the application's lists, the saved settings
 * and the recorded messages. A body ends the form itself: through Close, Escape or closing the
 * window, or through Connect or Disconnect, which close it on their own. Confirmation boxes take
 * their replies from answer(), in the order the replies were queued.
 */
#include "LoginFormSupport.h"

#include "app/ChildWindows.h"
#include "app/MDIParentForm.h"
#include "app/RegistrationForm.h"
#include "app/vnApplication.h"
#include "core/ProgramInfo.h"
#include "support/ShellFixture.h"
#include "widgets/SuperEdit.h"

#include <QApplication>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

using namespace vorn;
using namespace vorn::test;

namespace {

// The suite adds nothing to ShellTest; the fixture provides env and resets the application between
// tests.
class LoginForm : public ShellTest {};

// Gives the build suffix expected in the window title: "Debug" when NDEBUG is not defined,
// otherwise empty. With an empty suffix the title ends in a space, which trimmed() removes.
QString SpecialBuildText() {
#ifdef NDEBUG
    return QString();
#else
    return QStringLiteral("Debug");
#endif
}

} // namespace

// Two connections on an auto-connect registration give row 0 a count of 2 and a tick. Ledger is
// never connected, so it shows the empty cases: a count of 0 and no Last Connect value.
TEST_F(LoginForm, ColumnsCaptionsAndRows) {
    TvnRegistration* books = env.AddSandboxRegistration("Books");
    env.AddSandboxRegistration("Ledger", "bookkeeper", "ledger");
    books->AutoConnect = true;
    ASSERT_NE(AppObject().Connect(books), nullptr);
    ASSERT_NE(AppObject().Connect(books), nullptr);

    OnLoginForm(env.dialogs(), [&](TLoginForm& form) {
        EXPECT_EQ(form.windowTitle(), QString("Server Login"));
        form.show();
        // The version is appended when the form is shown, not when it is constructed, so the title
        // checked earlier is still the bare one.
        EXPECT_EQ(form.windowTitle(), QString("Server Login Version %1 %2")
                                          .arg(ProgramVersion(), SpecialBuildText())
                                          .trimmed());
        form.hide();
        // A second show must not append the version again; the count of "Version" proves it
        // appears only once.
        form.show(); // appended once only
        EXPECT_EQ(form.windowTitle().count("Version"), 1);

        const QStringList order = {"NumConnections", "AutoConnect", "Name",
                                   "Server",         "User",        "LastConnect"};
        EXPECT_EQ(form.dgRegistrations->visibleColumnOrder(), order);
        QStringList captions;
        for (const QString& field : order)
            captions << form.mtRegistrations
                            ->headerData(form.mtRegistrations->fieldIndex(field), Qt::Horizontal)
                            .toString();
        EXPECT_EQ(captions, QStringList({"Active Connections", "Auto connect", "Name", "Server",
                                         "User", "Last Connect"}));
        EXPECT_EQ(form.dgRegistrations->selectionMode(), QAbstractItemView::ExtendedSelection);

        // One row per registration in list order; the first is ready for "&Connect".
        ASSERT_EQ(form.mtRegistrations->rowCount(), 2);
        EXPECT_EQ(form.RegistrationAt(0), books);
        EXPECT_EQ(form.dgRegistrations->currentRow(), 0);
        EXPECT_TRUE(form.btnConnect->isDefault());
        auto value = [&](int row, const char* field) {
            return form.mtRegistrations->value(row, QString(field));
        };
        EXPECT_EQ(value(0, "NumConnections").toInt(), 2);
        EXPECT_EQ(value(0, "AutoConnect").toBool(), true);
        EXPECT_EQ(value(0, "Name").toString(), QString("Books"));
        EXPECT_EQ(value(0, "Server").toString(), QString("sandbox"));
        EXPECT_EQ(value(0, "User").toString(), QString("sa"));
        // Connecting sets LastConnect, and the grid shows that same value.
        EXPECT_EQ(value(0, "LastConnect").toDateTime(), books->LastConnect);
        EXPECT_TRUE(books->LastConnect.isValid());
        // Never connected: Last Connect is empty, not a date of 0.
        EXPECT_EQ(value(1, "NumConnections").toInt(), 0);
        EXPECT_EQ(value(1, "User").toString(), QString("bookkeeper"));
        const int lastConnect = form.mtRegistrations->fieldIndex("LastConnect");
        // The value is a null variant rather than a zero date, and the grid cell renders it as
        // empty text.
        EXPECT_TRUE(value(1, "LastConnect").isNull());
        EXPECT_EQ(form.mtRegistrations->index(1, lastConnect).data().toString(), QString());

        QStringList buttons;
        for (QPushButton* button : {form.btnConnect, form.btnDisconnect, form.btnClose, form.btnAdd,
                                    form.btnEdit, form.btnDelete})
            buttons << button->text();
        EXPECT_EQ(buttons, QStringList({"&Connect", "Di&sconnect", "C&lose", "&Add...", "&Edit...",
                                        "&Delete"}));
        form.btnClose->click();
    });
    // Closing with Close returns no connection, and the login form was the only dialog opened.
    EXPECT_EQ(ShowConnectDialog(), nullptr);
    EXPECT_EQ(env.dialogs().dialogs(), QStringList({"vorn::TLoginForm"}));
}

TEST_F(LoginForm, RowCommandsDoNothingWithoutASelectedRow) {
    // Once with no registration at all, once with rows but none selected (the registration has
    // an open connection, so "Di&sconnect" and "&Delete" would show).
    for (bool withRows : {false, true}) {
        SCOPED_TRACE(withRows ? "rows, none selected" : "no rows");
        TvnRegistration* books = nullptr;
        if (withRows) {
            books = env.AddSandboxRegistration("Books");
            ASSERT_NE(AppObject().Connect(books), nullptr);
        }
        // Empties env.dialogs() before each pass, so the checks after the pass see only what that
        // pass showed.
        env.dialogs().clear();
        OnLoginForm(env.dialogs(), [&](TLoginForm& form) {
            QSignalSpy finished(&form, &QDialog::finished);
            form.dgRegistrations->clearSelection();
            for (QPushButton* button :
                 {form.btnConnect, form.btnDisconnect, form.btnEdit, form.btnDelete})
                button->click();
            // No command closed the dialog, and no command showed a message or opened the
            // registration dialog.
            EXPECT_EQ(finished.count(), 0);
            EXPECT_EQ(form.mtRegistrations->rowCount(), withRows ? 1 : 0);
            form.btnClose->click();
        });
        EXPECT_EQ(ShowConnectDialog(), nullptr);
        EXPECT_EQ(env.dialogs().texts(), QStringList());
        EXPECT_EQ(env.dialogs().dialogs().count("vorn::TRegistrationForm"), 0);
        EXPECT_EQ(AppObject().Registrations().Count(), withRows ? 1 : 0);
        if (books) {
            // Disconnect did nothing without a selected row, so the one connection is still open.
            EXPECT_EQ(AppObject().ConnectionCount(books), 1);
        }
    }
}

TEST_F(LoginForm, ConnectClosesWithTheConnectionAndMakesItCurrent) {
    env.AddSandboxRegistration("Books");
    TvnRegistration* ledger = env.AddSandboxRegistration("Ledger", "bookkeeper", "ledger");
    OnLoginForm(env.dialogs(), [&](TLoginForm& form) {
        SelectRows(form, {RowOf(form, "Ledger")});
        form.btnConnect->click();
        // The body never clicks Close: a successful Connect closes the dialog and keeps its
        // connection.
        EXPECT_NE(form.Connection(), nullptr);
    });
    TvnConnection* connection = ShowConnectDialog();
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(connection->Registration(), ledger);
    EXPECT_EQ(AppObject().CurrentConnection(), connection);
    EXPECT_EQ(AppObject().Connections().Count(), 1);
    EXPECT_EQ(env.dialogs().texts(), QStringList());
}

TEST_F(LoginForm, FailedConnectShowsTheMessageAndStaysOpen) {
    TvnRegistration* books = env.AddSandboxRegistration("Books");
    TvnConnection* earlier = AppObject().Connect(books);
    ASSERT_NE(earlier, nullptr);
    // Books' connection is made current first, so the test can show that a failed attempt clears
    // it.
    AppObject().SetCurrentConnection(earlier);
    env.AddSandboxRegistration("Ledger", "bookkeeper", "wrong password");

    OnLoginForm(env.dialogs(), [&](TLoginForm& form) {
        QSignalSpy finished(&form, &QDialog::finished);
        SelectRows(form, {RowOf(form, "Ledger")});
        form.btnConnect->click();
        EXPECT_EQ(finished.count(), 0);
        EXPECT_EQ(form.Connection(), nullptr);
        // A failed attempt clears the current connection.
        EXPECT_EQ(AppObject().CurrentConnection(), nullptr);
        form.btnClose->click();
    });
    EXPECT_EQ(ShowConnectDialog(), nullptr);
    // The failed login's text is the only message shown. The one remaining connection is the
    // earlier one on Books.
    EXPECT_EQ(env.dialogs().texts(), QStringList({"Invalid user or password"}));
    EXPECT_EQ(AppObject().Connections().Count(), 1);
}

TEST_F(LoginForm, DisconnectClosesTheLatestConnectionAndTheDialog) {
    TvnRegistration* books = env.AddSandboxRegistration("Books");
    TvnConnection* first = AppObject().Connect(books);
    TvnConnection* second = AppObject().Connect(books);
    ASSERT_TRUE(first && second);
    // No row is selected here; the first row is current by default, as ColumnsCaptionsAndRows
    // shows. Disconnect closes the later of the two connections and ends the dialog by itself.
    OnLoginForm(env.dialogs(), [&](TLoginForm& form) { form.btnDisconnect->click(); });
    EXPECT_EQ(ShowConnectDialog(), nullptr);
    ASSERT_EQ(AppObject().Connections().Count(), 1);
    EXPECT_EQ(AppObject().Connections().Items(0), first);
}

TEST_F(LoginForm, DeleteClosesEveryConnectionAndItsWindowsFirst) {
    QMdiArea area; // the main window's child area
    // Child windows open in this area. The scope guard unregisters it when the test ends, even if
    // an ASSERT returns early.
    TMDIParentForm::SetChildArea(&area);
    const auto noArea = qScopeGuard([] { TMDIParentForm::SetChildArea(nullptr); });
    TvnRegistration* books = env.AddSandboxRegistration("Books");
    TvnRegistration* ledger = env.AddSandboxRegistration("Ledger", "bookkeeper", "ledger");
    auto openWindowOn = [](TvnConnection* connection) {
        AppObject().SetCurrentConnection(connection);
        // OpenChildWindow opens on the current connection, so the connection is made current
        // first. The QPointer becomes null once the window is deleted.
        return QPointer<TMDIParentForm>(OpenChildWindow(ChildWindowKind::Editor));
    };
    TvnConnection* kept = AppObject().Connect(ledger);
    ASSERT_NE(kept, nullptr);
    QList<QPointer<TMDIParentForm>> booksWindows;
    for (int i = 0; i < 2; ++i) {
        TvnConnection* connection = AppObject().Connect(books);
        ASSERT_NE(connection, nullptr);
        booksWindows << openWindowOn(connection);
    }
    QPointer<TMDIParentForm> keptWindow = openWindowOn(kept);
    ASSERT_EQ(TMDIParentForm::WindowList().size(), 3);

    // "No" keeps everything; "Yes" deletes.
    env.dialogs().answer(QMessageBox::No);
    env.dialogs().answer(QMessageBox::Yes);
    OnLoginForm(env.dialogs(), [&](TLoginForm& form) {
        SelectRows(form, {RowOf(form, "Books")});
        form.btnDelete->click();
        // After the No, both Books connections and both rows are still there.
        EXPECT_EQ(AppObject().ConnectionCount(books), 2);
        EXPECT_EQ(form.mtRegistrations->rowCount(), 2);
        form.btnDelete->click();
        EXPECT_EQ(form.mtRegistrations->rowCount(), 1);
        EXPECT_EQ(RowOf(form, "Books"), -1);
        form.btnClose->click();
    });
    EXPECT_EQ(ShowConnectDialog(), nullptr);
    EXPECT_EQ(env.dialogs().texts(),
              QStringList(2, "Disconnect any associated connections and delete selected "
                             "registrations?"));
    // Enter does not delete: the confirmation's default is "No".
    for (const ScriptedDialogs::Shown& shown : env.dialogs().shown())
        EXPECT_EQ(shown.defaultButton, QMessageBox::No);
    // Closed windows are deleted later. Processing the deferred deletions here lets their
    // QPointers become null before they are checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // closed windows
    EXPECT_TRUE(booksWindows[0].isNull());
    EXPECT_TRUE(booksWindows[1].isNull());
    EXPECT_FALSE(keptWindow.isNull());
    ASSERT_EQ(AppObject().Connections().Count(), 1);
    EXPECT_EQ(AppObject().Connections().Items(0), kept);
    ASSERT_EQ(AppObject().Registrations().Count(), 1);
    EXPECT_EQ(AppObject().Registrations().Items(0), ledger);
}

TEST_F(LoginForm, DeleteActsOnEverySelectedRowAndTheSettingsFollow) {
    for (const char* name : {"Alpha", "Beta", "Gamma", "Delta"})
        env.AddSandboxRegistration(name);
    TvnStorage& storage = AppObject().Storage();
    SaveRegistrations(storage, AppObject().Registrations());
    ASSERT_EQ(storage.ReadInteger("Registrations", "Count", 0), 4);

    OnLoginForm(env.dialogs(), [&](TLoginForm& form) {
        // Sorted by name descending first: rows move, the registrations they stand for do not.
        form.dgRegistrations->sortByColumn(form.mtRegistrations->fieldIndex("Name"),
                                           Qt::DescendingOrder);
        SelectRows(form, {RowOf(form, "Gamma"), RowOf(form, "Alpha")});
        form.btnDelete->click();
        QStringList names;
        for (int row = 0; row < form.mtRegistrations->rowCount(); ++row)
            names << form.mtRegistrations->value(row, "Name").toString();
        EXPECT_EQ(names, QStringList({"Delta", "Beta"}));
        // The row that followed the first deleted one (Gamma) is selected, so the row commands
        // go on working; after the last row, the new last one.
        EXPECT_EQ(form.dgRegistrations->selectedRowsInOrder(), QList<int>({0}));
        EXPECT_EQ(form.dgRegistrations->currentRow(), 0);
        SelectRows(form, {1});
        // Deleting the last row selects the new last row, which is row 0 here.
        form.btnDelete->click();
        EXPECT_EQ(RowOf(form, "Beta"), -1);
        EXPECT_EQ(form.dgRegistrations->selectedRowsInOrder(), QList<int>({0}));
        form.btnClose->click();
    });
    ShowConnectDialog();
    // The settings are renumbered. Delta becomes Registration0, and the sections of the three
    // deleted registrations are removed, not left behind stale.
    EXPECT_EQ(storage.ReadInteger("Registrations", "Count", 0), 1);
    EXPECT_EQ(storage.ReadString("Registration0", "Name", ""), QString("Delta"));
    EXPECT_FALSE(storage.SectionExists("Registration1"));
    EXPECT_FALSE(storage.SectionExists("Registration2"));
    EXPECT_FALSE(storage.SectionExists("Registration3"));
}

TEST_F(LoginForm, EveryWayOfClosingSavesTheRegistrations) {
    // Each way of closing is paired with a trace label. The window and Escape variants show the
    // form first, so that closing and key events reach a visible window.
    const std::pair<const char*, std::function<void(TLoginForm&)>> ways[] = {
        {"Close button", [](TLoginForm& form) { form.btnClose->click(); }},
        {"window closed",
         [](TLoginForm& form) {
             form.show();
             form.close();
         }},
        {"Escape",
         [](TLoginForm& form) {
             form.show();
             QTest::keyClick(&form, Qt::Key_Escape);
         }},
    };
    env.AddSandboxRegistration("Books");
    env.AddSandboxRegistration("Ledger", "bookkeeper", "ledger");
    TvnStorage& storage = AppObject().Storage();
    for (const auto& [way, close] : ways) {
        SCOPED_TRACE(way);
        // The saved registrations are wiped and the count zeroed before each pass, so what is read
        // back can only have been written by that pass's close.
        storage.EraseSections("Registration", 3);
        storage.WriteInteger("Registrations", "Count", 0);
        OnLoginForm(env.dialogs(), [&](TLoginForm& form) {
            close(form);
            EXPECT_FALSE(form.isVisible());
        });
        EXPECT_EQ(ShowConnectDialog(), nullptr);
        EXPECT_EQ(storage.ReadInteger("Registrations", "Count", 0), 2);
        EXPECT_EQ(storage.ReadString("Registration1", "Name", ""), QString("Ledger"));
        EXPECT_TRUE(storage.ReadString("Registration1", "ConnectString", "")
                        .contains("User ID=bookkeeper"));
        // DBType 0 is the kind that AddSandboxRegistration gives, and it shows as "SQL Server" in
        // the registration dialog.
        EXPECT_EQ(storage.ReadInteger("Registration1", "DBType", -1), 0);
    }
}

// The grid is one Tab stop, and the names get the spare width whenever the rows change: a long
// name edited in is shown whole, "Last Connect" no wider than its contents.
TEST_F(LoginForm, GridIsOneTabStopAndNamesTakeTheSpareWidth) {
    // Two rows are enough to show that Tab leaves the grid instead of moving to the next row.
    env.AddSandboxRegistration("Books");
    env.AddSandboxRegistration("Ledger");
    OnLoginForm(env.dialogs(), [&](TLoginForm& form) {
        form.show();
        form.activateWindow();
        // Focus changes and key events need an active window. The test stops here if the window
        // manager does not activate it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        form.dgRegistrations->setFocus();
        // Tab must move focus out of the grid, not step through its cells or rows.
        QTest::keyClick(form.dgRegistrations, Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), form.dgRegistrations);
        EXPECT_EQ(form.dgRegistrations->currentRow(), 0); // Tab did not walk the rows

        const QString longName = "Sandbox with a rather long registration name";
        SelectRows(form, {0});
        // The registration dialog is handled inline. The body sets only the long name and accepts
        // with Button3.
        env.dialogs().onDialog([&](QDialog& dialog) {
            auto& registration = dynamic_cast<TRegistrationForm&>(dialog);
            registration.seName->setText(longName);
            registration.Button3->click();
            return dialog.result();
        });
        form.btnEdit->click();
        const int name = form.mtRegistrations->fieldIndex("Name");
        const int last = form.mtRegistrations->fieldIndex("LastConnect");
        ASSERT_EQ(form.mtRegistrations->value(0, "Name").toString(), longName);
        // Lets the event loop run, so the column resize triggered by the edited row takes effect
        // before the widths are read.
        QTest::qWait(1); // the header lays out its sections
        EXPECT_GT(form.dgRegistrations->columnWidth(name),
                  form.dgRegistrations->fontMetrics().horizontalAdvance(longName));
        // Last Connect stays narrower than Name, so the spare width went to the names.
        EXPECT_LT(form.dgRegistrations->columnWidth(last), form.dgRegistrations->columnWidth(name));
        form.btnClose->click();
    });
    // The result is ignored; the checks inside the body are what this test is about.
    ShowConnectDialog();
}
