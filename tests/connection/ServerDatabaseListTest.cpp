// The registration dialog's database list, read before any connection exists: the server's own
// list with the statement of its engine and version, the same the connected browser reads.
#include "connection/ServerDatabaseList.h"
#include "core/Errors.h"
#include "support/ScriptedSession.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

// A database list row as the provider reads it: name, ..., the login's user name there.
Row Database(const QString& name, const QString& user) {
    return {name, QStringLiteral("sa"),
            0,    0,
            150,  QStringLiteral("2024-01-02 03:04:05"),
            0,    QString(),
            user, 0,
            0};
}

TEST(ServerDatabaseList, ReadsTheServersOwnListForItsEngineAndLogsOut) {
    const QStringList columns = {"name",
                                 "owner",
                                 "is_system",
                                 "status",
                                 "compatibility_level",
                                 "create_date",
                                 "fulltext_enabled",
                                 "primary_file",
                                 "user_name",
                                 "role_bits",
                                 "privilege_bits"};
    const struct {
        int edition;
        QString version;
        QStringList expected;  // what the list offers
        QString sessionIn;     // where the list is read
        const char* statement; // what only that engine's statement reads
    } cases[] = {
        // SQL Server: the databases the login has a user in ("locked" has none).
        {3, "15.0.2000.5", {"master", "Sales", "tempdb"}, "Initial Catalog=sales", "HAS_DBACCESS"},
        // Azure SQL Database: master's list, which shows what the login may see; no tempdb.
        {5,
         "12.0.2000.8",
         {"master", "Sales", "locked"},
         "Initial Catalog=master",
         "N'' AS primary_file"},
    };
    for (const auto& c : cases) {
        const auto script = test::SessionScript::create();
        script->answerServer(c.version, QStringLiteral("srv"), QStringLiteral("ann"), c.edition,
                             QStringLiteral("sales"));
        script->answer(QStringLiteral("FROM sys.databases AS d"), columns,
                       {Database(QStringLiteral("master"), QStringLiteral("guest")),
                        Database(QStringLiteral("Sales"), QStringLiteral("ann")),
                        Database(QStringLiteral("locked"), QString()),
                        Database(QStringLiteral("tempdb"), QStringLiteral("guest"))});
        const ResolvedConnection connection = ResolveConnection(
            QStringLiteral("Provider=SQLOLEDB.1;Data Source=srv;Initial Catalog=sales"), {});
        EXPECT_EQ(ListServerDatabases(connection, QStringLiteral("ann"), QStringLiteral("pw"),
                                      false, script->opener()),
                  c.expected)
            << c.edition;
        const auto lists = script->callsWith(QStringLiteral("FROM sys.databases AS d"));
        ASSERT_EQ(lists.size(), 1) << c.edition;
        EXPECT_TRUE(lists.first().session.contains(c.sessionIn)) << c.edition;
        EXPECT_TRUE(lists.first().text.contains(QLatin1String(c.statement))) << c.edition;
        EXPECT_TRUE(script->callsWith(QStringLiteral("sysdatabases")).isEmpty()) << c.edition;
        EXPECT_EQ(script->sessionsClosed, script->sessionsOpened) << c.edition;
    }
}

TEST(ServerDatabaseList, AFailureIsTheServersAndLeavesNoSessionOpen) {
    const auto script = test::SessionScript::create();
    script->answerServer(QStringLiteral("15.0.2000.5"), QStringLiteral("srv"),
                         QStringLiteral("ann"));
    script->fail(QStringLiteral("FROM sys.databases AS d"),
                 ESessionError(QStringLiteral("The server principal \"ann\" is not able to "
                                              "access the database \"x\"."),
                               OleCode::Generic, {{QStringLiteral("42000"), 916, QString()}}));
    const ResolvedConnection connection =
        ResolveConnection(QStringLiteral("Provider=SQLOLEDB.1;Data Source=srv"), {});
    try {
        ListServerDatabases(connection, QStringLiteral("ann"), QStringLiteral("pw"), false,
                            script->opener());
        ADD_FAILURE() << "listed";
    } catch (const EOleException& e) {
        EXPECT_TRUE(e.message().contains("is not able to access the database"))
            << e.message().toStdString();
    }
    EXPECT_EQ(script->sessionsClosed, script->sessionsOpened);
}

} // namespace
} // namespace vorn
