#include "PanePictures.h"

#include "ScreenshotSeam.h"

#include "browser/BrowserPanes.h"
#include "browser/DMOVirtualStringTree.h"
#include "browser/PropertyPane.h"
#include "browser/ScriptOptionsForm.h"
#include "connection/vnConnection.h"
#include "core/FirstStartRegistration.h"
#include "server/Database.h"
#include "server/ObjectKinds.h"
#include "server/ServerObject.h"
#include "server/ServerRoutines.h"

#include <QCheckBox>
#include <QItemSelectionModel>
#include <QSplitter>
#include <QTabWidget>

namespace vorn::tools {

namespace {

// A list pane of one kind around a list control, as the browser's left side holds them.
class TPictureListPane : public TBrowserLSParentForm {
public:
    TPictureListPane(TDBNodeType kind, QWidget* owner)
        : TBrowserLSParentForm(owner, false)
        , m_kind(kind) {
        SetTree(new TDMOVirtualStringTree(kind, this));
    }
    TDBNodeType Kind() const override { return m_kind; }

private:
    TDBNodeType m_kind;
};

void SelectNames(TDMOVirtualStringTree& list, const QStringList& names) {
    list.selectionModel()->clearSelection();
    QAbstractItemModel* model = list.model();
    for (const QString& name : names) {
        const QModelIndexList found =
            model->match(model->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly);
        if (!found.isEmpty())
            list.selectionModel()->select(found.first(),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

} // namespace

void PhotographPanes(TvnConnection* connection, const QDir& folder) {
    auto* server = dynamic_cast<TssConnection*>(connection);
    const auto database = server ? FindDatabase(server->Server(), SampleDatabaseName()) : nullptr;
    if (!database)
        return;
    QSplitter window;
    window.resize(900, 520);
    auto* listPane = new TPictureListPane(dnUserDatatype, &window);
    TBrowserRSParentForm* pane = PaneClassFor(dnUserDatatype, &window);
    listPane->SetPropertyPane(pane);
    SetConnection(listPane, connection);
    listPane->SetDatabase(database);
    TDMOVirtualStringTree& list = *listPane->Tree();
    list.SetDatabase(database);
    list.RefreshNodes();
    window.setSizes({260, 640});
    window.show();

    auto* frame = qobject_cast<TPropertyPane*>(pane);
    SelectNames(list, {QStringLiteral("money_amount"), QStringLiteral("isbn_code")});
    SavePicture(window, folder, QStringLiteral("pane-user-datatypes-properties"));
    frame->PageControl()->setCurrentIndex(1);
    SavePicture(window, folder, QStringLiteral("pane-user-datatypes-columns"));
    frame->PageControl()->setCurrentIndex(2);
    SavePicture(window, folder, QStringLiteral("pane-user-datatypes-scripts"));
    SelectNames(list, {QStringLiteral("money_amount")});
    SavePicture(window, folder, QStringLiteral("pane-user-datatype-script"));

    auto* options = new TScriptOptionsForm(&window);
    options->SetNotifyTarget(pane);
    options->show();
    SavePicture(*options, folder, QStringLiteral("script-options"));
    options->chkConstraints->click();
    SavePicture(*options, folder, QStringLiteral("script-options-constraints"));
    delete options; // not closed: the scratch settings keep their flags
}

} // namespace vorn::tools
