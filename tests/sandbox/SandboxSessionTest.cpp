#include "server/sandbox/SandboxSession.h"
#include "connection/SessionFactory.h"
#include "data/Session.h"
#include "support/PreparedSandbox.h"
#include "support/SessionErrors.h"
#include "support/TestEnv.h"

#include <QDateTime>
#include <QRegularExpression>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace vorn;

namespace {

const QString kDatabaseList = QStringLiteral(
    "SELECT name FROM master.dbo.sysdatabases WHERE has_dbaccess(name) = 1 ORDER BY name");

QStringList FirstColumn(const ExecuteResult& result) {
    QStringList values;
    if (!result.resultSets.isEmpty())
        for (const Row& row : result.resultSets.first().rows)
            values << row.value(0).toString();
    return values;
}

using test::ErrorOf;

class SandboxSessionTest : public ::testing::Test {
protected:
    void SetUp() override { test::CopyPreparedSandbox(); }

    static std::unique_ptr<Session> open(const QString& connectString,
                                         const std::optional<Credentials>& credentials = {}) {
        return sandbox::OpenSandboxSession(
            ResolveConnection(connectString, SessionOptions{}, credentials));
    }
    static std::unique_ptr<Session> openAsSa(const QString& catalog = {}) {
        return std::make_unique<sandbox::SandboxSession>(
            sandbox::SandboxLogin{QStringLiteral("sa"), {}, false, catalog});
    }

