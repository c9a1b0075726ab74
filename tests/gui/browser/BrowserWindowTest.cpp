// The browser window: tabs filled lazily, the database chooser, the owner filter across tabs,
// detached windows, the refresh buttons, the selection contract and the Script Options window.
#include "BrowserFixture.h"

#include "app/Help.h"
#include "browser/ScriptOptionsForm.h"
#include "core/SettingsKeys.h"
#include "server/Database.h"

#include <QComboBox>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace vorn::test {
namespace {

// A property pane that records what it was asked and what selection it read.
class RecordingPane : public TBrowserRSParentForm {
public:
    // Each pane adds itself to the shared list so a test can reach every live instance; the
    // destructor takes it out, so the list never holds a deleted pane.
    explicit RecordingPane(QWidget* owner)
        : TBrowserRSParentForm(owner, false) {
        Panes().append(this);
    }
    ~RecordingPane() override { Panes().removeAll(this); }
    // Each refresh is counted, reads the tree's current selection into the base's SelectedObjects
    // and keeps only the names, in selection order, for tests to compare.
    void RefreshPane() override {
        ++refreshes;
        Tree()->GetSelectedObjects(SelectedObjects);
        shown.clear();
        for (const auto& object : SelectedObjects)
            shown << object->Name();
    }
    // A function-local static, created on first use and shared by every instance.
    static QList<RecordingPane*>& Panes() {
        static QList<RecordingPane*> panes;
        return panes;
    }
    int refreshes = 0;
    QStringList shown;
};

// Has the factory shape RegisterPropertyPane takes, so a browser opened while it is registered
// builds this pane for tables.
TBrowserRSParentForm* NewRecordingPane(QWidget* owner) {
    return new RecordingPane(owner);
}

TEST_F(BrowserTest, OpensOnTablesAndFillsOnlyTheTabsShown) {
    TDataBrowserForm* browser = OpenBrowser();
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->windowTitle(), "DataBrowser - " + connection->DisplayText());
    QStringList tabs;
    for (int tab = 0; tab < browser->pcLHS->count(); ++tab)
        tabs << browser->pcLHS->tabText(tab);
    EXPECT_EQ(tabs, QStringList({"Tables", "Views", "Procs", "Users", "User Datatypes",
                                 "System Datatypes", "Defaults", "Rules", "Roles", "Logins",
                                 "Log Files", "Databases", "Filegroups", "Full Text Catalogs"}));
    EXPECT_EQ(browser->cbDatabases->currentText(), "Bookshop");
    EXPECT_EQ(browser->pcLHS->currentIndex(), 0);
    // The help context follows the current tab: 30 for tables here, 32 once views are shown below.
    EXPECT_EQ(HelpContextOf(browser), 30);
    // A usable first size: the list and a property pane side by side.
    EXPECT_GE(browser->SubWindow()->width(), 900);
    EXPECT_GE(browser->SubWindow()->height(), 600);

    // Both the flag and an empty model are checked, so no tab is filled behind a false ListLoaded.
    EXPECT_TRUE(browser->ListPane(0)->ListLoaded);
    EXPECT_TRUE(Names(browser->ListPane(0)->Tree()).contains("Books"));
    for (int tab = 1; tab < browser->pcLHS->count(); ++tab) {
        EXPECT_FALSE(browser->ListPane(tab)->ListLoaded) << tab;
        EXPECT_EQ(browser->ListPane(tab)->Tree()->model()->rowCount(), 0) << tab;
    }
    // Switching tabs fills the newly shown list and turns the right-hand stack to that list's
    // property pane, while tab 2 stays unloaded.
    browser->pcLHS->setCurrentIndex(1);
    EXPECT_TRUE(browser->ListPane(1)->ListLoaded);
    EXPECT_TRUE(Names(browser->ListPane(1)->Tree()).contains("BookList"));
    EXPECT_EQ(HelpContextOf(browser), 32);
    EXPECT_EQ(browser->pcRHS->currentWidget(), browser->ListPane(1)->PropertyPane());
    EXPECT_FALSE(browser->ListPane(2)->ListLoaded);
}

TEST_F(BrowserTest, AnotherDatabaseMarksEveryTabNotLoadedAndRefillsTheActiveOne) {
    TDataBrowserForm* browser = OpenBrowser();
    browser->pcLHS->setCurrentIndex(1); // views filled
    browser->pcLHS->setCurrentIndex(0);
    const int master = browser->cbDatabases->findText("master");
    ASSERT_GE(master, 0);
    // setCurrentIndex alone does not emit activated, the user signal the browser reacts to, so the
    // test emits it by hand.
    browser->cbDatabases->setCurrentIndex(master);
    emit browser->cbDatabases->activated(master);

    EXPECT_EQ(browser->Database()->Name(), "master");
    EXPECT_EQ(browser->ListPane(0)->Database()->Name(), "master");
    EXPECT_TRUE(browser->ListPane(0)->ListLoaded);
    EXPECT_FALSE(Names(browser->ListPane(0)->Tree()).contains("Books"));
    EXPECT_FALSE(browser->ListPane(1)->ListLoaded);
    // Its old rows stay until it is shown again.
    EXPECT_TRUE(Names(browser->ListPane(1)->Tree()).contains("BookList"));
    browser->pcLHS->setCurrentIndex(1);
    EXPECT_FALSE(Names(browser->ListPane(1)->Tree()).contains("BookList"));
}

