// Adding, editing and deleting registrations through the connect dialog.
#include "LoginFormSupport.h"

#include "app/ConnectionBuilderForm.h"
#include "app/RegistrationForm.h"
#include "app/vnApplication.h"
#include "data/DataLink.h"
#include "support/ShellFixture.h"
#include "widgets/SuperEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

using namespace vorn;
using namespace vorn::test;

namespace {

// The suite adds nothing to ShellTest: env, the scripted dialogs and the application object all
// come from it, and each test starts from whatever registrations it adds itself.
class LoginFormRegistrations : public ShellTest {};

// Handles the next registration dialog with a body that fills it in, then gives its result.
void OnRegistrationForm(ScriptedDialogs& dialogs, std::function<void(TRegistrationForm&)> body) {
    // The handler is queued, as OnLoginForm does for the connect dialog. It runs only when the
    // code under test opens its next dialog, so it must be queued before the click that opens the
    // registration dialog.
    dialogs.onDialog([body = std::move(body)](QDialog& dialog) {
        auto* form = qobject_cast<TRegistrationForm*>(&dialog);
        // Any other dialog is answered Rejected without running the body, so an unexpected dialog
        // fails the later expectations instead of being filled in by mistake.
        if (!form)
            return int(QDialog::Rejected);
        body(*form);
        // The body decides the outcome by the button it clicks. In these tests Button3 accepts the
        // dialog and Button4 cancels it; the handler only passes on the result the dialog was left
        // with.
        return dialog.result();
    });
}

// These are the registration's fields that the tests compare as one value. The defaulted
// operator== compares them member by member, so a single EXPECT_EQ catches a change to any of
// them. LastConnect and the connection count are not included, so connecting does not alter the
// state.
struct RegistrationState {
    QString name;
    TDBKind kind;
    bool autoConnect;
    QString connectString;
    QString dataSource;
    QString userID;
    friend bool operator==(const RegistrationState&, const RegistrationState&) = default;
};

// Aggregate initialisation is positional, so this brace list must follow the member order of
// RegistrationState.
RegistrationState StateOf(const TvnRegistration& r) {
    return {r.Name, r.Kind, r.AutoConnect, r.ConnectString, r.DataSource, r.UserID};
}

// Returns the whole grid row as values, so a cancelled dialog can be checked to have left every
// column as it was.
QVariantList RowValues(const TLoginForm& form, int row) {
    return form.mtRegistrations->rowValues(row);
}

} // namespace

// A registration added with the "Other" type and a hand-written string is appended after Books and
// becomes row 1. Its Server and User columns are taken from the string's Data Source and User ID.
// After the form closes, it is the second registration and is saved under Registration1.
TEST_F(LoginFormRegistrations, AddAppendsARegistrationAndItsRow) {
    env.AddSandboxRegistration("Books");
    OnLoginForm(env.dialogs(), [&](TLoginForm& form) {
        OnRegistrationForm(env.dialogs(), [](TRegistrationForm& reg) {
            EXPECT_EQ(reg.windowTitle(), QString("Add Registration"));
            reg.seName->setText("Counter");
            reg.CheckBox1->setChecked(true);
            // Index 1 is read back below as dkOther, and it is stored as DBType 1.
            reg.cbDBType->setCurrentIndex(1); // "Other"
            reg.seConnectString->setText("Provider=VORN.Sandbox;Data Source=sandbox;User ID=clerk");
            reg.Button3->click();
        });
        // The handler queued just above answers the registration dialog that this click opens.
        // Once it returns, the new row exists and is the current one.
        form.btnAdd->click();
        ASSERT_EQ(form.mtRegistrations->rowCount(), 2);
        EXPECT_EQ(form.dgRegistrations->currentRow(), 1);
        EXPECT_EQ(form.mtRegistrations->value(1, "Name").toString(), QString("Counter"));
        EXPECT_EQ(form.mtRegistrations->value(1, "Server").toString(), QString("sandbox"));
        EXPECT_EQ(form.mtRegistrations->value(1, "User").toString(), QString("clerk"));
        EXPECT_EQ(form.mtRegistrations->value(1, "AutoConnect").toBool(), true);
        EXPECT_EQ(form.mtRegistrations->value(1, "NumConnections").toInt(), 0);
        // The row maps to the same registration object that the application holds at index 1, not
        // to a separate copy.
        EXPECT_EQ(form.RegistrationAt(1), AppObject().Registrations().Items(1));
        form.btnClose->click();
    });
    // The storage checks come after ShowConnectDialog because the registrations are written when
    // the login form closes.
    ShowConnectDialog();
    ASSERT_EQ(AppObject().Registrations().Count(), 2);
    const TvnRegistration& added = *AppObject().Registrations().Items(1);
    EXPECT_EQ(StateOf(added),
              (RegistrationState{"Counter", dkOther, true,
                                 "Provider=VORN.Sandbox;Data Source=sandbox;User ID=clerk",
                                 "sandbox", "clerk"}));
    // Registration sections count from 0, so the second registration is Registration1.
    EXPECT_EQ(AppObject().Storage().ReadString("Registration1", "Name", ""), QString("Counter"));
    EXPECT_EQ(AppObject().Storage().ReadInteger("Registration1", "DBType", -1), 1);
}

