// Takes pictures of the program's windows for review: run through tools/screenshots.sh.
// The windows are the program's own, built as at start-up against the sandbox server in the
// settings folder of VORN_HOME; nothing is written to the settings file.
#include "PanePictures.h"
#include "ScreenshotSeam.h"
#include "SqlDatabasePictures.h"

#include "app/AboutForm.h"
#include "app/ChildWindows.h"
#include "app/GlobalsDM.h"
#include "app/ImagesDataModule.h"
#include "app/LoginForm.h"
#include "app/MDIParentForm.h"
#include "app/MainForm.h"
#include "app/OptionsForm.h"
#include "app/vnApplication.h"
#include "app/vnQtApplication.h"
#include "browser/DMOVirtualStringTree.h"
#include "browser/DataBrowserForm.h"
#include "browser/ListForm.h"
#include "browser/ScriptOptionsForm.h"
#include "core/SettingsKeys.h"
#include "editor/EditorForm.h"
#include "editor/EditorResults.h"
#include "widgets/ResultGrid.h"
#include "widgets/SyntaxEditor.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPainter>
#include <QTabWidget>
#include <cstdio>
#include <memory>

namespace {

// Every image of the two image lists, enlarged, with its index: how the pictures read.
void SaveImageSheet(const vorn::TImagesDataModule& images, const QDir& folder) {
    constexpr int cell = 80;
    const QList<int> indexes16 = {0, 1, 2, 3, 4, 5, 6, 7, 135};
    const int columns = qMax(static_cast<int>(indexes16.size()), 8);
    QPixmap sheet(columns * cell, 2 * cell);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    auto drawRow = [&](int row, const QList<int>& indexes, auto icon) {
        for (int i = 0; i < indexes.size(); ++i) {
            const QRect box(i * cell, row * cell, cell, cell);
            painter.drawPixmap(box.x() + 8, box.y() + 4, icon(indexes[i]).pixmap(64, 64));
            painter.drawText(box.adjusted(0, 0, 0, -2), Qt::AlignBottom | Qt::AlignHCenter,
                             QString::number(indexes[i]));
        }
    };
    drawRow(0, indexes16, [&](int index) { return images.img16x16VORN(index); });
    drawRow(1, {0, 1, 2, 3, 4, 5, 6, 7},
            [&](int index) { return images.img20x20DataBrowser(index); });
    painter.end();
    QLabel label;
    label.setPixmap(sheet);
    label.resize(sheet.size());
    vorn::tools::SavePicture(label, folder, QStringLiteral("image-lists"));
}

// Presses a key in a widget as the user would.
void PressKey(QWidget* widget, Qt::Key key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
}

// The SQL editor maximised in the main window: a result in the grid, a cell of it being edited,
// the refusal to edit a join's result, the result as an HTML page, the parameters dialog of a
// query with markers, and a long statement running with its Cancel.
void PhotographEditor(QWidget& mainForm, vorn::TEditorForm& editor, const QDir& folder,
                      vorn::tools::ScreenshotSeam& seam) {
    using namespace vorn;
    if (editor.SubWindow())
        editor.SubWindow()->showMaximized();
    editor.ActiveEditor()->setText(
        QStringLiteral("-- the ten dearest books\n"
                       "SELECT TOP 10 BookId, Title, Price, Published, Pages\n"
                       "FROM Books\n"
                       "ORDER BY Price DESC\n"));
    editor.ActiveEditor()->setCursorPosition(2, 0);
    editor.ExecuteStatement();
    editor.WaitForIdle();
    tools::SavePicture(mainForm, folder, QStringLiteral("editor-grid"));

    // Rows of one keyed table: F2 opens a cell; Escape leaves it as it was.
    TResultGrid* grid = editor.pnResults->dgResult;
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(1, 1));
    PressKey(grid, Qt::Key_F2);
    if (auto* cell = grid->viewport()->findChild<QLineEdit*>()) {
        cell->setText(QStringLiteral("A title being changed"));
        tools::SavePicture(mainForm, folder, QStringLiteral("editor-editing"));
        PressKey(cell, Qt::Key_Escape);
    } else {
        std::fprintf(stderr, "the result of one keyed table did not open for editing\n");
    }
    editor.pnResults->pcData->setCurrentWidget(editor.pnResults->pcHTML);
    tools::SavePicture(mainForm, folder, QStringLiteral("editor-html"));
    editor.pnResults->pcData->setCurrentIndex(0);

    // A join's rows are read-only: an attempt to edit says so.
    editor.ActiveEditor()->setText(
        QStringLiteral("SELECT b.Title, p.Name FROM Books b\n"
                       "JOIN Publishers p ON p.PublisherId = b.PublisherId\n"));
    editor.ActiveEditor()->setCursorPosition(0, 0);
    editor.ExecuteStatement();
    editor.WaitForIdle();
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, 0));
    seam.PhotographNextMessage(QStringLiteral("editor-read-only"));
    PressKey(grid, Qt::Key_F2);

    // The seam photographs the parameters dialog and cancels it.
    editor.ActiveEditor()->setText(
        QStringLiteral("SELECT Title, Price FROM Books\nWHERE Price > :low AND Price < :high\n"));
    editor.ExecuteStatement();

    editor.ActiveEditor()->setText(
        QStringLiteral("SELECT COUNT(*) FROM Books a, Books b, Books c, Books d\n"));
    editor.ExecuteStatement();
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 2300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    tools::SavePicture(mainForm, folder, QStringLiteral("editor-running"));
    editor.CancelStatement();
    editor.WaitForIdle();
    tools::SavePicture(mainForm, folder, QStringLiteral("editor-cancelled"));
    if (editor.SubWindow())
        editor.SubWindow()->showNormal();
}

