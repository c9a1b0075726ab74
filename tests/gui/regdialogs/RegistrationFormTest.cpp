/*
 * Tests TRegistrationForm, which edits a registration's name, type and source. The source is
 * either a data link file, given as "FILE NAME=" plus a path, or a connection string. SetSource
 * picks the radio button and fills one of the two fields, and GetSource rebuilds the string from
 * the chosen one. A file in the data link folder is shown by name alone, and a password in the
 * string is masked yet kept. DataLinkHome gives a test its own settings folder holding two data
 * link files. FieldColor reads a field's background so tests can check that disabled fields are
 * coloured apart from enabled ones.
 */
#include "app/RegistrationForm.h"
#include "app/ConnectionBuilderForm.h"
#include "core/IniValues.h"
#include "data/DataLink.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnv.h"
#include "widgets/Colors.h"
#include "widgets/SuperEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

using namespace vorn;

namespace {

// QPalette::Base is the field's background, which the tests compare with clWindow and clBtnFace.
QColor FieldColor(const QWidget* field) {
    return field->palette().color(QPalette::Base);
}

// A data link folder with two files in it, in a settings folder of the test's own.
struct DataLinkHome {
    // Built before the constructor body runs, so DataLinkFolder() already points inside the test's
    // own folder.
    test::ScopedVornHome home;
    DataLinkHome() {
        QDir().mkpath(DataLinkFolder());
        WriteDataLinkFile(DataLinkFolder() + "/pubs.udl", "Provider=SQLOLEDB.1;Data Source=SRV1");
        WriteDataLinkFile(DataLinkFolder() + "/Accounts.udl", "Provider=SQLOLEDB.1;Data Source=S2");
    }
};

} // namespace

TEST(RegistrationForm, DefaultsCaptionsAndMnemonics) {
    DataLinkHome home;
    TRegistrationForm form;
    EXPECT_EQ(form.windowTitle(), QString("Add Registration"));
    form.SetEditing(true);
    EXPECT_EQ(form.windowTitle(), QString("Edit Registration"));

    // RadioButton2 selects the connection string source and is the default. RadioButton1 selects
    // the data link file.
    EXPECT_TRUE(form.RadioButton2->isChecked());
    EXPECT_FALSE(form.RadioButton1->isChecked());
    EXPECT_EQ(form.cbDBType->currentText(), QString("SQL Server"));
    EXPECT_EQ(form.Kind(), dkSQLServer);
    // Index 1 of the type combo is Other, which Kind() reports as dkOther.
    form.cbDBType->setCurrentIndex(1);
    EXPECT_EQ(form.cbDBType->currentText(), QString("Other"));
    EXPECT_EQ(form.Kind(), dkOther);
    EXPECT_TRUE(form.Button3->isDefault());
    EXPECT_EQ(form.gbSource->title(), QString("Connection source"));

    // The combo lists the folder's data link files, and starts empty.
    QStringList listed;
    for (int i = 0; i < form.cbDataLinkFile->count(); ++i)
        listed << form.cbDataLinkFile->itemText(i);
    EXPECT_EQ(listed, QStringList({"Accounts.udl", "pubs.udl"}));
    // The combo holds the two files but selects neither.
    EXPECT_EQ(form.cbDataLinkFile->currentText(), QString());

    QMap<QString, QWidget*> buddies;
    for (QLabel* label : form.findChildren<QLabel*>())
        buddies[label->text()] = label->buddy();
    EXPECT_EQ(buddies.value("&Name:"), form.seName);
    EXPECT_EQ(buddies.value("&Type:"), form.cbDBType);
}

