// The main window's menus, toolbar and actions: what they show, when they are enabled and
// where they lead.
#include "MainFormFixture.h"

#include "app/Broadcast.h"
#include "app/ChildWindows.h"
#include "app/Help.h"
#include "app/MDIParentForm.h"
#include "app/Mail.h"
#include "app/vnApplication.h"
#include "browser/DataBrowserForm.h"
#include "editor/EditorForm.h"

#include <QAction>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace vorn::test {
namespace {

// Separators appear as "-" so that a whole menu layout can be compared as one string list.
QStringList Captions(const QList<QAction*>& actions) {
    QStringList captions;
    for (const QAction* action : actions)
        captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return captions;
}

// The two window-opening actions followed by the create actions. The test below expects fourteen
// in all, which leaves twelve create actions.
QList<QAction*> WindowAndCreateActions(const TMainForm& form) {
    return QList<QAction*>{form.actDataBrowser, form.actEditor} + form.CreateActions();
}

// Each failure names its action, so the action in the wrong state is easy to see.
void ExpectEnabled(const QList<QAction*>& actions, bool enabled) {
    for (const QAction* action : actions)
        EXPECT_EQ(action->isEnabled(), enabled) << action->text().toStdString();
}

// Counts the window messages of one number a window receives.
class MessageCounter : public QObject {
public:
    // The filter is installed on the target window. Only events that TWindowMessageEvent::As
    // matches to the given number are counted.
    explicit MessageCounter(int message)
        : m_message(message) {}
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (TWindowMessageEvent::As(event, m_message))
            ++count;
        // Returning false lets every event reach the window as usual, so the filter only observes.
        return false;
    }

private:
    int m_message;
};

