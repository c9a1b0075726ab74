#pragma once

#include "app/MDIParentForm.h"

class QLabel;
class QStatusBar;
class QToolBar;
class QToolButton;

namespace vorn {
class TScriptOptionsForm;
}

namespace vorn {

// The data browser: a child window bound to one SQL Server connection, showing the objects of
// its databases. Connections of other kinds are offered disabled in its connection selector.
class TDataBrowserForm : public TMDIParentForm {
    Q_OBJECT
public:
    TDataBrowserForm(QWidget* owner, bool asMDIChild);
    ~TDataBrowserForm() override;

    // Children, owned by the window (lblContents is made first: the frame lays it out).
    QLabel* lblContents;
    QToolBar* ToolBar1 = nullptr;
    QToolButton* ToolButton2 = nullptr; // the connection selector
    QStatusBar* StatusBar1 = nullptr;   // one simple text: the connection

    // The browser's Script Options window; null until first opened and after it closed.
    TScriptOptionsForm* ScriptOptionsWindow() const { return m_scriptOptionsWindow; }

private:
    TScriptOptionsForm* m_scriptOptionsWindow = nullptr;
};

// Makes the main window's "&DataBrowser" action and the open-after-connect option open a new
// data browser as a child window.
void RegisterDataBrowserWindow();

} // namespace vorn
