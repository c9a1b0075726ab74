// The read-only panes of user and system datatypes, filegroups, log files and full-text
// catalogs against the sandbox's sample database: their rows, the name columns shown only for
// several objects, tabs loaded only when active and from the selection at that moment.
#include "support/BrowserPaneFixture.h"

#include "browser/PaneGrid.h"
#include "browser/PropertyPane.h"
#include "browser/ScriptTab.h"
#include "server/Database.h"
#include "server/LogFile.h"
#include "server/UserDefinedDatatype.h"
#include "widgets/SyntaxEditor.h"

#include <QTabWidget>
#include <gtest/gtest.h>

namespace vorn::test {
namespace {

// Helpers that open a pane and read its grids through the underlying tables, which are not the
// views.
class SimplePanesTest : public BrowserPaneTest {
protected:
    // Uses EXPECT because the helper returns a value and gtest's ASSERT macros need a void
    // function. Callers assert on the result themselves.
    TPropertyPane* OpenPane(TDBNodeType kind) {
        auto* frame = qobject_cast<TPropertyPane*>(Open(kind));
        EXPECT_NE(frame, nullptr);
        return frame;
    }
    // Tabs are addressed by index. A tab whose widget is not a TPaneGrid, such as a Script tab,
    // yields null.
    static TPaneGrid* Grid(TPropertyPane* frame, int tab) {
        return qobject_cast<TPaneGrid*>(frame->PageControl()->widget(tab));
    }
    static QStringList Tabs(TPropertyPane* frame) {
        QStringList tabs;
        for (int i = 0; i < frame->PageControl()->count(); ++i)
            tabs << frame->PageControl()->tabText(i);
        return tabs;
    }
    // Values come in the table's row order, which the tests compare with selection order.
    static QStringList Column(TPaneGrid* grid, const char* field) {
        QStringList values;
        for (int row = 0; row < grid->Table().rowCount(); ++row)
            values << grid->Table().value(row, field).toString();
        return values;
    }
    // Assumes the view column of a field has the same number as the field's index in the table.
    static bool Shown(TPaneGrid* grid, const char* field) {
        return !grid->isColumnHidden(grid->Table().fieldIndex(field));
    }
};

TEST_F(SimplePanesTest, EachKindHasItsTabsWithPropertiesFirst) {
    const QList<std::pair<TDBNodeType, QStringList>> cases = {
        {dnUserDatatype, {"Properties", "Columns", "Script"}},
        {dnSystemDatatype, {"Properties"}},
        {dnFileGroup, {"Properties", "Files", "Objects"}},
        {dnLogFile, {"Properties"}},
        {dnFullText, {"Properties"}},
    };
    // A fresh pane is opened for each kind.
    for (const auto& [kind, tabs] : cases) {
        TPropertyPane* frame = OpenPane(kind);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(Tabs(frame), tabs);
        // Index 0 is the Properties tab, which must be the one active on opening.
        EXPECT_EQ(frame->PageControl()->currentIndex(), 0);
    }
}

// A type with bindings and one without; the name columns appear with the second object and go
// with it again.
TEST_F(SimplePanesTest, UserDatatypePropertiesShowNamesOnlyForSeveral) {
    TPropertyPane* frame = OpenPane(dnUserDatatype);
    TPaneGrid* grid = Grid(frame, 0);
    // With a single object selected, the Owner and Datatype name columns stay hidden.
    Select({"money_amount"});
    ASSERT_EQ(grid->Table().rowCount(), 1);
    EXPECT_FALSE(Shown(grid, "Owner"));
    EXPECT_FALSE(Shown(grid, "Datatype"));
    EXPECT_EQ(grid->Table().value(0, "BaseType").toString(), "money");
    // Precision and scale share one cell in the form "precision, scale", giving "19, 4" here.
    EXPECT_EQ(grid->Table().value(0, "PrecisionScale").toString(), "19, 4");
    EXPECT_EQ(grid->Table().value(0, "Default").toString(), "DefaultZero");
    EXPECT_EQ(grid->Table().value(0, "Rule").toString(), "PositiveAmount");

    // Select adds to the current selection, which is why two rows follow.
    Select({"isbn_code"});
    ASSERT_EQ(grid->Table().rowCount(), 2);
    EXPECT_TRUE(Shown(grid, "Owner"));
    EXPECT_TRUE(Shown(grid, "Datatype"));
    // Rows follow the order of selection, not alphabetical order.
    EXPECT_EQ(Column(grid, "Datatype"), QStringList({"money_amount", "isbn_code"}));
    EXPECT_EQ(grid->Table().value(1, "Length").toInt(), 17);
    // A type with no default or rule shows empty strings, not a null value.
    EXPECT_EQ(grid->Table().value(1, "Default").toString(), "");
    EXPECT_EQ(grid->Table().value(1, "Rule").toString(), "");
    EXPECT_FALSE(grid->Table().value(1, "Nulls").toBool());

    // After the selection is cleared and one type is chosen again, the name columns must hide once
    // more.
    ClearSelection();
    Select({"isbn_code"});
    EXPECT_FALSE(Shown(grid, "Datatype"));
}

// Only the active tab is loaded; a tab that becomes active loads from the tree's selection at
// that moment, even one the pane was not told about.
TEST_F(SimplePanesTest, TabChangeLoadsFromTheCurrentSelection) {
    TPropertyPane* frame = OpenPane(dnUserDatatype);
    TPaneGrid* columns = Grid(frame, 1);
    Select({"isbn_code"});
    // The Columns tab is inactive, so the selection leaves it unloaded.
    EXPECT_EQ(columns->Table().rowCount(), 0) << "an inactive tab waits until it is shown";

    frame->PageControl()->setCurrentIndex(1);
    EXPECT_EQ(Column(columns, "Column"), QStringList({"ISBN"}));
    EXPECT_EQ(Column(columns, "Table"), QStringList({"Books"}));
    // The DTName column stays hidden while only one type is selected.
    EXPECT_FALSE(Shown(columns, "DTName"));

    // With signals blocked, the pane is never told about phone_number and can learn of it only by
    // reading the tree.
    tree()->blockSignals(true);
    Select({"phone_number"});
    tree()->blockSignals(false);
    frame->PageControl()->setCurrentIndex(0);
    // Reactivating Properties shows both types, which proves the tab reloads from the tree's
    // current selection rather than from its last notification.
    EXPECT_EQ(Column(Grid(frame, 0), "Datatype"), QStringList({"isbn_code", "phone_number"}));
    frame->PageControl()->setCurrentIndex(1);
    EXPECT_TRUE(Shown(columns, "DTName"));
    // There are several columns in all. The first belongs to isbn_code and the last to
    // phone_number, so rows are grouped in selection order.
    EXPECT_GT(columns->Table().rowCount(), 1);
    EXPECT_EQ(Column(columns, "DTName").first(), "isbn_code");
    EXPECT_EQ(Column(columns, "DTName").last(), "phone_number");

    frame->PageControl()->setCurrentIndex(2);
    // Two selected types put the Script tab into grid mode.
    EXPECT_FALSE(frame->ScriptTab()->grdScripts->isHidden());
    EXPECT_EQ(frame->ScriptTab()->grdScripts->Table().rowCount(), 2);
}

TEST_F(SimplePanesTest, FileGroupListsItsFilesAndObjects) {
    TPropertyPane* frame = OpenPane(dnFileGroup);
    Select({"PRIMARY"});
    TPaneGrid* properties = Grid(frame, 0);
    ASSERT_EQ(properties->Table().rowCount(), 1);
    // PRIMARY is the default filegroup, is writable and has size 12.
    EXPECT_TRUE(properties->Table().value(0, "Default").toBool());
    EXPECT_FALSE(properties->Table().value(0, "ReadOnly").toBool());
    EXPECT_EQ(properties->Table().value(0, "Size").toInt(), 12);

    frame->PageControl()->setCurrentIndex(1);
    // The Files tab lists the file named after the database and its _Data2 file.
    EXPECT_EQ(Column(Grid(frame, 1), "File"),
              QStringList({database->Name(), database->Name() + "_Data2"}));
    Select({"ARCHIVE"});
    // ARCHIVE's file is appended after PRIMARY's two files, and a second filegroup makes the
    // FileGroup column visible.
    EXPECT_EQ(Column(Grid(frame, 1), "FileGroup"), QStringList({"PRIMARY", "PRIMARY", "ARCHIVE"}));
    EXPECT_TRUE(Shown(Grid(frame, 1), "FileGroup"));

    frame->PageControl()->setCurrentIndex(2);
    // Either an owner-qualified or a bare object name is accepted.
    EXPECT_TRUE(Column(Grid(frame, 2), "Object").contains("dbo.Books") ||
                Column(Grid(frame, 2), "Object").contains("Books"))
        << Column(Grid(frame, 2), "Object").join(", ").toStdString();
}

TEST_F(SimplePanesTest, LogSystemTypeAndCatalogPanesShowTheirObjects) {
    TPropertyPane* frame = OpenPane(dnLogFile);
    const QString log = database->Name() + "_Log";
    Select({log});
    TPaneGrid* grid = Grid(frame, 0);
    ASSERT_EQ(grid->Table().rowCount(), 1);
    // The physical file name ends with the log's logical name plus ".ldf".
    EXPECT_TRUE(grid->Table().value(0, "PhysName").toString().endsWith(log + ".ldf"));
    EXPECT_EQ(grid->Table().value(0, "Size").toInt(), 6);
    EXPECT_EQ(grid->Table().value(0, "MaxSize").toInt(), 500);
    // A log file without a maximum shows an empty cell, not the server's -1.
    auto unlimited = std::make_shared<LogFile>();
    // Only the name is set, so the maximum size is left at whatever LogFile starts with.
    unlimited->SetName(database->Name() + "_Log2");
    database->GetTransactionLog().LogFiles().Add(unlimited);
    // The pane is opened again so its list includes the added log file.
    frame = OpenPane(dnLogFile);
    Select({database->Name() + "_Log2"});
    grid = Grid(frame, 0);
    ASSERT_EQ(grid->Table().rowCount(), 1);
    EXPECT_TRUE(grid->Table().value(0, "MaxSize").isNull())
        << grid->Table().value(0, "MaxSize").toString().toStdString();

    frame = OpenPane(dnSystemDatatype);
    // Row 0 is varchar, which is variable-length, takes a length and is not numeric. Row 1 is
    // decimal, which is numeric and can be an identity.
    Select({"varchar", "decimal"});
    grid = Grid(frame, 0);
    EXPECT_EQ(Column(grid, "Datatype"), QStringList({"varchar", "decimal"}));
    EXPECT_TRUE(grid->Table().value(0, "VariableLength").toBool());
    EXPECT_TRUE(grid->Table().value(0, "Lengthable").toBool());
    EXPECT_FALSE(grid->Table().value(0, "Numeric").toBool());
    EXPECT_TRUE(grid->Table().value(1, "Numeric").toBool());
    EXPECT_TRUE(grid->Table().value(1, "Identity").toBool());

    frame = OpenPane(dnFullText);
    Select({"BookCatalog"});
    grid = Grid(frame, 0);
    // Only the end of the root path is checked.
    EXPECT_EQ(Column(grid, "RootPath").value(0).endsWith("FTData/BookCatalog"), true);
}

} // namespace
} // namespace vorn::test
