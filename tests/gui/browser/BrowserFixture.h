#pragma once

#include "app/ChildWindows.h"
#include "app/MDIParentForm.h"
#include "app/vnApplication.h"
#include "browser/BrowserPanes.h"
#include "browser/DMOVirtualStringTree.h"
#include "browser/DataBrowserForm.h"
#include "browser/ListForm.h"
#include "browser/ObjectListModel.h"
#include "connection/vnConnection.h"
#include "support/ShellFixture.h"

#include <QAction>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QMdiArea>
#include <QTabWidget>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace vorn::test {

// Data browsers in a child area of their own, bound to a connection to the sandbox (whose
// registration opens the sample database, "Bookshop").
class BrowserTest : public ShellTest {
protected:
    BrowserTest() {
        area.resize(1280, 900);
        area.show();
        TMDIParentForm::SetChildArea(&area);
        connection = AppObject().Connect(env.AddSandboxRegistration(QStringLiteral("Sandbox")));
        AppObject().SetCurrentConnection(connection);
    }
    ~BrowserTest() override { TMDIParentForm::SetChildArea(nullptr); }

    static TDataBrowserForm* OpenBrowser() {
        return qobject_cast<TDataBrowserForm*>(OpenChildWindow(ChildWindowKind::DataBrowser));
    }
    // The list pane of a kind in a browser.
    static TDMOListForm* Pane(TDataBrowserForm* browser, TDBNodeType kind) {
        for (int tab = 0; tab < browser->pcLHS->count(); ++tab)
            if (browser->ListPane(tab)->Kind() == kind)
                return qobject_cast<TDMOListForm*>(browser->ListPane(tab));
        return nullptr;
    }
    // The names the list shows, top to bottom.
    static QStringList Names(const TDMOVirtualStringTree* tree, int column = 0) {
        QStringList names;
        for (int row = 0; row < tree->model()->rowCount(); ++row)
            names << tree->model()->index(row, column).data().toString();
        return names;
    }
    // Selects the rows of the names, in that order (the last one focused).
    static void Select(TDMOVirtualStringTree* tree, const QStringList& names) {
        tree->selectionModel()->clearSelection();
        for (const QString& name : names) {
            const QStringList shown = Names(tree);
            const int row = static_cast<int>(shown.indexOf(name));
            ASSERT_GE(row, 0) << name.toStdString();
            const QModelIndex index = tree->model()->index(row, 0);
            tree->selectionModel()->setCurrentIndex(index, QItemSelectionModel::Select |
                                                               QItemSelectionModel::Rows);
        }
    }
    static void Trigger(TDMOListForm* pane, const QString& caption) {
        QAction* action = pane->ActionByCaption(caption);
        ASSERT_TRUE(action) << caption.toStdString();
        action->trigger();
    }
    static void DeleteClosedWindows() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QMdiArea area;
    TvnConnection* connection = nullptr;
};

} // namespace vorn::test
