#include "editor/EditorForm.h"

#include "app/Broadcast.h"
#include "app/ChildWindowFrame.h"
#include "app/ChildWindows.h"
#include "app/ErrorHandler.h"
#include "app/ImagesDataModule.h"
#include "app/vnApplication.h"
#include "connection/vnConnection.h"
#include "core/SettingsKeys.h"
#include "editor/EditorJournal.h"
#include "editor/EditorResults.h"
#include "editor/EditorTab.h"
#include "editor/StatementRunner.h"
#include "editor/TextFile.h"
#include "server/SQLServer.h"
#include "server/ServerRoutines.h"
#include "widgets/Dialogs.h"
#include "widgets/SyntaxEditor.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>

namespace vorn {

namespace {

int NextSerial() {
    static int serial = 0;
    return ++serial;
}

} // namespace

TEditorForm::TEditorForm(QWidget* owner, bool asMDIChild)
    : TMDIParentForm(owner, asMDIChild)
    , actExecute(new QAction(this))
    , actExecuteScript(new QAction(this))
    , actCancel(new QAction(this))
    , actOpenFile(new QAction(this))
    , actSaveAs(new QAction(this))
    , actCloseTab(new QAction(this))
    , actNewTab(new QAction(this))
    , pmMRU(new QMenu(this))
    , pmEditor(new QMenu(this))
    , lblUse(new QLabel(this))
    , cbDatabases(new QComboBox(this))
    , pcEditor(nullptr)
    , dfsSplitter1(nullptr)
    , pnResults(nullptr)
    , pcStatusBars(nullptr)
    , m_runner(new TStatementRunner(this))
    , m_windowSerial(NextSerial()) {
    setObjectName(QStringLiteral("EditorForm"));
    setWindowTitle(tr("SQL Editor"));
    setWindowIcon(Image16(Img16::Editor));

    auto* contents = new QWidget(this);
    dfsSplitter1 = new QSplitter(Qt::Vertical, contents);
    dfsSplitter1->setObjectName(QStringLiteral("dfsSplitter1"));
    pcEditor = new QTabWidget(dfsSplitter1);
    pcEditor->setObjectName(QStringLiteral("pcEditor"));
    pcEditor->setContextMenuPolicy(Qt::CustomContextMenu);
    pnResults = new TEditorResults(dfsSplitter1);
    pnResults->setObjectName(QStringLiteral("pnResults"));
    dfsSplitter1->addWidget(pcEditor);
    dfsSplitter1->addWidget(pnResults);
    dfsSplitter1->setStretchFactor(0, 1);
    dfsSplitter1->setSizes({300, 136});
    pcStatusBars = new QStackedWidget(contents);
    pcStatusBars->setObjectName(QStringLiteral("pcStatusBars"));
    pcStatusBars->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* layout = new QVBoxLayout(contents);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(dfsSplitter1, 1);
    layout->addWidget(pcStatusBars);

    const ChildWindowFrame frame = BuildChildWindowFrame(*this, contents);
    ToolBar1 = frame.toolBar;
    ToolButton2 = frame.selector;
    // Each tab has its own status bar, so the frame's single one has nothing to show.
    delete frame.statusBar;

    BuildActions();
    BuildToolBar();

    connect(pcEditor, &QTabWidget::currentChanged, this, Guarded([this](int i) { TabChanged(i); }));
    connect(pcEditor, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pmEditor->popup(pcEditor->mapToGlobal(at)); });
    connect(cbDatabases, &QComboBox::activated, this, Guarded([this] { cbDatabasesChange(); }));
    connect(pnResults->pcData, &QTabWidget::currentChanged, this, Guarded([this] {
                if (pnResults->HtmlShown())
                    pnResults->BuildHtmlView();
            }));

