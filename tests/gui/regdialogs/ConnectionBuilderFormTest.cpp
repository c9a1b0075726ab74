/*
 * Tests how TConnectionBuilderForm turns its fields into a connection string and reads a string
 * back into those fields. Widgets are set directly, either through Fill or by hand, and
 * ConnectString() is then compared with the expected text. SetConnectString() is checked by
 * comparing the widgets and the rebuilt string. The tests also cover the ODBC page for other
 * sources, keeping keys the form does not edit, and the Test button's outcome. Message boxes and
 * dialogs are caught by test::ScriptedDialogs, so nothing waits for a click.
 */
#include "app/ConnectionBuilderForm.h"
#include "data/OdbcDrivers.h"
#include "support/ScriptedDialogs.h"
#include "widgets/SuperEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace vorn;

namespace {

// One row of SQL Server page input. The field order is the order the brace-initialised cases below
// rely on.
struct SqlFields {
    QString server;
    int authentication; // 0 SQL Server, 1 Windows
    QString user;
    QString password;
    // When checked, the password is not kept in the string: the second case drops the Password key
    // and writes Persist Security Info=False.
    bool prompt;
    QString database;
    bool encrypt;
    bool trust;
};

// Sets the widgets the same way a user would, so any enabling or disabling the form ties to
// authentication happens here too.
void Fill(TConnectionBuilderForm& form, const SqlFields& f) {
    form.cbServer->setEditText(f.server);
    form.cbAuthentication->setCurrentIndex(f.authentication);
    form.cbUser->setEditText(f.user);
    form.edPassword->setText(f.password);
    form.chkPromptCredentials->setChecked(f.prompt);
    form.cbDatabase->setEditText(f.database);
    form.chkEncrypt->setChecked(f.encrypt);
    form.chkTrustCertificate->setChecked(f.trust);
}

} // namespace

// Each case is checked both ways: fields to string, then string to a fresh form and back to the
// same string. That round trip only holds if the canonical key order is always Provider, Data
// Source, Initial Catalog, credentials, Persist Security Info, Encrypt, TrustServerCertificate. An
// empty database, as in the second case, leaves out Initial Catalog.
TEST(ConnectionBuilderForm, BuildsTheStringForEachKindOfServer) {
    struct Case {
        SqlFields fields;
        QString expected;
    };
    // In the third case the user o'brien, which holds an apostrophe, is wrapped in double quotes.
    // The password, which holds a semicolon and double quotes, is wrapped in single quotes. The
    // backslash in the server and the space in "my db" stay unquoted. In the sandbox case, Encrypt
    // and Trust are checked but do not appear in the output.
    const Case cases[] = {
        {{"SRV1", 0, "sa", "S3cret", false, "pubs", false, false},
         "Provider=SQLOLEDB.1;Data Source=SRV1;Initial Catalog=pubs;User ID=sa;Password=S3cret;"
         "Persist Security Info=True"},
        // A password that is not kept is asked for at connect.
        {{"db.example.com,1433", 0, "sa", "S3cret", true, "", true, true},
         "Provider=SQLOLEDB.1;Data Source=db.example.com,1433;User ID=sa;"
         "Persist Security Info=False;Encrypt=True;TrustServerCertificate=True"},
        // Values that need it are quoted.
        {{"SRV1\\INST", 0, "o'brien", "a;b=\"c\"", false, "my db", false, false},
         "Provider=SQLOLEDB.1;Data Source=SRV1\\INST;Initial Catalog=my db;User ID=\"o'brien\";"
         "Password='a;b=\"c\"';Persist Security Info=True"},
        // Windows authentication drops user and password; nothing is asked at connect.
        {{"SRV1", 1, "sa", "S3cret", true, "pubs", true, false},
         "Provider=SQLOLEDB.1;Data Source=SRV1;Initial Catalog=pubs;Integrated Security=SSPI;"
         "Persist Security Info=True;Encrypt=True"},
        // The sandbox logs in like a server; there is no line to encrypt.
        {{TConnectionBuilderForm::SandboxServerText(), 0, "clerk", "x", false, "pubs", true, true},
         "Provider=VORN.Sandbox;Data Source=sandbox;Initial Catalog=pubs;User ID=clerk;"
         "Password=x;Persist Security Info=True"},
    };
    for (const Case& c : cases) {
        // Labels any failure inside the loop with the string it was meant to produce.
        SCOPED_TRACE(c.expected.toStdString());
        TConnectionBuilderForm form;
        Fill(form, c.fields);
        EXPECT_EQ(form.ConnectString(), c.expected);
        // Read back, the string fills the same fields and gives itself again.
        TConnectionBuilderForm again;
        again.SetConnectString(c.expected);
        EXPECT_EQ(again.ConnectString(), c.expected);
    }
}

