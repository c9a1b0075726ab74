#include "app/MainForm.h"

#include "app/AboutForm.h"
#include "app/Broadcast.h"
#include "app/ChildWindows.h"
#include "app/ErrorHandler.h"
#include "app/GlobalsDM.h"
#include "app/Help.h"
#include "app/ImagesDataModule.h"
#include "app/LoginForm.h"
#include "app/MDIParentForm.h"
#include "app/Mail.h"
#include "app/ObjectDialogs.h"
#include "app/OptionsForm.h"
#include "app/vnApplication.h"
#include "core/FirstStartRegistration.h"
#include "core/ProgramInfo.h"
#include "widgets/Dialogs.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>
#include <QToolBar>

namespace vorn {

namespace {

// "User D&atatype..." -> "User Datatype": the caption as plain words.
QString PlainCaption(QString caption) {
    caption.remove(QLatin1Char('&'));
    if (caption.endsWith(QLatin1String("...")))
        caption.chop(3);
    return caption;
}

// The application-workspace colour of a multiple-document frame: a mid grey behind the
// child windows.
const QColor kAppWorkspace(171, 171, 171);

// Window > Cascade offsets each window by about a title bar's height from the one before.
constexpr int kCascadeOffset = 26;

} // namespace

TMainForm::TMainForm(QWidget* parent)
    : QMainWindow(parent)
    , MDIArea(new QMdiArea(this)) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(ProgramName());
    setWindowIcon(ProgramIcon());

    MDIArea->setObjectName(QStringLiteral("MDIArea"));
    MDIArea->setBackground(kAppWorkspace);
    MDIArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    MDIArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(MDIArea);
    // Child windows go into this frame; activating one makes its connection current.
    TMDIParentForm::SetChildArea(MDIArea);

    BuildActions();
    BuildMenus();
    BuildToolBar();

    StatusBar1 = statusBar();
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));

    if (TvnApplication* app = AppObjectOrNull()) {
        connect(app, &TvnApplication::connectionsChanged, this,
                Guarded([this] { UpdateActions(); }));
        connect(app, &TvnApplication::currentConnectionChanged, this,
                Guarded([this] { UpdateActions(); }));
    }
    UpdateActions();
    resize(1024, 720);

    // A registration that cannot be loaded is reported; the rest of the creation is skipped
    // and the window still opens.
    RunGuarded([this] {
        LoadRegistrations();
        setWindowState(windowState() | Qt::WindowMaximized);
        SetHelpContext(this, HelpContext::Contents);
    });
}

TMainForm::~TMainForm() {
    // The child windows go while the frame still stands, so each stores its position; then
    // the frame stops being the place new child windows go.
    for (QMdiSubWindow* window : MDIArea->subWindowList())
        delete window;
    if (TMDIParentForm::ChildArea() == MDIArea)
        TMDIParentForm::SetChildArea(nullptr);
}

QAction* TMainForm::NewAction(const QString& caption, const QString& hint, int image) {
    auto* action = new QAction(caption, this);
    if (!hint.isEmpty()) {
        action->setToolTip(hint);
        action->setStatusTip(hint);
    }
    if (image >= 0)
        action->setIcon(Image16(image));
    return action;
}

QAction* TMainForm::NewCreateAction(const QString& caption) {
    QAction* action = NewAction(caption);
    // The dialog is looked up by name in the one registry the browser's lists use too, so a
    // dialog registered later opens from both places.
    connect(action, &QAction::triggered, this, Guarded([caption] {
                ObjectDialogRequest request;
                AppObject().SelectSQLServerConnection();
                request.connection = AppObject().CurrentConnection();
                OpenObjectDialog(PlainCaption(caption), request);
            }));
    m_createActions << action;
    return action;
}