// Books has an open connection. Its dialog lets the name, type and auto-connect change, but it
// disables the source group and the connect string. The ConnectString captured in source must
// therefore survive the edit.
TEST_F(LoginFormRegistrations, EditingARegistrationInUseKeepsItsSource) {
    TvnRegistration* books = env.AddSandboxRegistration("Books");
    TvnRegistration* ledger = env.AddSandboxRegistration("Ledger", "bookkeeper", "ledger");
    ASSERT_NE(AppObject().Connect(books), nullptr);
    const QString source = books->ConnectString;

    OnLoginForm(env.dialogs(), [&](TLoginForm& form) {
        // Not in use: the source may change (looked at, then cancelled).
        SelectRows(form, {RowOf(form, "Ledger")});
        OnRegistrationForm(env.dialogs(), [](TRegistrationForm& reg) {
            EXPECT_TRUE(reg.gbSource->isEnabled());
            EXPECT_TRUE(reg.seConnectString->isEnabled());
            reg.Button4->click();
        });
        form.btnEdit->click();

        const int row = RowOf(form, "Books");
        SelectRows(form, {row});
        OnRegistrationForm(env.dialogs(), [&](TRegistrationForm& reg) {
            EXPECT_EQ(reg.windowTitle(), QString("Edit Registration"));
            EXPECT_EQ(reg.Name(), QString("Books"));
            EXPECT_EQ(reg.cbDBType->currentText(), QString("SQL Server"));
            EXPECT_FALSE(reg.gbSource->isEnabled());
            EXPECT_FALSE(reg.seConnectString->isEnabled());
            // The disabled connect string is painted with the dialog's Button colour as its base,
            // not only greyed out.
            EXPECT_EQ(reg.seConnectString->palette().color(QPalette::Base),
                      reg.palette().color(QPalette::Button));
            EXPECT_TRUE(reg.seName->isEnabled());
            EXPECT_TRUE(reg.cbDBType->isEnabled());
            EXPECT_TRUE(reg.CheckBox1->isEnabled());
            reg.seName->setText("Books on the sandbox");
            reg.cbDBType->setCurrentIndex(1);
            reg.CheckBox1->setChecked(true);
            reg.Button3->click();
        });
        // The edited row keeps its index. NumConnections is still 1 because editing does not close
        // the open connection.
        form.btnEdit->click();
        EXPECT_EQ(form.mtRegistrations->value(row, "Name").toString(),
                  QString("Books on the sandbox"));
        EXPECT_EQ(form.mtRegistrations->value(row, "AutoConnect").toBool(), true);
        EXPECT_EQ(form.mtRegistrations->value(row, "NumConnections").toInt(), 1);
        form.btnClose->click();
    });
    ShowConnectDialog();
    EXPECT_EQ(StateOf(*books),
              (RegistrationState{"Books on the sandbox", dkOther, true, source, "sandbox", "sa"}));
    EXPECT_EQ(ledger->Name, QString("Ledger"));
    EXPECT_EQ(AppObject().ConnectionCount(books), 1);
}

// The connect string is "FILE NAME=" followed by a .udl path inside DataLinkFolder. The dialog
// opens with the data link option chosen and only the bare file name shown. Accepting it unchanged
// must store the full FILE NAME path again, not the bare name or the file's contents.
TEST_F(LoginFormRegistrations, DataLinkFileInTheFolderRoundTripsThroughEdit) {
    QDir().mkpath(DataLinkFolder());
    const QString path = DataLinkFolder() + "/Bookshop.udl";
    WriteDataLinkFile(path, "Provider=VORN.Sandbox;Data Source=sandbox;User ID=sa");
    TvnRegistration* linked = env.AddSandboxRegistration("Linked");
    SetConnectString(*linked, "FILE NAME=" + path);
    const RegistrationState before = StateOf(*linked);

    OnLoginForm(env.dialogs(), [&](TLoginForm& form) {
        OnRegistrationForm(env.dialogs(), [](TRegistrationForm& reg) {
            EXPECT_TRUE(reg.RadioButton1->isChecked());
            EXPECT_EQ(reg.cbDataLinkFile->currentText(), QString("Bookshop.udl"));
            reg.Button3->click();
        });
        // A double click on the row edits it, as "&Edit..." does.
        emit form.dgRegistrations->rowDoubleClicked(0);
        form.btnClose->click();
    });
    ShowConnectDialog();
    // Exactly these two dialogs opened: no builder, and no error message along the way.
    EXPECT_EQ(env.dialogs().dialogs(),
              QStringList({"vorn::TLoginForm", "vorn::TRegistrationForm"}));
    EXPECT_EQ(StateOf(*linked), before);
    EXPECT_EQ(linked->ConnectString, "FILE NAME=" + path);
    EXPECT_EQ(AppObject().Storage().ReadString("Registration0", "ConnectString", ""),
              "FILE NAME=" + path);
}