// A string written elsewhere keeps its key order, its lower-case "sspi" and its Connect Timeout
// key, which the form has no field for.
TEST(ConnectionBuilderForm, PreFillsFromAStringAndKeepsKeysItDoesNotEdit) {
    TConnectionBuilderForm form;
    const QString windows = "Provider=SQLOLEDB.1;Integrated Security=sspi;Persist Security "
                            "Info=False;Initial Catalog=pubs;Data Source=SRV1;Connect Timeout=5";
    form.SetConnectString(windows);
    EXPECT_EQ(form.cbServer->currentText(), QString("SRV1"));
    // "Integrated Security=sspi" is matched without regard to case and selects the Windows entry.
    EXPECT_EQ(form.cbAuthentication->currentText(), QString("Windows (Kerberos)"));
    EXPECT_EQ(form.cbDatabase->currentText(), QString("pubs"));
    // With Windows authentication the credential fields are disabled.
    EXPECT_FALSE(form.cbUser->isEnabled());
    EXPECT_FALSE(form.edPassword->isEnabled());
    // Untouched, the string comes back as written; a changed field changes its key in place.
    EXPECT_EQ(form.ConnectString(), windows);
    form.cbDatabase->setEditText("northwind");
    EXPECT_EQ(form.ConnectString(),
              QString("Provider=SQLOLEDB.1;Integrated Security=sspi;Persist Security Info=False;"
                      "Initial Catalog=northwind;Data Source=SRV1;Connect Timeout=5"));

    // This string uses the aliases Server, Database, UID and PWD. "Persist Security Info=false"
    // checks the prompt box even though a PWD value is present, and "Encrypt=yes" counts as true.
    form.SetConnectString("Server=SRV2;Database=northwind;UID=sa;PWD=pw;Persist Security "
                          "Info=false;Encrypt=yes");
    EXPECT_EQ(form.cbServer->currentText(), QString("SRV2"));
    EXPECT_EQ(form.cbAuthentication->currentIndex(), 0);
    EXPECT_EQ(form.cbUser->currentText(), QString("sa"));
    EXPECT_EQ(form.edPassword->text(), QString("pw"));
    EXPECT_TRUE(form.chkPromptCredentials->isChecked());
    EXPECT_TRUE(form.chkEncrypt->isChecked());
    EXPECT_FALSE(form.chkTrustCertificate->isChecked());

    // The sandbox provider selects the sandbox entry of the server combo, and Encrypt is disabled
    // for it.
    form.SetConnectString("Provider=VORN.Sandbox;Data Source=sandbox;Initial Catalog=pubs");
    EXPECT_EQ(form.cbServer->currentText(), TConnectionBuilderForm::SandboxServerText());
    EXPECT_FALSE(form.chkEncrypt->isEnabled());
}

