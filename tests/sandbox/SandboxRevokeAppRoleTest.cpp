// REVOKE and CREATE / DROP APPLICATION ROLE typed in a sandbox session: they act on the catalog
// the object model reads, with the checks of GRANT and DENY, and an application role's password
// is kept only as the catalog's hash.
#include "data/Session.h"
#include "server/sandbox/SandboxProvider.h"
#include "server/sandbox/SandboxSession.h"
#include "support/PreparedSandbox.h"
#include "support/SessionErrors.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>

using namespace vorn;

namespace {

class SandboxRevokeAppRoleTest : public ::testing::Test {
protected:
    void SetUp() override { folder = test::CopyPreparedSandbox(); }

    static std::unique_ptr<Session> open(const QString& login = QStringLiteral("sa"),
                                         const QString& password = {}) {
        return std::make_unique<sandbox::SandboxSession>(
            sandbox::SandboxLogin{login, password, false, QStringLiteral("Bookshop")});
    }
    // The native error a batch fails with: 0 when it runs, kRefused for the sandbox's refusal.
    static constexpr int kRefused = -1;
    static int errorOf(Session& session, const char* batch) {
        try {
            session.execute(QString::fromUtf8(batch));
        } catch (const ESessionError& e) {
            if (e.message().startsWith(QStringLiteral("The sandbox server does not support ")))
                return kRefused;
            return e.nativeError();
        }
        return 0;
    }

    test::ScopedVornHome home;
    QString folder;
};

TEST_F(SandboxRevokeAppRoleTest, RevokeTakesBackGrantsAndDenies) {
    auto sa = open();
    auto shop = open(QStringLiteral("webshop"), QStringLiteral("storefront"));
    sa->execute(QStringLiteral("CREATE TABLE dbo.Notes (a int NULL, b int NULL)"));

    sa->execute(QStringLiteral("GRANT SELECT ON dbo.Notes TO webshop"));
    EXPECT_EQ(errorOf(*shop, "SELECT a FROM dbo.Notes"), 0);
    sa->execute(QStringLiteral("REVOKE SELECT ON OBJECT::dbo.Notes FROM webshop"));
    EXPECT_EQ(errorOf(*shop, "SELECT a FROM dbo.Notes"), 229);

    // A REVOKE of a DENY lets the role's grant through again.
    sa->execute(QStringLiteral("GRANT SELECT ON dbo.Notes TO public DENY SELECT ON dbo.Notes TO "
                               "webshop"));
    EXPECT_EQ(errorOf(*shop, "SELECT a FROM dbo.Notes"), 229);
    sa->execute(QStringLiteral("REVOKE SELECT ON dbo.Notes TO webshop CASCADE"));
    EXPECT_EQ(errorOf(*shop, "SELECT a FROM dbo.Notes"), 0);

    // Statement permissions, and ALL on an object.
    sa->execute(QStringLiteral("GRANT CREATE TABLE TO webshop"));
    EXPECT_EQ(errorOf(*shop, "CREATE TABLE dbo.ShopOwn (a int NULL)"), 0);
    sa->execute(QStringLiteral("REVOKE CREATE TABLE FROM webshop"));
    EXPECT_NE(errorOf(*shop, "CREATE TABLE dbo.ShopOwn2 (a int NULL)"), 0);
    sa->execute(QStringLiteral("GRANT INSERT ON dbo.Notes TO webshop REVOKE ALL ON dbo.Notes "
                               "FROM webshop, public"));
    EXPECT_EQ(errorOf(*shop, "INSERT INTO dbo.Notes (a) VALUES (1)"), 229);

    struct Case {
        const char* batch;
        int error;
    };
    const Case refused[] = {
        {"REVOKE SELECT ON dbo.Nowhere FROM webshop", 15151},
        {"REVOKE SELECT ON dbo.Notes FROM nobody", 15151},
        {"REVOKE CREATE TABLE ON dbo.Notes FROM webshop", 102},
        {"REVOKE GRANT OPTION FOR SELECT ON dbo.Notes FROM webshop", kRefused},
        {"REVOKE SELECT ON dbo.Notes", 102},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.batch);
        EXPECT_EQ(errorOf(*sa, c.batch), c.error);
    }
    // Only who may grant may revoke.
    EXPECT_NE(errorOf(*shop, "REVOKE SELECT ON dbo.BookList FROM public"), 0);
}

TEST_F(SandboxRevokeAppRoleTest, ApplicationRolesAreMadeAndDroppedThroughTheCatalog) {
    auto sa = open();
    const char* const secret = "Zq7-unlikely-Secret";
    sa->execute(QStringLiteral("CREATE APPLICATION ROLE [Report ing] WITH PASSWORD = N'%1', "
                               "DEFAULT_SCHEMA = dbo")
                    .arg(QLatin1String(secret)));
    sandbox::SandboxProvider provider;
    provider.connect(QStringLiteral("sa"), {}, false);
    const auto appRole = [&] {
        for (const DatabaseRoleDef& role : provider.databaseRoles(QStringLiteral("Bookshop")))
            if (role.name == QLatin1String("Report ing"))
                return std::optional<DatabaseRoleDef>(role);
        return std::optional<DatabaseRoleDef>();
    };
    ASSERT_TRUE(appRole().has_value());
    EXPECT_TRUE(appRole()->isAppRole);
    // The password is nowhere in the sandbox's files, in any encoding.
    QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        EXPECT_FALSE(bytes.contains(QByteArray(secret))) << file.fileName().toStdString();
        const QString wide = QString::fromLatin1(secret);
        EXPECT_FALSE(bytes.contains(
            QByteArray(reinterpret_cast<const char*>(wide.utf16()), wide.size() * 2)))
            << file.fileName().toStdString();
    }

    struct Case {
        const char* batch;
        int error;
    };
    const Case refused[] = {
        {"CREATE APPLICATION ROLE [Report ing] WITH PASSWORD = 'x'", 15023},
        {"CREATE APPLICATION ROLE Other WITH DEFAULT_SCHEMA = dbo", 102},
        {"CREATE APPLICATION ROLE Other WITH PASSWORD = 'x', DEFAULT_SCHEMA = Sales", kRefused},
        {"DROP APPLICATION ROLE Sales", 15151},
        {"DROP APPLICATION ROLE Nowhere", 15151},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.batch);
        EXPECT_EQ(errorOf(*sa, c.batch), c.error);
    }
    // The password's text never reaches an error message.
    try {
        sa->execute(QStringLiteral("CREATE APPLICATION ROLE Other WITH PASSWORD = Zq7secret"));
        ADD_FAILURE() << "no error";
    } catch (const ESessionError& e) {
        EXPECT_FALSE(e.message().contains(QStringLiteral("Zq7secret")));
    }

    sa->execute(QStringLiteral("DROP APPLICATION ROLE [Report ing]"));
    EXPECT_FALSE(appRole().has_value());
}

} // namespace