TEST(RegistrationForm, OkValidatesInOrder) {
    struct Case {
        QString name;
        bool dataLink;
        QString file;
        QString connectString;
        QString message; // empty: accepted
    };
    // Name is checked first. Then only the field of the chosen source is checked, and
    // whitespace-only text counts as missing. So a file given with a string source still fails on
    // the string, and a data link source with an empty string is accepted.
    const Case cases[] = {
        {"  ", false, "", "", "Name required"},
        {"", true, "", "", "Name required"},
        {"Prod", true, "   ", "Provider=SQLOLEDB.1", "Data Link File missing"},
        {"Prod", false, "pubs.udl", " \t", "Connection string missing"},
        {"Prod", true, "pubs.udl", "", ""},
        {"Prod", false, "", "Provider=SQLOLEDB.1;Data Source=SRV1", ""},
    };
    for (const Case& c : cases) {
        // Empty messages are traced as "accepted".
        SCOPED_TRACE(c.message.isEmpty() ? QString("accepted").toStdString()
                                         : c.message.toStdString());
        test::ScriptedDialogs dialogs;
        TRegistrationForm form;
        form.seName->setText(c.name);
        form.cbDataLinkFile->setEditText(c.file);
        form.seConnectString->setText(c.connectString);
        (c.dataLink ? form.RadioButton1 : form.RadioButton2)->setChecked(true);
        form.Button3->click();
        if (c.message.isEmpty()) {
            EXPECT_TRUE(dialogs.shown().isEmpty());
            EXPECT_EQ(form.result(), QDialog::Accepted);
        } else {
            // ASSERT stops the case unless exactly this one message appeared.
            ASSERT_EQ(dialogs.texts(), QStringList(c.message));
            EXPECT_EQ(form.result(), QDialog::Rejected);
        }
    }
}

TEST(RegistrationForm, CancelNeitherValidatesNorAccepts) {
    test::ScriptedDialogs dialogs;
    TRegistrationForm form;
    // Cancel shows nothing even though the name is empty.
    form.SetSource("Provider=SQLOLEDB.1;Data Source=SRV1");
    form.Button4->click();
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_EQ(form.result(), QDialog::Rejected);
}

TEST(RegistrationForm, DataLinkInTheFolderShowsOnlyItsNameAndComesBackUnchanged) {
    DataLinkHome home;
    test::ScriptedDialogs dialogs;
    TRegistrationForm form;
    // A file directly in the folder shows by name, and GetSource still returns the full original
    // string.
    const QString source = "FILE NAME=" + DataLinkFolder() + "/pubs.udl";
    form.SetSource(source);
    EXPECT_TRUE(form.RadioButton1->isChecked());
    EXPECT_EQ(form.cbDataLinkFile->currentText(), QString("pubs.udl"));
    form.seName->setText("Pubs");
    form.Button3->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.GetSource(), source);

    // Another file of the folder, chosen by name, gets the folder in front of it.
    form.cbDataLinkFile->setCurrentText("Accounts.udl");
    EXPECT_EQ(form.GetSource(), "FILE NAME=" + DataLinkFolder() + "/Accounts.udl");
}

