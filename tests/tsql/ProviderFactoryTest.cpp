#include "server/ProviderFactory.h"
#include "core/Errors.h"
#include "data/DataLink.h"
#include "server/sandbox/SandboxProvider.h"
#include "server/tsql/TsqlProvider.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

TEST(ProviderFactory, SqlServerStringsGetTheTsqlProvider) {
    test::ScopedVornHome home;
    for (const char* text : {"Provider=SQLOLEDB.1;Data Source=db1;Initial Catalog=x",
                             "Provider=sqloledb;Data Source=db1",
                             "Provider=SQLNCLI11;Data Source=db1,1433;Integrated Security=SSPI",
                             "Provider=MSOLEDBSQL19;Data Source=db1;User ID=ann",
                             "Data Source=db1;Initial Catalog=x"}) {
        const auto provider = MakeProvider(QLatin1String(text));
        EXPECT_TRUE(dynamic_cast<tsql::TsqlProvider*>(provider.get())) << text;
        // Nothing is opened until the server object connects.
        EXPECT_FALSE(provider->isConnected()) << text;
    }
}

TEST(ProviderFactory, TheSandboxStaysTheSandboxAlsoThroughADataLink) {
    test::ScopedVornHome home;
    const QString sandboxString =
        QStringLiteral("Provider=VORN.Sandbox;Data Source=sandbox;Initial Catalog=Bookshop");
    EXPECT_TRUE(dynamic_cast<sandbox::SandboxProvider*>(MakeProvider(sandboxString).get()));

    const QString link = home.file(QStringLiteral("sandbox.udl"));
    WriteDataLinkFile(link, sandboxString);
    EXPECT_TRUE(dynamic_cast<sandbox::SandboxProvider*>(
        MakeProvider(QStringLiteral("FILE NAME=") + link).get()));

    const QString sqlLink = home.file(QStringLiteral("sql.udl"));
    WriteDataLinkFile(sqlLink, QStringLiteral("Provider=SQLOLEDB.1;Data Source=db1"));
    EXPECT_TRUE(dynamic_cast<tsql::TsqlProvider*>(
        MakeProvider(QStringLiteral("FILE NAME=") + sqlLink).get()));
}

TEST(ProviderFactory, OtherProvidersAreRefusedByName) {
    try {
        MakeProvider(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=c:\\x.mdb"));
        ADD_FAILURE() << "made a provider";
    } catch (const EOleException& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("'Microsoft.Jet.OLEDB.4.0'")));
    }
}

} // namespace
} // namespace vorn