void TMainForm::BuildActions() {
    actDataBrowser =
        NewAction(tr("&DataBrowser"), tr("Open DataBrowser Window"), Img16::DataBrowser);
    actEditor = NewAction(tr("SQL &Editor"), tr("Show Editor"), Img16::Editor);
    actOptions = NewAction(tr("&Options..."), tr("Show Options"), Img16::Options);
    connect(actDataBrowser, &QAction::triggered, this, Guarded([this] { OpenDataBrowser(); }));
    connect(actEditor, &QAction::triggered, this, Guarded([this] { OpenEditor(); }));
    connect(actOptions, &QAction::triggered, this, Guarded([this] { ShowOptions(); }));

    actAddTable = NewCreateAction(tr("&Table..."));
    actAddView = NewCreateAction(tr("&View..."));
    actAddProc = NewCreateAction(tr("&Stored Procedure..."));
    actAddUser = NewCreateAction(tr("&User..."));
    actAddUserDT = NewCreateAction(tr("User D&atatype..."));
    actAddDefault = NewCreateAction(tr("&Default..."));
    actAddRule = NewCreateAction(tr("&Rule..."));
    actAddRole = NewCreateAction(tr("R&ole..."));
    actAddLogin = NewCreateAction(tr("&Login..."));
    actAddLogFile = NewCreateAction(tr("Log &File..."));
    actAddDB = NewCreateAction(tr("Data&base..."));
    actAddFilegroup = NewCreateAction(tr("File &Group..."));

    actNewConnection = NewAction(tr("&New Connection..."));
    actEndConnection = NewAction(tr("&End Connection..."));
    actExit = NewAction(tr("E&xit"));
    // Both open the connect dialog: one to connect, the other to disconnect there.
    connect(actNewConnection, &QAction::triggered, this, Guarded([this] { ShowConnect(); }));
    connect(actEndConnection, &QAction::triggered, this, Guarded([this] { ShowConnect(); }));
    connect(actExit, &QAction::triggered, this, Guarded([this] { close(); }));

    actCascade = NewAction(tr("&Cascade"));
    actTile = NewAction(tr("&Tile"));
    actArrangeAll = NewAction(tr("&Arrange All"));
    connect(actCascade, &QAction::triggered, this, Guarded([this] { Cascade(); }));
    connect(actTile, &QAction::triggered, this, Guarded([this] { MDIArea->tileSubWindows(); }));
    connect(actArrangeAll, &QAction::triggered, this, Guarded([this] { ArrangeAll(); }));

    actHelpContents = NewAction(tr("&Contents"));
    actJoinMailingList = NewAction(tr("&Join mailing list"));
    actAbout = NewAction(tr("&About..."));
    connect(actHelpContents, &QAction::triggered, this,
            Guarded([] { ShowHelpContext(HelpContext::Contents); }));
    connect(actJoinMailingList, &QAction::triggered, this,
            Guarded([] { JoinMailingList(AppObject().Storage()); }));
    connect(actAbout, &QAction::triggered, this,
            Guarded([this] { ShowAboutBox(AppObject().Storage(), this); }));
}

void TMainForm::BuildMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));

    mnuFile = bar->addMenu(tr("&File"));
    mnuFile->addAction(actNewConnection);
    mnuFile->addAction(actEndConnection);
    mnuFile->addSeparator();
    mnuOpen = mnuFile->addMenu(tr("Open"));
    mnuOpen->addAction(actDataBrowser);
    mnuOpen->addAction(actEditor);
    mnuFile->addSeparator();
    mnuFile->addAction(actExit);

    mnuCreate = bar->addMenu(tr("&Create"));
    mnuCreate->addActions(m_createActions);
    connect(mnuCreate, &QMenu::aboutToShow, this, Guarded([this] { PrepareCreateMenu(); }));

    mnuView = bar->addMenu(tr("&View"));
    mnuView->addAction(actOptions);

    mnuWindow = bar->addMenu(tr("&Window"));
    mnuWindow->addAction(actCascade);
    mnuWindow->addAction(actTile);
    mnuWindow->addAction(actArrangeAll);
    connect(mnuWindow, &QMenu::aboutToShow, this, Guarded([this] { UpdateWindowList(); }));

    mnuHelp = bar->addMenu(tr("&Help"));
    mnuHelp->addAction(actHelpContents);
    mnuHelp->addSeparator();
    mnuHelp->addAction(actJoinMailingList);
    mnuHelp->addAction(actAbout);
}

