#include "widgets/Dialogs.h"
#include "support/ScriptedDialogs.h"

#include <QDialog>
#include <gtest/gtest.h>

using namespace vorn;

TEST(Dialogs, ConfirmAndMessagesGoThroughTheSeam) {
    test::ScriptedDialogs dialogs;
    dialogs.answer(QMessageBox::No);
    EXPECT_FALSE(Confirm("Drop selected tables?"));
    EXPECT_TRUE(Confirm("Drop selected views?"));
    ShowMessage("Script copied to the clipboard");
    EXPECT_EQ(dialogs.texts(), QStringList({"Drop selected tables?", "Drop selected views?",
                                            "Script copied to the clipboard"}));
    EXPECT_EQ(dialogs.shown().first().caption, QString("VORN for SQL Server"));
    EXPECT_EQ(dialogs.shown().last().icon, QMessageBox::Information);

    QDialog dialog;
    dialogs.onDialog([](QDialog&) { return int(QDialog::Accepted); });
    EXPECT_EQ(Dialogs().exec(dialog), QDialog::Accepted);
    EXPECT_EQ(Dialogs().exec(dialog), QDialog::Rejected);
    EXPECT_EQ(dialogs.dialogs(), QStringList({"QDialog", "QDialog"}));
}
