// The SQL editor on Azure SQL Database, where a connection belongs to one database: choosing a
// database, the USE step and a typed USE open a session in that database and send no USE.
#include "EditorFixture.h"

#include "support/SqlDatabaseStandIn.h"

#include <QAction>
#include <QComboBox>
#include <gtest/gtest.h>

namespace vorn::test {
namespace {

class EditorSqlDatabaseTest : public EditorTest {
protected:
    EditorSqlDatabaseTest() {
        azure = std::make_unique<SqlDatabaseStandIn>(
            QStringList{QStringLiteral("Sales"), QStringLiteral("Stock")});
        TvnConnection* server =
            AppObject().Connect(azure->AddRegistration(QStringLiteral("Azure"), "Sales"));
        EXPECT_TRUE(server);
        AppObject().SetCurrentConnection(server);
    }

    // The statements the server heard that mention USE.
    QList<SessionScript::Call> UseCalls() const { return azure->script->callsWith("USE "); }
    static void Choose(TEditorForm* editor, const QString& database) {
        const int index = editor->cbDatabases->findText(database);
        ASSERT_GE(index, 0) << database.toStdString();
        editor->cbDatabases->setCurrentIndex(index);
        emit editor->cbDatabases->activated(index);
        ASSERT_TRUE(editor->WaitForIdle());
    }
    // Runs a script as the toolbar does: a refusal is shown, not raised.
    static void RunScript(TEditorForm* editor, const QString& text) {
        SetText(editor, text);
        editor->actExecuteScript->trigger();
        ASSERT_TRUE(editor->WaitForIdle());
    }

    std::unique_ptr<SqlDatabaseStandIn> azure;
};

TEST_F(EditorSqlDatabaseTest, ChoosingADatabaseOpensASessionInItAndSendsNoUse) {
    TEditorForm* editor = OpenEditor();
    ASSERT_TRUE(editor->SwitchesBySession());
    EXPECT_EQ(editor->cbDatabases->currentText(), "Sales");

    SetText(editor, "SELECT 1");
    Run(editor);
    EXPECT_EQ(azure->SessionDatabases().last(), "Sales");

    const qsizetype before = azure->SessionDatabases().size();
    Choose(editor, "Stock");
    EXPECT_EQ(azure->SessionDatabases().size(), before + 1);
    EXPECT_EQ(azure->SessionDatabases().last(), "Stock");
    EXPECT_TRUE(Outcome(editor).startsWith("Connected to Stock on a new session"))
        << Outcome(editor).toStdString();
    EXPECT_TRUE(Outcome(editor).contains("Azure SQL Database")) << Outcome(editor).toStdString();

    // The next statement runs on that session: nothing reopens, nothing switches.
    SetText(editor, "SELECT 2");
    Run(editor);
    EXPECT_EQ(azure->SessionDatabases().size(), before + 1);
    EXPECT_EQ(azure->script->lastCall().text, "SELECT 2");
    EXPECT_TRUE(UseCalls().isEmpty());
    EXPECT_FALSE(editor->SentStatements().join('\n').contains("USE"));
    EXPECT_TRUE(env.dialogs().shown().isEmpty()) << env.dialogs().lastText().toStdString();
}

TEST_F(EditorSqlDatabaseTest, TypedUseSwitchesTheSessionAndTheBox) {
    TEditorForm* editor = OpenEditor();
    // Quoted and plain names, with a trailing semicolon: each is a switch, none is sent.
    const QList<std::pair<QString, QString>> cases = {
        {"USE [Stock]", "Stock"}, {"use Sales;", "Sales"}, {"USE \"Stock\"", "Stock"}};
    for (const auto& [statement, database] : cases) {
        SetText(editor, statement);
        Run(editor);
        EXPECT_EQ(azure->SessionDatabases().last(), database) << statement.toStdString();
        EXPECT_EQ(editor->cbDatabases->currentText(), database) << statement.toStdString();
    }
    EXPECT_TRUE(UseCalls().isEmpty());
    EXPECT_TRUE(editor->SentStatements().isEmpty())
        << editor->SentStatements().join('|').toStdString();

    // A USE followed by more statements cannot be carried out on one session: refused, unsent.
    SetText(editor, "USE Sales SELECT * FROM t");
    editor->actExecute->trigger();
    ASSERT_TRUE(editor->WaitForIdle());
    EXPECT_TRUE(env.dialogs().lastText().startsWith(
        "Azure SQL Database does not switch databases with USE inside a statement"))
        << env.dialogs().lastText().toStdString();
    EXPECT_TRUE(azure->script->callsWith("FROM t").isEmpty());
    EXPECT_EQ(editor->cbDatabases->currentText(), "Stock");
}

TEST_F(EditorSqlDatabaseTest, ScriptsOpenTheirLeadingUseAsASessionAndRefuseALaterOne) {
    TEditorForm* editor = OpenEditor();
    RunScript(editor, "USE [Stock]\nGO\nSELECT 3\nGO\n");
    EXPECT_EQ(azure->SessionDatabases().last(), "Stock");
    EXPECT_EQ(editor->cbDatabases->currentText(), "Stock");
    EXPECT_EQ(azure->script->lastCall().text.trimmed(), "SELECT 3");
    EXPECT_TRUE(Outcome(editor).startsWith("Connected to Stock")) << Outcome(editor).toStdString();

    const qsizetype sessions = azure->SessionDatabases().size();
    RunScript(editor, "SELECT 4\nGO\nUSE Sales\nGO\nSELECT 5\n");
    EXPECT_TRUE(env.dialogs().lastText().contains("does not switch databases with USE"))
        << env.dialogs().lastText().toStdString();
    EXPECT_TRUE(azure->script->callsWith("SELECT 4").isEmpty());
    EXPECT_EQ(azure->SessionDatabases().size(), sessions);
    EXPECT_TRUE(UseCalls().isEmpty());
}

TEST_F(EditorSqlDatabaseTest, ADatabaseThatRefusesTheLoginLeavesTheWindowWhereItWas) {
    TEditorForm* editor = OpenEditor();
    azure->script->openError =
        ESessionError("Cannot open database \"Stock\" requested by the login. The login failed.",
                      OleCode::LoginFailed);
    Choose(editor, "Stock");
    EXPECT_TRUE(env.dialogs().lastText().contains("Cannot open database \"Stock\""))
        << env.dialogs().lastText().toStdString();
    EXPECT_EQ(editor->cbDatabases->currentText(), "Sales");
    EXPECT_EQ(editor->LastUsedDatabase, "Sales");
    EXPECT_EQ(Outcome(editor), "Could not connect to Stock; still connected to Sales");

    azure->script->openError.reset();
    SetText(editor, "SELECT 6");
    Run(editor);
    EXPECT_EQ(azure->SessionDatabases().last(), "Sales");
    EXPECT_EQ(azure->script->lastCall().text, "SELECT 6");
}

} // namespace
} // namespace vorn::test
