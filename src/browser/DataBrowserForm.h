#pragma once

#include "app/MDIParentForm.h"

#include <QList>

class QComboBox;
class QSplitter;
class QStackedWidget;
class QStatusBar;
class QTabWidget;
class QToolBar;
class QToolButton;

namespace vorn {
class TBrowserLSParentForm;
class TBrowserRSParentForm;
class TScriptOptionsForm;
} // namespace vorn

namespace vorn {

// The data browser: a child window bound to one SQL Server connection, showing the objects of
// its databases. Connections of other kinds are offered disabled in its connection selector.
//
// Its left side holds one tab per kind of object, each with the list pane of the kind; its right
// side shows the property pane of the active tab's kind. Only the active tab is filled; the
// others are filled when first shown after each connection or database change.
class TDataBrowserForm : public TMDIParentForm {
    Q_OBJECT
public:
    TDataBrowserForm(QWidget* owner, bool asMDIChild);
    ~TDataBrowserForm() override;

    // Children, owned by the window.
    QToolBar* ToolBar1 = nullptr;
    QToolButton* ToolButton2 = nullptr; // the connection selector
    QToolButton* ToolButton1 = nullptr; // refresh left side
    QToolButton* ToolButton3 = nullptr; // refresh right side
    QToolButton* ToolButton4 = nullptr; // script options
    QStatusBar* StatusBar1 = nullptr;   // one simple text: the connection
    QSplitter* dfsSplitter1 = nullptr;
    QComboBox* cbDatabases = nullptr;
    QToolButton* SpeedButton1 = nullptr; // the owner filter, a toggle
    QWidget* pnOwners = nullptr;         // the owner row, shown while filtering
    QComboBox* cbOwners = nullptr;
    QTabWidget* pcLHS = nullptr;
    QStackedWidget* pcRHS = nullptr;

    // The browser's Script Options window; null until first opened and after it closed.
    TScriptOptionsForm* ScriptOptionsWindow() const { return m_scriptOptionsWindow; }

    // The list pane and property pane of a tab (in tab order), and of the active tab.
    TBrowserLSParentForm* ListPane(int tab) const { return m_listPanes.value(tab); }
    TBrowserLSParentForm* ActiveListPane() const;
    TBrowserRSParentForm* ActivePropertyPane() const;
    // Makes the tab of a kind active (the tab-change steps run).
    void ShowKind(int kind);

    bool OwnerFilterOn() const;
    QString OwnerFilterText() const;

    void ConnectionChanged() override;
    void SetDatabase(std::shared_ptr<vorn::Database> database) override;
    void UpdateConnectionText() override;

    // The toolbar buttons' steps.
    void RefreshLeftSide();
    void RefreshRightSide();
    void ShowScriptOptions();

private:
    void BuildTabs();
    // Disables the tabs of features the connection's server lacks, each saying why.
    void ApplyFeatureGates();
    void TabChanged();
    void DatabaseChosen();
    void OwnerFilterToggled(bool pressed);
    void FillOwnerList();
    void ApplyOwnerFilter();

    QList<TBrowserLSParentForm*> m_listPanes; // owned by their tabs
    TScriptOptionsForm* m_scriptOptionsWindow = nullptr;
};

// Makes the main window's "&DataBrowser" action and the open-after-connect option open a new
// data browser as a child window.
void RegisterDataBrowserWindow();

} // namespace vorn
