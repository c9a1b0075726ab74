// The data browser on Azure SQL Database: its files and file groups are read-only there, so
// their tabs list them while the actions that change them are off with the server's message as
// their tooltip and status tip, shrinking stays on, and a dialog of a missing feature says so
// instead of opening.
#include "BrowserFixture.h"

#include "app/ObjectDialogs.h"
#include "browser/ShrinkLogFilesForm.h"
#include "support/SqlDatabaseStandIn.h"

#include <QTabBar>
#include <gtest/gtest.h>

namespace vorn::test {
namespace {

const QString kNoFileGroupChanges =
    QStringLiteral("Changing file groups is not available on Azure SQL Database.");
const QString kNoLogFileChanges =
    QStringLiteral("Changing log files is not available on Azure SQL Database.");
const QString kNoCheckFileGroup =
    QStringLiteral("DBCC CHECKFILEGROUP is not available on Azure SQL Database.");

class BrowserSqlDatabaseTest : public BrowserTest {
protected:
    static int TabOf(TDataBrowserForm* browser, TDBNodeType kind) {
        for (int tab = 0; tab < browser->pcLHS->count(); ++tab)
            if (browser->ListPane(tab)->Kind() == kind)
                return tab;
        return -1;
    }
    // Connects to the stand-in; `missing` adds features it lacks beyond SQL Database's own.
    void ConnectToSqlDatabase(const QMap<Feature, QString>& missing = {}) {
        azure = std::make_unique<SqlDatabaseStandIn>(QStringList{QStringLiteral("Sales")});
        azure->provider->missingFeatures.insert(missing);
        TvnConnection* server =
            AppObject().Connect(azure->AddRegistration(QStringLiteral("Azure"), "Sales"));
        ASSERT_TRUE(server);
        AppObject().SetCurrentConnection(server);
    }
    std::unique_ptr<SqlDatabaseStandIn> azure;
};

TEST_F(BrowserSqlDatabaseTest, FilesAndFileGroupsAreListedWhereTheServerManagesThem) {
    // On SQL Server (the sandbox) every tab is on.
    TDataBrowserForm* onPremises = OpenBrowser();
    for (int tab = 0; tab < onPremises->pcLHS->count(); ++tab) {
        EXPECT_TRUE(onPremises->pcLHS->isTabEnabled(tab)) << tab;
        EXPECT_TRUE(onPremises->pcLHS->tabToolTip(tab).isEmpty()) << tab;
    }

    // SQL Database lets a user read its files and file groups: every tab is on there too.
    ConnectToSqlDatabase();
    TDataBrowserForm* browser = OpenBrowser();
    for (int tab = 0; tab < browser->pcLHS->count(); ++tab) {
        EXPECT_TRUE(browser->pcLHS->isTabEnabled(tab)) << tab;
        EXPECT_TRUE(browser->pcLHS->tabToolTip(tab).isEmpty()) << tab;
    }
    const QList<std::pair<TDBNodeType, QString>> listed = {{dnLogFile, "log"},
                                                           {dnFileGroup, "PRIMARY"}};
    for (const auto& [kind, name] : listed) {
        browser->ShowKind(kind);
        EXPECT_EQ(browser->pcLHS->currentIndex(), TabOf(browser, kind));
        EXPECT_EQ(Names(Pane(browser, kind)->Tree()), QStringList{name});
    }
    EXPECT_TRUE(env.dialogs().texts().isEmpty()) << env.dialogs().lastText().toStdString();
    EXPECT_EQ(azure->provider->callCount("logFiles"), 1);
    EXPECT_EQ(azure->provider->callCount("fileGroups"), 1);

    // A tab of a feature the server lacks is off with its message, and reaching it (the main
    // window's menu does) shows why and nothing else.
    azure.reset();
    ConnectToSqlDatabase({{Feature::FullTextCatalogs,
                           QStringLiteral("Full-text catalogs are not available here.")}});
    TDataBrowserForm* lacking = OpenBrowser();
    const int fullText = TabOf(lacking, dnFullText);
    EXPECT_FALSE(lacking->pcLHS->isTabEnabled(fullText));
    EXPECT_EQ(lacking->pcLHS->tabToolTip(fullText), "Full-text catalogs are not available here.");
    const int active = lacking->pcLHS->currentIndex();
    lacking->ShowKind(dnFullText);
    EXPECT_EQ(lacking->pcLHS->currentIndex(), active);
    EXPECT_EQ(env.dialogs().lastText(), "Full-text catalogs are not available here.");

    // Back on SQL Server the same window turns it on again.
    SetConnection(lacking, connection);
    EXPECT_TRUE(lacking->pcLHS->isTabEnabled(fullText));
    EXPECT_TRUE(lacking->pcLHS->tabToolTip(fullText).isEmpty());
}

TEST_F(BrowserSqlDatabaseTest, ChangesAreOffWithTheMessageAndShrinkingStaysOn) {
    ConnectToSqlDatabase();
    TDataBrowserForm* browser = OpenBrowser();
    for (const TDBNodeType kind : {dnLogFile, dnFileGroup}) {
        browser->ShowKind(kind);
        Select(Pane(browser, kind)->Tree(), {Names(Pane(browser, kind)->Tree()).first()});
    }
    // Each action with what it shows there: empty, it is on with its own hint.
    const struct {
        TDBNodeType pane;
        const char* caption;
        QString message;
        const char* hint;
    } cases[] = {
        {dnLogFile, "&Create Log File", kNoLogFileChanges, nullptr},
        {dnLogFile, "&Shrink Log File", QString(), "Shrink Log Files"},
        {dnFileGroup, "&Create Filegroup", kNoFileGroupChanges, nullptr},
        {dnFileGroup, "&Alter Filegroup", kNoFileGroupChanges, nullptr},
        {dnFileGroup, "&Drop Filegroups", kNoFileGroupChanges, nullptr},
        {dnFileGroup, "C&heck Filegroup", kNoCheckFileGroup, nullptr},
        {dnFileGroup, "Chec&k Filegroup (data only)", kNoCheckFileGroup, nullptr},
        {dnTable, "Chec&k table", QString(), "Check table"},
    };
    for (const auto& c : cases) {
        QAction* action = Pane(browser, c.pane)->ActionByCaption(c.caption);
        ASSERT_TRUE(action) << c.caption;
        const QString shown = c.message.isEmpty() ? QString::fromLatin1(c.hint) : c.message;
        EXPECT_EQ(action->isEnabled(), c.message.isEmpty()) << c.caption;
        EXPECT_EQ(action->toolTip(), shown) << c.caption;
        EXPECT_EQ(action->statusTip(), shown) << c.caption;
    }

    // Shrinking the log reaches the server.
    env.dialogs().onDialog([](QDialog& dialog) {
        EXPECT_TRUE(dynamic_cast<TShrinkLogFilesForm*>(&dialog));
        return int(QDialog::Accepted);
    });
    Trigger(Pane(browser, dnLogFile), "&Shrink Log File");
    EXPECT_EQ(azure->provider->log.filter("shrinkLogFile"), QStringList{"shrinkLogFile:Sales.log"});

    // The main window's Create menu opens dialogs by name: one of a missing feature says why.
    for (const auto& [dialogName, message] :
         {std::pair{"File Group", kNoFileGroupChanges}, std::pair{"Log File", kNoLogFileChanges}}) {
        bool opened = false;
        const ObjectDialogRoutine previous =
            RegisterObjectDialog(dialogName, [&opened](const ObjectDialogRequest&) {
                opened = true;
                return true;
            });
        ObjectDialogRequest request;
        request.connection = AppObject().CurrentConnection();
        EXPECT_FALSE(OpenObjectDialog(dialogName, request));
        RegisterObjectDialog(dialogName, previous);
        EXPECT_FALSE(opened) << dialogName;
        EXPECT_EQ(env.dialogs().lastText(), message);
    }
}

} // namespace
} // namespace vorn::test
