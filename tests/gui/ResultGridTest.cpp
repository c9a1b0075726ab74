// The result grid: copying selected cells as tab-separated text, and editing that posts by key
// to the sandbox only for a result from one keyed table.
#include "widgets/ResultGrid.h"
#include "server/sandbox/SandboxProvider.h"
#include "server/sandbox/SandboxSession.h"
#include "support/PreparedSandbox.h"
#include "support/ScriptedDialogs.h"
#include "widgets/ResultTable.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTest>
#include <gtest/gtest.h>

using namespace vorn;

namespace {

void Select(TResultGrid& grid, std::initializer_list<std::pair<int, int>> cells) {
    grid.selectionModel()->clearSelection();
    for (const auto& [row, column] : cells)
        grid.selectionModel()->select(grid.model()->index(row, column),
                                      QItemSelectionModel::Select);
}

// A grid over a sandbox table dbo.[Shelf]] x] (a name that needs its quoting) with three rows,
// two of them sharing a colour.
class EditableGrid : public ::testing::Test {
protected:
    void SetUp() override {
        sandbox::SandboxLogin login;
        login.userName = QStringLiteral("sa");
        login.initialCatalog = QStringLiteral("Bookshop");
        const QString folder = test::CopyPreparedSandbox();
        {
            sandbox::SandboxProvider provider(folder);
            provider.connect(QStringLiteral("sa"), QString(), false);
            TableDef table;
            table.name = QStringLiteral("Shelf] x");
            table.owner = QStringLiteral("dbo");
            ColumnDef id;
            id.name = QStringLiteral("id");
            id.datatype = QStringLiteral("int");
            id.allowNulls = false;
            id.inPrimaryKey = true;
            ColumnDef label;
            label.name = QStringLiteral("label");
            label.datatype = QStringLiteral("varchar");
            label.length = 20;
            ColumnDef color = label;
            color.name = QStringLiteral("color");
            provider.createTable(QStringLiteral("Bookshop"), table, {id, label, color});
        }
        session = std::make_unique<sandbox::SandboxSession>(login, 0, folder);
        session->execute(QStringLiteral("INSERT INTO dbo.[Shelf]] x] (id, label, color) VALUES "
                                        "(1, 'one', 'red'), (2, 'two', 'blue'), (3, 'three', "
                                        "'red')"));
        load();
        grid.resize(400, 300);
        grid.show();
    }

    void load() {
        const ExecuteResult result = session->execute(
            QStringLiteral("SELECT id, label, color FROM dbo.[Shelf]] x] ORDER BY id"));
        grid.setSession(session.get());
        grid.setColumns({QStringLiteral("id"), QStringLiteral("label"), QStringLiteral("color")});
        grid.appendRows(result.resultSets.first().rows);
    }

    QStringList labels() {
        const ExecuteResult result =
            session->execute(QStringLiteral("SELECT label FROM dbo.[Shelf]] x] ORDER BY id"));
        QStringList values;
        for (const Row& row : result.resultSets.first().rows)
            values.append(row.value(0).toString());
        return values;
    }

    bool change(int row, int column, const QVariant& value) {
        return grid.model()->setData(grid.model()->index(row, column), value);
    }

    ResultSourceTable source(QStringList keys) {
        return {QStringLiteral("Bookshop"), QStringLiteral("dbo"), QStringLiteral("Shelf] x"),
                std::move(keys)};
    }

    test::ScriptedDialogs dialogs;
    std::unique_ptr<sandbox::SandboxSession> session;
    TResultGrid grid;
};

} // namespace

TEST(ResultGrid, CopiesSelectedCellsAsTabSeparatedTextWithOrWithoutNames) {
    test::ScriptedDialogs dialogs;
    TResultGrid grid;
    grid.setColumns({QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("note")});
    grid.appendRows({{1, QStringLiteral("Ann"), QStringLiteral("tab\there")},
                     {2, QVariant(), QStringLiteral("two\nlines")},
                     {3, QStringLiteral("Cy"), QVariant()}});
    EXPECT_EQ(grid.rowCount(), 3);

    // A rectangle from the first selected row and column to the last; cells inside it that
    // are not selected stay empty, NULL is empty, tabs and line breaks become blanks.
    Select(grid, {{0, 1}, {0, 2}, {1, 2}, {2, 1}});
    EXPECT_EQ(grid.selectionAsText(false), QStringLiteral("Ann\ttab here\n\ttwo lines\nCy\t\n"));
    EXPECT_EQ(grid.selectionAsText(true),
              QStringLiteral("name\tnote\nAnn\ttab here\n\ttwo lines\nCy\t\n"));

    Select(grid, {{1, 0}});
    QApplication::clipboard()->clear();
    QTest::keySequence(&grid, QKeySequence::Copy);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("2\n"));
    grid.setCopyWithHeaders(true);
    QTest::keySequence(&grid, QKeySequence::Copy);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("id\n2\n"));

    grid.clear();
    EXPECT_EQ(grid.rowCount(), 0);
    EXPECT_EQ(grid.selectionAsText(true), QString());
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST_F(EditableGrid, AChangePostsByKeyToTheNamedTable) {
    ASSERT_TRUE(grid.setSourceTable(source({QStringLiteral("id")})));
    EXPECT_TRUE(change(1, 1, QStringLiteral("it's new")));
    EXPECT_EQ(grid.table()->value(1, 1), QVariant(QStringLiteral("it's new")));
    EXPECT_EQ(labels(), (QStringList{"one", "it's new", "three"}));
    // NULL travels as NULL.
    EXPECT_TRUE(change(0, 1, QVariant()));
    EXPECT_TRUE(session->execute(QStringLiteral("SELECT label FROM dbo.[Shelf]] x] WHERE id = 1"))
                    .resultSets.first()
                    .rows.first()
                    .value(0)
                    .isNull());
    // The key itself may change; the next change finds the row by its new key.
    EXPECT_TRUE(change(2, 0, 30));
    EXPECT_TRUE(change(2, 1, QStringLiteral("thirty")));
    EXPECT_EQ(labels(), (QStringList{"", "it's new", "thirty"}));
    EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.lastText().toStdString();
}

