// The property pane frame against the sandbox: the selection read from the list at each refresh,
// the shared Script tab for every kind (one object in the editor, several in the Name/Script
// grid), the bracket option, the table script following the script options, and a cleared
// selection keeping what the pane shows.
#include "support/BrowserPaneFixture.h"

#include "app/Broadcast.h"
#include "app/vnApplication.h"
#include "browser/PaneGrid.h"
#include "browser/PropertyPane.h"
#include "browser/ScriptTab.h"
#include "core/Errors.h"
#include "core/SettingsKeys.h"
#include "server/Database.h"
#include "server/ObjectKinds.h"
#include "server/ServerObject.h"
#include "server/Table.h"
#include "server/script/ScriptFlags.h"
#include "widgets/SyntaxEditor.h"

#include <QItemSelectionModel>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace vorn::test {
namespace {

class PropertyPaneTest : public BrowserPaneTest {
protected:
    TPropertyPane* OpenPane(TDBNodeType kind) {
        auto* frame = qobject_cast<TPropertyPane*>(Open(kind));
        EXPECT_NE(frame, nullptr) << "kind " << int(kind) << " has no property pane";
        return frame;
    }
    // The first listed object of the kind that is not a system object.
    std::shared_ptr<ServerObject> FirstOf(TDBNodeType kind) const {
        for (const auto& object : KindInfoOfNode(kind)->members(*database, false))
            if (!object->SystemObject())
                return object;
        return nullptr;
    }
    // The object's creation script; the placeholder for a fixed role, which has none.
    static QString ExpectedScript(ServerObject& object) {
        try {
            return object.Script(4);
        } catch (const EOleException& error) {
            EXPECT_EQ(error.errorCode(), OleCode::NotApplicable);
            return QStringLiteral("<cannot script a fixed role>");
        }
    }
    static QString EditorText(TPropertyPane* frame) { return frame->ScriptTab()->Parser->text(); }
};

// Until their own panes come, the kinds with scripts show them on a Script tab of their own.
TEST_F(PropertyPaneTest, EveryScriptedKindShowsTheSelectedObjectsScript) {
    for (const TDBNodeType kind :
         {dnTable, dnView, dnStoredProc, dnUser, dnDefault, dnRule, dnRole, dnLogin, dnDatabase}) {
        SCOPED_TRACE(KindInfoOfNode(kind)->tabCaption);
        TPropertyPane* frame = OpenPane(kind);
        ASSERT_NE(frame, nullptr);
        ASSERT_NE(frame->ScriptTab(), nullptr);
        EXPECT_EQ(frame->PageControl()->tabText(frame->PageControl()->currentIndex()), "Script");
        const auto object = FirstOf(kind);
        ASSERT_NE(object, nullptr);
        Select({object->Name()});
        EXPECT_FALSE(EditorText(frame).isEmpty());
        EXPECT_EQ(EditorText(frame), ExpectedScript(*object));
        EXPECT_TRUE(frame->ScriptTab()->Parser->isVisibleTo(frame));
        EXPECT_FALSE(frame->ScriptTab()->grdScripts->isVisibleTo(frame));
    }
}

// A fixed role has no script: the tab says so instead of an error, alone and in the grid.
TEST_F(PropertyPaneTest, FixedRoleShowsThatItCannotBeScripted) {
    TPropertyPane* frame = OpenPane(dnRole);
    Select({"db_owner"});
    EXPECT_EQ(EditorText(frame), "<cannot script a fixed role>");
    EXPECT_TRUE(env.dialogs().shown().isEmpty());
    Select({"db_datareader"});
    TPaneGrid* grid = frame->ScriptTab()->grdScripts;
    ASSERT_EQ(grid->Table().rowCount(), 2);
    EXPECT_EQ(grid->Table().value(1, "Script").toString(), "<cannot script a fixed role>");
}

// Several objects: one grid row each, brackets kept even when the option removes them; one
// object alone: the brackets go.
TEST_F(PropertyPaneTest, SeveralObjectsKeepTheirBracketsAndOneLosesThem) {
    AppObject().Storage().Write(Settings::ExcludeBracketsInDdl, true);
    TPropertyPane* frame = OpenPane(dnTable);
    const auto tables = KindInfoOfNode(dnTable)->members(*database, false);
    ASSERT_GE(tables.size(), 2);
    Select({tables.at(1)->Name(), tables.at(0)->Name()});

    TPaneGrid* grid = frame->ScriptTab()->grdScripts;
    EXPECT_TRUE(grid->isVisibleTo(frame));
    EXPECT_FALSE(frame->ScriptTab()->Parser->isVisibleTo(frame));
    ASSERT_EQ(grid->Table().rowCount(), 2);
    for (int row = 0; row < 2; ++row) {
        const QString name = grid->Table().value(row, "Name").toString();
        const QString script = grid->Table().value(row, "Script").toString();
        const auto table = database->Tables().Item(name);
        ASSERT_NE(table, nullptr) << name.toStdString();
        EXPECT_EQ(script, table->Script(4));
        EXPECT_TRUE(script.contains('[')) << script.toStdString();
    }

    ClearSelection();
    Select({tables.at(0)->Name()});
    EXPECT_TRUE(frame->ScriptTab()->Parser->isVisibleTo(frame));
    EXPECT_FALSE(grid->isVisibleTo(frame));
    EXPECT_FALSE(EditorText(frame).isEmpty());
    EXPECT_FALSE(EditorText(frame).contains('[')) << EditorText(frame).toStdString();
}

// The list reporting an empty selection (a cleared list) leaves the pane as it was; the next
// selection is read afresh.
TEST_F(PropertyPaneTest, ClearingTheSelectionKeepsWhatThePaneShows) {
    TPropertyPane* frame = OpenPane(dnStoredProc);
    const auto procs = KindInfoOfNode(dnStoredProc)->members(*database, false);
    ASSERT_GE(procs.size(), 2);
    Select({procs.at(0)->Name()});
    const QString shown = EditorText(frame);
    ASSERT_FALSE(shown.isEmpty());

    ClearSelection();
    EXPECT_EQ(EditorText(frame), shown);
    ASSERT_EQ(frame->SelectedObjects.size(), 1);

    Select({procs.at(1)->Name()});
    EXPECT_EQ(EditorText(frame), procs.at(1)->Script(4));
}

// A single table follows the script options (stored, with no Script Options window open);
// several tables use the plain creation script.
TEST_F(PropertyPaneTest, OneTableFollowsTheStoredScriptOptions) {
    AppObject().Storage().Write(Settings::ScriptOptionSetting,
                                ScriptFlag::Default | ScriptFlag::Drops);
    TPropertyPane* frame = OpenPane(dnTable);
    const auto tables = KindInfoOfNode(dnTable)->members(*database, false);
    ASSERT_GE(tables.size(), 2);
    Select({tables.at(0)->Name()});
    EXPECT_EQ(EditorText(frame), tables.at(0)->Script(ScriptFlag::Default | ScriptFlag::Drops));
    EXPECT_TRUE(EditorText(frame).contains("DROP TABLE")) << EditorText(frame).toStdString();

    Select({tables.at(1)->Name()});
    TPaneGrid* grid = frame->ScriptTab()->grdScripts;
    ASSERT_EQ(grid->Table().rowCount(), 2);
    EXPECT_FALSE(grid->Table().value(0, "Script").toString().contains("DROP TABLE"));
}

// A notification of changed script options reloads the Script tab with what is stored now.
TEST_F(PropertyPaneTest, ScriptOptionsNotificationReloadsTheScriptTab) {
    TPropertyPane* frame = OpenPane(dnTable);
    const auto table = FirstOf(dnTable);
    Select({table->Name()});
    ASSERT_FALSE(EditorText(frame).contains("DROP TABLE"));

    AppObject().Storage().Write(Settings::ScriptOptionSetting,
                                ScriptFlag::Default | ScriptFlag::Drops);
    PostWindowMessage(frame, WindowMessage::ScriptOptionsChanged);
    EXPECT_FALSE(EditorText(frame).contains("DROP TABLE")) << "posted, not sent";
    ProcessPosted();
    EXPECT_TRUE(EditorText(frame).contains("DROP TABLE")) << EditorText(frame).toStdString();
}

// A grid action works through the selected rows in the order its pane asks for; an error ends
// the run with the rows before it done.
TEST(PropertyPaneRowsTest, GridActionsFollowTheSelectionOrderAndStopAtAnError) {
    TPaneGrid grid;
    grid.DefineFields({{QStringLiteral("Name"), TMemTable::FieldType::String}});
    grid.BeginLoad(1);
    grid.EndLoad({{"a"}, {"b"}, {"c"}, {"d"}});
    grid.selectionModel()->clearSelection();
    for (const int row : {2, 0, 3})
        grid.selectionModel()->select(grid.model()->index(row, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    auto names = [&grid](TPropertyPane::RowOrder order) {
        QStringList visited;
        TPropertyPane::ForSelectedRows(
            grid, order, [&](int row) { visited << grid.Table().value(row, "Name").toString(); });
        return visited;
    };
    EXPECT_EQ(names(TPropertyPane::RowOrder::AsSelected), QStringList({"c", "a", "d"}));
    EXPECT_EQ(names(TPropertyPane::RowOrder::LastFirst), QStringList({"d", "a", "c"}));

    QStringList done;
    EXPECT_THROW(
        TPropertyPane::ForSelectedRows(grid, TPropertyPane::RowOrder::AsSelected,
                                       [&](int row) {
                                           if (row == 0)
                                               throw EOleException("refused", 1);
                                           done << grid.Table().value(row, "Name").toString();
                                       }),
        EOleException);
    EXPECT_EQ(done, QStringList({"c"}));
}

} // namespace
} // namespace vorn::test