// The test runs twice, once through Add and once through Edit, each time on a fresh login form.
// Every field is changed and then Button4 cancels, so the row, the registration count and the
// registration's state must all stay as they were.
TEST_F(LoginFormRegistrations, CancellingTheRegistrationDialogChangesNothing) {
    TvnRegistration* books = env.AddSandboxRegistration("Books");
    const RegistrationState before = StateOf(*books);
    for (bool adding : {true, false}) {
        SCOPED_TRACE(adding ? "Add" : "Edit");
        OnLoginForm(env.dialogs(), [&](TLoginForm& form) {
            // The row is captured before the dialog opens, so it can be compared whole afterwards.
            const QVariantList row = RowValues(form, 0);
            OnRegistrationForm(env.dialogs(), [](TRegistrationForm& reg) {
                reg.seName->setText("Changed");
                reg.CheckBox1->setChecked(true);
                reg.cbDBType->setCurrentIndex(1);
                reg.seConnectString->setText("Provider=VORN.Sandbox;Data Source=elsewhere");
                reg.Button4->click();
            });
            (adding ? form.btnAdd : form.btnEdit)->click();
            EXPECT_EQ(form.mtRegistrations->rowCount(), 1);
            EXPECT_EQ(RowValues(form, 0), row);
            form.btnClose->click();
        });
        ShowConnectDialog();
        ASSERT_EQ(AppObject().Registrations().Count(), 1);
        EXPECT_EQ(StateOf(*books), before);
    }
}

// Both strings contain a part with no '='. On edit, the name typed alongside the bad string is
// discarded as well. On add, no row is appended. Each rejection is reported with a message, which
// makes the two dialogs counted after closing.
TEST_F(LoginFormRegistrations, MalformedConnectStringLeavesTheRegistrationAsItWas) {
    TvnRegistration* books = env.AddSandboxRegistration("Books");
    const RegistrationState before = StateOf(*books);
    OnLoginForm(env.dialogs(), [&](TLoginForm& form) {
        OnRegistrationForm(env.dialogs(), [](TRegistrationForm& reg) {
            reg.seName->setText("Changed");
            reg.seConnectString->setText("Provider=VORN.Sandbox;no value here");
            reg.Button3->click();
        });
        form.btnEdit->click();
        // The rejected string takes the new name down with it, so the edit is applied whole or not
        // at all.
        EXPECT_EQ(form.mtRegistrations->value(0, "Name").toString(), QString("Books"));
        OnRegistrationForm(env.dialogs(), [](TRegistrationForm& reg) {
            reg.seName->setText("Added");
            reg.seConnectString->setText("no value here");
            reg.Button3->click();
        });
        form.btnAdd->click();
        EXPECT_EQ(form.mtRegistrations->rowCount(), 1);
        form.btnClose->click();
    });
    ShowConnectDialog();
    EXPECT_EQ(env.dialogs().shown().size(), 2); // the two errors, reported
    EXPECT_EQ(StateOf(*books), before);
    EXPECT_EQ(AppObject().Registrations().Count(), 1);
}

