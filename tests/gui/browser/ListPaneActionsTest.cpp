// The list panes' actions against the sandbox: their confirmations, their refusals, what they
// change on the server, and the dialogs they open.
#include "BrowserFixture.h"

#include "app/ObjectDialogs.h"
#include "app/PwdForm.h"
#include "browser/AlterFileGroupForm.h"
#include "browser/FillFactorForm.h"
#include "browser/ShrinkLogFilesForm.h"
#include "browser/TablePrivsForm.h"
#include "server/Database.h"
#include "server/FileGroup.h"
#include "server/Index.h"
#include "server/Login.h"
#include "server/Table.h"
#include "server/User.h"
#include "widgets/SuperEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>
#include <gtest/gtest.h>

namespace vorn::test {
namespace {

// Each test gets one browser, opened in the constructor; Show turns to a kind's tab, which fills
// it, and returns that tab's list pane.
class ListPaneTest : public BrowserTest {
protected:
    // The base constructor runs before this initializer, so the child area and current connection
    // exist when the browser opens.
    ListPaneTest()
        : browser(OpenBrowser()) {}
    TDMOListForm* Show(TDBNodeType kind) {
        browser->ShowKind(kind);
        return Pane(browser, kind);
    }
    TDataBrowserForm* browser;
};

TEST_F(ListPaneTest, DropAsksAfterCollectingOrFirstAsEachPaneDoes) {
    TDMOListForm* tables = Show(dnTable);
    // Nothing selected: no question.
    Trigger(tables, "&Drop table");
    EXPECT_TRUE(env.dialogs().texts().isEmpty());

    Select(tables->Tree(), {"Stock", "Promotions"});
    // The scripted reply to the coming question; No leaves both tables in place.
    env.dialogs().answer(QMessageBox::No);
    Trigger(tables, "&Drop table");
    EXPECT_EQ(env.dialogs().texts(), QStringList({"Drop selected tables?"}));
    // The question defaults to No, the button a plain Enter would press.
    EXPECT_EQ(env.dialogs().shown().last().defaultButton, QMessageBox::No);
    EXPECT_TRUE(Names(tables->Tree()).contains("Stock"));

    env.dialogs().answer(QMessageBox::Yes);
    Trigger(tables, "&Drop table");
    EXPECT_FALSE(Names(tables->Tree()).contains("Stock"));
    EXPECT_FALSE(Names(tables->Tree()).contains("Promotions"));
    // The drop is checked on the database model as well as in the list.
    EXPECT_FALSE(browser->Database()->Tables().Find("Stock", "dbo"));

    // Panes that ask first ask with nothing selected too, then do nothing.
    env.dialogs().clear();
    TDMOListForm* logins = Show(dnLogin);
    const int count = logins->Tree()->model()->rowCount();
    Trigger(logins, "&Drop Logins");
    EXPECT_EQ(env.dialogs().texts(), QStringList({"Drop selected logins?"}));
    EXPECT_EQ(logins->Tree()->model()->rowCount(), count);
    Trigger(Show(dnRole), "&Drop Role");
    Trigger(Show(dnUserDatatype), "&Drop Datatypes");
    Trigger(Show(dnDatabase), "&Drop Database");
    // mid(1) skips the logins question; each of the three other panes asks once though nothing is
    // selected.
    EXPECT_EQ(env.dialogs().texts().mid(1),
              QStringList({"Drop selected roles?", "Drop selected datatypes?",
                           "Drop selected databases?"}));
}

TEST_F(ListPaneTest, CopyScriptsPutsEachScriptOnTheClipboardAndRulesScriptAsRules) {
    // A known text shows the clipboard is untouched when nothing is selected.
    QApplication::clipboard()->setText("before");
    TDMOListForm* tables = Show(dnTable);
    Trigger(tables, "Copy &scripts to clipboard");
    EXPECT_TRUE(env.dialogs().texts().isEmpty());
    EXPECT_EQ(QApplication::clipboard()->text(), "before");

    Select(tables->Tree(), {"Stores", "Books"});
    Trigger(tables, "Copy &scripts to clipboard");
    EXPECT_EQ(env.dialogs().lastText(), "Script copied to the clipboard");
    const QString text = QApplication::clipboard()->text();
    // Scripts follow selection order, Stores then Books, with no carriage returns and a final
    // newline.
    EXPECT_LT(text.indexOf("[Stores]"), text.indexOf("[Books]"));
    EXPECT_FALSE(text.contains('\r'));
    EXPECT_TRUE(text.endsWith('\n'));

    TDMOListForm* rules = Show(dnRule);
    Select(rules->Tree(), {"RatingRange"});
    Trigger(rules, "Copy &scripts to clipboard");
    EXPECT_TRUE(QApplication::clipboard()->text().contains("CREATE RULE"));
}

TEST_F(ListPaneTest, RebuildIndexesSaysSoOnlyAfterTheFillFactorWasConfirmed) {
    TDMOListForm* tables = Show(dnTable);
    Trigger(tables, "&Rebuild indexes"); // nothing selected: nothing asked
    EXPECT_TRUE(env.dialogs().texts().isEmpty());
    Select(tables->Tree(), {"Books"});

    // Rejecting the fill factor dialog ends the action after the question, so no "Indexes rebuilt"
    // message follows.
    env.dialogs().onDialog([](QDialog&) { return QDialog::Rejected; });
    Trigger(tables, "&Rebuild indexes");
    EXPECT_EQ(env.dialogs().texts(), QStringList({"Rebuild all indexes on selected tables?"}));
    EXPECT_EQ(env.dialogs().dialogs(), QStringList({"vorn::TFillFactorForm"}));

    // Out of range is refused in the dialog, which stays open with the value typed.
    env.dialogs().onDialog([this](QDialog& dialog) {
        auto& form = dynamic_cast<TFillFactorForm&>(dialog);
        // The dialog opens with fill factor 0 and the density box off while the existing fill
        // factor is used.
        EXPECT_EQ(form.FillFactor(), 0);
        EXPECT_FALSE(form.seDensity->isEnabled());
        form.chkUseExisting->setChecked(false);
        // Both values just outside 1 to 100 are refused: accept shows the message and result()
        // stays 0, Rejected, so the dialog does not close.
        for (const int wrong : {0, 101}) {
            form.seDensity->setValue(wrong);
            form.accept();
            EXPECT_EQ(env.dialogs().lastText(), "Index storage density must be between 1 and 100");
            EXPECT_EQ(form.result(), 0);
        }
        // 70 is accepted and returned as the result; the action then gives every index of Books
        // that fill factor.
        form.seDensity->setValue(70);
        form.accept();
        return form.result();
    });
    Trigger(tables, "&Rebuild indexes");
    EXPECT_EQ(env.dialogs().lastText(), "Indexes rebuilt");
    const auto books = browser->Database()->Tables().Item("Books", "dbo");
    for (const auto& index : books->Indexes())
        EXPECT_EQ(index->FillFactor(), 70) << index->Name().toStdString();
}

TEST_F(ListPaneTest, TruncateCheckAndCompileWorkOnTheSelectionOnly) {
    TDMOListForm* tables = Show(dnTable);
    // With nothing selected none of the four shows a message or opens a dialog.
    for (const char* action :
         {"&Truncate tables", "Chec&k table", "Co&mpile dependencies", "Edit &privileges"})
        Trigger(tables, action);
    EXPECT_TRUE(env.dialogs().texts().isEmpty());
    EXPECT_TRUE(env.dialogs().dialogs().isEmpty());

    Select(tables->Tree(), {"Stock"});
    Trigger(tables, "Chec&k table");
    Trigger(tables, "Co&mpile dependencies");
    EXPECT_EQ(env.dialogs().texts(),
              QStringList({"Results of CHECKTABLE copied to clipboard",
                           "Dependencies will now be recompiled prior to their next execution"}));

    env.dialogs().clear();
    env.dialogs().answer(QMessageBox::No);
    Trigger(tables, "&Truncate tables");
    EXPECT_EQ(env.dialogs().texts(), QStringList({"Truncate selected tables?"}));
    const auto stock = browser->Database()->Tables().Item("Stock", "dbo");
    // CheckTable's text reports the row count; before the confirmed truncate it is not zero.
    EXPECT_FALSE(stock->CheckTable().contains("There are 0 rows"));
    env.dialogs().answer(QMessageBox::Yes);
    Trigger(tables, "&Truncate tables");
    EXPECT_TRUE(stock->CheckTable().contains("There are 0 rows"));
}

TEST_F(ListPaneTest, PrivilegesShowYesNoPerPrincipalUsersFirst) {
    TDMOListForm* tables = Show(dnTable);
    Select(tables->Tree(), {"Orders"});
    QStringList principals;
    QStringList sales;
    QStringList rolesOnly;
    // The grid is read twice, before and after switching to roles only, so the second pass shows
    // which rows the switch removed.
    env.dialogs().onDialog([&](QDialog& dialog) {
        auto& form = dynamic_cast<TTablePrivsForm&>(dialog);
        QTableWidget* grid = form.Grid;
        for (int row = 0; row < grid->rowCount(); ++row) {
            principals << grid->item(row, 0)->text();
            if (grid->item(row, 0)->text() == "Sales")
                for (int c = 1; c < grid->columnCount(); ++c) {
                    sales << grid->item(row, c)->text();
                    // Each granted cell is aqua and each denied one is not.
                    const bool aqua =
                        grid->item(row, c)->background().color() == QColor(0, 255, 255);
                    EXPECT_EQ(aqua, grid->item(row, c)->text() == "Yes");
                }
        }
        form.rbRoles->setChecked(true);
        for (int row = 0; row < grid->rowCount(); ++row)
            rolesOnly << grid->item(row, 0)->text();
        return QDialog::Rejected;
    });
    Trigger(tables, "Edit &privileges");
    // Select, Delete, Insert, Update, Refs.
    EXPECT_EQ(sales, QStringList({"Yes", "No", "Yes", "Yes", "No"}));
    const auto users = browser->Database()->Users().Count();
    // Users are listed before roles.
    EXPECT_LT(principals.indexOf("clerk"), principals.indexOf("Sales"));
    // The roles-only view keeps exactly the rows that are not users.
    EXPECT_EQ(principals.size() - users, rolesOnly.size());
    EXPECT_TRUE(rolesOnly.contains("Sales"));
    EXPECT_FALSE(rolesOnly.contains("clerk"));
}

TEST_F(ListPaneTest, ShrinkNeedsAFocusedRowAndRefusesASizeThatIsNoNumber) {
    TDMOListForm* logs = Show(dnLogFile);
    QAction* shrink = logs->ActionByCaption("&Shrink Log File");
    ASSERT_TRUE(shrink);
    // Shrink stays off until a row is focused.
    EXPECT_FALSE(shrink->isEnabled());
    Select(logs->Tree(), {Names(logs->Tree()).first()});
    EXPECT_TRUE(shrink->isEnabled());

    int sizeGiven = 0;
    env.dialogs().onDialog([&](QDialog& dialog) {
        auto& form = dynamic_cast<TShrinkLogFilesForm&>(dialog);
        // The size box is enabled only with the size option; accepting with it empty is refused
        // with a prompt and the dialog stays open.
        EXPECT_FALSE(form.edSize->isEnabled());
        form.rbSize->setChecked(true);
        EXPECT_TRUE(form.edSize->isEnabled());
        form.accept();
        EXPECT_EQ(form.result(), 0);
        EXPECT_TRUE(env.dialogs().lastText().startsWith("Enter the size to shrink to"));
        form.edSize->setText("2");
        // Method index 2 changes the explanation label; after accepting with "2", NewSize reads 2.
        form.cbMethod->setCurrentIndex(2);
        EXPECT_TRUE(form.lblMethod->text().startsWith("Data distribution is not affected."));
        form.accept();
        sizeGiven = form.NewSize();
        return form.result();
    });
    int refills = 0;
    // One model reset shows the log list is refilled once after the shrink.
    QObject::connect(logs->Tree()->model(), &QAbstractItemModel::modelReset, [&] { ++refills; });
    logs->ActionByCaption("&Shrink Log File")->trigger();
    EXPECT_EQ(sizeGiven, 2);
    EXPECT_EQ(refills, 1);
}

TEST_F(ListPaneTest, FilegroupsAreCheckedAndAltered) {
    TDMOListForm* groups = Show(dnFileGroup);
    Select(groups->Tree(), {"PRIMARY"});
    Trigger(groups, "C&heck Filegroup");
    EXPECT_TRUE(env.dialogs().lastText().contains("0 allocation errors and 0 consistency errors"));

    env.dialogs().onDialog([](QDialog& dialog) {
        auto& form = dynamic_cast<TAlterFileGroupForm&>(dialog);
        // PRIMARY opens as the default, writable filegroup.
        EXPECT_TRUE(form.chkDefault->isChecked());
        EXPECT_FALSE(form.chkReadOnly->isChecked());
        return QDialog::Rejected;
    });
    Trigger(groups, "&Alter Filegroup");
    // dialogs() records the class name of each dialog opened.
    EXPECT_EQ(env.dialogs().dialogs(), QStringList({"vorn::TAlterFileGroupForm"}));
}

TEST_F(ListPaneTest, ChangePasswordOnlyForServerLogins) {
    TDMOListForm* logins = Show(dnLogin);
    Select(logins->Tree(), {"READER"});
    // READER gets the refusal message and no dialog; the password dialog opens only for clerk
    // below.
    Trigger(logins, "Change &Password");
    EXPECT_EQ(env.dialogs().lastText(),
              "Password can only be changed for SQL Server Authentication account");
    EXPECT_TRUE(env.dialogs().dialogs().isEmpty());

    Select(logins->Tree(), {"clerk"});
    QString user;
    env.dialogs().onDialog([&](QDialog& dialog) {
        auto& form = dynamic_cast<TPwdForm&>(dialog);
        user = form.User();
        return QDialog::Rejected;
    });
    Trigger(logins, "Change &Password");
    EXPECT_EQ(user, "clerk");
}

TEST_F(ListPaneTest, CreateActionsOpenTheRegisteredDialogWithTheOwnerTheyPropose) {
    Trigger(Show(dnTable), "&Create table");
    // With no Table dialog registered the action only says it is unavailable.
    EXPECT_EQ(env.dialogs().lastText(), "Table dialog is not available in this version.");
    // Exporting with no view selected adds no second message.
    Trigger(Show(dnView), "E&xport Data"); // nothing selected: nothing to export
    EXPECT_EQ(env.dialogs().texts().size(), 1);

    QStringList owners;
    // Records the proposed owner and checks the request carries the browser's database.
    const auto record = [&](const ObjectDialogRequest& request) {
        owners << request.owner;
        EXPECT_EQ(request.database, browser->Database());
        return false;
    };
    // The routines in place before are kept and put back at the end, so later tests get the usual
    // dialogs.
    const ObjectDialogRoutine table = RegisterObjectDialog("Table", record);
    const ObjectDialogRoutine rule = RegisterObjectDialog("Rule", record);
    // Tables: the first selected table's owner, else dbo.
    TDMOListForm* tables = Show(dnTable);
    // With no selection dbo is proposed; with Promotions first in the selection, its owner sales.
    Trigger(tables, "&Create table");
    Select(tables->Tree(), {"Promotions", "Books"});
    Trigger(tables, "&Create table");
    // Rules: the owner filter's owner while it is on, else the registration's user.
    TDMOListForm* rules = Show(dnRule);
    // Without the owner filter the registration's user, sa, is proposed; with the filter on and
    // dbo chosen, dbo.
    Trigger(rules, "&Create Rule");
    browser->SpeedButton1->click();
    browser->cbOwners->setCurrentIndex(browser->cbOwners->findText("dbo"));
    Trigger(rules, "&Create Rule");
    RegisterObjectDialog("Table", table);
    RegisterObjectDialog("Rule", rule);
    EXPECT_EQ(owners, QStringList({"dbo", "sales", "sa", "dbo"}));
}

} // namespace
} // namespace vorn::test
