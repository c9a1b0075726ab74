// The registration dialog's database list drops down with the server's own list, the one a
// connected browser reads: on Azure SQL Database through master's catalog, on the sandbox the
// databases the login may use. A refusal is shown as the server gave it, and what the user
// typed in the box stays.
#include "app/ConnectionBuilderForm.h"
#include "app/vnApplication.h"
#include "connection/vnConnection.h"
#include "core/SettingsKeys.h"
#include "core/vnStorage.h"
#include "support/ShellFixture.h"
#include "support/SqlDatabaseStandIn.h"
#include "widgets/SuperEdit.h"

#include <QComboBox>
#include <gtest/gtest.h>

namespace vorn::test {
namespace {

class RegistrationDatabaseListTest : public ShellTest {
protected:
    // Drops the database list down and back; returns what it offers.
    static QStringList DropDown(TConnectionBuilderForm& form) {
        form.cbDatabase->showPopup();
        form.cbDatabase->hidePopup();
        QStringList names;
        for (int i = 0; i < form.cbDatabase->count(); ++i)
            names << form.cbDatabase->itemText(i);
        return names;
    }
};

TEST_F(RegistrationDatabaseListTest, SqlDatabaseListsFromMasterAndARefusalKeepsTheTypedName) {
    SqlDatabaseStandIn azure({QStringLiteral("Sales"), QStringLiteral("tempdb")});
    TConnectionBuilderForm form;
    form.cbServer->setEditText(QStringLiteral("tcp:vorn.database.windows.net"));
    form.cbUser->setEditText(QStringLiteral("admin"));
    form.cbDatabase->setEditText(QStringLiteral("Sal"));

    EXPECT_EQ(DropDown(form), (QStringList{"master", "Sales"})); // no tempdb there
    EXPECT_EQ(form.cbDatabase->currentText(), "Sal");
    EXPECT_TRUE(env.dialogs().shown().isEmpty()) << env.dialogs().lastText().toStdString();
    EXPECT_EQ(azure.provider->log, (QStringList{"connect:admin", "databases", "disconnect"}));
    EXPECT_TRUE(azure.script->callsWith(QStringLiteral("sysdatabases")).isEmpty());

    // Another login the server refuses: its message, and the box as the user left it.
    form.cbUser->setEditText(QStringLiteral("nobody"));
    form.cbDatabase->setEditText(QStringLiteral("Stock"));
    EXPECT_EQ(DropDown(form), (QStringList{"master", "Sales"}));
    EXPECT_EQ(env.dialogs().lastText(), "Login failed for user 'nobody'.");
    EXPECT_EQ(form.cbDatabase->currentText(), "Stock");
}

TEST_F(RegistrationDatabaseListTest, TheSandboxListIsTheConnectedLoginsList) {
    const QString password = TvnStorage().Read(Settings::SandboxClerkPassword);
    TvnConnection* connection = AppObject().Connect(
        env.AddSandboxRegistration(QStringLiteral("Clerk"), QStringLiteral("clerk"), password));
    ASSERT_TRUE(connection);
    QStringList connected;
    GetDatabaseNames(connection, connected);
    ASSERT_TRUE(connected.contains("Bookshop")) << connected.join(", ").toStdString();

    TConnectionBuilderForm form;
    form.cbServer->setCurrentIndex(
        form.cbServer->findText(TConnectionBuilderForm::SandboxServerText()));
    form.cbUser->setEditText(QStringLiteral("clerk"));
    form.edPassword->setText(password);
    EXPECT_EQ(DropDown(form), connected);
    EXPECT_TRUE(env.dialogs().shown().isEmpty()) << env.dialogs().lastText().toStdString();
}

} // namespace
} // namespace vorn::test
