/*
 * Checks that Confirm, ShowMessage and Dialogs().exec go through a seam that ScriptedDialogs
 * replaces, which answers and records each prompt instead of showing it. It also checks that
 * FitCaption widens a real message box to fit its caption.
 */
#include "widgets/Dialogs.h"
#include "support/ScriptedDialogs.h"

#include <QDialog>
#include <gtest/gtest.h>

using namespace vorn;

TEST(Dialogs, ConfirmAndMessagesGoThroughTheSeam) {
    test::ScriptedDialogs dialogs;
    // One queued answer, No, is used up by the first Confirm.
    dialogs.answer(QMessageBox::No);
    EXPECT_FALSE(Confirm("Drop selected tables?"));
    // With no answer left, the second Confirm comes back true.
    EXPECT_TRUE(Confirm("Drop selected views?"));
    ShowMessage("Script copied to the clipboard");
    EXPECT_EQ(dialogs.texts(), QStringList({"Drop selected tables?", "Drop selected views?",
                                            "Script copied to the clipboard"}));
    EXPECT_EQ(dialogs.shown().first().caption, QString("VORN for SQL Server"));
    EXPECT_EQ(dialogs.shown().last().icon, QMessageBox::Information);

    QDialog dialog;
    // The handler answers the first exec only; the second exec comes back rejected.
    dialogs.onDialog([](QDialog&) { return int(QDialog::Accepted); });
    EXPECT_EQ(Dialogs().exec(dialog), QDialog::Accepted);
    EXPECT_EQ(Dialogs().exec(dialog), QDialog::Rejected);
    // Each exec is recorded by the dialog's class name.
    EXPECT_EQ(dialogs.dialogs(), QStringList({"QDialog", "QDialog"}));
}

// A short message under a long caption: the box grows so that the title bar can show the caption.
TEST(Dialogs, MessageBoxIsWideEnoughForItsCaption) {
    const QString caption = QStringLiteral("VORN for SQL Server: a caption longer than the text");
    QMessageBox box(QMessageBox::Information, caption, QStringLiteral("Done."), QMessageBox::Ok);
    FitCaption(box);
    box.show();
    QFont bold = box.font();
    bold.setBold(true);
    // The box must be wider than the caption measured in a bold font.
    EXPECT_GT(box.width(), QFontMetrics(bold).horizontalAdvance(caption));
    box.hide();
}
