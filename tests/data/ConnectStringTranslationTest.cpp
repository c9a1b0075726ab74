#include "data/OdbcConnectString.h"

#include "core/SettingsKeys.h"
#include "core/vnStorage.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

using namespace vorn;

namespace {
const QString App = QStringLiteral(";APP=VORN for SQL Server");
}

TEST(ConnectStringTranslation, SqlServerStringsForFreeTds) {
    struct Case {
        const char* oledb;
        QString odbc;
        const char* server;
    };
    const QString tds = QStringLiteral(";TDS_Version=7.4;ClientCharset=UTF-8");
    const Case cases[] = {
        {"Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;Initial "
         "Catalog=pubs;Data Source=SRV1",
         "Driver={FreeTDS};Server=SRV1;Port=1433" + tds + ";Database=pubs;Trusted_Connection=Yes" +
             App,
         "SRV1"},
        {"Provider=SQLOLEDB;Data Source=db.example.com,14330;User ID=sa;Password=\"p;w{d}\"",
         "Driver={FreeTDS};Server=db.example.com;Port=14330" + tds + ";UID=sa;PWD={p;w{d}}" + App,
         "db.example.com,14330"},
        {"Provider=SQLOLEDB.1;Data Source=HOST\\SQLEXPRESS;User ID=me;Password=",
         "Driver={FreeTDS};Server=HOST\\SQLEXPRESS" + tds + ";UID=me;PWD=" + App,
         "HOST\\SQLEXPRESS"},
        {"Provider=SQLOLEDB.1;Data Source=(local);Integrated Security=sspi",
         "Driver={FreeTDS};Server=localhost;Port=1433" + tds + ";Trusted_Connection=Yes" + App,
         "(local)"},
        {"Provider=SQLOLEDB.1;Data Source=.;User ID=sa;Encrypt=yes;Application Name=Other",
         "Driver={FreeTDS};Server=localhost;Port=1433" + tds + ";UID=sa;PWD=" + App +
             ";Encryption=require",
         "."},
        {"Provider=MSOLEDBSQL;Data Source=tcp:srv,1500;User ID=u;Password=x;Network "
         "Library=DBMSSOCN",
         "Driver={FreeTDS};Server=srv;Port=1500" + tds + ";UID=u;PWD=x" + App, "tcp:srv,1500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.oledb);
        const OdbcConnectString result =
            TranslateConnectString(QString::fromUtf8(c.oledb), QStringLiteral("FreeTDS"));
        EXPECT_EQ(result.target, ConnectTarget::SqlServer);
        EXPECT_EQ(result.text, c.odbc);
        EXPECT_EQ(result.server, QString::fromUtf8(c.server));
    }
}

TEST(ConnectStringTranslation, SqlServerStringsForMicrosoftDriver) {
    struct Case {
        const char* oledb;
        QString odbc;
    };
    const QString driver = QStringLiteral("Driver={ODBC Driver 18 for SQL Server}");
    const Case cases[] = {
        {"Provider=SQLOLEDB.1;Data Source=srv,1500;Initial Catalog=Sales;User ID=sa;Password=pw;"
         "Encrypt=True;TrustServerCertificate=True;Network Library=DBMSSOCN",
         driver + ";Server=tcp:srv,1500;Database=Sales;UID=sa;PWD=pw" + App +
             ";Encrypt=yes;TrustServerCertificate=yes"},
        {"Provider=SQLOLEDB.1;Data Source=srv;User ID=sa;Password=\"p;w}d\"",
         driver + ";Server=srv;UID=sa;PWD={p;w}}d}" + App},
        {"Provider=SQLOLEDB.1;Data Source=srv\\inst;Integrated Security=SSPI;Encrypt=no",
         driver + ";Server=srv\\inst;Trusted_Connection=Yes" + App + ";Encrypt=no"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.oledb);
        EXPECT_EQ(TranslateConnectString(QString::fromUtf8(c.oledb),
                                         QStringLiteral("ODBC Driver 18 for SQL Server"))
                      .text,
                  c.odbc);
    }
}

TEST(ConnectStringTranslation, ClosingBracesFollowTheDriversRule) {
    // FreeTDS 1.3 ends a braced value at "};" and knows no "}}" escape; the ODBC rule doubles.
    EXPECT_EQ(QuoteOdbcValue("a}b", BraceEscape::None), QString("a}b"));
    EXPECT_EQ(QuoteOdbcValue("a;}b", BraceEscape::None), QString("{a;}b}"));
    EXPECT_EQ(QuoteOdbcValue("{ab", BraceEscape::None), QString("{{ab}"));
    EXPECT_EQ(QuoteOdbcValue("a}b", BraceEscape::Doubled), QString("{a}}b}"));
    EXPECT_EQ(QuoteOdbcValue("plain", BraceEscape::Doubled), QString("plain"));
    EXPECT_THROW(QuoteOdbcValue("a};b", BraceEscape::None), ESessionError);
}

TEST(ConnectStringTranslation, TypedCredentialsReplaceTheStringsOwn) {
    const Credentials typed{QStringLiteral("alice"), QStringLiteral("s3cret")};
    // A prompt's credentials win over integrated security and over the stored user.
    EXPECT_EQ(TranslateConnectString(
                  QStringLiteral("Provider=SQLOLEDB.1;Data Source=h;Integrated Security=SSPI;"
                                 "Persist Security Info=False;User ID=bob;Password=old"),
                  QStringLiteral("FreeTDS"), typed)
                  .text,
              QStringLiteral("Driver={FreeTDS};Server=h;Port=1433;TDS_Version=7.4;"
                             "ClientCharset=UTF-8;UID=alice;PWD=s3cret") +
                  App);
    // Plain ODBC strings get UID and PWD set.
    EXPECT_EQ(TranslateConnectString(QStringLiteral("DSN=sales;UID=bob"), {}, typed).text,
              QStringLiteral("DSN=sales;UID=alice;PWD=s3cret"));
    // Other drivers get ODBC's braces, never the stored form's quotes.
    const Credentials braced{QStringLiteral("bob"), QStringLiteral("a;b}")};
    EXPECT_EQ(
        TranslateConnectString(QStringLiteral("Driver={SQLite3};Database=x"), {}, braced).text,
        QStringLiteral("Driver={SQLite3};Database=x;UID=bob;PWD={a;b}}}"));
}

TEST(ConnectStringTranslation, OtherKindsPassThrough) {
    struct Case {
        const char* text;
        ConnectTarget target;
        const char* server;
    };
    const Case cases[] = {
        {"Driver=SQLite3;Database=/tmp/x.db", ConnectTarget::Odbc, "/tmp/x.db"},
        {"DSN=warehouse;UID=u;PWD=p", ConnectTarget::Odbc, "warehouse"},
        {"Provider=MSDASQL;DSN=legacy", ConnectTarget::Odbc, "legacy"},
        {"Provider=VORN.Sandbox;Data Source=Sandbox", ConnectTarget::Sandbox, "Sandbox"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const OdbcConnectString result =
            TranslateConnectString(QString::fromUtf8(c.text), QStringLiteral("FreeTDS"));
        EXPECT_EQ(result.target, c.target);
        EXPECT_EQ(result.text, QString::fromUtf8(c.text));
        EXPECT_EQ(result.server, QString::fromUtf8(c.server));
    }
}

TEST(ConnectStringTranslation, ConnectTimeoutAndMalformedStrings) {
    EXPECT_EQ(TranslateConnectString(
                  QStringLiteral("Provider=SQLOLEDB;Data Source=h;Connect Timeout=3"), {})
                  .loginTimeout,
              3);
    EXPECT_FALSE(
        TranslateConnectString(QStringLiteral("Provider=SQLOLEDB;Data Source=h"), {}).loginTimeout);
    EXPECT_THROW(TranslateConnectString(QStringLiteral("Provider=SQLOLEDB;garbage"), {}),
                 EOleException);
}

TEST(ConnectStringTranslation, SessionOptionsComeFromTheConnectionSection) {
    test::ScopedVornHome home;
    TvnStorage settings(home.file(QStringLiteral("VORN_SS.INI")));
    const SessionOptions defaults = SessionOptions::fromSettings(settings);
    EXPECT_EQ(defaults.odbcDriver, QStringLiteral("FreeTDS"));
    EXPECT_EQ(defaults.loginTimeout, 15);
    EXPECT_EQ(defaults.queryTimeout, 0);
    settings.Write(Settings::OdbcDriver, QStringLiteral("ODBC Driver 18 for SQL Server"));
    settings.Write(Settings::LoginTimeout, 4);
    settings.Write(Settings::QueryTimeout, 30);
    const SessionOptions set = SessionOptions::fromSettings(settings);
    EXPECT_EQ(set.odbcDriver, QStringLiteral("ODBC Driver 18 for SQL Server"));
    EXPECT_EQ(set.loginTimeout, 4);
    EXPECT_EQ(set.queryTimeout, 30);
}