    connect(m_runner, &TStatementRunner::statementSent, this,
            [this](const QString& text) { m_sent << text; });
    connect(m_runner, &TStatementRunner::databaseUsed, this,
            [this](const QString& name) { LastUsedDatabase = name; });
    // The outcome goes to this window only: its statements run on its own session.
    connect(m_runner, &TStatementRunner::executeComplete, this, [this](int status) {
        SendWindowMessage(this, WindowMessage::ExecuteComplete, status,
                          reinterpret_cast<qintptr>(this));
    });
    connect(m_runner, &TStatementRunner::resultStarted, this,
            Guarded([this](const QList<ColumnInfo>& columns, int index, const QString& database) {
                ResultStarted(columns, index, database);
            }));
    // Edits of the grid go through the window's runner, on the window's own session.
    pnResults->dgResult->setExecutor([this](const QString& sql, const QVariantList& parameters) {
        return m_runner->ExecuteNow(sql, parameters);
    });
    connect(m_runner, &TStatementRunner::rowsArrived, this,
            [this](const QList<QVariantList>& rows) { pnResults->AppendRows(rows); });
    connect(m_runner, &TStatementRunner::finished, this,
            Guarded([this](int status, std::exception_ptr error, int failed) {
                RunFinished(status, error, failed);
            }));

    m_idleTimer.setInterval(250);
    connect(&m_idleTimer, &QTimer::timeout, this, Guarded([this] { IdleTick(); }));
    m_idleTimer.start();
    // Journalled at most half a second after a change, however fast the typing goes on.
    m_journalTimer.setSingleShot(true);
    m_journalTimer.setInterval(500);
    connect(&m_journalTimer, &QTimer::timeout, this, Guarded([this] { FlushJournal(); }));

    AddEditorTab();
    if (TvnApplication* app = AppObjectOrNull())
        m_mrus.Load(app->Storage());
    FillMRUMenu();
    RestoreJournal();
    UpdateActions();

    // The size of a first window, before the user has left one behind.
    DefaultWidth = 640;
    DefaultHeight = 460;
    // The user may make it small; the toolbar and the panes give way.
    setMinimumSize(240, 180);
}

TEditorForm::~TEditorForm() {
    m_runner->Cancel();
    m_runner->Wait();
    // The window closed with the user's consent (or the program ends): its journal goes.
    for (int i = 0; i < TabCount(); ++i)
        if (Tab(i)->Journalled)
            TEditorJournal::Remove(JournalKey(*Tab(i)));
    if (TvnApplication* app = AppObjectOrNull())
        m_mrus.Save(app->Storage());
}

void TEditorForm::BuildActions() {
    const auto setUp = [this](QAction* action, const char* name, const QString& text,
                              const QString& hint, int image) {
        action->setObjectName(QString::fromLatin1(name));
        action->setText(text);
        action->setToolTip(hint);
        action->setStatusTip(hint);
        if (image >= 0)
            action->setIcon(Image16(image));
    };
    setUp(actExecute, "actExecute", tr("E&xecute Statement"), tr("Execute Statement"),
          Img16::Execute);
    setUp(actExecuteScript, "actExecuteScript", tr("Execute Sc&ript"),
          tr("Execute the selection or the whole text, batch by batch between GO lines"), -1);
    actExecuteScript->setIcon(style()->standardIcon(QStyle::SP_MediaSeekForward));
    setUp(actCancel, "actCancel", tr("&Cancel"), tr("Cancel the running statement (Esc)"), -1);
    actCancel->setIcon(style()->standardIcon(QStyle::SP_BrowserStop));
    setUp(actOpenFile, "actOpenFile", tr("&Open file"), tr("Open file"), Img16::OpenFile);
    setUp(actSaveAs, "actSaveAs", tr("&Save as..."), tr("Save file"), Img16::SaveFile);
    setUp(actCloseTab, "actCloseTab", tr("&Close tab"), QString(), -1);
    setUp(actNewTab, "actNewTab", tr("&New tab"), QString(), -1);
    // The editor keys (F9, Ctrl+Enter, Ctrl+E, Shift+F5, Esc) are taken in the editors' filter;
    // the menus show them.
    actExecute->setShortcut(QKeySequence(Qt::Key_F9));
    actExecuteScript->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F5));
    actCancel->setShortcut(QKeySequence(Qt::Key_Escape));
    for (QAction* action : {actExecute, actExecuteScript, actCancel})
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(actExecute);
    addAction(actExecuteScript);
    addAction(actCancel);

    connect(actExecute, &QAction::triggered, this, Guarded([this] { ExecuteStatement(); }));
    connect(actExecuteScript, &QAction::triggered, this, Guarded([this] { ExecuteScript(); }));
    connect(actCancel, &QAction::triggered, this, Guarded([this] { CancelStatement(); }));
    connect(actOpenFile, &QAction::triggered, this, Guarded([this] { OpenFileClicked(); }));
    connect(actSaveAs, &QAction::triggered, this, Guarded([this] { SaveAsClicked(); }));
    connect(actCloseTab, &QAction::triggered, this, Guarded([this] { CloseActiveTab(); }));
    connect(actNewTab, &QAction::triggered, this, Guarded([this] { AddEditorTab(); }));

    pmEditor->setObjectName(QStringLiteral("pmEditor"));
    pmEditor->addAction(actCloseTab);
    pmEditor->addAction(actNewTab);
    pmEditor->addSeparator();
    pmEditor->addAction(actExecute);
    pmEditor->addAction(actExecuteScript);
    pmEditor->addAction(actCancel);
    pmEditor->addAction(actOpenFile);
    pmEditor->addAction(actSaveAs);
    pmMRU->setObjectName(QStringLiteral("pmMRU"));
}