// Checks the state after start-up: a maximised window, the Contents help context, menu and toolbar
// captions in order, and toolbar icons taken from the 16x16 image list by index.
TEST_F(MainFormTest, ShowsItsMenusAndToolbarInOrder) {
    EXPECT_EQ(form->windowTitle(), "VORN for SQL Server");
    EXPECT_TRUE(form->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(HelpContextOf(form.get()), HelpContext::Contents);

    EXPECT_EQ(Captions(form->menuBar()->actions()),
              QStringList({"&File", "&Create", "&View", "&Window", "&Help"}));
    EXPECT_EQ(Captions(form->mnuFile->actions()),
              QStringList({"&New Connection...", "&End Connection...", "-", "Open", "-", "E&xit"}));
    EXPECT_EQ(Captions(form->mnuOpen->actions()), QStringList({"&DataBrowser", "SQL &Editor"}));
    EXPECT_EQ(Captions(form->mnuCreate->actions()),
              QStringList({"&Table...", "&View...", "&Stored Procedure...", "&User...",
                           "User D&atatype...", "&Default...", "&Rule...", "R&ole...", "&Login...",
                           "Log &File...", "Data&base...", "File &Group..."}));
    EXPECT_EQ(Captions(form->mnuView->actions()), QStringList({"&Options..."}));
    EXPECT_EQ(Captions(form->mnuWindow->actions()),
              QStringList({"&Cascade", "&Tile", "&Arrange All"}));
    EXPECT_EQ(Captions(form->mnuHelp->actions()),
              QStringList({"&Contents", "-", "&Join mailing list", "&About..."}));

    EXPECT_EQ(Captions(form->ToolBar1->actions()),
              QStringList({"&DataBrowser", "SQL &Editor", "-", "&Options..."}));
    EXPECT_EQ(form->actDataBrowser->toolTip(), "Open DataBrowser Window");
    EXPECT_EQ(form->actEditor->toolTip(), "Show Editor");
    EXPECT_EQ(form->actOptions->toolTip(), "Show Options");
    EXPECT_EQ(form->actDataBrowser->icon().cacheKey(), images->img16x16VORN(1).cacheKey());
    EXPECT_EQ(form->actEditor->icon().cacheKey(), images->img16x16VORN(0).cacheKey());
    EXPECT_EQ(form->actOptions->icon().cacheKey(), images->img16x16VORN(135).cacheKey());
    // Checks that index 135 holds an actual image, so the icon comparison above is not a match
    // between two empty icons.
    EXPECT_FALSE(images->img16x16VORN(135).isNull());
}

// The fourteen actions are enabled only while a SQL Server connection is open. Options stays
// enabled throughout.
TEST_F(MainFormTest, WindowAndCreateActionsNeedAnOpenSqlServerConnection) {
    const QList<QAction*> actions = WindowAndCreateActions(*form);
    ASSERT_EQ(actions.size(), 14);
    ExpectEnabled(actions, false);
    EXPECT_TRUE(form->actOptions->isEnabled());

    // A connection of another kind has no server objects to browse or create.
    ASSERT_TRUE(AppObject().Connect(env.AddOtherRegistration("Other")));
    // A connection of the other kind alone leaves the actions disabled.
    ExpectEnabled(actions, false);

    TvnRegistration* sandbox = env.AddSandboxRegistration("Sandbox");
    ASSERT_TRUE(AppObject().Connect(sandbox));
    ExpectEnabled(actions, true);

    // Disconnecting the only SQL Server connection disables the actions again, even though the
    // other connection is still open.
    AppObject().Disconnect(sandbox);
    ExpectEnabled(actions, false);
    EXPECT_TRUE(form->actOptions->isEnabled());
}

// Two rules apply. The actions' own rule follows whether a SQL Server connection is open. In
// addition, opening the Create menu disables its items when there is no current connection.
// Clearing the current connection therefore changes nothing until aboutToShow fires.
TEST_F(MainFormTest, CreateMenuItemsFollowTheCurrentConnectionWhenTheMenuOpens) {
    TvnConnection* connection = AppObject().Connect(env.AddSandboxRegistration("Sandbox"));
    ASSERT_TRUE(connection);
    AppObject().SetCurrentConnection(connection);
    emit form->mnuCreate->aboutToShow();
    ExpectEnabled(form->CreateActions(), true);

    AppObject().SetCurrentConnection(nullptr);
    ExpectEnabled(form->CreateActions(), true); // the actions' own rule: SQL Server is open
    emit form->mnuCreate->aboutToShow();
    ExpectEnabled(form->CreateActions(), false);
    EXPECT_TRUE(form->actDataBrowser->isEnabled()); // the rule is the Create menu's only

    AppObject().SetCurrentConnection(connection);
    emit form->mnuCreate->aboutToShow();
    ExpectEnabled(form->CreateActions(), true);
}

// The current connection is set back to the other kind before each trigger. Each create action
// then switches to the SQL Server connection and reports through the dialog stub that its dialog
// is unavailable.
TEST_F(MainFormTest, CreateActionsSelectTheSqlServerConnectionAndSayTheirDialogIsNotThereYet) {
    TvnConnection* other = AppObject().Connect(env.AddOtherRegistration("Other"));
    TvnConnection* sqlServer = AppObject().Connect(env.AddSandboxRegistration("Sandbox"));
    ASSERT_TRUE(other && sqlServer);
    const QStringList expected = {
        "Table", "View",  "Stored Procedure", "User",     "User Datatype", "Default", "Rule",
        "Role",  "Login", "Log File",         "Database", "File Group"};
    ASSERT_EQ(form->CreateActions().size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        AppObject().SetCurrentConnection(other);
        form->CreateActions()[i]->trigger();
        // Each message is the caption without its accelerator or ellipsis, followed by the fixed
        // sentence.
        EXPECT_EQ(env.dialogs().lastText(),
                  expected[i] + QStringLiteral(" dialog is not available in this version."));
        EXPECT_EQ(AppObject().CurrentConnection(), sqlServer);
    }
}

// With two SQL Server connections and the second one current, the browser takes the first
// connection and makes it current, while the editor takes whichever connection is current.
TEST_F(MainFormTest, DataBrowserOpensOnTheFirstSqlServerConnectionAndEditorOnTheCurrentOne) {
    TvnConnection* first = AppObject().Connect(env.AddSandboxRegistration("First"));
    TvnConnection* second = AppObject().Connect(env.AddSandboxRegistration("Second"));
    ASSERT_TRUE(first && second);
    AppObject().SetCurrentConnection(second);

    form->actDataBrowser->trigger();
    ASSERT_EQ(TMDIParentForm::ChildWindows().size(), 1);
    auto* browser = qobject_cast<TDataBrowserForm*>(TMDIParentForm::ChildWindows().last());
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->Connection(), first);
    EXPECT_EQ(AppObject().CurrentConnection(), first);
    ASSERT_TRUE(browser->SubWindow());
    EXPECT_EQ(browser->SubWindow()->mdiArea(), form->MDIArea);
    EXPECT_EQ(browser->windowTitle(), "DataBrowser - " + first->DisplayText());

    AppObject().SetCurrentConnection(second);
    form->actEditor->trigger();
    auto* editor = qobject_cast<TEditorForm*>(TMDIParentForm::ChildWindows().last());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->Connection(), second);
    EXPECT_EQ(editor->windowTitle(), "SQL Editor - " + second->DisplayText());

    // Every use of an action opens a window of its own.
    form->actDataBrowser->trigger();
    // There are now three windows: the browser, the editor and a second browser. The child list
    // and the MDI area agree on the count.
    EXPECT_EQ(TMDIParentForm::ChildWindows().size(), 3);
    EXPECT_EQ(form->MDIArea->subWindowList().size(), 3);
}