    test::ScopedVornHome home;
};

TEST_F(SandboxSessionTest, DatabaseListHoldsTheDatabasesTheLoginMayUse) {
    const QStringList all = {"Bookshop", "master", "model", "msdb", "tempdb"};
    const struct {
        const char* connectString;
        std::optional<Credentials> credentials;
        QStringList databases;
        const char* current;
    } cases[] = {
        {"Provider=VORN.Sandbox;Data Source=sandbox;User ID=sa;Password=", {}, all, "master"},
        {"Provider=VORN.Sandbox;Data Source=sandbox;Integrated Security=SSPI", {}, all, "master"},
        // guest lets every login into master, msdb and tempdb, as on a server.
        {"Provider=VORN.Sandbox;User ID=clerk;Password=counter;Initial Catalog=bookshop",
         {},
         {"Bookshop", "master", "msdb", "tempdb"},
         "Bookshop"},
        {"Provider=VORN.Sandbox;User ID=sa;Initial Catalog=Bookshop",
         Credentials{QStringLiteral("webshop"), QStringLiteral("storefront")},
         {"Bookshop", "master", "msdb", "tempdb"},
         "Bookshop"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.connectString);
        auto session = open(QString::fromUtf8(c.connectString), c.credentials);
        EXPECT_EQ(FirstColumn(session->execute(kDatabaseList)), c.databases);
        EXPECT_EQ(session->currentDatabase(), QString::fromUtf8(c.current));
    }
}

TEST_F(SandboxSessionTest, RefusedLoginsFailAsTheServerRefusesThem) {
    const struct {
        const char* connectString;
        int number;
        const char* message;
    } cases[] = {
        {"Provider=VORN.Sandbox;User ID=sa;Password=wrong", 18456, "Login failed for user 'sa'."},
        {"Provider=VORN.Sandbox;User ID=clerk;Password=", 18456, "Login failed for user 'clerk'."},
        {"Provider=VORN.Sandbox;User ID=nobody;Password=x", 18456,
         "Login failed for user 'nobody'."},
        {"Provider=VORN.Sandbox;User ID=clerk;Password=counter;Initial Catalog=model", 4060,
         "Cannot open database \"model\" requested by the login. The login failed."},
        {"Provider=VORN.Sandbox;User ID=sa;Initial Catalog=Nowhere", 4060,
         "Cannot open database \"Nowhere\" requested by the login. The login failed."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.connectString);
        const ESessionError error = ErrorOf([&] { open(QString::fromUtf8(c.connectString)); });
        EXPECT_EQ(error.errorCode(), OleCode::LoginFailed);
        EXPECT_EQ(error.nativeError(), c.number);
        EXPECT_EQ(error.message().toStdString(), c.message);
    }
}

TEST_F(SandboxSessionTest, SelectsSampleRowsWithTheirColumnKinds) {
    auto session = openAsSa(QStringLiteral("Bookshop"));
    auto statement =
        session->open(QStringLiteral("SELECT TOP 3 [BookId], b.Title, Price, Published, Notes FROM "
                                     "[dbo].[Books] b ORDER BY BookId"));
    ASSERT_TRUE(statement->hasRows());
    QStringList kinds;
    for (const ColumnInfo& column : statement->columns())
        kinds << column.name + QLatin1Char(':') + FieldKindName(column.kind);
    EXPECT_EQ(kinds.join(QLatin1Char(' ')),
              QStringLiteral("BookId:Integer Title:String Price:Currency Published:DateTime "
                             "Notes:Text"));
    EXPECT_EQ(statement->columns().at(0).size, 10);  // digits
    EXPECT_EQ(statement->columns().at(1).size, 120); // characters
    EXPECT_EQ(statement->columns().at(2).scale, 4);
    const QList<Row> firstTwo = statement->fetch(2);
    ASSERT_EQ(firstTwo.size(), 2);
    EXPECT_FALSE(statement->atEnd());
    EXPECT_EQ(firstTwo.at(0).at(0).typeId(), QMetaType::Int);
    EXPECT_EQ(firstTwo.at(0).at(0).toInt(), 1);
    EXPECT_EQ(firstTwo.at(1).at(0).toInt(), 2);
    EXPECT_EQ(firstTwo.at(0).at(2).typeId(), QMetaType::QString);
    EXPECT_TRUE(firstTwo.at(0).at(2).toString().contains(QRegularExpression("^\\d+\\.\\d{4}$")))
        << firstTwo.at(0).at(2).toString().toStdString();
    ASSERT_TRUE(statement->next().has_value());
    EXPECT_FALSE(statement->next().has_value());
    EXPECT_TRUE(statement->atEnd());
    EXPECT_FALSE(statement->nextResult());

    // Owner prefixes, bare names, table names as column qualifiers, parameters and nested TOP.
    const ExecuteResult counts = session->execute(
        QStringLiteral("SELECT COUNT(*) FROM dbo.Books; SELECT COUNT(*) FROM Books; "
                       "SELECT Books.Title FROM Books WHERE Books.BookId = ?; "
                       "SELECT COUNT(*) FROM (SELECT TOP 5 BookId FROM Books) x; "
                       "SELECT COUNT(*) FROM sales.Promotions"),
        {2});
    ASSERT_EQ(counts.resultSets.size(), 5);
    EXPECT_GT(counts.resultSets.at(0).rows.at(0).at(0).toInt(), 5);
    EXPECT_EQ(counts.resultSets.at(1).rows, counts.resultSets.at(0).rows);
    EXPECT_EQ(counts.resultSets.at(2).rows.size(), 1);
    EXPECT_EQ(counts.resultSets.at(3).rows.at(0).at(0).toInt(), 5);
    EXPECT_EQ(counts.resultSets.at(3).columns.at(0).kind, FieldKind::Integer);
}

TEST_F(SandboxSessionTest, BatchesReportRowsMessagesAndTheRewrittenFunctions) {
    auto session = openAsSa(QStringLiteral("Bookshop"));
    const ExecuteResult result = session->execute(
        QStringLiteral("PRINT 'Updating ' + 'books'\nGO\n"
                       "UPDATE Books SET Pages = Pages WHERE BookId <= 2;\n"
                       "INSERT INTO Categories (Name) VALUES (N'Sandbox ' + 'tests');\n"
                       "SELECT LEN('ab  ') AS L, ISNULL(NULL, N'none') AS N, GETDATE() AS Now, "
                       "db_name() AS Db"));
    EXPECT_EQ(result.rowsAffected, 3);
    ASSERT_EQ(result.messages.size(), 1);
    EXPECT_EQ(result.messages.at(0).message, QStringLiteral("Updating books"));
    EXPECT_EQ(result.messages.at(0).sqlState, QStringLiteral("01000"));
    ASSERT_EQ(result.resultSets.size(), 1);
    const Row& row = result.resultSets.at(0).rows.at(0);
    EXPECT_EQ(row.at(0).toInt(), 2);
    EXPECT_EQ(row.at(1).toString(), QStringLiteral("none"));
    EXPECT_EQ(row.at(2).toString().left(4), QString::number(QDate::currentDate().year()));
    EXPECT_EQ(row.at(3).toString(), QStringLiteral("Bookshop"));
}

// A module's body ends at a line holding only GO: what follows it runs as the next batch
// instead of becoming part of the module's text.
TEST_F(SandboxSessionTest, AModuleBodyEndsAtAGoLine) {
    auto session = openAsSa(QStringLiteral("Bookshop"));
    const ExecuteResult result = session->execute(
        QStringLiteral("CREATE VIEW dbo.ShortBooks AS SELECT BookId FROM Books WHERE Pages < 100\n"
                       "GO\n"
                       "CREATE PROCEDURE dbo.CountShort AS SELECT COUNT(*) FROM dbo.ShortBooks\n"
                       "GO 2\n"
                       "EXEC dbo.CountShort"));
    ASSERT_EQ(result.resultSets.size(), 1);
    const ExecuteResult help =
        session->execute(QStringLiteral("EXEC sp_helptext 'dbo.CountShort'"));
    QString text;
    for (const Row& line : help.resultSets.at(0).rows)
        text += line.at(0).toString();
    EXPECT_TRUE(text.contains(QLatin1String("CREATE PROCEDURE"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1String("EXEC"))) << text.toStdString();
}

TEST_F(SandboxSessionTest, UseAndThreePartNamesReachOtherDatabases) {
    auto session = openAsSa();
    EXPECT_GT(session
                  ->execute(QStringLiteral("SELECT COUNT(*) FROM Bookshop.dbo.Books b "
                                           "JOIN Bookshop..Publishers p "
                                           "ON p.PublisherId = b.PublisherId"))
                  .resultSets.at(0)
                  .rows.at(0)
                  .at(0)
                  .toInt(),
              0);
    session->execute(QStringLiteral("USE [bookshop]"));
    EXPECT_EQ(session->currentDatabase(), QStringLiteral("Bookshop"));
    EXPECT_FALSE(session->execute(QStringLiteral("SELECT TOP 1 Title FROM Books"))
                     .resultSets.at(0)
                     .rows.isEmpty());
    session->useDatabase(QStringLiteral("master"));
    EXPECT_EQ(session->currentDatabase(), QStringLiteral("master"));

    const ESessionError unknown = ErrorOf([&] { session->useDatabase(QStringLiteral("Nowhere")); });
    EXPECT_EQ(unknown.nativeError(), 911);
    EXPECT_EQ(session->currentDatabase(), QStringLiteral("master"));

    session->execute(QStringLiteral("USE Bookshop; BEGIN TRAN; DELETE FROM Reviews"));
    EXPECT_EQ(ErrorOf([&] { session->useDatabase(QStringLiteral("master")); }).nativeError(), 226);
    session->execute(QStringLiteral("ROLLBACK TRAN"));
    EXPECT_GT(session->execute(QStringLiteral("SELECT COUNT(*) FROM Reviews"))
                  .resultSets.at(0)
                  .rows.at(0)
                  .at(0)
                  .toInt(),
              0);

    auto clerk = open(QStringLiteral(
        "Provider=VORN.Sandbox;User ID=clerk;Password=counter;Initial Catalog=Bookshop"));
    for (const char* text : {"USE model", "SELECT COUNT(*) FROM model.dbo.sysobjects"}) {
        SCOPED_TRACE(text);
        const ESessionError refused = ErrorOf([&] { clerk->execute(QString::fromUtf8(text)); });
        EXPECT_EQ(refused.nativeError(), 916);
        EXPECT_EQ(refused.errorCode(), OleCode::PermissionDenied);
        EXPECT_EQ(clerk->currentDatabase(), QStringLiteral("Bookshop"));
    }
}

TEST_F(SandboxSessionTest, ErrorsCarryServerMessagesAndEarlierMessages) {
    auto session = openAsSa(QStringLiteral("Bookshop"));
    const struct {
        const char* text;
        int number;
        const char* message;
    } cases[] = {
        {"SELECT * FROM Nowhere", 208, "Invalid object name 'Nowhere'."},
        {"SELECT * FROM Nowhere.dbo.Books", 911,
         "Database 'Nowhere' does not exist. Make sure that the name is entered correctly."},
        {"SELECT Nope FROM [dbo].[Books]", 207, "Invalid column name 'Nope'."},
        {"SELEC 1", 102, "Incorrect syntax near 'SELEC'."},
        {"SELECT ?", 0, "COUNT field incorrect or syntax error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const ESessionError error = ErrorOf([&] { session->execute(QString::fromUtf8(c.text)); });
        EXPECT_EQ(error.nativeError(), c.number);
        EXPECT_EQ(error.message().toStdString(), c.message);
        EXPECT_EQ(error.errorCode(), OleCode::Generic);
    }
    const ESessionError late =
        ErrorOf([&] { session->execute(QStringLiteral("PRINT 'first'; SELECT * FROM Nowhere")); });
    ASSERT_EQ(late.messages().size(), 1);
    EXPECT_EQ(late.messages().at(0).message, QStringLiteral("first"));
}

TEST_F(SandboxSessionTest, ExecuteCompleteReportsEachOutcome) {
    auto session = openAsSa(QStringLiteral("Bookshop"));
    QList<ExecuteStatus> statuses;
    session->setExecuteCompleteListener([&](ExecuteStatus status) { statuses << status; });
    session->execute(QStringLiteral("SELECT 1"));
    ErrorOf([&] { session->execute(QStringLiteral("SELECT * FROM Nowhere")); });
    auto statement = session->prepare(QStringLiteral("SELECT 1; SELECT * FROM Nowhere"));
    statement->execute();
    ErrorOf([&] { statement->nextResult(); });
    auto waiting = session->open(QStringLiteral("SELECT BookId FROM Books"));
    waiting->cancel();
    ErrorOf([&] { waiting->next(); });
    EXPECT_EQ(statuses, (QList<ExecuteStatus>{ExecuteStatus::Ok, ExecuteStatus::ErrorsOccurred,
                                              ExecuteStatus::Ok, ExecuteStatus::ErrorsOccurred,
                                              ExecuteStatus::Ok, ExecuteStatus::Cancelled}));
}

TEST_F(SandboxSessionTest, CancelFromAnotherThreadStopsARunningStatement) {
    auto session = openAsSa();
    QList<ExecuteStatus> statuses;
    session->setExecuteCompleteListener([&](ExecuteStatus status) { statuses << status; });
    std::atomic<bool> finished = false;
    std::optional<ESessionError> error;
    std::thread worker([&] {
        try {
            session->execute(
                QStringLiteral("WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c "
                               "WHERE n < 2000000000) SELECT COUNT(*) FROM c"));
        } catch (const ESessionError& e) {
            error = e;
        }
        finished = true;
    });
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!finished && std::chrono::steady_clock::now() < giveUp) {
        session->cancel();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    worker.join();
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->errorCode(), OleCode::Cancelled);
    EXPECT_EQ(statuses, QList<ExecuteStatus>{ExecuteStatus::Cancelled});
    EXPECT_EQ(session->execute(QStringLiteral("SELECT 7")).resultSets.at(0).rows.at(0).at(0),
              QVariant(7));
}

TEST_F(SandboxSessionTest, AStatementPastTheQueryTimeoutFails) {
    sandbox::SandboxSession session(sandbox::SandboxLogin{QStringLiteral("sa"), {}, false, {}}, 1);
    const ESessionError error = ErrorOf([&] {
        session.execute(QStringLiteral("WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 "
                                       "FROM c WHERE n < 2000000000) SELECT COUNT(*) FROM c"));
    });
    EXPECT_EQ(error.sqlState(), QStringLiteral("HYT00"));
    EXPECT_EQ(error.errorCode(), OleCode::Generic);
}

} // namespace
