/*
 * Implements the list pane base of the database browser. A list pane shares its tree with its
 * property pane and forwards every connection and database change to it. Refreshing refills this
 * pane and each detached window of exactly the same class. Detaching creates a new window through
 * NewInstance, binds it to this pane's connection and database, and deletes it when the pane is
 * destroyed.
 */
#include "browser/BrowserPanes.h"

#include "app/ErrorHandler.h"
#include "app/vnApplication.h"
#include "browser/DMOVirtualStringTree.h"
#include "browser/DataBrowserForm.h"
#include "browser/ScriptOptionsForm.h"
#include "connection/vnConnection.h"
#include "core/SettingsKeys.h"
#include "server/Database.h"
#include "widgets/Colors.h"
#include "widgets/WaitCursor.h"

#include <QPointer>
#include <QStatusBar>

namespace vorn {

TBrowserLSParentForm::TBrowserLSParentForm(QWidget* owner, bool asMDIChild)
    : TMDIParentForm(owner, asMDIChild) {
    // A detached window opens narrow: it is a list of names beside other windows.
    DefaultWidth = 262;
}

TBrowserLSParentForm::~TBrowserLSParentForm() = default;

void TBrowserLSParentForm::SetPropertyPane(TBrowserRSParentForm* pane) {
    m_propertyPane = pane;
    if (!pane)
        return;
    // The property pane gets a back pointer and shares the tree; a pane set before SetTree gets
    // only the back pointer and no selection signal.
    pane->m_listPane = this;
    if (m_tree) {
        pane->m_tree = m_tree;
        // With the pane as context, Qt drops this connection when the pane is destroyed.
        connect(m_tree, &TDMOVirtualStringTree::Changed, pane,
                Guarded([pane] { pane->SelectionChanged(); }));
    }
}

void TBrowserLSParentForm::RefreshList() {
    RefillOwnList();
    // The detached windows of this kind show the same list; each is refilled once, and what
    // they refill is not passed on again.
    for (TMDIParentForm* window : ChildWindows())
        if (window != this && window->metaObject() == metaObject())
            static_cast<TBrowserLSParentForm*>(window)->RefillOwnList();
}

void TBrowserLSParentForm::RefillOwnList() {
    // Marked loaded even when there is no tree to fill.
    ListLoaded = true;
    if (!m_tree)
        return;
    m_tree->SetDatabase(Database());
    const TvnStorage& storage = AppObject().Storage();
    m_tree->IncludeSysObjects = storage.Read(Settings::IncludeSysObjects);
    m_tree->ColorSysObjects = storage.Read(Settings::ColorSysObjects);
    const QColor color = ToQColor(storage.Read(Settings::SysObjectColor));
    // A stored color that does not convert to a valid QColor falls back to red.
    m_tree->SystemObjectColor = color.isValid() ? color : QColor(Qt::red);
    m_tree->RefreshNodes();
    // Owners are read after the nodes are refreshed, so they match the new list.
    OwnerNames = m_tree->GetOwners();
}

TBrowserLSParentForm* TBrowserLSParentForm::NewInstance(QWidget*, bool) const {
    // Base returns null, so DetachAsWindow does nothing for panes that do not override it.
    return nullptr;
}

void TBrowserLSParentForm::DetachAsWindow() {
    // A detached window does not detach again, and without a database there is no name for the
    // caption.
    if (IsDetached() || !Database())
        return;
    WaitCursor wait;
    TBrowserLSParentForm* window = NewInstance(nullptr, true);
    if (!window)
        return;
    // The window belongs to this pane: it closes when the pane (its browser) goes.
    QPointer<TBrowserLSParentForm> detached(window);
    // The window is the context, so the hook goes away if the window dies first; the MDI frame is
    // deleted when there is one, taking the window with it, else the window alone.
    connect(this, &QObject::destroyed, window, [detached] {
        if (!detached)
            return;
        if (QWidget* frame = detached->SubWindow())
            delete frame;
        else
            delete detached.data();
    });
    SetConnection(window, Connection());
    window->SetDatabase(Database());
    // For example, PaneCaption "Tables" and database Sales give "Tables: Database Sales".
    window->setWindowTitle(window->PaneCaption + tr(": Database ") + Database()->Name());
    window->ShowAsChild();
    if (window->SubWindow())
        window->SubWindow()->setWindowTitle(window->windowTitle());
    for (QStatusBar* bar : window->findChildren<QStatusBar*>())
        bar->setVisible(true);
    if (window->Tree() && m_tree)
        window->Tree()->SetHeaderVisible(m_tree->HeaderVisible());
    window->UpdateConnectionText();
    window->RefreshList();
}

QString TBrowserLSParentForm::DefaultOwner() const {
    for (QObject* owner = parent(); owner; owner = owner->parent())
        if (auto* browser = qobject_cast<TDataBrowserForm*>(owner)) {
            // The nearest data browser up the parent chain decides; its filter counts only for an
            // attached pane with the filter on, otherwise the registration's user applies, or an
            // empty name without a connection.
            if (!IsDetached() && browser->OwnerFilterOn())
                return browser->OwnerFilterText();
            break;
        }
    return Connection() ? Connection()->Registration()->UserID : QString();
}

void TBrowserLSParentForm::RefreshPropertyPane() {
    if (m_propertyPane)
        m_propertyPane->RefreshPane();
}

void TBrowserLSParentForm::ConnectionChanged() {
    TMDIParentForm::ConnectionChanged();
    // The property pane follows this pane's connection.
    if (m_propertyPane)
        SetConnection(m_propertyPane, Connection());
}

void TBrowserLSParentForm::SetDatabase(std::shared_ptr<vorn::Database> database) {
    TMDIParentForm::SetDatabase(database);
    // The base received its own copy, so the argument can be moved on.
    if (m_propertyPane)
        m_propertyPane->SetDatabase(std::move(database));
}

} // namespace vorn