// Keys the user did not change stay as written and where they were; a changed field rewrites
// only its own key (under the alias the string used), a cleared one drops it, a new one is added
// at the end.
TEST(ConnectionBuilderForm, ChangesOnlyTheKeysTheUserChanged) {
    // Each case names itself for the trace, parses the original string, applies a change as a user
    // would, and expects the rebuilt string.
    struct Case {
        const char* name;
        QString original;
        std::function<void(TConnectionBuilderForm&)> change;
        QString expected;
    };
    const QString sandboxClerk =
        "Provider=VORN.Sandbox;Data Source=sandbox;Initial Catalog=Bookshop;User ID=clerk;"
        "Password=wrong";
    // Aliases and a key the form does not edit (Application Name) sit in the middle, so the tests
    // can show both are kept in place.
    const QString server = "Server=SRV2;UID=sa;Application Name=Reports;PWD=pw;Database=sales";
    const Case cases[] = {
        {"sandbox untouched", sandboxClerk, [](TConnectionBuilderForm&) {}, sandboxClerk},
        {"sandbox password changed", sandboxClerk,
         [](TConnectionBuilderForm& f) { f.edPassword->setText("right"); },
         "Provider=VORN.Sandbox;Data Source=sandbox;Initial Catalog=Bookshop;User ID=clerk;"
         "Password=right"},
        {"aliases kept", server, [](TConnectionBuilderForm& f) { f.cbServer->setEditText("SRV3"); },
         "Server=SRV3;UID=sa;Application Name=Reports;PWD=pw;Database=sales"},
        {"cleared database dropped, encryption added", server,
         [](TConnectionBuilderForm& f) {
             // Clearing the database removes the Database key. Checking Encrypt appends
             // Encrypt=True at the end, since the string had no such key to rewrite.
             f.cbDatabase->setEditText("");
             f.chkEncrypt->setChecked(true);
         },
         "Server=SRV2;UID=sa;Application Name=Reports;PWD=pw;Encrypt=True"},
        {"to Windows authentication", server,
         [](TConnectionBuilderForm& f) { f.cbAuthentication->setCurrentIndex(1); },
         "Server=SRV2;Application Name=Reports;Database=sales;Integrated Security=SSPI"},
        // The sandbox string of old without a login gets the default one.
        {"sandbox without login", "Provider=VORN.Sandbox;Data Source=sandbox",
         [](TConnectionBuilderForm&) {}, "Provider=VORN.Sandbox;Data Source=sandbox;User ID=sa"},
    };
    // Each case gets its own form, so no change leaks into the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TConnectionBuilderForm form;
        form.SetConnectString(c.original);
        c.change(form);
        EXPECT_EQ(form.ConnectString(), c.expected);
    }
}

// Needs an ODBC driver named SQLite3 to be installed. The failure message lists the drivers that
// were found.
TEST(ConnectionBuilderForm, OtherSourcesTakeADriverAndItsAttributes) {
    const QStringList drivers = OdbcDriverNames();
    EXPECT_TRUE(drivers.contains("SQLite3")) << drivers.join(", ").toStdString();

    TConnectionBuilderForm form;
    form.SetKind(dkOther);
    // SetKind(dkOther) swaps the visible page, and the driver combo holds one item per name in the
    // list.
    EXPECT_TRUE(form.sqlPage->isHidden());
    EXPECT_FALSE(form.odbcPage->isHidden());
    EXPECT_EQ(form.cbDriver->count(), drivers.size());

    // The braces around the driver name are stripped for the combo. The braces around PWD={x;y}
    // stay in the attributes, so its semicolon does not split it.
    form.SetConnectString("Driver={SQLite3};Database=/tmp/a.db;PWD={x;y}");
    EXPECT_EQ(form.cbDriver->currentText(), QString("SQLite3"));
    EXPECT_EQ(form.edAttributes->text(), QString("Database=/tmp/a.db;PWD={x;y}"));
    // Untouched, the string comes back as written.
    EXPECT_EQ(form.ConnectString(), QString("Driver={SQLite3};Database=/tmp/a.db;PWD={x;y}"));
    form.edAttributes->setText("Database=/tmp/b.db;PWD={x;y}");
    // After an edit the string is rebuilt: the driver is written without braces and the attribute
    // text is appended as typed.
    EXPECT_EQ(form.ConnectString(), QString("Driver=SQLite3;Database=/tmp/b.db;PWD={x;y}"));

    form.cbDriver->setEditText("ODBC Driver 18 for SQL Server");
    // Leading and trailing semicolons of the attributes are dropped: ";Server=SRV1;" becomes
    // "Server=SRV1".
    form.edAttributes->setText(";Server=SRV1;");
    EXPECT_EQ(form.ConnectString(), QString("Driver=ODBC Driver 18 for SQL Server;Server=SRV1"));
    // With no driver the Driver key is left out and only the attributes remain, e.g.
    // "DSN=accounts".
    form.cbDriver->setEditText("");
    form.edAttributes->setText("DSN=accounts");
    EXPECT_EQ(form.ConnectString(), QString("DSN=accounts"));
}

