#include "SqlDatabasePictures.h"
#include "ScreenshotSeam.h"

#include "app/ChildWindows.h"
#include "app/ConnectionBuilderForm.h"
#include "app/vnApplication.h"
#include "browser/BrowserPanes.h"
#include "browser/DataBrowserForm.h"
#include "widgets/SuperEdit.h"

#ifdef VORN_SCREENSHOTS_SQL_DATABASE
#include "support/SqlDatabaseStandIn.h"
#endif

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTabWidget>
#include <QToolTip>

namespace vorn::tools {

namespace {

void PhotographBuilder(const QDir& folder) {
    TConnectionBuilderForm builder;
    SessionOptions options;
    options.odbcDriver = QStringLiteral("ODBC Driver 18 for SQL Server");
    builder.SetSessionOptions(options);
    builder.cbServer->setEditText(QStringLiteral("tcp:contoso.database.windows.net,1433"));
    builder.cbUser->setEditText(QStringLiteral("ann@contoso.com"));
    builder.cbDatabase->setEditText(QStringLiteral("Sales"));
    builder.cbAuthentication->setCurrentIndex(
        builder.cbAuthentication->findData(QStringLiteral("ActiveDirectoryPassword")));
    builder.show();
    builder.adjustSize();
    SavePicture(builder, folder, QStringLiteral("builder-azure"));
}

#ifdef VORN_SCREENSHOTS_SQL_DATABASE
void PhotographBrowser(const QDir& folder) {
    test::SqlDatabaseStandIn azure({QStringLiteral("Sales"), QStringLiteral("Stock")});
    TvnConnection* connection =
        AppObject().Connect(azure.AddRegistration(QStringLiteral("Azure SQL Database"), "Sales"));
    if (!connection)
        return;
    AppObject().SetCurrentConnection(connection);
    auto* browser = qobject_cast<TDataBrowserForm*>(OpenChildWindow(ChildWindowKind::DataBrowser));
    if (!browser)
        return;
    browser->BringToFront();
    QWidget& frame = browser->SubWindow() ? *static_cast<QWidget*>(browser->SubWindow())
                                          : static_cast<QWidget&>(*browser);
    // The tab bar scrolls to a neighbour of the first tab that is off, so the picture shows it.
    for (int tab = 0; tab < browser->pcLHS->count(); ++tab) {
        if (browser->pcLHS->isTabEnabled(tab))
            continue;
        for (const int near : {tab + 1, tab - 1})
            if (near >= 0 && near < browser->pcLHS->count() && browser->pcLHS->isTabEnabled(near)) {
                browser->pcLHS->setCurrentIndex(near);
                break;
            }
        break;
    }
    QCoreApplication::processEvents();
    SavePicture(frame, folder, QStringLiteral("browser-sql-database"));
    for (int tab = 0; tab < browser->pcLHS->count(); ++tab) {
        if (browser->pcLHS->isTabEnabled(tab))
            continue;
        // The tooltip a pointer resting on the tab shows, as the user sees it.
        QTabBar* bar = browser->pcLHS->tabBar();
        QToolTip::showText(bar->mapToGlobal(bar->tabRect(tab).center()),
                           browser->pcLHS->tabToolTip(tab), bar);
        QCoreApplication::processEvents();
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->inherits("QTipLabel") && window->isVisible())
                SavePicture(*window, folder, QStringLiteral("browser-sql-database-tooltip"));
        QToolTip::hideText();
        // The pane behind the tab, with its actions off.
        if (TBrowserLSParentForm* pane = browser->ListPane(tab)) {
            pane->resize(560, 220);
            SavePicture(*pane, folder,
                        QStringLiteral("browser-sql-database-") +
                            browser->pcLHS->tabText(tab).toLower().replace(' ', '-'));
        }
    }
    browser->close();
    AppObject().Manager().Close(connection);
}
#endif

} // namespace

void PhotographSqlDatabase(const QDir& folder) {
    PhotographBuilder(folder);
#ifdef VORN_SCREENSHOTS_SQL_DATABASE
    PhotographBrowser(folder);
#endif
}

} // namespace vorn::tools
