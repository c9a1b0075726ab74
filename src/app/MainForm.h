#pragma once

#include <QList>
#include <QMainWindow>
#include <memory>

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QStatusBar;
class QToolBar;

namespace vorn {

// The program's main window: the frame every other window lives in as a child window. Its
// menus and toolbar only route: each action opens a window or a dialog that owns the work.
// Creating it loads the saved registrations (on the very first start it adds the embedded
// sandbox server's registration) and maximises it; closing it ends the program.
class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // Enables every action by its rule: the window and create actions while a SQL Server
    // connection is open, Options always. Runs whenever connections open or close and whenever
    // the current connection changes.
    void UpdateActions();
    // The Create menu as it is each time it opens: its items are enabled only while there is a
    // current connection (on top of their actions' own rule).
    void PrepareCreateMenu();
    // The Window menu's list of open child windows, the active one checked.
    void UpdateWindowList();
    // Window > Arrange All: the minimised child windows lined up along the bottom.
    void ArrangeAll();
    // Window > Cascade: every normal child window moves, keeping its size.
    void Cascade();

    // The twelve create actions in menu order.
    const QList<QAction*>& CreateActions() const { return m_createActions; }

    // Children, owned by the window.
    QMdiArea* MDIArea;
    QToolBar* ToolBar1;
    QStatusBar* StatusBar1;

    QMenu* mnuFile;
    QMenu* mnuOpen;
    QMenu* mnuCreate;
    QMenu* mnuView;
    QMenu* mnuWindow;
    QMenu* mnuHelp;

    QAction* actDataBrowser;
    QAction* actEditor;
    QAction* actOptions;
    QAction* actAddTable;
    QAction* actAddView;
    QAction* actAddProc;
    QAction* actAddUser;
    QAction* actAddUserDT;
    QAction* actAddDefault;
    QAction* actAddRule;
    QAction* actAddRole;
    QAction* actAddLogin;
    QAction* actAddLogFile;
    QAction* actAddDB;
    QAction* actAddFilegroup;

    QAction* actNewConnection;
    QAction* actEndConnection;
    QAction* actExit;
    QAction* actCascade;
    QAction* actTile;
    QAction* actArrangeAll;
    QAction* actHelpContents;
    QAction* actJoinMailingList;
    QAction* actAbout;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QAction* NewAction(const QString& caption, const QString& hint = {}, int image = -1);
    QAction* NewCreateAction(const QString& caption);
    void BuildActions();
    void BuildMenus();
    void BuildToolBar();
    void LoadRegistrations();
    void OpenDataBrowser();
    void OpenEditor();
    void ShowOptions();
    void ShowConnect();

    QList<QAction*> m_createActions;
    QList<QAction*> m_windowListActions; // owned by mnuWindow
};

// Shut-down after the message loop has ended: every window is destroyed, the main window
// first (child windows store their positions as they go), the registrations are saved into the
// settings (what connects changed in them since the connect dialog saved them), then the
// settings are written to the settings file, once.
void ShutDownWindows(std::unique_ptr<TMainForm> mainForm);

} // namespace vorn