TEST(RegistrationForm, SourceRoundTrips) {
    DataLinkHome home;
    // "/srv/" plus 300 x's plus ".udl" is 309 characters. Keeping 260 leaves "/srv/" and 255 x's,
    // which drops the extension.
    const QString longPath = "/srv/" + QString(300, 'x') + ".udl";
    struct Case {
        QString source;
        bool dataLink;
        QString shown;  // combo text or edit text
        QString result; // GetSource
    };
    const Case cases[] = {
        // Elsewhere: the whole path, both ways.
        {"FILE NAME=/srv/links/pubs.udl", true, "/srv/links/pubs.udl",
         "FILE NAME=/srv/links/pubs.udl"},
        // A sub-folder of the data link folder is not the folder itself.
        {"FILE NAME=" + DataLinkFolder() + "/old/a.udl", true, DataLinkFolder() + "/old/a.udl",
         "FILE NAME=" + DataLinkFolder() + "/old/a.udl"},
        // The prefix is matched with its exact case.
        {"file name=/srv/a.udl", false, "file name=/srv/a.udl", "file name=/srv/a.udl"},
        // At most 260 characters of path.
        {"FILE NAME=" + longPath, true, longPath.left(260), "FILE NAME=" + longPath.left(260)},
        {"Provider=SQLOLEDB.1;Integrated Security=SSPI;Data Source=SRV1", false,
         "Provider=SQLOLEDB.1;Integrated Security=SSPI;Data Source=SRV1",
         "Provider=SQLOLEDB.1;Integrated Security=SSPI;Data Source=SRV1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source.toStdString());
        TRegistrationForm form;
        form.SetSource(c.source);
        EXPECT_EQ(form.RadioButton1->isChecked(), c.dataLink);
        EXPECT_EQ(c.dataLink ? form.cbDataLinkFile->currentText() : form.seConnectString->text(),
                  c.shown);
        EXPECT_EQ(form.GetSource(), c.result);
    }
}

// The edit shows "Password=********" in place of the real value. GetSource puts the real value
// back as long as the mask is still in the text.
TEST(RegistrationForm, PasswordOfTheStringIsNeverShownButKept) {
    TRegistrationForm form;
    const QString source = "Provider=SQLOLEDB.1;Data Source=SRV1;User ID=sa;Password=S3cret;"
                           "Persist Security Info=True";
    form.SetSource(source);
    EXPECT_FALSE(form.seConnectString->text().contains("S3cret"));
    EXPECT_TRUE(form.seConnectString->text().contains("Password=********"));
    // The cursor is put at the start so the beginning of a long string is what shows.
    EXPECT_EQ(form.seConnectString->cursorPosition(), 0); // the start shows, not the end
    EXPECT_EQ(form.GetSource(), source);

    // Editing another part keeps the password; typing a new one replaces it.
    form.seConnectString->setText(form.seConnectString->text().replace("SRV1", "SRV2"));
    EXPECT_EQ(form.GetSource(), "Provider=SQLOLEDB.1;Data Source=SRV2;User ID=sa;Password=S3cret;"
                                "Persist Security Info=True");
    // The new text has no mask, so its password is taken literally.
    form.seConnectString->setText("Provider=SQLOLEDB.1;Data Source=SRV2;User ID=sa;Password=new");
    EXPECT_EQ(form.GetSource(), "Provider=SQLOLEDB.1;Data Source=SRV2;User ID=sa;Password=new");
}

TEST(RegistrationForm, SourceSwitchingEnablesOnePairColoursAndFocuses) {
    TRegistrationForm form;
    // The form is shown because the test checks which widget gets focus.
    form.show();
    const QColor window = ToQColor(clWindow);
    const QColor buttonFace = ToQColor(clBtnFace);
    // If both colours were equal, the colour checks below would pass whatever the form did.
    ASSERT_NE(window, buttonFace);

    // At the start the string pair (edit and Button2) is enabled and the data link pair (combo and
    // Button1) is disabled and greyed.
    EXPECT_TRUE(form.seConnectString->isEnabled());
    EXPECT_TRUE(form.Button2->isEnabled());
    EXPECT_FALSE(form.cbDataLinkFile->isEnabled());
    EXPECT_FALSE(form.Button1->isEnabled());
    EXPECT_EQ(FieldColor(form.cbDataLinkFile), buttonFace);
    EXPECT_EQ(FieldColor(form.seConnectString), window);

    form.seConnectString->setText("Provider=SQLOLEDB.1");
    // click() rather than setChecked, so the switch runs the same path as a user's click.
    form.RadioButton1->click();
    EXPECT_TRUE(form.cbDataLinkFile->isEnabled());
    EXPECT_TRUE(form.Button1->isEnabled());
    EXPECT_FALSE(form.seConnectString->isEnabled());
    EXPECT_FALSE(form.Button2->isEnabled());
    EXPECT_EQ(FieldColor(form.cbDataLinkFile), window);
    EXPECT_EQ(FieldColor(form.seConnectString), buttonFace);
    EXPECT_EQ(form.focusWidget(), form.cbDataLinkFile);
    // The unused pair keeps what was typed in it.
    EXPECT_EQ(form.seConnectString->text(), QString("Provider=SQLOLEDB.1"));

    form.RadioButton2->click();
    EXPECT_TRUE(form.seConnectString->isEnabled());
    EXPECT_EQ(FieldColor(form.seConnectString), window);
    EXPECT_EQ(form.focusWidget(), form.seConnectString);
}

TEST(RegistrationForm, LockedSourceKeepsNameTypeAndFlagEditable) {
    TRegistrationForm form;
    form.SetSource("Provider=SQLOLEDB.1;Data Source=SRV1");
    // Disabling the source disables the whole group and greys both fields. Name, type and
    // CheckBox1 stay enabled, and GetSource is unchanged.
    form.SetSourceEnabled(false);
    EXPECT_FALSE(form.gbSource->isEnabled());
    EXPECT_FALSE(form.seConnectString->isEnabled());
    EXPECT_FALSE(form.RadioButton1->isEnabled());
    EXPECT_EQ(FieldColor(form.seConnectString), ToQColor(clBtnFace));
    EXPECT_EQ(FieldColor(form.cbDataLinkFile), ToQColor(clBtnFace));
    EXPECT_TRUE(form.seName->isEnabled());
    EXPECT_TRUE(form.cbDBType->isEnabled());
    EXPECT_TRUE(form.CheckBox1->isEnabled());
    EXPECT_EQ(form.GetSource(), QString("Provider=SQLOLEDB.1;Data Source=SRV1"));
}

TEST(RegistrationForm, BrowsePutsTheChosenFileIntoTheCombo) {
    DataLinkHome home;
    test::ScriptedDialogs dialogs;
    TRegistrationForm form;
    form.RadioButton1->click();
    // The file dialog is scripted to answer with this path. A file in the folder comes back by
    // name, while one outside it comes back as a full path.
    dialogs.chooseFile(DataLinkFolder() + "/Accounts.udl");
    form.Button1->click();
    EXPECT_EQ(form.cbDataLinkFile->currentText(), QString("Accounts.udl"));
    EXPECT_EQ(form.GetSource(), "FILE NAME=" + DataLinkFolder() + "/Accounts.udl");

    dialogs.chooseFile("/srv/links/other.udl");
    form.Button1->click();
    EXPECT_EQ(form.cbDataLinkFile->currentText(), QString("/srv/links/other.udl"));
    form.Button1->click(); // cancelled: nothing changes
    EXPECT_EQ(form.GetSource(), QString("FILE NAME=/srv/links/other.udl"));
}

// Button2 opens the builder with the real password. An accepted builder's string replaces the
// source, with the new key appended, and the edit masks the password again.
TEST(RegistrationForm, BuildEditsTheStringInTheBuilder) {
    test::ScriptedDialogs dialogs;
    TRegistrationForm form;
    form.SetSource("Provider=SQLOLEDB.1;Data Source=SRV1;User ID=sa;Password=S3cret;"
                   "Persist Security Info=True");
    dialogs.onDialog([](QDialog& dialog) {
        auto& builder = dynamic_cast<TConnectionBuilderForm&>(dialog);
        EXPECT_EQ(builder.cbServer->currentText(), QString("SRV1"));
        // The builder gets the real password, not the mask.
        EXPECT_EQ(builder.edPassword->text(), QString("S3cret"));
        builder.cbDatabase->setEditText("pubs");
        // The handler's return value stands for the builder having been accepted.
        return int(QDialog::Accepted);
    });
    form.Button2->click();
    EXPECT_EQ(form.GetSource(),
              QString("Provider=SQLOLEDB.1;Data Source=SRV1;User ID=sa;Password=S3cret;"
                      "Persist Security Info=True;Initial Catalog=pubs"));
    EXPECT_FALSE(form.seConnectString->text().contains("S3cret"));

    // Cancelled: the string stays; a malformed string is reported and the builder not shown.
    form.Button2->click();
    // The second builder run ends without accepting, so the source is as before.
    EXPECT_EQ(form.GetSource(),
              QString("Provider=SQLOLEDB.1;Data Source=SRV1;User ID=sa;Password=S3cret;"
                      "Persist Security Info=True;Initial Catalog=pubs"));
    // An unclosed quote makes the string malformed. A critical message appears and no third dialog
    // runs.
    form.seConnectString->setText("Provider=\"SQLOLEDB.1");
    form.Button2->click();
    EXPECT_EQ(dialogs.dialogs().size(), 2);
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown().first().icon, QMessageBox::Critical);
}
