// The object list control: what it lists per kind, sorting, system objects, the owner filter,
// and the live objects of a selection.
#include "BrowserFixture.h"

#include "core/SettingsKeys.h"
#include "server/Database.h"
#include "server/ServerObject.h"
#include "server/Table.h"

#include <QHeaderView>
#include <gtest/gtest.h>

namespace vorn::test {
namespace {

// With the stored defaults the table list must hold no system rows. Once both options are written
// and the list is refreshed, system rows must appear in red while every other row keeps no
// foreground of its own.
TEST_F(BrowserTest, SystemObjectsAreHiddenOrColouredAsTheOptionsSay) {
    TDataBrowserForm* browser = OpenBrowser();
    TDMOListForm* tables = Pane(browser, dnTable);
    TDMOListForm* roles = Pane(browser, dnRole);
    tables->RefreshList();
    roles->RefreshList();
    // The model pointer is taken once and used again after the second RefreshList, so the test
    // relies on a refresh keeping the same model object.
    const auto* model = tables->Tree()->Model();
    for (const auto& row : model->AllRows())
        EXPECT_FALSE(row.isSystem) << row.name.toStdString();
    // Roles have no system flag: the fixed roles are listed whatever the setting.
    EXPECT_TRUE(Names(roles->Tree()).contains("db_owner"));

    // Both options are written before the next RefreshList, which is where the list is expected to
    // read them.
    AppObject().Storage().Write(Settings::IncludeSysObjects, true);
    AppObject().Storage().Write(Settings::ColorSysObjects, true);
    tables->RefreshList();
    int system = 0;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        // VisibleRow(row) and index(row, 0) use the same row number, so the flag and the colour
        // come from one displayed row.
        if (model->VisibleRow(row).isSystem) {
            ++system;
            EXPECT_EQ(index.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        } else {
            // An invalid ForegroundRole means the view falls back to its palette colour.
            EXPECT_FALSE(index.data(Qt::ForegroundRole).isValid());
        }
    }
    // This keeps the loop from passing when no system row is listed at all.
    EXPECT_GT(system, 0);
}

TEST_F(BrowserTest, HeaderClicksSortAscendingThenDescendingAndANewColumnAscending) {
    TDataBrowserForm* browser = OpenBrowser();
    TDMOVirtualStringTree* tree = Pane(browser, dnTable)->Tree();
    // Compares the shown texts with a case-insensitive stable sort of themselves. Equal texts,
    // such as several "dbo" owners in column 1, compare neither less nor greater, so any order
    // among them passes.
    const auto sortedBy = [&](int column, bool ascending) {
        QStringList texts = Names(tree, column);
        QStringList expected = texts;
        std::stable_sort(expected.begin(), expected.end(), [&](const QString& a, const QString& b) {
            const int c = QString::compare(a, b, Qt::CaseInsensitive);
            // Swapping the comparison to c > 0 gives a valid descending order.
            return ascending ? c < 0 : c > 0;
        });
        return texts == expected;
    };
    emit tree->header()->sectionClicked(0);
    EXPECT_TRUE(sortedBy(0, true));
    emit tree->header()->sectionClicked(0);
    EXPECT_TRUE(sortedBy(0, false));
    // Clicking a new column after a descending sort must start ascending again.
    emit tree->header()->sectionClicked(1);
    EXPECT_TRUE(sortedBy(1, true));
    EXPECT_EQ(Names(tree, 1).first(), "dbo");
    EXPECT_EQ(Names(tree, 1).last(), "sales");
}

TEST_F(BrowserTest, OwnerFilterOfAnUnknownOwnerShowsNothingAndKindsWithoutOwnersShowNoHeader) {
    TDataBrowserForm* browser = OpenBrowser();
    TDMOVirtualStringTree* tree = Pane(browser, dnTable)->Tree();
    // The full count is kept so ClearOwnerFilter can be checked to bring back every row.
    const int all = tree->model()->rowCount();
    tree->FilterByOwner("nobody");
    EXPECT_EQ(tree->model()->rowCount(), 0);
    // Hidden rows still count among the owners.
    EXPECT_EQ(tree->GetOwners(), QStringList({"dbo", "sales"}));
    tree->ClearOwnerFilter();
    EXPECT_EQ(tree->model()->rowCount(), all);

    TDMOListForm* users = Pane(browser, dnUser);
    users->RefreshList();
    // Users have no owner column, so the header stays hidden even when it is asked to show.
    EXPECT_TRUE(users->Tree()->isHeaderHidden());
    users->Tree()->SetHeaderVisible(true);
    EXPECT_TRUE(users->Tree()->isHeaderHidden());
    // The pattern ".+" keeps only non-empty texts, so an empty result means every owner cell is
    // blank.
    EXPECT_TRUE(Names(users->Tree(), 1).filter(QRegularExpression(".+")).isEmpty());
    // OwnerNames holds one blank entry rather than being empty.
    EXPECT_EQ(users->OwnerNames, QStringList({""}));
}

TEST_F(BrowserTest, SelectedRowsGiveTheLiveObjectsInSelectionOrder) {
    TDataBrowserForm* browser = OpenBrowser();
    TDMOVirtualStringTree* tree = Pane(browser, dnTable)->Tree();
    // Sorting moves the rows before the selection, so the objects must be found by name, not by
    // row position.
    emit tree->header()->sectionClicked(0); // positions change; the objects follow the names
    // The selection order is deliberately not alphabetical.
    Select(tree, {"Stores", "Promotions", "Books"});
    QList<std::shared_ptr<ServerObject>> objects;
    tree->GetSelectedObjects(objects);
    ASSERT_EQ(objects.size(), 3);
    EXPECT_EQ(objects[0]->Name(), "Stores");
    EXPECT_EQ(objects[1]->Name(), "Promotions");
    EXPECT_EQ(objects[1]->Owner(), "sales");
    EXPECT_EQ(objects[2]->Name(), "Books");
    // A pointer comparison: the returned object must be the very one held in the database's Tables
    // collection for Books owned by dbo.
    EXPECT_EQ(objects[2].get(),
              static_cast<ServerObject*>(browser->Database()->Tables().Find("Books", "dbo").get()));

    // Log files are fetched by their place in the collection.
    TDMOListForm* logs = Pane(browser, dnLogFile);
    logs->RefreshList();
    ASSERT_GT(logs->Tree()->model()->rowCount(), 0);
    Select(logs->Tree(), {Names(logs->Tree()).first()});
    // The objects list still holds three entries here. Getting size 1 back shows that
    // GetSelectedObjects replaces the list's contents instead of appending to them.
    logs->Tree()->GetSelectedObjects(objects);
    ASSERT_EQ(objects.size(), 1);
    EXPECT_EQ(objects[0]->Name(), Names(logs->Tree()).first());

    // Without a database the rows stay as they are.
    tree->SetDatabase(nullptr);
    const QStringList before = Names(tree);
    // With no database the refresh must leave the names that were shown before.
    tree->RefreshNodes();
    EXPECT_EQ(Names(tree), before);
}

} // namespace
} // namespace vorn::test