TEST_F(BrowserTest, OwnerFilterFollowsTheTabsAndReleasingItShowsEverything) {
    TDataBrowserForm* browser = OpenBrowser();
    TDMOVirtualStringTree* tables = browser->ListPane(0)->Tree();
    const int all = tables->model()->rowCount();
    EXPECT_FALSE(tables->isHeaderHidden());

    // SpeedButton1 toggles the owner panel; turning it on also hides the tables' header.
    browser->SpeedButton1->click();
    EXPECT_TRUE(browser->pnOwners->isVisibleTo(browser));
    EXPECT_TRUE(tables->isHeaderHidden());
    QStringList owners;
    for (int i = 0; i < browser->cbOwners->count(); ++i)
        owners << browser->cbOwners->itemText(i);
    EXPECT_EQ(owners, QStringList({"dbo", "sales"}));
    // Index 1 is "sales" from the list just read; emitting activated applies it as the filter,
    // leaving one table.
    browser->cbOwners->setCurrentIndex(1);
    emit browser->cbOwners->activated(1);
    EXPECT_EQ(Names(tables), QStringList({"Promotions"}));

    // Views have objects of "sales" too: the owner chosen stays.
    browser->pcLHS->setCurrentIndex(1);
    EXPECT_EQ(browser->cbOwners->currentText(), "sales");
    EXPECT_EQ(browser->ListPane(1)->Tree()->OwnerFilter(), "sales");
    EXPECT_FALSE(Names(browser->ListPane(1)->Tree()).contains("BookList"));
    // A kind without owners lists the empty owner only, and every row stays.
    browser->pcLHS->setCurrentIndex(3);
    EXPECT_EQ(browser->cbOwners->count(), 1);
    EXPECT_EQ(browser->cbOwners->currentText(), "");
    EXPECT_GT(browser->ListPane(3)->Tree()->model()->rowCount(), 0);

    // The second click releases the filter everywhere: the full row count returns, the header and
    // owner column come back, and views, filtered earlier, are unfiltered too.
    browser->SpeedButton1->click();
    EXPECT_FALSE(browser->pnOwners->isVisibleTo(browser));
    EXPECT_EQ(tables->model()->rowCount(), all);
    EXPECT_FALSE(tables->isHeaderHidden());
    EXPECT_EQ(tables->model()->headerData(0, Qt::Horizontal).toString(), "Name");
    EXPECT_EQ(tables->model()->headerData(1, Qt::Horizontal).toString(), "Owner");
    EXPECT_FALSE(tables->isColumnHidden(1));
    // Column 1 holds owners, and exactly one table belongs to sales, the single row the filter
    // left earlier.
    EXPECT_EQ(Names(tables, 1).count("sales"), 1);
    EXPECT_FALSE(browser->ListPane(1)->Tree()->IsOwnerFiltered());
}

TEST_F(BrowserTest, DetachedWindowsAreRefreshedOnceEachAndCloseWithTheirBrowser) {
    TDataBrowserForm* browser = OpenBrowser();
    auto* tables = Pane(browser, dnTable);
    ASSERT_TRUE(tables->actDetach->isEnabled());
    // Detaching tables twice gives two separate windows of the same kind.
    tables->actDetach->trigger();
    tables->actDetach->trigger();
    Pane(browser, dnView)->actDetach->trigger(); // another kind is not refreshed
    // The index checks below rely on ChildWindows listing the windows in the order they were
    // detached.
    QList<TBrowserLSParentForm*> detached;
    for (TMDIParentForm* window : TMDIParentForm::ChildWindows())
        if (auto* pane = qobject_cast<TBrowserLSParentForm*>(window))
            detached << pane;
    ASSERT_EQ(detached.size(), 3);
    EXPECT_EQ(detached[0]->windowTitle(), "Tables: Database Bookshop");
    EXPECT_EQ(detached[2]->windowTitle(), "Views: Database Bookshop");
    // A detached list gets its own status bar, cannot be detached again and has no property pane.
    EXPECT_TRUE(detached[0]->findChild<QStatusBar*>()->isVisibleTo(detached[0]));
    EXPECT_FALSE(qobject_cast<TDMOListForm*>(detached[0])->actDetach->isEnabled());
    EXPECT_EQ(detached[0]->PropertyPane(), nullptr);
    EXPECT_TRUE(Names(detached[0]->Tree()).contains("Books"));

    // The connections are made after the windows were filled, so each counter counts only the
    // refreshes done by the button.
    int refills[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i)
        QObject::connect(detached[i]->Tree()->model(), &QAbstractItemModel::modelReset,
                         [&refills, i] { ++refills[i]; });
    // ToolButton1 refills each detached window of the active tab's kind once; the views window is
    // left alone.
    browser->ToolButton1->click();
    EXPECT_EQ(refills[0], 1);
    EXPECT_EQ(refills[1], 1);
    EXPECT_EQ(refills[2], 0);

    const QPointer<TBrowserLSParentForm> first(detached[0]);
    // Closing the browser closes its detached windows; they are deleted only when deferred deletes
    // are processed, so the guarded pointer is checked after DeleteClosedWindows.
    browser->CloseWindow();
    DeleteClosedWindows();
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(TMDIParentForm::ChildWindows().isEmpty());
}

