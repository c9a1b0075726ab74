#pragma once

#include "app/MDIParentForm.h"
#include "server/DBNodeType.h"

#include <QList>
#include <QStringList>
#include <memory>

namespace vorn {

class ServerObject;
class TBrowserRSParentForm;
class TDMOVirtualStringTree;

using ServerObjectList = QList<std::shared_ptr<ServerObject>>;

// The base of the browser's list panes: one per kind of object, on the browser's left side or
// detached as a child window of its own. A list pane passes its connection and database on to
// its property pane, which reads the selection from the pane's tree.
class TBrowserLSParentForm : public TMDIParentForm {
    Q_OBJECT
public:
    TBrowserLSParentForm(QWidget* owner, bool asMDIChild);
    ~TBrowserLSParentForm() override;

    // The kind the pane lists (its tab's kind).
    virtual TDBNodeType Kind() const = 0;

    // The property pane wired to this pane; null in a detached window.
    TBrowserRSParentForm* PropertyPane() const { return m_propertyPane; }
    // The pane's list control; null when it has none.
    TDMOVirtualStringTree* Tree() const { return m_tree; }
    // The sorted distinct owners of the listed objects after the last fill (one empty name for
    // kinds without owners).
    QStringList OwnerNames;
    // Filled by the pane's actions with the selected objects.
    ServerObjectList SelectedObjects;
    // False after creation and every connection or database change; true once filled.
    bool ListLoaded = false;

    // Wires the pair: the pane's ListPane and Tree are set and the tree's selection changes
    // reach the pane's SelectionChanged.
    virtual void SetPropertyPane(TBrowserRSParentForm* pane);
    // Refills the list from the current database (and refreshes the detached windows of the
    // same class once each).
    virtual void RefreshList();

    // The pane's own caption ("Tables"), which its detached windows carry.
    QString PaneCaption;
    // Opens a new window of the pane's class on the pane's connection and database, listing
    // the same objects; it closes with the pane. Needs a current database (its caption names it).
    void DetachAsWindow();
    // True for a pane in a detached window of its own (no property pane, no owner filter).
    bool IsDetached() const { return AsMDIChild(); }
    // The owner a new object gets: the browser's owner filter while it is on, else the user of
    // the connection's registration.
    QString DefaultOwner() const;
    // Reloads the property pane, when the pane has one.
    void RefreshPropertyPane();

    void ConnectionChanged() override;
    void SetDatabase(std::shared_ptr<vorn::Database> database) override;

protected:
    // Called by a subclass once its tree exists.
    void SetTree(TDMOVirtualStringTree* tree) { m_tree = tree; }
    // A new pane of this class (a detached window when asMDIChild); null: the pane cannot be
    // detached.
    virtual TBrowserLSParentForm* NewInstance(QWidget* owner, bool asMDIChild) const;

private:
    // Refills this pane's list only.
    void RefillOwnList();

    TBrowserRSParentForm* m_propertyPane = nullptr;
    TDMOVirtualStringTree* m_tree = nullptr;
};

// The base of the browser's property panes: shows the objects selected in its list pane's tree.
// A pane never gets the selection handed to it: each refresh reads it from the tree.
class TBrowserRSParentForm : public TMDIParentForm {
    Q_OBJECT
public:
    TBrowserRSParentForm(QWidget* owner, bool asMDIChild);
    ~TBrowserRSParentForm() override;

    TBrowserLSParentForm* ListPane() const { return m_listPane; }
    TDMOVirtualStringTree* Tree() const { return m_tree; }
    // The objects selected in Tree, refilled at each refresh.
    ServerObjectList SelectedObjects;

    // Fills the Script tab. Base: nothing.
    virtual void LoadScript();
    // The tree's selection changed. Base: RefreshPane.
    virtual void SelectionChanged();
    // Reloads the pane's visible tab from the selection. Base: nothing.
    virtual void RefreshPane();
    // The script options changed (the Script Options window tells the pane): reloads the
    // Script tab when the pane has one.
    virtual void ScriptOptionsChanged();
    // The table script flags: the browser's open Script Options window's, else the stored ones.
    int ScriptFlags() const;

private:
    friend class TBrowserLSParentForm;
    TBrowserLSParentForm* m_listPane = nullptr;
    TDMOVirtualStringTree* m_tree = nullptr;
};

// Makes the property pane shown beside the list of `kind`: each kind's pane class, an empty
// pane for kinds whose pane is not built yet. Owned by `owner`.
TBrowserRSParentForm* PaneClassFor(TDBNodeType kind, QWidget* owner);

using PropertyPaneFactory = TBrowserRSParentForm* (*)(QWidget* owner);
// Registers the pane class of a kind (the later panes register theirs here); returns the factory
// registered before, so a caller may put it back.
PropertyPaneFactory RegisterPropertyPane(TDBNodeType kind, PropertyPaneFactory factory);

} // namespace vorn
