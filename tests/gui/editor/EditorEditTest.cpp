// Editing a result in the SQL editor's grid against the sandbox: only rows of one table with a
// key are written back, by key, through the window's own session, and never while a statement
// of the window runs.
#include "EditorFixture.h"

#include "editor/StatementRunner.h"
#include "widgets/ResultGrid.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>

namespace vorn::test {
namespace {

class EditorEditTest : public EditorTest {
protected:
    static TResultGrid* Grid(TEditorForm* editor) { return editor->pnResults->dgResult; }

    static bool Change(TEditorForm* editor, int row, int column, const QVariant& value) {
        QAbstractItemModel* model = Grid(editor)->model();
        return model->setData(model->index(row, column), value);
    }

    // The text an attempt to edit a cell of the grid shows (empty when the cell editor opens).
    QString TryToEdit(TEditorForm* editor) {
        const qsizetype shown = env.dialogs().shown().size();
        TResultGrid* grid = Grid(editor);
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(0, grid->model()->columnCount() - 1));
        QTest::keyClick(grid, Qt::Key_F2);
        return env.dialogs().shown().size() > shown ? env.dialogs().lastText() : QString();
    }

    // The one value a query of one row and one column gives, read in the window.
    static QVariant Single(TEditorForm* editor, const QString& query) {
        SetText(editor, query);
        editor->ExecuteStatement();
        EXPECT_TRUE(editor->WaitForIdle());
        TResultTable* result = editor->pnResults->CurrentResult();
        return result && result->rowCount() == 1 ? result->value(0, 0) : QVariant();
    }
};

TEST_F(EditorEditTest, ARowOfAKeyedTableIsChangedByKeyThroughTheWindowsSession) {
    TEditorForm* editor = OpenEditor();
    SetText(editor, "SELECT PublisherId, Name FROM Publishers WHERE PublisherId IN (2, 3) "
                    "ORDER BY PublisherId");
    Run(editor);
    ASSERT_TRUE(Grid(editor)->isEditable());
    EXPECT_TRUE(Change(editor, 0, 1, QStringLiteral("O'Brien & Sons")));
    QCoreApplication::processEvents();
    EXPECT_EQ(editor->SentStatements().last(),
              "UPDATE [Bookshop].[dbo].[Publishers] SET [Name] = ? WHERE [PublisherId] = ? AND "
              "(SELECT COUNT(*) FROM [Bookshop].[dbo].[Publishers] WHERE [PublisherId] = ?) = 1");
    // A post is not a run: the outcome panel still tells the query's.
    EXPECT_EQ(Outcome(editor), "Statement processed without errors");
    EXPECT_EQ(Single(editor, "SELECT Name FROM Publishers WHERE PublisherId = 2"),
              QVariant(QStringLiteral("O'Brien & Sons")));
    EXPECT_NE(Single(editor, "SELECT Name FROM Publishers WHERE PublisherId = 3"),
              QVariant(QStringLiteral("O'Brien & Sons")));

    // Named with its database, bracketed, with an alias, TOP and a column typed in another case
    // (the server names it as the table does): the primary key is the one used, not the unique
    // ISBN.
    editor->cbDatabases->setCurrentText("master");
    SetText(editor, "SELECT TOP 3 b.bookid, [Title] FROM Bookshop.dbo.[Books] AS b "
                    "WHERE b.BookId > 0 ORDER BY b.BookId");
    Run(editor);
    ASSERT_TRUE(Grid(editor)->isEditable());
    const QVariant id = Grid(editor)->table()->value(1, 0);
    EXPECT_TRUE(Change(editor, 1, 1, QStringLiteral("Renamed")));
    QCoreApplication::processEvents();
    EXPECT_EQ(editor->SentStatements().last(),
              "UPDATE [Bookshop].[dbo].[Books] SET [Title] = ? WHERE [BookId] = ? AND "
              "(SELECT COUNT(*) FROM [Bookshop].[dbo].[Books] WHERE [BookId] = ?) = 1");
    editor->cbDatabases->setCurrentText("Bookshop");
    EXPECT_EQ(Single(editor, "SELECT Title FROM Books WHERE BookId = " + id.toString()),
              QVariant(QStringLiteral("Renamed")));
    EXPECT_TRUE(env.dialogs().shown().isEmpty()) << env.dialogs().lastText().toStdString();
}

TEST_F(EditorEditTest, AnyOtherResultIsReadOnlyAndSaysSoOnAnAttemptToEdit) {
    TEditorForm* editor = OpenEditor();
    SetText(editor, "CREATE TABLE Notes (NoteId int NULL, Body varchar(20) NULL)");
    Run(editor);
    SetText(editor, "INSERT INTO Notes (NoteId, Body) VALUES (1, 'one')");
    Run(editor);
    for (const char* query : {
             "SELECT b.Title, p.Name FROM Books b JOIN Publishers p ON p.PublisherId = "
             "b.PublisherId",
             "SELECT Title, Name FROM Books, Publishers",
             "SELECT PublisherId, Name FROM Publishers UNION SELECT 0, 'none'",
             "SELECT COUNT(*) AS N FROM Books",
             "SELECT DISTINCT PublisherId, Country FROM Publishers",
             "SELECT PublisherId, Name AS Label FROM Publishers", // an alias may hide the key
             "SELECT PublisherId, Name + '!' FROM Publishers",
             "SELECT Name FROM Publishers",    // the key is not in the result
             "SELECT NoteId, Body FROM Notes", // a table without a key
         }) {
        SCOPED_TRACE(query);
        SetText(editor, query);
        Run(editor);
        ASSERT_GT(GridRows(editor), 0);
        EXPECT_FALSE(Grid(editor)->isEditable());
        EXPECT_EQ(TryToEdit(editor), TResultGrid::readOnlyMessage());
        EXPECT_FALSE(Change(editor, 0, 0, 99));
    }
    EXPECT_EQ(Single(editor, "SELECT Body FROM Notes WHERE NoteId = 1"),
              QVariant(QStringLiteral("one")));
}

TEST_F(EditorEditTest, WhileAStatementRunsTheGridRefusesEditsPlainly) {
    TEditorForm* editor = OpenEditor();
    // The first batch's rows are in the grid while the second runs on the same session.
    SetText(editor, "SELECT PublisherId, Name FROM Publishers\nGO\n"
                    "SELECT COUNT(*) FROM Books a, Books b, Books c, Books d\n");
    editor->ExecuteScript();
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 5000 && editor->pnResults->ResultCount() < 1)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(editor->pnResults->ResultCount(), 1);
    ASSERT_TRUE(editor->IsRunning());
    ASSERT_TRUE(Grid(editor)->isEditable());
    EXPECT_EQ(TryToEdit(editor), TStatementRunner::BusyMessage());
    const QVariant name = Grid(editor)->table()->value(0, 1);
    // An editor opened before the run started is closed during it: nothing is posted.
    const qsizetype sent = editor->SentStatements().size();
    EXPECT_FALSE(Change(editor, 0, 1, QStringLiteral("during the run")));
    EXPECT_EQ(env.dialogs().lastText(),
              "The change was not saved: " + TStatementRunner::BusyMessage());
    EXPECT_EQ(Grid(editor)->table()->value(0, 1), name);
    EXPECT_EQ(editor->SentStatements().size(), sent);