void TMainForm::BuildToolBar() {
    ToolBar1 = addToolBar(tr("Standard"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setIconSize(TImagesDataModule::Size16);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ToolBar1->setMovable(false);
    ToolBar1->addAction(actDataBrowser);
    ToolBar1->addAction(actEditor);
    ToolBar1->addSeparator();
    ToolBar1->addAction(actOptions);
}

void TMainForm::LoadRegistrations() {
    LoadRegistrationsAtStart(AppObject().Storage(), AppObject().Registrations(),
                             AppObject().Vault());
}

void TMainForm::UpdateActions() {
    const TvnApplication* app = AppObjectOrNull();
    const bool sqlServer = app && app->HasSQLServerConnection();
    actDataBrowser->setEnabled(sqlServer);
    actEditor->setEnabled(sqlServer);
    for (QAction* action : std::as_const(m_createActions))
        action->setEnabled(sqlServer);
    actOptions->setEnabled(true);
}

void TMainForm::PrepareCreateMenu() {
    UpdateActions();
    const TvnApplication* app = AppObjectOrNull();
    if (app && app->CurrentConnection())
        return;
    for (QAction* action : std::as_const(m_createActions))
        action->setEnabled(false);
}

void TMainForm::UpdateWindowList() {
    for (QAction* action : std::as_const(m_windowListActions)) {
        mnuWindow->removeAction(action);
        delete action;
    }
    m_windowListActions.clear();

    const QList<QMdiSubWindow*> windows = MDIArea->subWindowList(QMdiArea::CreationOrder);
    if (windows.isEmpty())
        return;
    m_windowListActions << mnuWindow->addSeparator();
    const QMdiSubWindow* active = MDIArea->activeSubWindow();
    int number = 0;
    for (QMdiSubWindow* window : windows) {
        ++number;
        const QString title =
            window->widget() ? window->widget()->windowTitle() : window->windowTitle();
        const QString caption = number < 10 ? QStringLiteral("&%1 %2").arg(number).arg(title)
                                            : QStringLiteral("%1 %2").arg(number).arg(title);
        QAction* action = mnuWindow->addAction(caption);
        action->setCheckable(true);
        action->setChecked(window == active);
        QPointer<QMdiSubWindow> target(window);
        connect(action, &QAction::triggered, this, Guarded([this, target] {
                    if (target)
                        MDIArea->setActiveSubWindow(target);
                }));
        m_windowListActions << action;
    }
}

void TMainForm::ArrangeAll() {
    const QRect area = MDIArea->viewport()->rect();
    int x = 0;
    int y = area.bottom() + 1;
    int rowHeight = 0;
    for (QMdiSubWindow* window : MDIArea->subWindowList(QMdiArea::CreationOrder)) {
        if (!window->isMinimized())
            continue;
        const QSize size = window->size();
        if (x > 0 && x + size.width() > area.width()) {
            x = 0;
            y -= rowHeight;
            rowHeight = 0;
        }
        rowHeight = qMax(rowHeight, size.height());
        window->move(x, y - size.height());
        x += size.width();
    }
}

void TMainForm::Cascade() {
    // Qt's own cascade shrinks every window to its smallest size; here each keeps its size and
    // only moves, one title bar's step right and down of the one before, starting again at the
    // top left when the next would leave the area. Minimised windows stay where they are.
    const QRect area = MDIArea->viewport()->rect();
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* window : MDIArea->subWindowList(QMdiArea::StackingOrder)) {
        if (window->isVisible() && !window->isMinimized())
            windows << window;
    }
    QMdiSubWindow* active = MDIArea->activeSubWindow();
    int offset = 0;
    for (QMdiSubWindow* window : windows) {
        if (window->isMaximized())
            window->showNormal();
        if (offset > 0 &&
            (offset + window->height() > area.height() || offset + window->width() > area.width()))
            offset = 0;
        window->move(offset, offset);
        window->raise();
        offset += kCascadeOffset;
    }
    if (active && windows.contains(active))
        MDIArea->setActiveSubWindow(active);
}

void TMainForm::OpenDataBrowser() {
    // The browser works on SQL Server only: the first such connection becomes current first.
    AppObject().SelectSQLServerConnection();
    OpenChildWindow(ChildWindowKind::DataBrowser);
}

void TMainForm::OpenEditor() {
    OpenChildWindow(ChildWindowKind::Editor);
}

void TMainForm::ShowOptions() {
    if (!ShowOptionsDialog())
        return;
    BroadcastMessage(WindowMessage::OptionsChanged);
    if (TGlobalsDM* globals = GlobalsDM())
        globals->ReloadStyles();
}

void TMainForm::ShowConnect() {
    ShowConnectDialog();
}

void TMainForm::closeEvent(QCloseEvent* event) {
    // Every child window with unsaved work asks first; one that is kept open keeps the program
    // running. Those that agreed are not asked again while they are destroyed.
    const QList<TMDIParentForm*> windows = TMDIParentForm::ChildWindows();
    for (TMDIParentForm* window : windows) {
        bool allowed = false;
        RunGuarded([&] { allowed = window->MayClose(); });
        if (!allowed) {
            event->ignore();
            return;
        }
        window->AgreeToClose();
    }
    QMainWindow::closeEvent(event);
    // Closing the main window ends the program, whatever other windows are still open.
    if (event->isAccepted())
        QCoreApplication::quit();
}

void ShutDownWindows(std::unique_ptr<TMainForm> mainForm) {
    mainForm.reset();
    // Windows shown on their own, outside the frame, store their positions too.
    const QList<TMDIParentForm*> windows = TMDIParentForm::WindowList();
    QList<QPointer<TMDIParentForm>> remaining;
    for (TMDIParentForm* window : windows)
        remaining << window;
    for (const QPointer<TMDIParentForm>& window : std::as_const(remaining))
        delete window.data();
    // What the program changed in the registrations since the connect dialog last saved them
    // (the LastConnect of every connect, auto-connect included) reaches the file too; a password
    // found in the file at start goes to the vault here at the latest.
    TvnApplication& app = AppObject();
    SaveRegistrations(app.Storage(), app.Registrations(), app.Vault());
    app.Storage().UpdateFile();
}

} // namespace vorn
