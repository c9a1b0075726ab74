#include "browser/DataBrowserForm.h"

#include "app/ChildWindowFrame.h"
#include "app/ChildWindows.h"
#include "app/ImagesDataModule.h"

#include <QLabel>

namespace vorn {

TDataBrowserForm::TDataBrowserForm(QWidget* owner, bool asMDIChild)
    : TMDIParentForm(owner, asMDIChild)
    , lblContents(NewPlaceholderLabel(
          this, tr("The objects of the chosen database, one tab per kind, and the "
                   "properties of the selected objects are shown here."))) {
    setObjectName(QStringLiteral("DataBrowserForm"));
    setWindowTitle(tr("DataBrowser"));
    setWindowIcon(Image16(Img16::DataBrowser));
    // The browser works through the server object model, which only SQL Server connections have.
    SetAllowedKinds(TDBKinds::Only(dkSQLServer));

    const ChildWindowFrame frame = BuildChildWindowFrame(*this, lblContents);
    ToolBar1 = frame.toolBar;
    ToolButton2 = frame.selector;
    StatusBar1 = frame.statusBar;
    resize(760, 520);
}

TDataBrowserForm::~TDataBrowserForm() = default;

void RegisterDataBrowserWindow() {
    RegisterChildForm<TDataBrowserForm>(ChildWindowKind::DataBrowser);
}

} // namespace vorn