    editor->CancelStatement();
    ASSERT_TRUE(editor->WaitForIdle(5000));
    // Once the run has ended the same result may be edited.
    EXPECT_TRUE(Change(editor, 0, 1, QStringLiteral("after the run")));
    EXPECT_EQ(Grid(editor)->table()->value(0, 1), QVariant(QStringLiteral("after the run")));
}

TEST_F(EditorEditTest, AnEditOfARowThatIsNoLongerThereIsRefusedWithTheReason) {
    TEditorForm* editor = OpenEditor();
    TEditorForm* other = OpenEditor();
    SetText(editor, "INSERT INTO Publishers (Name, City, Country) VALUES ('Short-lived', 'X', "
                    "'Elsewhere')");
    Run(editor);
    SetText(editor, "SELECT PublisherId, Name FROM Publishers WHERE Country = 'Elsewhere'");
    Run(editor);
    ASSERT_EQ(GridRows(editor), 1);
    SetText(other, "DELETE FROM Publishers WHERE Country = 'Elsewhere'");
    Run(other);
    EXPECT_FALSE(Change(editor, 0, 1, QStringLiteral("Too late")));
    EXPECT_EQ(env.dialogs().lastText(), "The change was not saved: no row of "
                                        "[Bookshop].[dbo].[Publishers] has this row's key "
                                        "values any more.");
    EXPECT_EQ(Grid(editor)->table()->value(0, 1), QVariant(QStringLiteral("Short-lived")));
}

} // namespace
} // namespace vorn::test
