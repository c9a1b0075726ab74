// The data browser on Azure SQL Database: the tabs and actions of features the server lacks are
// off with the server's message as their tooltip, and a dialog of one says so instead of opening.
#include "BrowserFixture.h"

#include "app/ObjectDialogs.h"
#include "support/SqlDatabaseStandIn.h"

#include <QTabBar>
#include <gtest/gtest.h>

namespace vorn::test {
namespace {

class BrowserSqlDatabaseTest : public BrowserTest {
protected:
    static int TabOf(TDataBrowserForm* browser, TDBNodeType kind) {
        for (int tab = 0; tab < browser->pcLHS->count(); ++tab)
            if (browser->ListPane(tab)->Kind() == kind)
                return tab;
        return -1;
    }
    void ConnectToSqlDatabase() {
        azure = std::make_unique<SqlDatabaseStandIn>(QStringList{QStringLiteral("Sales")});
        TvnConnection* server =
            AppObject().Connect(azure->AddRegistration(QStringLiteral("Azure"), "Sales"));
        ASSERT_TRUE(server);
        AppObject().SetCurrentConnection(server);
    }
    std::unique_ptr<SqlDatabaseStandIn> azure;
};

TEST_F(BrowserSqlDatabaseTest, TabsOfMissingFeaturesAreOffAndSayWhy) {
    // On SQL Server (the sandbox) every tab is on.
    TDataBrowserForm* onPremises = OpenBrowser();
    for (int tab = 0; tab < onPremises->pcLHS->count(); ++tab) {
        EXPECT_TRUE(onPremises->pcLHS->isTabEnabled(tab)) << tab;
        EXPECT_TRUE(onPremises->pcLHS->tabToolTip(tab).isEmpty()) << tab;
    }

    ConnectToSqlDatabase();
    TDataBrowserForm* browser = OpenBrowser();
    const QList<std::pair<TDBNodeType, QString>> off = {
        {dnLogFile, "Changing log files is not available on Azure SQL Database."},
        {dnFileGroup, "Changing file groups is not available on Azure SQL Database."},
    };
    for (const auto& [kind, message] : off) {
        const int tab = TabOf(browser, kind);
        ASSERT_GE(tab, 0);
        EXPECT_FALSE(browser->pcLHS->isTabEnabled(tab)) << message.toStdString();
        EXPECT_EQ(browser->pcLHS->tabToolTip(tab), message);
    }
    // What the server has stays on: tables, and defaults and rules (which it keeps).
    for (const TDBNodeType kind : {dnTable, dnDefault, dnRule, dnFullText})
        EXPECT_TRUE(browser->pcLHS->isTabEnabled(TabOf(browser, kind))) << kind;

    // Reaching a tab that is off (the main window's menu does) shows why, and nothing else.
    const int active = browser->pcLHS->currentIndex();
    browser->ShowKind(dnFileGroup);
    EXPECT_EQ(browser->pcLHS->currentIndex(), active);
    EXPECT_EQ(env.dialogs().lastText(),
              "Changing file groups is not available on Azure SQL Database.");

    // Back on SQL Server the same window turns them on again.
    SetConnection(browser, connection);
    EXPECT_TRUE(browser->pcLHS->isTabEnabled(TabOf(browser, dnFileGroup)));
    EXPECT_TRUE(browser->pcLHS->tabToolTip(TabOf(browser, dnFileGroup)).isEmpty());
}

TEST_F(BrowserSqlDatabaseTest, ActionsOfMissingFeaturesAreOffWithTheMessageAsTooltip) {
    ConnectToSqlDatabase();
    TDataBrowserForm* browser = OpenBrowser();
    TDMOListForm* groups = Pane(browser, dnFileGroup);
    const QList<std::pair<QString, QString>> off = {
        {"&Create Filegroup", "Changing file groups is not available on Azure SQL Database."},
        {"&Drop Filegroups", "Changing file groups is not available on Azure SQL Database."},
        {"C&heck Filegroup", "DBCC CHECKFILEGROUP is not available on Azure SQL Database."},
    };
    for (const auto& [caption, message] : off) {
        QAction* action = groups->ActionByCaption(caption);
        ASSERT_TRUE(action) << caption.toStdString();
        EXPECT_FALSE(action->isEnabled()) << caption.toStdString();
        EXPECT_EQ(action->toolTip(), message);
    }
    EXPECT_TRUE(Pane(browser, dnLogFile)
                    ->ActionByCaption("&Shrink Log File")
                    ->toolTip()
                    .contains("not available on Azure SQL Database"));
    // The server has DBCC CHECKTABLE: the tables' check stays on with its own hint.
    QAction* check = Pane(browser, dnTable)->ActionByCaption("Chec&k table");
    EXPECT_TRUE(check->isEnabled());
    EXPECT_EQ(check->toolTip(), "Check table");

    // The main window's Create menu opens dialogs by name: one of a missing feature says why.
    bool opened = false;
    const ObjectDialogRoutine previous =
        RegisterObjectDialog("File Group", [&opened](const ObjectDialogRequest&) {
            opened = true;
            return true;
        });
    ObjectDialogRequest request;
    request.connection = AppObject().CurrentConnection();
    EXPECT_FALSE(OpenObjectDialog("File Group", request));
    RegisterObjectDialog("File Group", previous);
    EXPECT_FALSE(opened);
    EXPECT_EQ(env.dialogs().lastText(),
              "Changing file groups is not available on Azure SQL Database.");
    EXPECT_TRUE(azure->provider->log.filter("FileGroup").isEmpty())
        << azure->provider->log.join(',').toStdString();
}

} // namespace
} // namespace vorn::test
