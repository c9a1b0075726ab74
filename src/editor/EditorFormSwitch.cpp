// Changing database on a server where a connection belongs to one database (Azure SQL Database):
// the editor closes its session and opens one in the database chosen, never sending USE.
#include "editor/EditorForm.h"
#include "editor/EditorResults.h"
#include "editor/EditorTab.h"
#include "editor/StatementRunner.h"

#include "connection/vnConnection.h"
#include "core/Errors.h"
#include "core/QuoteName.h"
#include "server/SQLServer.h"

#include <QComboBox>

namespace vorn {

void TEditorForm::OpenSessionIn(const QString& database) {
    m_switchedFrom = LastUsedDatabase;
    m_switchedTo = database;
    m_runner->SetOpener(Connection()->QuerySessionOpener(database));
    LastUsedDatabase = database;
    // Results of the previous session stay in view, but their rows are not edited on the new one.
    pnResults->ForgetSources();
}

void TEditorForm::SwitchDatabase(const QString& database, const QString& shownStatement) {
    if (IsRunning())
        return;
    if (database.compare(LastUsedDatabase, Qt::CaseInsensitive) == 0) {
        SelectDatabaseInBox(database);
        if (TEditorTab* tab = ActiveTab())
            tab->SetPanelText(TEditorTab::pnOutcome, tr("Connected to %1").arg(LastUsedDatabase));
        return;
    }
    OpenSessionIn(database);
    m_runIsScript = false;
    m_runResults = 0;
    m_outcome.clear();
    // Never null: the window counts as running until the run's end has been handled.
    m_runningStatement =
        shownStatement.isEmpty() ? QStringLiteral("USE ") + QuoteName(database) : shownStatement;
    m_runStatements.clear();
    // A run without statements: the runner opens the session on its worker, so a slow login
    // keeps the window responsive and a refused one is reported as a run's error.
    if (!m_runner->Start(TRunRequest{})) {
        m_runningStatement = QString();
        m_switchedFrom.clear();
        m_switchedTo.clear();
        return;
    }
    m_elapsed.start();
    UpdateActions();
}

void TEditorForm::SwitchFinished(const QString& from, const QString& to, bool opened) {
    TEditorTab* tab = ActiveTab();
    if (opened) {
        SelectDatabaseInBox(to);
        cbDatabasesChange();
        auto* server = qobject_cast<TssConnection*>(Connection());
        const QString engine =
            server && server->Server() ? EngineDisplayName(server->Server()->Engine()) : QString();
        const QString note = tr("Connected to %1 on a new session (%2 does not switch databases "
                                "with USE)")
                                 .arg(to, engine);
        // A switch alone reports the switch; a run that switched first reports both.
        if (tab)
            tab->SetPanelText(TEditorTab::pnOutcome, m_runStatements.isEmpty()
                                                         ? note
                                                         : note + QStringLiteral("; ") + m_outcome);
        return;
    }
    // The session could not be opened there: the window stays where it was.
    m_runner->SetOpener(Connection() ? Connection()->QuerySessionOpener(from)
                                     : TStatementRunner::Opener());
    LastUsedDatabase = from;
    SelectDatabaseInBox(from);
    cbDatabasesChange();
    if (tab)
        tab->SetPanelText(TEditorTab::pnOutcome,
                          tr("Could not connect to %1; still connected to %2").arg(to, from));
}

void TEditorForm::SelectDatabaseInBox(const QString& database) {
    if (database.isEmpty())
        return;
    int found = cbDatabases->findText(database, Qt::MatchFixedString);
    if (found < 0) {
        cbDatabases->addItem(database);
        found = cbDatabases->count() - 1;
    }
    cbDatabases->setCurrentIndex(found);
}

QString TEditorForm::UseRefusal() const {
    auto* server = qobject_cast<TssConnection*>(Connection());
    const QString engine =
        server && server->Server() ? EngineDisplayName(server->Server()->Engine()) : QString();
    return tr("%1 does not switch databases with USE inside a statement or a script. Run the USE "
              "by itself (or at the start of the script), or choose the database in \"Use:\": "
              "the editor then opens a session in it.")
        .arg(engine);
}

} // namespace vorn