void TEditorForm::BuildToolBar() {
    ToolBar1->addSeparator();
    ToolBar1->addAction(actExecute);
    ToolBar1->addAction(actExecuteScript);
    ToolBar1->addAction(actCancel);
    ToolBar1->addSeparator();
    tbOpenFile = new QToolButton(ToolBar1);
    tbOpenFile->setObjectName(QStringLiteral("tbOpenFile"));
    tbOpenFile->setDefaultAction(actOpenFile);
    tbOpenFile->setMenu(pmMRU);
    tbOpenFile->setPopupMode(QToolButton::MenuButtonPopup);
    tbOpenFile->setAutoRaise(true);
    ToolBar1->addWidget(tbOpenFile);
    ToolBar1->addAction(actSaveAs);
    ToolBar1->addSeparator();
    lblUse->setObjectName(QStringLiteral("lblUse"));
    lblUse->setText(tr("&Use: "));
    lblUse->setBuddy(cbDatabases);
    cbDatabases->setObjectName(QStringLiteral("cbDatabases"));
    cbDatabases->setEditable(false);
    cbDatabases->setFixedWidth(194);
    ToolBar1->addWidget(lblUse);
    ToolBar1->addWidget(cbDatabases);
}

// --- tabs -----------------------------------------------------------------------------------

TEditorTab* TEditorForm::Tab(int index) const {
    return qobject_cast<TEditorTab*>(pcEditor->widget(index));
}

TEditorTab* TEditorForm::ActiveTab() const {
    return qobject_cast<TEditorTab*>(pcEditor->currentWidget());
}

int TEditorForm::TabCount() const {
    return pcEditor->count();
}

TSyntaxEditor* TEditorForm::ActiveEditor() const {
    TEditorTab* tab = ActiveTab();
    return tab ? tab->Editor() : nullptr;
}

QStatusBar* TEditorForm::ActiveStatusBar() const {
    TEditorTab* tab = ActiveTab();
    return tab ? tab->StatusBar() : nullptr;
}

void TEditorForm::AddEditorTab(const QString& fileName) {
    if (!fileName.isEmpty() && !QFileInfo::exists(fileName))
        return;
    // Read first: a file that cannot be read adds no tab.
    std::optional<TTextFileContents> contents;
    if (!fileName.isEmpty())
        contents = ReadTextFile(fileName);
    auto* tab = new TEditorTab(NextSerial(), pcEditor);
    TSyntaxEditor* editor = tab->Editor();
    editor->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(editor, &QWidget::customContextMenuRequested, this,
            [this, editor](const QPoint& at) { pmEditor->popup(editor->mapToGlobal(at)); });
    connect(editor, &QsciScintilla::cursorPositionChanged, tab, [tab](int line, int index) {
        tab->SetPanelText(TEditorTab::pnCaret, QStringLiteral("%1: %2").arg(line).arg(index));
    });
    connect(editor, &QsciScintilla::textChanged, this, [this, tab] { TextChanged(*tab); });
    editor->installEventFilter(this);
    tab->SetPanelText(TEditorTab::pnCaret, QStringLiteral("0: 0"));
    if (contents) {
        tab->SetTextUnmodified(contents->text);
        tab->FileName = fileName;
        tab->Encoding = contents->encoding;
    }
    // The status bar page goes in first, so switching to the tab finds its page.
    pcStatusBars->addWidget(tab->StatusBar());
    const int index =
        pcEditor->addTab(tab, fileName.isEmpty() ? tr("<new>") : QFileInfo(fileName).fileName());
    if (TvnApplication* app = AppObjectOrNull())
        editor->applyOptions(app->Storage());
    if (Connection())
        tab->SetPanelText(TEditorTab::pnConnection, Connection()->DisplayText());
    pcEditor->setCurrentIndex(index);
    pcStatusBars->setCurrentWidget(tab->StatusBar());
    editor->setFocus();
    UpdateActions();
}

