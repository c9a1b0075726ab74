#include "core/Errors.h"
#include "data/OdbcConnectString.h"
#include "data/OdbcError.h"
#include "data/ResolvedConnection.h"

#include <gtest/gtest.h>

using namespace vorn;

namespace {

const QString kDriver18 = QStringLiteral("ODBC Driver 18 for SQL Server");

QString Odbc(const char* oledb, const QString& driver) {
    return TranslateConnectString(QString::fromUtf8(oledb), driver).text;
}

} // namespace

TEST(AzureConnecting, AzureSqlHostsAreEncryptedUnlessTheStringSays) {
    const struct {
        const char* oledb;
        const char* freeTds;  // expected in the FreeTDS string ("" for absent)
        const char* driver18; // expected in Driver 18's
    } cases[] = {
        {"Provider=MSOLEDBSQL;Data Source=tcp:az.database.windows.net,1433;Initial Catalog=sales",
         ";Encryption=require", ";Encrypt=yes"},
        {"Provider=MSOLEDBSQL;Data Source=AZ.Database.Windows.Net", ";Encryption=require",
         ";Encrypt=yes"},
        {"Provider=MSOLEDBSQL;Data Source=az.database.windows.net;Encrypt=strict",
         ";Encryption=require", ";Encrypt=strict"},
        {"Provider=MSOLEDBSQL;Data Source=az.database.windows.net;Encrypt=no",
         ";Encryption=request", ";Encrypt=no"},
        // Only the documented host: a look-alike and an on-premises server get nothing.
        {"Provider=SQLOLEDB;Data Source=database.windows.net.example.com", "", ""},
        {"Provider=SQLOLEDB;Data Source=db1", "", ""},
    };
    for (const auto& c : cases) {
        const QString freeTds = Odbc(c.oledb, QStringLiteral("FreeTDS"));
        const QString driver18 = Odbc(c.oledb, kDriver18);
        if (*c.freeTds)
            EXPECT_TRUE(freeTds.contains(QLatin1String(c.freeTds))) << freeTds.toStdString();
        else
            EXPECT_FALSE(freeTds.contains(QLatin1String("Encrypt"))) << freeTds.toStdString();
        if (*c.driver18)
            EXPECT_TRUE(driver18.contains(QLatin1String(c.driver18))) << driver18.toStdString();
        else
            EXPECT_FALSE(driver18.contains(QLatin1String("Encrypt"))) << driver18.toStdString();
    }
}

TEST(AzureConnecting, EntraAuthenticationGoesToMicrosoftsDriverAndIsRefusedWithFreeTds) {
    const char* entra = "Provider=MSOLEDBSQL;Data Source=az.database.windows.net;User "
                        "ID=ann@corp.example;Password=pw;Authentication=activedirectorypassword";
    EXPECT_TRUE(
        Odbc(entra, kDriver18).contains(QLatin1String(";Authentication=ActiveDirectoryPassword")));
    try {
        Odbc(entra, QStringLiteral("FreeTDS"));
        ADD_FAILURE() << "FreeTDS was given Entra authentication";
    } catch (const ESessionError& e) {
        EXPECT_TRUE(e.message().contains("ODBC Driver 18")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("FreeTDS")) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains("pw"));
    }
    // A SQL login says nothing FreeTDS cannot do; a method no driver documents is refused.
    EXPECT_FALSE(Odbc("Provider=MSOLEDBSQL;Data Source=h;Authentication=SqlPassword",
                      QStringLiteral("FreeTDS"))
                     .contains(QLatin1String("Authentication")));
    EXPECT_THROW(Odbc("Provider=MSOLEDBSQL;Data Source=h;Authentication=Kerberos5", kDriver18),
                 ESessionError);
}

TEST(AzureConnecting, ASessionInAnotherDatabaseNamesItWhicheverKeyTheStringUses) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"Provider=MSOLEDBSQL;Data Source=az.database.windows.net;Initial Catalog=sales",
         ";Database=hr"},
        {"Provider=MSOLEDBSQL;Data Source=az.database.windows.net;Database=sales", ";Database=hr"},
        {"Provider=MSOLEDBSQL;Data Source=az.database.windows.net", ";Database=hr"},
        // An ODBC string knows only "Database".
        {"Driver={FreeTDS};Server=az.database.windows.net;Port=1433", ";Database=hr"},
    };
    for (const auto& c : cases) {
        const ResolvedConnection resolved =
            ResolveConnection(QString::fromUtf8(c.text), {}).inDatabase(QStringLiteral("hr"));
        const QString odbc = TranslateConnectString(resolved).text;
        EXPECT_TRUE(odbc.contains(QLatin1String(c.expected))) << odbc.toStdString();
        EXPECT_FALSE(odbc.contains(QLatin1String("sales"))) << odbc.toStdString();
    }
}

TEST(AzureErrors, AzureErrorNumbersGetAdviceAndKeepTheServersTextAndNumber) {
    const struct {
        qint32 number;
        const char* text;
        const char* advice;
    } cases[] = {
        {40508, "USE statement is not supported to switch between databases.", "\"Use:\" box"},
        {40515, "Reference to database and/or server name in 'hr.dbo.t' is not supported.",
         "connection to that database"},
        {40615, "Client with IP address '203.0.113.5' is not allowed to access the server.",
         "firewall rule"},
        {40613, "Database 'sales' on server 'az' is not currently available.", "try again"},
        {40518, "DBCC command 'CHECKALLOC' is not supported in this version of SQL Server.",
         "DBCC"},
    };
    for (const auto& c : cases) {
        try {
            ThrowDiagnostics({{QStringLiteral("42000"), c.number, QString::fromUtf8(c.text)}},
                             QStringLiteral("fallback"));
        } catch (const ESessionError& e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.advice))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QLatin1String(c.text))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::number(c.number)));
            EXPECT_EQ(e.nativeError(), c.number);
        }
    }
    // A login failure stays the server's own text, tracing ID and all, and a login failure.
    const QString failed = QStringLiteral(
        "Login failed for user 'ann'. This session has been assigned a tracing ID of "
        "'6a1b2c3d-0000-4000-8000-000000000000'.");
    try {
        ThrowDiagnostics({{QStringLiteral("28000"), 18456, failed}}, QStringLiteral("fallback"));
    } catch (const ESessionError& e) {
        EXPECT_EQ(e.message(), failed);
        EXPECT_EQ(e.errorCode(), OleCode::LoginFailed);
    }
}