TEST_F(EditableGrid, AResultWithoutItsKeyIsReadOnlyAndSaysSo) {
    EXPECT_FALSE(grid.setSourceTable(source({})));
    EXPECT_FALSE(grid.setSourceTable(source({QStringLiteral("missing")})));
    EXPECT_FALSE(grid.isEditable());
    EXPECT_FALSE(grid.model()->flags(grid.model()->index(0, 1)) & Qt::ItemIsEditable);

    grid.setCurrentIndex(grid.model()->index(0, 1));
    QTest::keyClick(&grid, Qt::Key_F2);
    EXPECT_EQ(dialogs.texts(), QStringList{TResultGrid::readOnlyMessage()});
    EXPECT_EQ(grid.readOnlyMessage().toStdString(),
              "This result is read-only: only the rows of one table with a primary or unique key "
              "can be edited.");
    EXPECT_FALSE(change(0, 1, QStringLiteral("x")));
    EXPECT_EQ(labels(), (QStringList{"one", "two", "three"}));

    // A new result forgets the source table of the last one.
    ASSERT_TRUE(grid.setSourceTable(source({QStringLiteral("id")})));
    load();
    EXPECT_FALSE(grid.isEditable());
}

TEST_F(EditableGrid, AKeyThatMatchesNoRowOrTwoRowsChangesNothing) {
    // A "key" that is not unique: two rows are red.
    ASSERT_TRUE(grid.setSourceTable(source({QStringLiteral("color")})));
    EXPECT_FALSE(change(0, 1, QStringLiteral("changed")));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("The change was not saved: 2 rows of "
                                                 "[Bookshop].[dbo].[Shelf]] x] have this row's "
                                                 "key values."));
    EXPECT_EQ(grid.table()->value(0, 1), QVariant(QStringLiteral("one")));
    EXPECT_EQ(labels(), (QStringList{"one", "two", "three"}));

    // The row went away on the server after it was read.
    ASSERT_TRUE(grid.setSourceTable(source({QStringLiteral("id")})));
    session->execute(QStringLiteral("DELETE FROM dbo.[Shelf]] x] WHERE id = 2"));
    EXPECT_FALSE(change(1, 1, QStringLiteral("gone")));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("The change was not saved: no row of "
                                                 "[Bookshop].[dbo].[Shelf]] x] has this row's "
                                                 "key values any more."));
    EXPECT_EQ(grid.table()->value(1, 1), QVariant(QStringLiteral("two")));
    EXPECT_EQ(labels(), (QStringList{"one", "three"}));
}

// The SQL editor keeps the rows of every result set itself; the grid shows one at a time.
TEST_F(EditableGrid, ShowsATableOwnedElsewhereAndLetsGoOfIt) {
    ASSERT_TRUE(grid.setSourceTable(source({QStringLiteral("id")})));
    auto other = std::make_unique<TResultTable>();
    other->setColumns({QStringLiteral("id"), QStringLiteral("label")});
    other->appendRows({{3, QStringLiteral("three")}, {1, QStringLiteral("one")}});
    grid.setTable(other.get());
    EXPECT_EQ(grid.model(), other.get());
    EXPECT_EQ(grid.rowCount(), 2);
    // The source table belonged to the rows shown before.
    EXPECT_FALSE(grid.isEditable());
    ASSERT_TRUE(grid.setSourceTable(source({QStringLiteral("id")})));
    EXPECT_TRUE(change(1, 1, QStringLiteral("uno")));
    EXPECT_EQ(labels(), (QStringList{"uno", "two", "three"}));

    // A header click sorts the rows shown.
    grid.horizontalHeader()->setSectionsClickable(true);
    QTest::mouseClick(grid.horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(grid.horizontalHeader()->sectionViewportPosition(0) + 5, 5));
    EXPECT_EQ(other->value(0, 0), QVariant(1));

    // Gone while shown: the grid's own table (with the rows it was given) takes its place,
    // read-only.
    other.reset();
    EXPECT_EQ(grid.model(), grid.table());
    EXPECT_EQ(grid.rowCount(), 3);
    EXPECT_FALSE(grid.isEditable());
    grid.setColumns({QStringLiteral("a")});
    grid.appendRows({{1}});
    EXPECT_EQ(grid.rowCount(), 1);
}