TEST_F(BrowserTest, DetachNeedsADatabase) {
    TDataBrowserForm* browser = OpenBrowser();
    auto* tables = Pane(browser, dnTable);
    // A name the server has no database for leaves Database() null.
    browser->cbDatabases->addItem("NoSuchDatabase");
    browser->cbDatabases->setCurrentIndex(browser->cbDatabases->count() - 1);
    emit browser->cbDatabases->activated(browser->cbDatabases->count() - 1);
    EXPECT_EQ(browser->Database(), nullptr);
    // The list keeps what it showed.
    EXPECT_TRUE(Names(tables->Tree()).contains("Books"));
    EXPECT_FALSE(tables->actDetach->isEnabled());
    // Calling DetachAsWindow directly, past the disabled action, still opens nothing: the browser
    // stays the only child window.
    tables->DetachAsWindow();
    EXPECT_EQ(TMDIParentForm::ChildWindows().size(), 1);
}

TEST_F(BrowserTest, PaneReadsTheSelectionAndRefreshRightSideKeepsTheList) {
    // The factory is swapped only while the browser is built and restored right after, so this
    // browser's table pane is a RecordingPane while other tests keep the usual one.
    const PropertyPaneFactory previous = RegisterPropertyPane(dnTable, &NewRecordingPane);
    TDataBrowserForm* browser = OpenBrowser();
    RegisterPropertyPane(dnTable, previous);
    auto* pane = dynamic_cast<RecordingPane*>(browser->ActivePropertyPane());
    ASSERT_TRUE(pane);
    TDMOVirtualStringTree* tree = browser->ListPane(0)->Tree();
    // Select sets the current index row by row, so the pane sees Stores before Books.
    Select(tree, {"Stores", "Books"});
    EXPECT_EQ(pane->shown, QStringList({"Stores", "Books"}));
    const int refreshes = pane->refreshes;
    // Clearing the selection is not passed on: the pane keeps what it showed.
    tree->selectionModel()->clearSelection();
    EXPECT_EQ(pane->refreshes, refreshes);

    int refills = 0;
    QObject::connect(tree->model(), &QAbstractItemModel::modelReset, [&refills] { ++refills; });
    Select(tree, {"Authors"});
    // ToolButton3 refreshes only the right-hand pane: it shows the new selection, and no model
    // reset means the list was not refilled.
    browser->ToolButton3->click();
    EXPECT_EQ(pane->shown, QStringList({"Authors"}));
    EXPECT_EQ(refills, 0);
}

TEST_F(BrowserTest, ScriptOptionsWindowNotifiesTheActivePaneAndIsForgottenWhenClosed) {
    TDataBrowserForm* browser = OpenBrowser();
    browser->pcLHS->setCurrentIndex(1);
    EXPECT_EQ(browser->ScriptOptionsWindow(), nullptr);
    // The first click creates the options window; a second click brings back the same one instead
    // of a new one.
    browser->ToolButton4->click();
    TScriptOptionsForm* options = browser->ScriptOptionsWindow();
    ASSERT_TRUE(options);
    EXPECT_TRUE(options->isVisible());
    browser->ToolButton4->click();
    EXPECT_EQ(browser->ScriptOptionsWindow(), options);
    // Once the setting is written, the active pane's flags must equal what the options window
    // reports.
    AppObject().Storage().Write(Settings::ScriptOptionSetting, 4 | 0x20000);
    EXPECT_EQ(browser->ActivePropertyPane()->ScriptFlags(), options->CurrentFlags());
    // Deleting the window directly must clear the browser's pointer, so the browser never hands
    // out a destroyed window.
    delete options;
    EXPECT_EQ(browser->ScriptOptionsWindow(), nullptr);
}

TEST_F(BrowserTest, SwitchingTheConnectionRefillsTheActiveTab) {
    TDataBrowserForm* browser = OpenBrowser();
    browser->pcLHS->setCurrentIndex(1);
    TvnConnection* second = AppObject().Connect(env.AddSandboxRegistration("Second"));
    ASSERT_TRUE(second);
    // SetConnection rebinds the title, the list panes and their property panes; only the active
    // tab is refilled, and the first tab is left unloaded.
    SetConnection(browser, second);
    EXPECT_EQ(browser->windowTitle(), "DataBrowser - " + second->DisplayText());
    EXPECT_EQ(browser->ListPane(1)->Connection(), second);
    EXPECT_EQ(browser->ListPane(1)->PropertyPane()->Connection(), second);
    EXPECT_TRUE(browser->ListPane(1)->ListLoaded);
    EXPECT_FALSE(browser->ListPane(0)->ListLoaded);
}

} // namespace
} // namespace vorn::test
