// Running statements from the SQL editor: the statement at the caret or a script, on the
// window's own session, off the GUI thread.
#include "editor/ADOParamsForm.h"
#include "editor/EditorForm.h"
#include "editor/EditorResults.h"
#include "editor/EditorTab.h"
#include "editor/ResultSource.h"
#include "editor/StatementRunner.h"

#include "app/Broadcast.h"
#include "app/ErrorHandler.h"
#include "connection/vnConnection.h"
#include "core/Errors.h"
#include "data/ParameterMarkers.h"
#include "widgets/SyntaxEditor.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace vorn {

TStatementAtCaret TEditorForm::GetStatementAtCaret() const {
    TSyntaxEditor* editor = ActiveEditor();
    if (!editor)
        return {};
    int line = 0;
    int index = 0;
    editor->getCursorPosition(&line, &index);
    QString text = editor->text();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Every line, the last one too even when empty (the caret may stand on it).
    return vorn::GetStatementAtCaret(text.split(QLatin1Char('\n')), line);
}

bool TEditorForm::IsRunning() const {
    return m_runner->IsRunning() || !m_runningStatement.isNull();
}

void TEditorForm::ExecuteStatement() {
    if (IsRunning())
        return;
    const TStatementAtCaret statement = GetStatementAtCaret();
    if (statement.Text.trimmed().isEmpty())
        return;
    if (m_switchBySession && StartsWithUse(statement.Text)) {
        // Not sent: the server refuses USE of another database; a session opens there instead.
        const QString database = LoneUseDatabase(statement.Text);
        if (database.isEmpty())
            throw Exception(UseRefusal());
        SwitchDatabase(database, statement.Text);
        return;
    }
    if (!statement.IsQuery) {
        StartRun({statement.Text}, false, {}, statement.Text);
        return;
    }
    // A query's ":name" markers are asked for and sent as positional parameters.
    const ParameterMarkers markers = ParseParameterMarkers(statement.Text);
    QVariantList values;
    if (!PromptForParameters(markers.names, values))
        return;
    StartRun({markers.sql}, true, markers.bind(values), statement.Text);
}

void TEditorForm::ExecuteScript() {
    if (IsRunning())
        return;
    TSyntaxEditor* editor = ActiveEditor();
    if (!editor)
        return;
    QString text = editor->hasSelectedText() ? editor->selectedText() : editor->text();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList batches = SplitScriptAtGo(text);
    if (batches.isEmpty())
        return;
    if (m_switchBySession) {
        // USE batches that open the script choose the database the session opens in; a USE
        // further down cannot be carried out on one session, so nothing is sent.
        QString database;
        while (!batches.isEmpty() && !LoneUseDatabase(batches.first()).isEmpty())
            database = LoneUseDatabase(batches.takeFirst());
        for (const QString& batch : std::as_const(batches))
            if (StartsWithUse(batch))
                throw Exception(UseRefusal());
        if (batches.isEmpty()) {
            SwitchDatabase(database, text);
            return;
        }
        if (!database.isEmpty() && database.compare(LastUsedDatabase, Qt::CaseInsensitive) != 0)
            OpenSessionIn(database);
    }
    m_runIsScript = true;
    StartRun(batches, true, {}, text);
}

void TEditorForm::StartRun(const QStringList& statements, bool isQuery,
                           const QVariantList& parameters, const QString& shownStatement) {
    if (!Connection() || !m_runner->HasOpener()) {
        m_runIsScript = false;
        throw Exception(tr("The SQL editor is not bound to an open connection. Choose one with "
                           "the connection button."));
    }
    TRunRequest request;
    const QString box = cbDatabases->currentText();
    if (m_switchBySession) {
        // No USE step: a box that names another database opens a session there.
        if (m_switchedTo.isEmpty() && !box.isEmpty() && box != LastUsedDatabase)
            OpenSessionIn(box);
    } else if (!box.isEmpty() && (box != LastUsedDatabase || box != m_runner->SessionDatabase())) {
        // The USE step: whenever the box names another database than the one this window last
        // made current, or than the one its session stands in (a typed USE moved it). Never an
        // empty one.
        request.UseDatabase = box;
    }
    request.Statements = statements;
    request.IsQuery = isQuery;
    request.Parameters = parameters;
    if (isQuery)
        pnResults->Clear(shownStatement);
    m_runResults = 0;
    m_outcome.clear();
    m_runningStatement = shownStatement;
    m_runStatements = statements;
    if (!m_runner->Start(std::move(request))) {
        m_runningStatement = QString();
        m_runIsScript = false;
        m_switchedFrom.clear();
        m_switchedTo.clear();
        return;
    }
    // The session is busy until the run ends: the grid refuses edits meanwhile.
    pnResults->dgResult->setEditRefusal(TStatementRunner::BusyMessage());
    m_elapsed.start();
    IdleTick();
    UpdateActions();
}