void TEditorForm::TabChanged(int index) {
    if (TEditorTab* tab = Tab(index))
        pcStatusBars->setCurrentWidget(tab->StatusBar());
    UpdateActions();
}

void TEditorForm::TextChanged(TEditorTab& tab) {
    tab.MarkModified();
    if (!m_journalTimer.isActive())
        m_journalTimer.start();
}

void TEditorForm::UpdateActions() {
    const bool running = m_runner->IsRunning();
    actCloseTab->setEnabled(TabCount() > 1);
    actExecute->setEnabled(!running);
    actExecuteScript->setEnabled(!running);
    actCancel->setEnabled(running);
}

void TEditorForm::IdleTick() {
    if (TEditorTab* tab = ActiveTab()) {
        tab->SetPanelText(TEditorTab::pnInsertMode,
                          tab->Editor()->overwriteMode() ? tr("Overwrite") : tr("Insert"));
        // The editor reports caret moves when it next paints; a hidden one is caught up here.
        int line = 0;
        int index = 0;
        tab->Editor()->getCursorPosition(&line, &index);
        tab->SetPanelText(TEditorTab::pnCaret, QStringLiteral("%1: %2").arg(line).arg(index));
    }
    if (m_runner->IsRunning() && ActiveTab()) {
        const qint64 seconds = m_elapsed.elapsed() / 1000;
        ActiveTab()->SetPanelText(TEditorTab::pnOutcome,
                                  tr("Executing... %1:%2 (Esc cancels)")
                                      .arg(seconds / 60)
                                      .arg(seconds % 60, 2, 10, QLatin1Char('0')));
    }
}

