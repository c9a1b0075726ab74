#include "support/BrowserPaneFixture.h"

#include "app/vnApplication.h"
#include "connection/vnConnection.h"
#include "core/FirstStartRegistration.h"
#include "server/Database.h"
#include "server/ObjectKinds.h"
#include "server/ServerObject.h"
#include "server/ServerRoutines.h"

#include <QCoreApplication>
#include <QItemSelectionModel>
#include <gtest/gtest.h>

namespace vorn::test {

TTestListPane::TTestListPane(TDBNodeType kind, QWidget* owner)
    : TBrowserLSParentForm(owner, false)
    , m_kind(kind) {
    SetTree(new TDMOVirtualStringTree(kind, this));
}

BrowserPaneTest::BrowserPaneTest() {
    connection = AppObject().Connect(env.AddSandboxRegistration(QStringLiteral("Sandbox")));
    AppObject().SetCurrentConnection(connection);
    auto* server = dynamic_cast<TssConnection*>(connection);
    database = server ? FindDatabase(server->Server(), SampleDatabaseName()) : nullptr;
    window.resize(900, 600);
}

BrowserPaneTest::~BrowserPaneTest() {
    delete listPane;
    delete pane;
}

TBrowserRSParentForm* BrowserPaneTest::Open(TDBNodeType kind) {
    delete listPane;
    delete pane;
    listPane = new TTestListPane(kind, &window);
    pane = PaneClassFor(kind, &window);
    listPane->SetPropertyPane(pane);
    SetConnection(listPane, connection);
    listPane->SetDatabase(database);
    TDMOVirtualStringTree* list = listPane->Tree();
    list->SetDatabase(database);
    list->RefreshNodes();
    window.show();
    return pane;
}

void BrowserPaneTest::Select(const QStringList& names) {
    QAbstractItemModel* model = tree()->model();
    for (const QString& name : names) {
        const QModelIndexList found =
            model->match(model->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString() << " is not listed";
        tree()->selectionModel()->select(found.first(),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

void BrowserPaneTest::ClearSelection() {
    tree()->selectionModel()->clearSelection();
}

void ProcessPosted() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

} // namespace vorn::test
