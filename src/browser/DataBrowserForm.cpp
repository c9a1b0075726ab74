#include "browser/DataBrowserForm.h"

#include "app/ChildWindowFrame.h"
#include "app/ChildWindows.h"
#include "app/ImagesDataModule.h"

#include <QLabel>

namespace vorn {

TDataBrowserForm::TDataBrowserForm(QWidget* owner, bool asMDIChild)
    : TMDIParentForm(owner, asMDIChild)
    , lblContents(NewPlaceholderLabel(
          this, tr("Browsing the objects of a database, one tab per kind, with the "
                   "properties of the selected objects, is not available in this version."))) {
    setObjectName(QStringLiteral("DataBrowserForm"));
    setWindowTitle(tr("DataBrowser"));
    setWindowIcon(Image16(Img16::DataBrowser));
    // The browser works through the server object model, which only SQL Server connections have.
    SetAllowedKinds(TDBKinds::Only(dkSQLServer));

    const ChildWindowFrame frame = BuildChildWindowFrame(*this, lblContents);
    ToolBar1 = frame.toolBar;
    ToolButton2 = frame.selector;
    StatusBar1 = frame.statusBar;
    // The size of a first window, before the user has left one behind.
    DefaultWidth = 760;
    DefaultHeight = 520;
}

TDataBrowserForm::~TDataBrowserForm() = default;

void RegisterDataBrowserWindow() {
    RegisterChildForm<TDataBrowserForm>(ChildWindowKind::DataBrowser);
}

} // namespace vorn