bool TEditorForm::AskToSaveTab(int index) {
    TEditorTab* tab = Tab(index);
    if (!tab || !tab->IsModified())
        return true;
    const QMessageBox::StandardButton answer = Dialogs().message(
        this, QMessageBox::Question, ApplicationTitle(),
        tr("Save changes to %1?").arg(pcEditor->tabText(index)),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (answer == QMessageBox::Cancel)
        return false;
    if (answer == QMessageBox::No)
        return true;
    pcEditor->setCurrentIndex(index);
    if (!tab->FileName.isEmpty()) {
        SaveTabTo(*tab, tab->FileName);
        return true;
    }
    return SaveActiveTab();
}

void TEditorForm::CloseActiveTab() {
    if (TabCount() <= 1)
        return;
    const int index = pcEditor->currentIndex();
    if (!AskToSaveTab(index))
        return;
    RemoveTab(index);
}

void TEditorForm::RemoveTab(int index) {
    TEditorTab* tab = Tab(index);
    if (tab->Journalled)
        TEditorJournal::Remove(JournalKey(*tab));
    // The tab before it becomes active (the new first one when the first closed).
    const int next = index > 0 ? index - 1 : 0;
    pcEditor->blockSignals(true);
    pcEditor->removeTab(index);
    pcEditor->blockSignals(false);
    pcStatusBars->removeWidget(tab->StatusBar());
    delete tab->StatusBar();
    delete tab;
    pcEditor->setCurrentIndex(next);
    TabChanged(next);
}

bool TEditorForm::MayClose() {
    bool anyModified = false;
    for (int i = 0; i < TabCount(); ++i)
        anyModified = anyModified || Tab(i)->IsModified();
    if (!anyModified)
        return true;
    const QMessageBox::StandardButton answer = Dialogs().message(
        this, QMessageBox::Question, ApplicationTitle(), tr("Save editor changes?"),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (answer == QMessageBox::Cancel)
        return false;
    if (answer == QMessageBox::No)
        return true;
    for (int i = 0; i < TabCount(); ++i) {
        if (!Tab(i)->IsModified())
            continue;
        pcEditor->setCurrentIndex(i);
        if (!SaveActiveTab())
            return false;
    }
    return true;
}

// --- connection -----------------------------------------------------------------------------

void TEditorForm::ConnectionChanged() {
    TMDIParentForm::ConnectionChanged();
    TvnConnection* connection = Connection();
    m_runner->SetOpener(connection && connection->Connected() ? connection->QuerySessionOpener()
                                                              : TStatementRunner::Opener());
    // A run of the previous session was cancelled: it reports nothing more. Its results stay
    // in view, but they came from another session: no edit of them goes to the new one.
    m_runningStatement = QString();
    pnResults->ForgetSources();
    pnResults->dgResult->setEditRefusal(QString());
    m_runIsScript = false;
    LastUsedDatabase.clear();
    cbDatabases->clear();
    if (connection && connection->Kind() == dkSQLServer) {
        QStringList names;
        GetDatabaseNames(connection, names);
        cbDatabases->addItems(names);
        const int initial = connection->Registration()
                                ? int(names.indexOf(connection->Registration()->InitialCatalog))
                                : -1;
        cbDatabases->setCurrentIndex(initial >= 0 ? initial : (names.isEmpty() ? -1 : 0));
        LastUsedDatabase = cbDatabases->currentText();
    }
    m_switchedFrom.clear();
    m_switchedTo.clear();
    // A server without USE of another database: the window's session opens in the box's
    // database from the start, and every change of database opens a new one.
    auto* server = qobject_cast<TssConnection*>(connection);
    m_switchBySession = server && server->Server() &&
                        !server->Server()->Unavailable(Feature::DatabaseSwitch).isEmpty();
    if (m_switchBySession && !LastUsedDatabase.isEmpty())
        m_runner->SetOpener(connection->QuerySessionOpener(LastUsedDatabase));
    cbDatabasesChange();
    UpdateActions();
}

void TEditorForm::cbDatabasesChange() {
    auto* server = qobject_cast<TssConnection*>(Connection());
    SetDatabase(server ? FindDatabase(server->Server(), cbDatabases->currentText()) : nullptr);
    // Where databases change by session, choosing one opens its session now (a run going
    // switches at the next run instead).
    const QString box = cbDatabases->currentText();
    if (m_switchBySession && !box.isEmpty() && box != LastUsedDatabase && !IsRunning())
        SwitchDatabase(box, QString());
}

void TEditorForm::UpdateConnectionText() {
    const QString text = Connection() ? Connection()->DisplayText() : QString();
    for (int i = 0; i < TabCount(); ++i)
        Tab(i)->SetPanelText(TEditorTab::pnConnection, text);
    setWindowTitle(text.isEmpty() ? tr("SQL Editor") : tr("SQL Editor - %1").arg(text));
}

// --- events ---------------------------------------------------------------------------------

bool TEditorForm::event(QEvent* event) {
    if (const TWindowMessageEvent* message =
            TWindowMessageEvent::As(event, WindowMessage::ExecuteComplete)) {
        // Statements of other sessions (the program's own, other editors) are not this
        // window's to report.
        if (message->lParam() == reinterpret_cast<qintptr>(this))
            ShowOutcome(int(message->wParam()));
        return true;
    }
    if (TWindowMessageEvent::As(event, WindowMessage::OptionsChanged)) {
        if (TvnApplication* app = AppObjectOrNull(); app && ActiveEditor())
            ActiveEditor()->applyOptions(app->Storage());
        return true;
    }
    return TMDIParentForm::event(event);
}

bool TEditorForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && qobject_cast<TSyntaxEditor*>(watched)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        const bool run = (key->key() == Qt::Key_F9 && mods == Qt::NoModifier) ||
                         ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                          mods == Qt::ControlModifier) ||
                         (key->key() == Qt::Key_E && mods == Qt::ControlModifier);
        if (run) {
            RunGuarded([this] { ExecuteStatement(); });
            return true;
        }
        if (key->key() == Qt::Key_F5 && mods == Qt::ShiftModifier) {
            RunGuarded([this] { ExecuteScript(); });
            return true;
        }
        if (key->key() == Qt::Key_Escape && mods == Qt::NoModifier && IsRunning()) {
            CancelStatement();
            return true;
        }
    }
    return TMDIParentForm::eventFilter(watched, event);
}

void RegisterEditorWindow() {
    RegisterChildForm<TEditorForm>(ChildWindowKind::Editor);
}

void OfferJournalledTabs() {
    if (!TEditorJournal::Orphans().isEmpty())
        OpenChildWindow(ChildWindowKind::Editor);
}

} // namespace vorn
