#include "editor/EditorForm.h"

#include "app/ChildWindowFrame.h"
#include "app/ChildWindows.h"
#include "app/ImagesDataModule.h"

#include <QLabel>

namespace vorn {

TEditorForm::TEditorForm(QWidget* owner, bool asMDIChild)
    : TMDIParentForm(owner, asMDIChild)
    , lblContents(NewPlaceholderLabel(
          this, tr("Writing and running statements, one tab per file, with the "
                   "results of the last query, is not available in this version."))) {
    setObjectName(QStringLiteral("EditorForm"));
    setWindowTitle(tr("SQL Editor"));
    setWindowIcon(Image16(Img16::Editor));

    const ChildWindowFrame frame = BuildChildWindowFrame(*this, lblContents);
    ToolBar1 = frame.toolBar;
    ToolButton2 = frame.selector;
    StatusBar1 = frame.statusBar;
    // The size of a first window, before the user has left one behind.
    DefaultWidth = 640;
    DefaultHeight = 460;
}

TEditorForm::~TEditorForm() = default;

void RegisterEditorWindow() {
    RegisterChildForm<TEditorForm>(ChildWindowKind::Editor);
}

} // namespace vorn
