#include "browser/BrowserPanes.h"

#include "app/vnApplication.h"
#include "browser/DMOVirtualStringTree.h"
#include "browser/DataBrowserForm.h"
#include "browser/ScriptOptionsForm.h"
#include "core/SettingsKeys.h"

namespace vorn {

TBrowserLSParentForm::TBrowserLSParentForm(QWidget* owner, bool asMDIChild)
    : TMDIParentForm(owner, asMDIChild) {}

TBrowserLSParentForm::~TBrowserLSParentForm() = default;

void TBrowserLSParentForm::SetPropertyPane(TBrowserRSParentForm* pane) {
    m_propertyPane = pane;
    if (!pane)
        return;
    pane->m_listPane = this;
    if (m_tree) {
        pane->m_tree = m_tree;
        connect(m_tree, &TDMOVirtualStringTree::Changed, pane,
                [pane] { pane->SelectionChanged(); });
    }
}

void TBrowserLSParentForm::RefreshList() {
    ListLoaded = true;
}

void TBrowserLSParentForm::ConnectionChanged() {
    TMDIParentForm::ConnectionChanged();
    if (m_propertyPane)
        SetConnection(m_propertyPane, Connection());
}

void TBrowserLSParentForm::SetDatabase(std::shared_ptr<vorn::Database> database) {
    TMDIParentForm::SetDatabase(database);
    if (m_propertyPane)
        m_propertyPane->SetDatabase(std::move(database));
}

} // namespace vorn
