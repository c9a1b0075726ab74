// The connection-string builder for Azure SQL: the Microsoft Entra methods of Microsoft's ODBC
// Driver 18 (offered with that driver only), encryption ticked for an Azure SQL Database host,
// and the hint that such a server needs the database named at login.
#include "app/ConnectionBuilderForm.h"
#include "widgets/SuperEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <gtest/gtest.h>

using namespace vorn;

namespace {

SessionOptions WithDriver(const QString& driver) {
    SessionOptions options;
    options.odbcDriver = driver;
    return options;
}

QStringList Methods(const TConnectionBuilderForm& form) {
    QStringList methods;
    for (int item = 0; item < form.cbAuthentication->count(); ++item)
        methods << form.cbAuthentication->itemData(item).toString();
    return methods;
}

void ChooseMethod(TConnectionBuilderForm& form, const QString& keyword) {
    const int item = form.cbAuthentication->findData(keyword);
    ASSERT_GE(item, 0) << keyword.toStdString();
    form.cbAuthentication->setCurrentIndex(item);
}

} // namespace

TEST(ConnectionBuilderAzure, OffersTheDriversEntraMethodsOnlyWithDriver18) {
    const QStringList driver18 = {"",
                                  "",
                                  "SqlPassword",
                                  "ActiveDirectoryPassword",
                                  "ActiveDirectoryIntegrated",
                                  "ActiveDirectoryMsi",
                                  "ActiveDirectoryServicePrincipal"};
    const QList<std::pair<QString, QStringList>> cases = {
        {"FreeTDS", {"", ""}},
        {"ODBC Driver 17 for SQL Server", {"", ""}},
        {"ODBC Driver 18 for SQL Server", driver18},
        {"{odbc driver 18 for sql server}", driver18},
    };
    for (const auto& [driver, methods] : cases) {
        TConnectionBuilderForm form;
        form.SetSessionOptions(WithDriver(driver));
        EXPECT_EQ(Methods(form), methods) << driver.toStdString();
    }

    // Changing to another driver takes them away again, and what was chosen with them.
    TConnectionBuilderForm form;
    form.SetSessionOptions(WithDriver("ODBC Driver 18 for SQL Server"));
    ChooseMethod(form, "ActiveDirectoryPassword");
    form.SetSessionOptions(WithDriver("FreeTDS"));
    EXPECT_EQ(form.cbAuthentication->count(), 2);
    EXPECT_EQ(form.cbAuthentication->currentIndex(), 0);
}

TEST(ConnectionBuilderAzure, WritesTheMethodWithTheFieldsItNeeds) {
    struct Case {
        QString method;
        QString expected;
        bool user;
        bool password;
    };
    const QString head = "Provider=SQLOLEDB.1;Data Source=tcp:vorn.database.windows.net,1433;"
                         "Initial Catalog=Sales;";
    const Case cases[] = {
        {"ActiveDirectoryPassword",
         head + "User ID=ann@example.com;Password=S3cret;Persist Security Info=True;Encrypt=True;"
                "Authentication=ActiveDirectoryPassword",
         true, true},
        {"ActiveDirectoryServicePrincipal",
         head + "User ID=ann@example.com;Password=S3cret;Persist Security Info=True;Encrypt=True;"
                "Authentication=ActiveDirectoryServicePrincipal",
         true, true},
        // A Kerberos ticket or a managed identity needs no password; the ticket no user either.
        {"ActiveDirectoryIntegrated",
         head + "Persist Security Info=True;Encrypt=True;Authentication=ActiveDirectoryIntegrated",
         false, false},
        {"ActiveDirectoryMsi",
         head + "User ID=ann@example.com;Persist Security Info=True;Encrypt=True;"
                "Authentication=ActiveDirectoryMsi",
         true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method.toStdString());
        TConnectionBuilderForm form;
        form.SetSessionOptions(WithDriver("ODBC Driver 18 for SQL Server"));
        form.cbServer->setEditText("tcp:vorn.database.windows.net,1433");
        form.cbUser->setEditText("ann@example.com");
        form.edPassword->setText("S3cret");
        form.cbDatabase->setEditText("Sales");
        ChooseMethod(form, c.method);
        EXPECT_EQ(form.cbUser->isEnabled(), c.user);
        EXPECT_EQ(form.edPassword->isEnabled(), c.password);
        EXPECT_EQ(form.ConnectString(), c.expected);

        // Read back with the driver, the method is chosen again and the string comes back.
        TConnectionBuilderForm again;
        again.SetSessionOptions(WithDriver("ODBC Driver 18 for SQL Server"));
        again.SetConnectString(c.expected);
        EXPECT_EQ(again.cbAuthentication->currentData().toString(), c.method);
        EXPECT_EQ(again.ConnectString(), c.expected);
    }

    // Without the driver the list cannot show the method: the key stays as written.
    const QString entra = "Server=vorn.database.windows.net;Database=Sales;UID=ann;"
                          "Authentication=ActiveDirectoryPassword";
    TConnectionBuilderForm freeTds;
    freeTds.SetSessionOptions(WithDriver("FreeTDS"));
    freeTds.SetConnectString(entra);
    freeTds.cbDatabase->setEditText("Stock");
    EXPECT_EQ(freeTds.ConnectString(), "Server=vorn.database.windows.net;Database=Stock;UID=ann;"
                                       "Authentication=ActiveDirectoryPassword");
}

TEST(ConnectionBuilderAzure, SqlDatabaseHostsGetEncryptionAndTheDatabaseHint) {
    const QList<std::pair<QString, bool>> hosts = {
        {"vorn.database.windows.net", true},
        {"tcp:VORN.Database.Windows.Net,1433", true},
        {"vorn.database.windows.net.", true},
        {".database.windows.net", false},
        {"vorn.database.windows.net.example.com", false},
        {"vorn.public.abc.database.windows.net,3342", true},
        {"SRV1", false},
    };
    for (const auto& [host, azure] : hosts)
        EXPECT_EQ(TConnectionBuilderForm::IsSqlDatabaseHost(host), azure) << host.toStdString();

    TConnectionBuilderForm form;
    form.show();
    EXPECT_FALSE(form.lblSqlDatabaseHint->isVisible());
    form.cbServer->setEditText("tcp:vorn.database.windows.net,1433");
    EXPECT_TRUE(form.chkEncrypt->isChecked());
    EXPECT_TRUE(form.lblSqlDatabaseHint->isVisible());
    EXPECT_TRUE(form.lblSqlDatabaseHint->text().contains("name the database"));
    EXPECT_TRUE(form.ConnectString().contains("Encrypt=True"));

    // The user's own choice stands when the host is typed again.
    form.chkEncrypt->click();
    EXPECT_FALSE(form.chkEncrypt->isChecked());
    form.cbServer->setEditText("other.database.windows.net");
    EXPECT_FALSE(form.chkEncrypt->isChecked());

    // A kept string is shown as written: opening it changes nothing.
    const QString kept = "Provider=SQLOLEDB.1;Data Source=vorn.database.windows.net;User ID=sa";
    TConnectionBuilderForm opened;
    opened.SetConnectString(kept);
    EXPECT_FALSE(opened.chkEncrypt->isChecked());
    EXPECT_EQ(opened.ConnectString(), kept);
    EXPECT_FALSE(opened.lblSqlDatabaseHint->isHidden());
}
