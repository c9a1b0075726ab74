#pragma once

#include "app/MDIParentForm.h"

class QLabel;
class QStatusBar;
class QToolBar;
class QToolButton;

namespace vorn {

// The SQL editor: a child window for writing T-SQL against one connection of any kind.
class TEditorForm : public TMDIParentForm {
    Q_OBJECT
public:
    TEditorForm(QWidget* owner, bool asMDIChild);
    ~TEditorForm() override;

    // Children, owned by the window (lblContents is made first: the frame lays it out).
    QLabel* lblContents;
    QToolBar* ToolBar1 = nullptr;
    QToolButton* ToolButton2 = nullptr; // the connection selector
    QStatusBar* StatusBar1 = nullptr;   // one simple text: the connection
};

// Makes the main window's "SQL &Editor" action and the open-after-connect option open a new
// SQL editor as a child window.
void RegisterEditorWindow();

} // namespace vorn
