#pragma once

#include "app/MDIParentForm.h"
#include "editor/EditorMRUs.h"
#include "editor/StatementAtCaret.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>
#include <exception>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QSplitter;
class QStackedWidget;
class QStatusBar;
class QTabWidget;
class QToolBar;
class QToolButton;

namespace vorn {

class TEditorResults;
class TEditorTab;
class TStatementRunner;
class TSyntaxEditor;
struct ColumnInfo;

// The SQL editor: a child window for writing T-SQL against one connection of any kind. It holds
// editor tabs (each with its text, file and status bar), the database box that decides where
// the next statement runs, and the results of the last run. Statements run on the window's own
// session, off the GUI thread: the window stays responsive and can cancel them. The text of
// every modified tab is journalled, so a crash loses no work.
class TEditorForm : public TMDIParentForm {
    Q_OBJECT
public:
    TEditorForm(QWidget* owner, bool asMDIChild);
    ~TEditorForm() override;

    // Adds a tab holding the file (nothing when it does not exist) or a "<new>" one.
    void AddEditorTab(const QString& fileName = {});
    // Opens a file as "Separate tab per file" says: a tab of its own, or into the active tab
    // (asking first when that tab is modified). False when nothing was opened.
    bool OpenFile(const QString& fileName);
    // Saves the active tab (to its file, else to one the user chooses); false when cancelled.
    bool SaveActiveTab();
    // "&Close tab": asks for a modified tab; the tab before it becomes active.
    void CloseActiveTab();

    TEditorTab* ActiveTab() const;
    TEditorTab* Tab(int index) const;
    int TabCount() const;
    TSyntaxEditor* ActiveEditor() const;
    QStatusBar* ActiveStatusBar() const;

    // The statement around the caret of the active tab.
    TStatementAtCaret GetStatementAtCaret() const;
    // Runs the statement at the caret; nothing while another statement of the window runs.
    void ExecuteStatement();
    // Runs the selection, or the whole text, batch by batch between GO lines, stopping at the
    // first error; every result set is kept, the last one shown.
    void ExecuteScript();
    // Cancels the running statement on the server.
    void CancelStatement();
    bool IsRunning() const;
    // Waits until the running statement has ended and its results are shown (tests, shutting
    // down). False on timeout.
    bool WaitForIdle(int timeoutMs = 30000);

    void ConnectionChanged() override;
    void UpdateConnectionText() override;
    bool MayClose() override;

    // Writes the journal of the modified tabs now (the timer does within a second of typing).
    void FlushJournal();
    // Every text this window sent to the server, in order (the USE steps too).
    const QStringList& SentStatements() const { return m_sent; }
    const TEditorMRUs& MRUs() const { return m_mrus; }
    TStatementRunner& Runner() const { return *m_runner; }

    // The database the window last made current through the USE step (on Azure SQL Database:
    // the database its session was opened in).
    QString LastUsedDatabase;
    // Whether the window changes database by opening a session in it rather than by USE (the
    // server has no USE of another database); decided when the connection changes.
    bool SwitchesBySession() const { return m_switchBySession; }

    // Children, owned by the window.
    QToolBar* ToolBar1 = nullptr;
    QToolButton* ToolButton2 = nullptr; // the connection selector
    QAction* actExecute;
    QAction* actExecuteScript;
    QAction* actCancel;
    QAction* actOpenFile;
    QAction* actSaveAs;
    QAction* actCloseTab;
    QAction* actNewTab;
    QToolButton* tbOpenFile = nullptr; // "&Open file" with the recently used files
    QMenu* pmMRU;
    QMenu* pmEditor;
    QLabel* lblUse;
    QComboBox* cbDatabases;
    QTabWidget* pcEditor;
    QSplitter* dfsSplitter1;
    TEditorResults* pnResults;
    QStackedWidget* pcStatusBars;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildActions();
    void BuildToolBar();
    void OpenFileClicked();
    void SaveAsClicked();
    void FillMRUMenu();
    void LoadIntoTab(TEditorTab& tab, const QString& fileName);
    void SaveTabTo(TEditorTab& tab, const QString& fileName);
    // Asks "Save changes to ...?" for a modified tab; false when the user keeps it.
    bool AskToSaveTab(int index);
    void RemoveTab(int index);
    void TabChanged(int index);
    void TextChanged(TEditorTab& tab);
    void UpdateActions();
    void IdleTick();
    void cbDatabasesChange();
    void ShowOutcome(int status);
    void RestoreJournal();
    // Names a tab's journal entry, unique in the program run.
    QString JournalKey(const TEditorTab& tab) const;
    // Runs on the window's session: the USE step when the box asks for it, then the texts.
    void StartRun(const QStringList& statements, bool isQuery, const QVariantList& parameters,
                  const QString& shownStatement);
    void RunFinished(int status, std::exception_ptr error, int failedStatement);
    // Switching databases by session: the window's session closes and the next run opens one
    // in `database` (the switch is undone when that session cannot be opened).
    void OpenSessionIn(const QString& database);
    // Switches now: opens the session in `database` with a run that sends nothing, and says so.
    void SwitchDatabase(const QString& database, const QString& shownStatement);
    // The end of a run that switched databases: the box follows the new session, or the window
    // goes back to its previous database when the session could not be opened.
    void SwitchFinished(const QString& from, const QString& to, bool opened);
    // Selects a database in the box, adding it when the list lacks it (a contained user sees
    // only its own database).
    void SelectDatabaseInBox(const QString& database);
    // The refusal of a USE that cannot be carried out by opening a session.
    QString UseRefusal() const;
    void ResultStarted(const QList<ColumnInfo>& columns, int statementIndex,
                       const QString& database);

    TStatementRunner* m_runner; // owned (child)
    TEditorMRUs m_mrus;
    QStringList m_sent;
    QTimer m_idleTimer;
    QTimer m_journalTimer;
    QElapsedTimer m_elapsed;
    QString m_runningStatement;
    QStringList m_runStatements; // the texts of the run going, by statement index
    bool m_runIsScript = false;
    int m_runResults = 0;
    QString m_outcome; // the outcome reported while the run was still going
    int m_windowSerial;
    bool m_switchBySession = false;
    QString m_switchedFrom; // the run going switched from this database to m_switchedTo
    QString m_switchedTo;
};

// Makes the main window's "SQL &Editor" action and the open-after-connect option open a new
// SQL editor as a child window.
void RegisterEditorWindow();

// At start: when a program that ended without closing its editors (a crash, a kill) left
// unsaved tabs in the journal, opens an SQL editor, which offers them back.
void OfferJournalledTabs();

} // namespace vorn
