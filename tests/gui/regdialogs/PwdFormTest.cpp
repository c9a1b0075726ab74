/*
 * Tests TPwdForm, the user-and-password dialog, and PromptCredentials, which runs it for a
 * registration. The form checks its caption, hidden password echo, default button and label
 * buddies. It refuses a blank user with a message box and, while the user is fixed, disables the
 * user field. PromptCredentials uses a scripted dialog handler that fills the form and returns its
 * result. It writes the typed values to its outputs only when accepted.
 */
#include "app/PwdForm.h"
#include "core/vnRegistration.h"
#include "support/ScriptedDialogs.h"
#include "widgets/SuperEdit.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace vorn;

TEST(PwdForm, AsksForAUserNameAndHidesThePassword) {
    test::ScriptedDialogs dialogs;
    TPwdForm form;
    EXPECT_EQ(form.windowTitle(), QString("Connect"));
    EXPECT_EQ(form.SuperEdit2->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(form.Button1->isDefault());
    // Maps each label's text, ampersand mnemonic included, to its buddy widget.
    QMap<QString, QWidget*> buddies;
    for (QLabel* label : form.findChildren<QLabel*>())
        buddies[label->text()] = label->buddy();
    EXPECT_EQ(buddies.value("&User:"), form.SuperEdit1);
    EXPECT_EQ(buddies.value("&Password:"), form.SuperEdit2);

    // A user name of only spaces counts as empty. The password is filled so that only the user
    // check can fail.
    form.SuperEdit1->setText("   ");
    form.SuperEdit2->setText("pw");
    form.Button1->click();
    EXPECT_EQ(dialogs.texts(), QStringList("User name required"));
    // The refusal leaves the dialog open, so its result stays Rejected.
    EXPECT_EQ(form.result(), QDialog::Rejected);

    form.SuperEdit1->setText("sa");
    form.Button1->click();
    // Still one message: the second click, with a user given, shows no new box.
    EXPECT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST(PwdForm, FixedUserKeepsItsText) {
    test::ScriptedDialogs dialogs;
    TPwdForm form;
    // SetUser comes first. Fixing the user disables its edit, but User() still returns the text,
    // and unfixing keeps it.
    form.SetUser("webuser");
    form.SetUserFixed(true);
    EXPECT_FALSE(form.SuperEdit1->isEnabled());
    EXPECT_EQ(form.User(), QString("webuser"));
    form.SuperEdit2->setText("new");
    form.Button1->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    form.SetUserFixed(false);
    EXPECT_TRUE(form.SuperEdit1->isEnabled());
    EXPECT_EQ(form.User(), QString("webuser"));
}

TEST(PwdForm, PromptCredentialsShowsTheRegistrationAndReturnsWhatWasTyped) {
    test::ScriptedDialogs dialogs;
    TvnRegistration registration;
    registration.Name = "Production";
    registration.UserID = "sa";

    // The handler runs in place of the dialog's own loop, and its return value is what the
    // dialog's exec returns.
    dialogs.onDialog([](QDialog& dialog) {
        auto& form = dynamic_cast<TPwdForm&>(dialog);
        // The caption comes from the registration's Name and the user field from its UserID.
        EXPECT_EQ(form.windowTitle(), QString("Production"));
        EXPECT_EQ(form.SuperEdit1->text(), QString("sa"));
        // Surrounding spaces and a semicolon are handed back unchanged, as the expectations below
        // show.
        form.SuperEdit1->setText(" admin ");
        form.SuperEdit2->setText("p;w");
        form.Button1->click();
        return form.result();
    });
    QString user = "unchanged";
    QString password = "unchanged";
    ASSERT_TRUE(PromptCredentials(registration, user, password));
    EXPECT_EQ(user, QString(" admin "));
    EXPECT_EQ(password, QString("p;w"));

    // Cancelled: false, and the outputs untouched.
    dialogs.onDialog([](QDialog& dialog) {
        dynamic_cast<TPwdForm&>(dialog).Button2->click();
        return dialog.result();
    });
    // The chained assignment resets both outputs so the test can see they are left alone.
    user = password = "unchanged";
    EXPECT_FALSE(PromptCredentials(registration, user, password));
    EXPECT_EQ(user, QString("unchanged"));
    EXPECT_EQ(password, QString("unchanged"));
    // dialogs() records the class name of each dialog run, while shown() holds only message boxes,
    // of which there are none.
    EXPECT_EQ(dialogs.dialogs(), QStringList({"vorn::TPwdForm", "vorn::TPwdForm"}));
    EXPECT_TRUE(dialogs.shown().isEmpty());
}
