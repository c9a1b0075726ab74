/*
 * Drives TDataGrid over a TMemTable with real mouse events through QTest. The Registrations
 * fixture builds a seven-field table of three rows, moves NumConnections to the front, shows the
 * grid, and provides helpers that click a row's Name cell or a field's header. Because sorting
 * reorders the table's own rows, the tests read names through table rows and find rows with
 * findRow after a sort. Tests cover column order and hidden fields, header sorting, selection
 * order, double-click, and committing an edit.
 */
#include "widgets/DataGrid.h"
#include "widgets/MemTable.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace vorn;
using FieldType = TMemTable::FieldType;

namespace {

// The registrations list: fields in table order, shown with "Active Connections" first.
struct Registrations {
    TMemTable table;
    TDataGrid grid;

    Registrations() {
        // The third argument is the caption shown in the header.
        table.addField(
            TMemTable::Field("AutoConnect", FieldType::Boolean, "Auto connect").asCheckBox());
        table.addField("Name", FieldType::String);
        table.addField("Server", FieldType::String);
        table.addField("User", FieldType::String);
        table.addField("LastConnect", FieldType::DateTime, "Last Connect");
        table.addField(TMemTable::Field("Data", FieldType::Reference).asHidden());
        table.addField("NumConnections", FieldType::Integer, "Active Connections");
        // The values follow field order. NumConnections is 0, 2 and 10, so numeric order differs
        // from text order, where "10" sorts before "2".
        table.appendRows({
            {false, "prod", "db1", "sa", {}, 1, 0},
            {true, "Dev", "db2", "dev", {}, 2, 2},
            {false, "archive", "db3", "sa", {}, 3, 10},
        });
        grid.setModel(&table);
        // Only NumConnections is named, and the other fields keep table order after it.
        grid.setColumnOrder({"NumConnections"});
        // The grid is sized and shown so that cells and header sections have positions to click.
        grid.resize(700, 300);
        grid.show();
    }

    QPoint cell(int row) const {
        // The click lands at the centre of the row's Name cell.
        return grid.visualRect(table.index(row, table.fieldIndex("Name"))).center();
    }
    void click(int row, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, modifiers, cell(row));
    }
    void clickHeader(const QString& field) {
        QHeaderView* header = grid.horizontalHeader();
        const int logical = table.fieldIndex(field);
        // The click lands 5 pixels inside the start of the field's header section, halfway down
        // the header.
        QTest::mouseClick(
            header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(logical) + 5, header->height() / 2));
    }
    // Names are returned in the order the rows are given.
    QStringList names(const QList<int>& rows) const {
        QStringList result;
        for (int row : rows)
            result.append(table.value(row, "Name").toString());
        return result;
    }
};

} // namespace

TEST(DataGrid, ColumnOrderAndHiddenFields) {
    Registrations r;
    // Setting the same table again must keep the column order and the hidden columns.
    r.grid.setModel(&r.table); // setting the same table again changes nothing
    EXPECT_EQ(r.grid.visibleColumnOrder(), QStringList({"NumConnections", "AutoConnect", "Name",
                                                        "Server", "User", "LastConnect"}));
    // Data is hidden, so visibleColumnOrder does not list it.
    EXPECT_TRUE(r.grid.isColumnHidden(r.table.fieldIndex("Data")));

    // A pane shows its hidden "Owner" column only while several objects are selected.
    r.table.setFieldVisible("Data", true);
    EXPECT_FALSE(r.grid.isColumnHidden(r.table.fieldIndex("Data")));
    r.table.setFieldVisible("Data", false);
    EXPECT_TRUE(r.grid.isColumnHidden(r.table.fieldIndex("Data")));

    // The view still follows the table's rows.
    r.table.appendRow({false, "backup"});
    // appendRow with only two values still adds a row, and the view shows it.
    EXPECT_EQ(r.grid.model()->rowCount(), 4);
    EXPECT_TRUE(r.grid.visualRect(r.table.index(3, 1)).isValid());
}