// The counter sits on the editor, so it sees only the OptionsChanged messages delivered to that
// window. A rejected dialog sends none, and an accepted one sends exactly one.
TEST_F(MainFormTest, OptionsConfirmedTellEveryWindowAndCancelledTellNone) {
    TMDIParentForm* editor = OpenChildWindow(ChildWindowKind::Editor);
    MessageCounter counter(WindowMessage::OptionsChanged);
    editor->installEventFilter(&counter);

    // The dialog stub's callback supplies each modal result without showing the dialog.
    env.dialogs().onDialog([](QDialog&) { return int(QDialog::Rejected); });
    form->actOptions->trigger();
    EXPECT_EQ(counter.count, 0);

    env.dialogs().onDialog([](QDialog&) { return int(QDialog::Accepted); });
    form->actOptions->trigger();
    EXPECT_EQ(counter.count, 1);
    // Both triggers opened the options dialog, whether it was confirmed or not.
    EXPECT_EQ(env.dialogs().dialogs(), QStringList({"vorn::TOptionsForm", "vorn::TOptionsForm"}));
    editor->removeEventFilter(&counter);
}

TEST_F(MainFormTest, FileAndHelpItemsLeadToTheirDialogs) {
    env.dialogs().clear();
    // New Connection and End Connection both lead to the login dialog.
    form->actNewConnection->trigger();
    form->actEndConnection->trigger();
    form->actAbout->trigger();
    EXPECT_EQ(env.dialogs().dialogs(),
              QStringList({"vorn::TLoginForm", "vorn::TLoginForm", "vorn::TAboutForm"}));

    QUrl opened;
    // Replaces the URL opener with one that records the address. The previous opener is put back
    // right after the trigger, so later code opens URLs as before.
    const UrlOpener previous = SetUrlOpener([&opened](const QUrl& url) {
        opened = url;
        return true;
    });
    form->actJoinMailingList->trigger();
    SetUrlOpener(previous);
    EXPECT_EQ(opened.scheme(), "mailto");
    EXPECT_TRUE(opened.toString().contains("subject=subscribe")) << opened.toString().toStdString();

    form->actExit->trigger();
    // Exit closes the main window, so it is no longer visible.
    EXPECT_FALSE(form->isVisible());
}

// The window list is rebuilt each time the menu is about to show. After the three arrange actions
// and a separator, each child window appears numbered, with an accelerator, under its title.
TEST_F(MainFormTest, WindowMenuListsTheChildWindowsAndActivatesTheChosenOne) {
    TvnConnection* first = AppObject().Connect(env.AddSandboxRegistration("First"));
    ASSERT_TRUE(first);
    AppObject().SetCurrentConnection(first);
    TMDIParentForm* browser = OpenChildWindow(ChildWindowKind::DataBrowser);
    TvnConnection* second = AppObject().Connect(env.AddSandboxRegistration("Second"));
    AppObject().SetCurrentConnection(second);
    TMDIParentForm* editor = OpenChildWindow(ChildWindowKind::Editor);

    emit form->mnuWindow->aboutToShow();
    QList<QAction*> items = form->mnuWindow->actions();
    EXPECT_EQ(Captions(items), QStringList({"&Cascade", "&Tile", "&Arrange All", "-",
                                            "&1 DataBrowser - " + first->DisplayText(),
                                            "&2 SQL Editor - " + second->DisplayText()}));

    // Choosing a window activates it, which makes its connection current.
    items[4]->trigger();
    // items[4] is the DataBrowser entry, so triggering it activated the browser.
    EXPECT_EQ(form->MDIArea->activeSubWindow(), browser->SubWindow());
    EXPECT_EQ(AppObject().CurrentConnection(), first);
    // The menu is rebuilt before reading the check marks, which follow the active window.
    emit form->mnuWindow->aboutToShow();
    items = form->mnuWindow->actions();
    ASSERT_EQ(items.size(), 6);
    EXPECT_TRUE(items[4]->isChecked());
    EXPECT_FALSE(items[5]->isChecked());

    editor->CloseWindow();
    DeleteClosedWindows();
    emit form->mnuWindow->aboutToShow();
    // mid(3) skips the three fixed arrange actions. After deletion, the closed editor's entry is
    // gone and the browser keeps number 1.
    EXPECT_EQ(Captions(form->mnuWindow->actions()).mid(3),
              QStringList({"-", "&1 DataBrowser - " + first->DisplayText()}));
}

} // namespace
} // namespace vorn::test