// The Test button really connects and reports through a message box. The SQLite database path lies
// in a temporary folder that is removed with dir.
TEST(ConnectionBuilderForm, TestConnectionReportsTheOutcome) {
    test::ScriptedDialogs dialogs;
    QTemporaryDir dir;
    TConnectionBuilderForm form;
    form.SetKind(dkOther);
    form.cbDriver->setEditText("SQLite3");
    form.edAttributes->setText("Database=" + dir.filePath("test.db"));
    form.btnTest->click();
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown().last().icon, QMessageBox::Information);
    EXPECT_EQ(dialogs.lastText(), QString("Test connection succeeded."));

    // Nothing listens on port 1: the server's message, without the password.
    TConnectionBuilderForm unreachable;
    SessionOptions options;
    // Caps the wait on the unreachable server at two seconds of login timeout.
    options.loginTimeout = 2;
    unreachable.SetSessionOptions(options);
    Fill(unreachable, {"127.0.0.1,1", 0, "sa", "Pa55word", false, "", false, false});
    unreachable.btnTest->click();
    ASSERT_EQ(dialogs.shown().size(), 2);
    EXPECT_EQ(dialogs.shown().last().icon, QMessageBox::Critical);
    EXPECT_TRUE(dialogs.lastText().contains("127.0.0.1")) << dialogs.lastText().toStdString();
    // The error text shown must not echo the typed password.
    EXPECT_FALSE(dialogs.lastText().contains("Pa55word"));
    // Any busy cursor set during the test must be removed again, even when the connect fails.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // The sandbox really logs in: its logins are offered, "sa" first and by default; a wrong
    // password gets the server's refusal.
    TConnectionBuilderForm sandbox;
    // Index 0 of the server combo is taken as the sandbox entry. Choosing it fills the user combo
    // with the sandbox's logins.
    sandbox.cbServer->setCurrentIndex(0);
    ASSERT_GE(sandbox.cbUser->count(), 4);
    EXPECT_EQ(sandbox.cbUser->itemText(0), QString("sa"));
    EXPECT_TRUE(sandbox.cbUser->findText("clerk") >= 0);
    EXPECT_EQ(sandbox.cbUser->currentText(), QString("sa"));
    // The default login "sa", with no password typed, is expected to log in.
    sandbox.btnTest->click();
    EXPECT_EQ(dialogs.shown().last().icon, QMessageBox::Information);
    EXPECT_EQ(dialogs.lastText(), QString("Test connection succeeded."));
    sandbox.cbUser->setEditText("clerk");
    sandbox.edPassword->setText("Wr0ngPass");
    sandbox.btnTest->click();
    EXPECT_EQ(dialogs.shown().last().icon, QMessageBox::Critical);
    // The refusal text appears exactly as the server words it.
    EXPECT_EQ(dialogs.lastText(), QString("Login failed for user 'clerk'."));
}

TEST(ConnectionBuilderForm, SandboxDatabaseListIsTheLoginsDatabases) {
    test::ScriptedDialogs dialogs;
    TConnectionBuilderForm form;
    form.cbServer->setCurrentIndex(0);
    // Opening the drop-down is what loads the database list. It is closed at once, and an empty
    // dialog record shows the load raised no error.
    form.cbDatabase->showPopup();
    form.cbDatabase->hidePopup();
    QStringList names;
    for (int i = 0; i < form.cbDatabase->count(); ++i)
        names << form.cbDatabase->itemText(i);
    EXPECT_TRUE(names.contains("Bookshop")) << names.join(", ").toStdString();
    EXPECT_TRUE(names.contains("master"));
    EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.lastText().toStdString();
}
