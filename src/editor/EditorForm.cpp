#include "editor/EditorForm.h"

#include "app/ChildWindowFrame.h"
#include "app/ChildWindows.h"
#include "app/ImagesDataModule.h"

#include <QLabel>

namespace vorn {

TEditorForm::TEditorForm(QWidget* owner, bool asMDIChild)
    : TMDIParentForm(owner, asMDIChild)
    , lblContents(NewPlaceholderLabel(
          this, tr("The statements being written, one tab per file, and the results "
                   "of the last query are shown here."))) {
    setObjectName(QStringLiteral("EditorForm"));
    setWindowTitle(tr("SQL Editor"));
    setWindowIcon(Image16(Img16::Editor));

    const ChildWindowFrame frame = BuildChildWindowFrame(*this, lblContents);
    ToolBar1 = frame.toolBar;
    ToolButton2 = frame.selector;
    StatusBar1 = frame.statusBar;
    resize(640, 460);
}

TEditorForm::~TEditorForm() = default;

void RegisterEditorWindow() {
    RegisterChildForm<TEditorForm>(ChildWindowKind::Editor);
}

} // namespace vorn