// Registrations that failed to load are kept as their raw stored fields plus the load error. The
// form lists them after the loaded registrations, with no registration object behind their rows.
// They are saved back on close, and they can be deleted alongside loaded ones.
TEST_F(LoginFormRegistrations, UnloadedRegistrationsAreListedKeptAndDeletable) {
    env.AddSandboxRegistration("Books");
    TvnRegistrations& registrations = AppObject().Registrations();
    // Each entry holds the section's key/value pairs and the text of the reason it could not be
    // loaded.
    for (const char* name : {"Broken one", "Broken two"})
        registrations.AddUnloaded(
            {{{"AutoConnect", "0"}, {"ConnectString", "garbage"}, {"Name", name}},
             "The connection string is not well formed"});

    // Listed after the loaded ones; they cannot be connected or edited, and are saved back.
    OnLoginForm(env.dialogs(), [&](TLoginForm& form) {
        ASSERT_EQ(form.mtRegistrations->rowCount(), 3);
        const int row = RowOf(form, "Broken one");
        // The one loaded registration comes first, so the unloaded ones follow from row 1 in the
        // order they were added.
        EXPECT_EQ(row, 1);
        EXPECT_EQ(form.RegistrationAt(row), nullptr);
        SelectRows(form, {row});
        // Connect opens nothing, since the connection count stays 0, and Edit reports the load
        // error instead of opening the registration dialog. The two messages counted after the
        // dialog closes come from these two clicks.
        form.btnConnect->click();
        form.btnEdit->click();
        EXPECT_EQ(env.dialogs().lastText(),
                  QString("The registration \"Broken one\" could not be loaded: The connection "
                          "string is not well formed"));
        form.btnClose->click();
    });
    ShowConnectDialog();
    EXPECT_EQ(env.dialogs().shown().size(), 2);
    EXPECT_EQ(AppObject().Connections().Count(), 0);
    TvnStorage& storage = AppObject().Storage();
    // All three are saved. The unloaded entry keeps its raw ConnectString under Registration1, in
    // the same place as in the grid.
    EXPECT_EQ(storage.ReadInteger("Registrations", "Count", 0), 3);
    EXPECT_EQ(storage.ReadString("Registration1", "ConnectString", ""), QString("garbage"));

    // Deleted together with a loaded one, the first unloaded goes and the second stays.
    OnLoginForm(env.dialogs(), [&](TLoginForm& form) {
        // One unloaded and one loaded registration are deleted in a single action. Only Broken two
        // remains, and it moves up to row 0.
        SelectRows(form, {RowOf(form, "Broken one"), RowOf(form, "Books")});
        form.btnDelete->click();
        ASSERT_EQ(form.mtRegistrations->rowCount(), 1);
        EXPECT_EQ(form.mtRegistrations->value(0, "Name").toString(), QString("Broken two"));
        SelectRows(form, {0});
        // After the unloaded list is renumbered, row 0 must resolve to Broken two, not to the
        // deleted entry that used to hold that index.
        form.btnEdit->click(); // still the right entry after the renumbering
        EXPECT_TRUE(env.dialogs().lastText().contains("\"Broken two\""));
        form.btnClose->click();
    });
    ShowConnectDialog();
    EXPECT_EQ(registrations.Count(), 0);
    ASSERT_EQ(registrations.Unloaded().size(), 1);
    EXPECT_EQ(registrations.Unloaded().at(0).Name(), QString("Broken two"));
    // The storage is rewritten on close with only the one remaining section.
    EXPECT_EQ(storage.ReadInteger("Registrations", "Count", 0), 1);
    EXPECT_EQ(storage.ReadString("Registration0", "Name", ""), QString("Broken two"));
}

// A newcomer registers the sandbox by choosing it in the builder and nothing else: the string
// names a login, and Connect opens it.
TEST_F(LoginFormRegistrations, SandboxChosenInTheBuilderConnects) {
    // The builder is opened by a click made inside the registration body. Its handler is therefore
    // queued there, right before the click, because the builder is the next dialog to appear.
    OnLoginForm(env.dialogs(), [&](TLoginForm& form) {
        OnRegistrationForm(env.dialogs(), [&](TRegistrationForm& reg) {
            reg.seName->setText("Sandbox");
            env.dialogs().onDialog([](QDialog& dialog) {
                auto& builder = dynamic_cast<TConnectionBuilderForm&>(dialog);
                builder.cbServer->setCurrentIndex(
                    builder.cbServer->findText(TConnectionBuilderForm::SandboxServerText()));
                builder.btnOK->click();
                return dialog.result();
            });
            // Button2 opens the connection builder, and Button3 then accepts the registration with
            // the string the builder produced.
            reg.Button2->click();
            reg.Button3->click();
        });
        form.btnAdd->click();
        SelectRows(form, {RowOf(form, "Sandbox")});
        // Connect succeeds with nothing typed beyond the name and the choice of sandbox. The built
        // string is enough on its own.
        form.btnConnect->click();
        EXPECT_NE(form.Connection(), nullptr) << env.dialogs().lastText().toStdString();
    });
    // ShowConnectDialog returns the connection that the form opened, or null when none was opened.
    TvnConnection* connection = ShowConnectDialog();
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(connection->Registration()->ConnectString.toStdString(),
              "Provider=VORN.Sandbox;Data Source=sandbox;User ID=sa;Persist Security Info=True");
    // No message was shown at any step, so no error was swallowed along the way.
    EXPECT_TRUE(env.dialogs().shown().isEmpty()) << env.dialogs().lastText().toStdString();
}
