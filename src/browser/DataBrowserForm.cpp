#include "browser/DataBrowserForm.h"

#include "app/ChildWindows.h"
#include "app/GlobalsDM.h"
#include "app/ImagesDataModule.h"

#include <QLabel>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace vorn {

TDataBrowserForm::TDataBrowserForm(QWidget* owner, bool asMDIChild)
    : TMDIParentForm(owner, asMDIChild)
    , ToolBar1(new QToolBar(this))
    , ToolButton2(new QToolButton(ToolBar1))
    , lblContents(new QLabel(this))
    , StatusBar1(new QStatusBar(this)) {
    setObjectName(QStringLiteral("DataBrowserForm"));
    setWindowTitle(QStringLiteral("DataBrowser"));
    setWindowIcon(Image16(Img16::DataBrowser));
    // The browser works through the server object model, which only SQL Server connections have.
    SetAllowedKinds(TDBKinds::Only(dkSQLServer));

    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setIconSize(TImagesDataModule::Size16);
    ToolBar1->setMovable(false);
    ToolButton2->setObjectName(QStringLiteral("ToolButton2"));
    ToolButton2->setIcon(Image16(Img16::Connection));
    ToolButton2->setAutoRaise(true);
    if (GlobalsDM())
        GlobalsDM()->AttachConnectionSelector(ToolButton2);
    ToolBar1->addWidget(ToolButton2);

    lblContents->setObjectName(QStringLiteral("lblContents"));
    lblContents->setText(QStringLiteral(
        "The objects of the chosen database, one tab per kind, and the properties of the "
        "selected objects are shown here."));
    lblContents->setAlignment(Qt::AlignCenter);
    lblContents->setWordWrap(true);
    lblContents->setMargin(24);

    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(lblContents, 1);
    layout->addWidget(StatusBar1);
    resize(760, 520);
}

TDataBrowserForm::~TDataBrowserForm() = default;

void RegisterDataBrowserWindow() {
    RegisterChildWindow(ChildWindowKind::DataBrowser, [] {
        auto* form = CreateForm<TDataBrowserForm>(nullptr, true);
        form->ShowAsChild();
        if (form->SubWindow()) // the frame shows the window's own picture
            form->SubWindow()->setWindowIcon(form->windowIcon());
        return static_cast<TMDIParentForm*>(form);
    });
}

} // namespace vorn