void TEditorForm::ResultStarted(const QList<ColumnInfo>& columns, int statementIndex,
                                const QString& database) {
    ++m_runResults;
    const QString caption =
        m_runIsScript ? tr("Batch %1, result %2").arg(statementIndex + 1).arg(m_runResults)
                      : tr("Result %1").arg(m_runResults);
    pnResults->BeginResult(columns, caption);
    // Rows of one keyed table may be edited; every other result stays read-only.
    const std::optional<TSingleTableQuery> query =
        SingleTableOf(m_runStatements.value(statementIndex));
    auto* server = qobject_cast<TssConnection*>(Connection());
    if (!query || !server)
        return;
    try {
        const ResultSourceTable source = FindKeyedSource(server->Server(), *query, database);
        if (!source.table.isEmpty())
            pnResults->SetResultSource(pnResults->ResultCount() - 1, source);
    } catch (const std::exception&) {
        // A table the object model cannot read is not edited: the result stays read-only.
        return;
    }
}

void TEditorForm::CancelStatement() {
    m_runner->Cancel();
}

bool TEditorForm::WaitForIdle(int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (IsRunning()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    QCoreApplication::processEvents();
    return true;
}

void TEditorForm::ShowOutcome(int status) {
    QString text;
    if (status == int(ExecuteStatus::Ok))
        text = tr("Statement processed without errors");
    else if (status == int(ExecuteStatus::ErrorsOccurred))
        text = tr("Statement processed with errors");
    else
        return;
    // While rows still arrive, panel 4 shows the running time; the outcome follows at the end.
    if (IsRunning())
        m_outcome = text;
    else if (TEditorTab* tab = ActiveTab())
        tab->SetPanelText(TEditorTab::pnOutcome, text);
}

void TEditorForm::RunFinished(int status, std::exception_ptr error, int failedStatement) {
    const QString statement = m_runningStatement;
    const bool script = m_runIsScript;
    m_runningStatement = QString();
    m_runIsScript = false;
    pnResults->dgResult->setEditRefusal(QString());
    UpdateActions();
    TEditorTab* tab = ActiveTab();
    if (status == int(ExecuteStatus::Cancelled)) {
        if (tab)
            tab->SetPanelText(TEditorTab::pnOutcome, tr("Statement cancelled"));
    } else {
        if (m_outcome.isEmpty())
            m_outcome = status == int(ExecuteStatus::Ok) ? tr("Statement processed without errors")
                                                         : tr("Statement processed with errors");
        if (tab)
            tab->SetPanelText(TEditorTab::pnOutcome, m_outcome);
    }
    const QString switchedFrom = std::exchange(m_switchedFrom, QString());
    const QString switchedTo = std::exchange(m_switchedTo, QString());
    if (!switchedTo.isEmpty()) {
        // Until the first statement the error can only be the new session's login.
        SwitchFinished(switchedFrom, switchedTo, !(error && failedStatement < 0));
    } else if (status == int(ExecuteStatus::Ok) && !m_switchBySession) {
        // (A session that switches by session stays in the database it was opened in: there is
        // nothing for the box to follow.)
        if (script) {
            // A script may have moved its session anywhere: the box follows it.
            const QString database = m_runner->SessionDatabase();
            const int found = cbDatabases->findText(database, Qt::MatchFixedString);
            if (found >= 0) {
                cbDatabases->setCurrentIndex(found);
                LastUsedDatabase = cbDatabases->currentText();
            }
        } else if (!statement.isEmpty()) {
            const QStringList words = SplitStatementWords(statement);
            if (words.size() >= 2 && words.first().toUpper() == QLatin1String("USE"))
                cbDatabases->setCurrentIndex(
                    cbDatabases->findText(TypedUseDatabase(statement), Qt::MatchFixedString));
        }
    }
    if (pnResults->ResultCount() > 0 && pnResults->HtmlShown())
        RunGuarded([this] { pnResults->BuildHtmlView(); });
    if (error) {
        // Which batch stopped a script is told beside the outcome; the error itself is the
        // server's, logged and shown as it came.
        if (script && failedStatement >= 0 && tab)
            tab->SetPanelText(TEditorTab::pnOutcome,
                              tr("%1 (batch %2)").arg(m_outcome).arg(failedStatement + 1));
        HandleException(error);
    }
}

} // namespace vorn