// The data browser at the size it opens with: every tab of the sample database with its first
// rows selected, the Script Options window, and the fill factor and table privileges dialogs
// (photographed by the seam).
void PhotographBrowser(vorn::TDataBrowserForm& browser, const QDir& folder) {
    using namespace vorn;
    browser.BringToFront();
    QWidget& frame = browser.SubWindow() ? *static_cast<QWidget*>(browser.SubWindow())
                                         : static_cast<QWidget&>(browser);
    for (int tab = 0; tab < browser.pcLHS->count(); ++tab) {
        browser.pcLHS->setCurrentIndex(tab);
        TDMOVirtualStringTree* tree = browser.ListPane(tab)->Tree();
        const int rows = qMin(2, tree->model()->rowCount());
        for (int row = 0; row < rows; ++row)
            tree->selectionModel()->setCurrentIndex(tree->model()->index(row, 0),
                                                    QItemSelectionModel::Select |
                                                        QItemSelectionModel::Rows);
        tools::SavePicture(frame, folder,
                           QStringLiteral("browser-") +
                               QString::number(tab + 1).rightJustified(2, '0') + QLatin1Char('-') +
                               browser.pcLHS->tabText(tab).toLower().replace(' ', '-'));
    }
    browser.ShowScriptOptions();
    if (TScriptOptionsForm* options = browser.ScriptOptionsWindow()) {
        tools::SavePicture(*options, folder, QStringLiteral("script-options"));
        options->close();
    }
    // The fill factor and privileges dialogs of one table.
    browser.pcLHS->setCurrentIndex(0);
    auto* tables = qobject_cast<TDMOListForm*>(browser.ListPane(0));
    TDMOVirtualStringTree* tree = tables->Tree();
    tree->selectionModel()->clearSelection();
    for (int row = 0; row < tree->model()->rowCount(); ++row)
        if (tree->model()->index(row, 0).data().toString() == QLatin1String("Orders"))
            tree->selectionModel()->setCurrentIndex(tree->model()->index(row, 0),
                                                    QItemSelectionModel::Select |
                                                        QItemSelectionModel::Rows);
    for (const char* caption : {"&Rebuild indexes", "Edit &privileges"})
        if (QAction* action = tables->ActionByCaption(QString::fromLatin1(caption)))
            action->trigger();
}

} // namespace

int main(int argc, char* argv[]) {
    using namespace vorn;
    if (qEnvironmentVariableIsEmpty("VORN_HOME")) {
        std::fprintf(stderr, "vorn_screenshots: set VORN_HOME to a scratch settings folder\n");
        return 2;
    }
    TvnQtApplication app(argc, argv);
    AppObjectScope appObject;
    const QStringList arguments = QApplication::arguments();
    QDir folder(arguments.size() > 1 ? arguments.at(1) : QStringLiteral("/tmp/vorn-screens"));
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "vorn_screenshots: cannot create %s\n", qPrintable(folder.path()));
        return 1;
    }
    // No connect dialog on its own at the first activation: the pictures come in order.
    AppObject().Storage().Write(Settings::AutoOpenConnectWindow, false);

    tools::ScreenshotSeam seam(folder);
    TGlobalsDM globals;
    TImagesDataModule images;
    RegisterDataBrowserWindow();
    RegisterEditorWindow();
    SaveImageSheet(images, folder);
    auto mainForm = std::make_unique<TMainForm>();
    mainForm->setWindowState(Qt::WindowNoState);
    mainForm->resize(1180, 780);
    mainForm->show();

    // The first start registered the sandbox; connect to it and open one window of each kind.
    if (AppObject().Registrations().Count() > 0) {
        if (TvnConnection* connection = AppObject().Connect(AppObject().Registrations().Items(0)))
            AppObject().SetCurrentConnection(connection);
    }
    // The windows place and size themselves, as they do for a user.
    auto* browser = qobject_cast<TDataBrowserForm*>(OpenChildWindow(ChildWindowKind::DataBrowser));
    auto* editor = qobject_cast<TEditorForm*>(OpenChildWindow(ChildWindowKind::Editor));
    mainForm->UpdateWindowList();
    tools::SavePicture(*mainForm, folder, QStringLiteral("main-window"));
    if (browser)
        PhotographBrowser(*browser, folder);
    if (editor)
        PhotographEditor(*mainForm, *editor, folder, seam);
    tools::PhotographPanes(AppObject().CurrentConnection(), folder);
    tools::PhotographSqlDatabase(folder);

    ShowConnectDialog();
    ShowOptionsDialog();
    ShowAboutBox(AppObject().Storage(), mainForm.get());

    mainForm.reset();
    return 0;
}