TEST(DataGrid, HeaderClickSortsAndSecondClickReverses) {
    Registrations r;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&r.grid));
    EXPECT_FALSE(r.grid.horizontalHeader()->isSortIndicatorShown());

    r.clickHeader("NumConnections");
    // Ascending by count: prod (0), Dev (2), archive (10).
    EXPECT_EQ(r.names({0, 1, 2}), QStringList({"prod", "Dev", "archive"})); // 0 < 2 < 10
    EXPECT_TRUE(r.grid.horizontalHeader()->isSortIndicatorShown());
    EXPECT_EQ(r.grid.horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);

    r.clickHeader("NumConnections");
    // A second click on the same header reverses the order.
    EXPECT_EQ(r.names({0, 1, 2}), QStringList({"archive", "Dev", "prod"}));
    EXPECT_EQ(r.grid.horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);

    r.clickHeader("Name");
    // archive comes before Dev, so letter case does not decide the order.
    EXPECT_EQ(r.names({0, 1, 2}), QStringList({"archive", "Dev", "prod"}));
    EXPECT_EQ(r.grid.sortColumn(), r.table.fieldIndex("Name"));
    EXPECT_EQ(r.grid.sortOrder(), Qt::AscendingOrder);

    r.table.appendRow({false, "backup"});
    // A new row clears the sort, which leaves no column sorted and no indicator shown.
    EXPECT_FALSE(r.grid.horizontalHeader()->isSortIndicatorShown());
    EXPECT_EQ(r.grid.sortColumn(), -1);
    r.clickHeader("Name"); // a fresh click sorts ascending again
    // backup sorts between archive and Dev.
    EXPECT_EQ(r.names({0, 1}), QStringList({"archive", "backup"}));
}

TEST(DataGrid, SelectedRowsFollowSelectionOrderThroughSorting) {
    Registrations r;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&r.grid));
    EXPECT_FALSE(r.grid.hasSelectedRows());

    // Ctrl-clicks add rows to the selection in the order they are clicked.
    r.click(2);
    r.click(0, Qt::ControlModifier);
    r.click(1, Qt::ControlModifier);
    // The selection order is click order (rows 2, 0, 1), not row order.
    EXPECT_EQ(r.names(r.grid.selectedRowsInOrder()), QStringList({"archive", "prod", "Dev"}));
    EXPECT_EQ(r.names(r.grid.selectedRowsReversed()), QStringList({"Dev", "prod", "archive"}));
    // The current row is the one clicked last.
    EXPECT_EQ(r.grid.currentRow(), 1);

    r.clickHeader("Name");
    // Sorting moves the rows, but the click order is kept.
    EXPECT_EQ(r.names(r.grid.selectedRowsInOrder()), QStringList({"archive", "prod", "Dev"}));

    // findRow is needed because sorting has moved the rows.
    r.click(r.table.findRow("Name", "prod"), Qt::ControlModifier); // deselects
    EXPECT_EQ(r.names(r.grid.selectedRowsInOrder()), QStringList({"archive", "Dev"}));

    r.table.deleteRow(r.table.findRow("Name", "archive"));
    // Deleting a selected row drops it from the selection.
    EXPECT_EQ(r.names(r.grid.selectedRowsInOrder()), QStringList({"Dev"}));

    // A plain click starts a new selection.
    r.click(r.table.findRow("Name", "prod"));
    EXPECT_EQ(r.names(r.grid.selectedRowsInOrder()), QStringList({"prod"}));
}

TEST(DataGrid, DoubleClickNamesTheRow) {
    Registrations r;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&r.grid));
    QSignalSpy spy(&r.grid, &TDataGrid::rowDoubleClicked);
    // A real double click is a press and release followed by the double-click event.
    r.click(1);
    QTest::mouseDClick(r.grid.viewport(), Qt::LeftButton, {}, r.cell(1));
    ASSERT_EQ(spy.count(), 1);
    // The signal's first argument is the table row, here 1.
    EXPECT_EQ(spy.at(0).at(0).toInt(), 1);
}

TEST(DataGrid, PostEditWritesTheValueBeingTypedWithinTheFieldSize) {
    TMemTable table;
    table.addField(TMemTable::Field("Name").withSize(50));
    // Only Value is editable, and it holds at most 5 characters.
    table.addField(TMemTable::Field("Value").asEditable().withSize(5));
    // Value is left unset, so it reads as invalid.
    table.appendRow({"@id"});
    TDataGrid grid;
    grid.setModel(&table);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));

    const QModelIndex value = table.index(0, 1);
    grid.setCurrentIndex(value);
    grid.edit(value);
    auto* editor = qobject_cast<QLineEdit*>(grid.indexWidget(value));
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "1234567");
    // Typing alone does not write to the table.
    EXPECT_FALSE(table.value(0, "Value").isValid());
    grid.postEdit();
    // Of the seven characters typed, "1234567", only the first five, "12345", are stored, and the
    // editor is closed.
    EXPECT_EQ(table.value(0, "Value"), QVariant("12345"));
    EXPECT_EQ(grid.indexWidget(value), nullptr);

    grid.edit(table.index(0, 0)); // read-only: no editor opens
    EXPECT_EQ(grid.indexWidget(table.index(0, 0)), nullptr);
}
