// Running statements from the SQL editor against the sandbox: the statement at the caret, the
// USE step, parameters, the HTML page, scripts, cancelling, and one session per window.
#include "EditorFixture.h"

#include "app/Broadcast.h"

#include "editor/ADOParamsForm.h"
#include "editor/HtmlResultPage.h"
#include "editor/StatementRunner.h"
#include "widgets/DataGrid.h"
#include "widgets/MemTable.h"

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace vorn::test {
namespace {

const QString kPublishers = QStringLiteral("SELECT Name FROM Publishers");

int PublisherCount() {
    return 20;
}

TEST_F(EditorTest, RunsTheParagraphAtTheCaretAndReportsTheOutcome) {
    TEditorForm* editor = OpenEditor();
    SetText(editor,
            "SELECT 1 AS One\n\n-- every publisher\n" + kPublishers +
                " -- names\n"
                "WHERE PublisherId > 0\n",
            3);
    Run(editor);
    EXPECT_EQ(editor->SentStatements().last(), " " + kPublishers + "  WHERE PublisherId > 0");
    EXPECT_EQ(GridRows(editor), PublisherCount());
    EXPECT_EQ(Outcome(editor), "Statement processed without errors");

    // The last, empty line: nothing runs and nothing is reported.
    const qsizetype sent = editor->SentStatements().size();
    editor->ActiveEditor()->setCursorPosition(5, 0);
    Run(editor);
    EXPECT_EQ(editor->SentStatements().size(), sent);
    EXPECT_EQ(Outcome(editor), "Statement processed without errors"); // the last one's

    // A server error: the error box, and the outcome with errors.
    SetText(editor, "SELECT * FROM NoSuchTable");
    Run(editor);
    EXPECT_EQ(env.dialogs().shown().size(), 1);
    EXPECT_EQ(Outcome(editor), "Statement processed with errors");
}

// A statement that returns rows but does not start with SELECT (EXEC of a procedure, a WITH
// query) runs as a command: its rows are not shown.
TEST_F(EditorTest, ACommandThatReturnsRowsLeavesTheGridWithThePreviousResult) {
    TEditorForm* editor = OpenEditor();
    SetText(editor, kPublishers);
    Run(editor);
    SetText(editor, "WITH Few AS (SELECT 1 AS A) SELECT A FROM Few");
    Run(editor);
    EXPECT_EQ(Outcome(editor), "Statement processed without errors");
    EXPECT_EQ(editor->SentStatements().last(), "WITH Few AS (SELECT 1 AS A) SELECT A FROM Few");
    EXPECT_EQ(editor->pnResults->CurrentResult()->columns(), QStringList({"Name"}));
    EXPECT_EQ(GridRows(editor), PublisherCount());
}

TEST_F(EditorTest, TypedUseSelectsTheDatabaseAndTheNextStatementIsPrecededByUseAgain) {
    TEditorForm* editor = OpenEditor();
    EXPECT_EQ(editor->cbDatabases->currentText(), "Bookshop");
    SetText(editor, "SELECT 1 AS One");
    Run(editor);
    EXPECT_EQ(editor->SentStatements(), QStringList({"USE [Bookshop]", "SELECT 1 AS One"}));

    // Changing the box sends nothing until the next statement.
    editor->cbDatabases->setCurrentText("master");
    EXPECT_EQ(editor->SentStatements().size(), 2);

    SetText(editor, "use Bookshop");
    Run(editor);
    EXPECT_EQ(editor->cbDatabases->currentText(), "Bookshop");
    EXPECT_EQ(editor->LastUsedDatabase, "master");
    EXPECT_EQ(editor->Runner().SessionDatabase(), "Bookshop");

    SetText(editor, kPublishers);
    Run(editor);
    EXPECT_EQ(editor->SentStatements().mid(2),
              QStringList({"USE [master]", "use Bookshop", "USE [Bookshop]", kPublishers}));
    EXPECT_EQ(editor->LastUsedDatabase, "Bookshop");

    // A typed USE of a database the box does not list leaves the box with no entry.
    SetText(editor, "USE NoSuchDatabase");
    Run(editor);
    EXPECT_EQ(Outcome(editor), "Statement processed with errors");
    EXPECT_EQ(editor->cbDatabases->currentText(), "Bookshop");
}

TEST_F(EditorTest, TwoWindowsOnOneConnectionKeepTheirOwnDatabases) {
    TEditorForm* first = OpenEditor();
    TEditorForm* second = OpenEditor();
    SetText(first, "USE master");
    Run(first);
    // The second window's session was never moved: its DELETE stays in Bookshop.
    SetText(second, "DELETE FROM Reviews WHERE 1 = 0");
    Run(second);
    EXPECT_EQ(Outcome(second), "Statement processed without errors");
    EXPECT_EQ(first->Runner().SessionDatabase(), "master");
    EXPECT_EQ(second->Runner().SessionDatabase(), "Bookshop");
    EXPECT_EQ(first->cbDatabases->currentText(), "master");
    EXPECT_EQ(second->cbDatabases->currentText(), "Bookshop");
    // The outcome reached only the window that ran the statement.
    EXPECT_EQ(Outcome(first), "Statement processed without errors");
    SetText(first, "SELECT * FROM NoSuchTable");
    Run(first);
    EXPECT_EQ(Outcome(first), "Statement processed with errors");
    EXPECT_EQ(Outcome(second), "Statement processed without errors");
    // Nor do statements of the program's own session, broadcast to every window.
    BroadcastMessage(WindowMessage::ExecuteComplete, int(ExecuteStatus::ErrorsOccurred));
    EXPECT_EQ(Outcome(second), "Statement processed without errors");
    // The program's own session was not moved either.
    EXPECT_EQ(connection->ADOConnection()->currentDatabase(), "Bookshop");
}

TEST_F(EditorTest, ParametersAreAskedForAndAnEmptyValueIsRefused) {
    TEditorForm* editor = OpenEditor();
    SetText(editor, "SELECT Name FROM Publishers WHERE PublisherId = :id OR Name = :name");
    QStringList names;
    QString refusal;
    env.dialogs().onDialog([&](QDialog& dialog) {
        auto& form = dynamic_cast<TADOParamsForm&>(dialog);
        EXPECT_EQ(form.windowTitle(), "Parameters");
        for (int row = 0; row < form.mtParams->rowCount(); ++row)
            names << form.mtParams->value(row, "Name").toString();
        form.mtParams->setValue(0, "Value", "3");
        form.btnOK->click();
        refusal = env.dialogs().lastText();
        EXPECT_FALSE(form.result() == QDialog::Accepted);
        form.mtParams->setValue(1, "Value", "nobody");
        form.btnOK->click();
        return form.result();
    });
    Run(editor);
    EXPECT_EQ(names, QStringList({"id", "name"}));
    EXPECT_EQ(refusal, "Parameter value missing");
    EXPECT_EQ(GridRows(editor), 1);

    // Cancelling the dialog runs nothing.
    const qsizetype sent = editor->SentStatements().size();
    Run(editor); // no handler: the dialog is cancelled
    EXPECT_EQ(editor->SentStatements().size(), sent);
}

TEST_F(EditorTest, TheHtmlPageEscapesAHostileValueAndIsWrittenToTheSettingsFolder) {
    TEditorForm* editor = OpenEditor();
    SetText(editor, "INSERT INTO Publishers (Name, City, Country) "
                    "VALUES ('<script>alert(\"x\")</script> & co', 'Here', 'Nowhere')");
    Run(editor);
    editor->pnResults->pcData->setCurrentWidget(editor->pnResults->pcHTML);
    SetText(editor, "SELECT PublisherId, Name FROM Publishers WHERE Country = 'Nowhere'");
    Run(editor);
    const QString source = editor->pnResults->mmSource->toPlainText();
    EXPECT_TRUE(
        source.contains("<td>&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; co</td>"))
        << source.toStdString();
    EXPECT_FALSE(source.contains("<script>"));
    QFile page(HtmlPageFileName());
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(page.readAll());
    EXPECT_TRUE(written.contains(
        "<td>&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; co</td>\r\n"));
    EXPECT_TRUE(written.endsWith("</table>\r\n</body></html>\r\n"));
}

TEST_F(EditorTest, TheThreeKeysRunTheStatementAndDoNotReachTheText) {
    TEditorForm* editor = OpenEditor();
    SetText(editor, kPublishers);
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    for (const Key& key :
         {Key{Qt::Key_F9, Qt::NoModifier}, Key{Qt::Key_Return, Qt::ControlModifier},
          Key{Qt::Key_E, Qt::ControlModifier}}) {
        const qsizetype sent = editor->SentStatements().size();
        QTest::keyClick(editor->ActiveEditor(), key.key, key.modifiers);
        ASSERT_TRUE(editor->WaitForIdle());
        EXPECT_GT(editor->SentStatements().size(), sent) << key.key;
        EXPECT_EQ(editor->ActiveEditor()->text(), kPublishers);
    }
}

TEST_F(EditorTest, AScriptRunsBatchByBatchAndStopsAtTheFirstError) {
    TEditorForm* editor = OpenEditor();
    SetText(editor, "SELECT 1 AS A\nGO\nSELECT 2 AS B\ngo -- next\nSELECT 4 AS D\n");
    editor->ExecuteScript();
    ASSERT_TRUE(editor->WaitForIdle());
    EXPECT_EQ(editor->pnResults->ResultCount(), 3);
    EXPECT_EQ(editor->pnResults->CurrentResult()->columns(), QStringList({"D"}));
    editor->pnResults->ShowResult(0);
    EXPECT_EQ(editor->pnResults->CurrentResult()->columns(), QStringList({"A"}));

    SetText(editor, "SELECT 1 AS A\nGO\nSELECT * FROM NoSuchTable\nGO\nSELECT 3 AS C\n");
    editor->ExecuteScript();
    ASSERT_TRUE(editor->WaitForIdle());
    EXPECT_EQ(editor->pnResults->ResultCount(), 1);
    EXPECT_FALSE(editor->SentStatements().contains("SELECT 3 AS C\n"));
    EXPECT_EQ(env.dialogs().shown().size(), 1);
    EXPECT_EQ(Outcome(editor), "Statement processed with errors (batch 2)");
}

TEST_F(EditorTest, ALongStatementRunsOffTheGuiThreadAndCancels) {
    TEditorForm* editor = OpenEditor();
    SetText(editor, "SELECT COUNT(*) FROM Books a, Books b, Books c, Books d");
    editor->ExecuteStatement();
    QElapsedTimer timer;
    timer.start();
    // The window keeps handling events while the statement runs.
    while (timer.elapsed() < 600)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(editor->IsRunning());
    EXPECT_TRUE(editor->actCancel->isEnabled());
    EXPECT_FALSE(editor->actExecute->isEnabled());
    EXPECT_TRUE(Outcome(editor).startsWith("Executing... 0:0")) << Outcome(editor).toStdString();
    // A second statement waits its turn: nothing more is sent.
    const qsizetype sent = editor->SentStatements().size();
    editor->ExecuteStatement();
    EXPECT_EQ(editor->SentStatements().size(), sent);

    QTest::keyClick(editor->ActiveEditor(), Qt::Key_Escape);
    ASSERT_TRUE(editor->WaitForIdle(5000));
    EXPECT_EQ(Outcome(editor), "Statement cancelled");
    EXPECT_TRUE(env.dialogs().shown().isEmpty()) << env.dialogs().lastText().toStdString();
    EXPECT_TRUE(editor->actExecute->isEnabled());

    // The session still works.
    SetText(editor, "SELECT 1 AS One");
    Run(editor);
    EXPECT_EQ(GridRows(editor), 1);
}

} // namespace
} // namespace vorn::test
