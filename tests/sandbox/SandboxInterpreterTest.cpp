// Typed T-SQL on a sandbox session: batches with variables and control flow, EXEC of procedures
// and system procedures, and DDL that acts on the catalog the object model reads.
#include "data/Session.h"
#include "server/sandbox/SandboxBatch.h"
#include "server/sandbox/SandboxProvider.h"
#include "server/sandbox/SandboxSession.h"
#include "support/PreparedSandbox.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

using namespace vorn;

namespace {

struct Outcome {
    Outcome() = default;
    Outcome(QVariant cell, int number = 0, QString text = {})
        : firstCell(std::move(cell))
        , error(number)
        , message(std::move(text)) {}
    QVariant firstCell; // of the last result with rows; invalid: not checked
    int error = 0;      // native error number; 0: none
    QString message;    // the error's text, or the last informational message
};

class SandboxInterpreterTest : public ::testing::Test {
protected:
    void SetUp() override { test::CopyPreparedSandbox(); }

    static std::unique_ptr<Session> open(const QString& login = QStringLiteral("sa"),
                                         const QString& password = {}) {
        return std::make_unique<sandbox::SandboxSession>(
            sandbox::SandboxLogin{login, password, false, QStringLiteral("Bookshop")});
    }

    static Outcome run(Session& session, const QString& batch) {
        Outcome outcome;
        try {
            const ExecuteResult result = session.execute(batch);
            for (const ResultSet& set : result.resultSets)
                if (!set.rows.isEmpty())
                    outcome.firstCell = set.rows.first().value(0);
            if (!result.messages.isEmpty())
                outcome.message = result.messages.last().message;
        } catch (const ESessionError& e) {
            outcome.error = e.nativeError();
            outcome.message = e.message();
        }
        return outcome;
    }

    static void expect(Session& session, const char* batch, const Outcome& expected) {
        SCOPED_TRACE(batch);
        const Outcome outcome = run(session, QString::fromUtf8(batch));
        EXPECT_EQ(outcome.error, expected.error) << outcome.message.toStdString();
        if (!expected.message.isEmpty()) {
            EXPECT_EQ(outcome.message.toStdString(), expected.message.toStdString());
        }
        if (expected.firstCell.isValid()) {
            EXPECT_EQ(outcome.firstCell.toString(), expected.firstCell.toString());
        }
    }

    // The catalog as the object model reads it.
    static std::unique_ptr<sandbox::SandboxProvider> catalog() {
        auto provider = std::make_unique<sandbox::SandboxProvider>();
        provider->connect(QStringLiteral("sa"), {}, false);
        return provider;
    }
    static QStringList tableNames() {
        QStringList names;
        for (const TableDef& table : catalog()->tables(QStringLiteral("Bookshop")))
            names << table.owner + QLatin1Char('.') + table.name;
        return names;
    }

    test::ScopedVornHome home;
};

TEST_F(SandboxInterpreterTest, BatchesRunWithVariablesAndControlFlow) {
    struct Case {
        const char* batch;
        Outcome expected;
    };
    const Case cases[] = {
        {"DECLARE @i int, @s int = 0\nSET @i = 1\nWHILE @i <= 10 BEGIN SET @s += @i SET @i = @i "
         "+ 1 END\nSELECT @s",
         {55}},
        {"DECLARE @i int = 0 WHILE 1 = 1 BEGIN SET @i = @i + 1 IF @i >= 3 BREAK END SELECT @i",
         {3}},
        {"DECLARE @i int = 0, @n int = 0 WHILE @i < 5 BEGIN SET @i = @i + 1 IF @i % 2 = 0 "
         "CONTINUE SET @n = @n + 1 END SELECT @n",
         {3}},
        {"IF EXISTS (SELECT * FROM dbo.Books) SELECT 'yes' ELSE SELECT 'no'", {"yes"}},
        {"IF 1 = 0 BEGIN SELECT 1 END ELSE IF 2 = 2 SELECT 2 ELSE SELECT 3", {2}},
        {"DECLARE @t varchar(5) SET @t = 'abcdefgh' SELECT @t", {"abcde"}},
        {"DECLARE @n int SELECT @n = COUNT(*) FROM dbo.Publishers SELECT @n", {20}},
        {"DECLARE @n int = 7 SELECT @n = BookId FROM dbo.Books WHERE 1 = 0 SELECT @n", {7}},
        {"UPDATE dbo.Stock SET Quantity = Quantity WHERE StoreId = 1 SELECT @@ROWCOUNT",
         {QVariant()}},
        {"SELECT @@SPID", {QVariant()}},
        {"RETURN SELECT 1", {}},
        {"PRINT 'it''s ' + 'here' -- a comment 'x'", {{}, 0, "it's here"}},
        // A line holding only GO ends the statement before it.
        {"SELECT 2\ngo 2 -- twice\nSELECT 1 AS L", {1}},
        {"RAISERROR ('%s has %d rows', 10, 1, 'Books', 5)", {{}, 0, "Books has 5 rows"}},
        {"RAISERROR ('Stop: %s', 16, 1, 'now') SELECT 1", {{}, 50000, "Stop: now"}},
        {"SELECT @nowhere", {{}, 137, "Must declare the scalar variable \"@nowhere\"."}},
        {"DECLARE @a int DECLARE @a int", {{}, 134, {}}},
        {"IF 1 = 1", {{}, 102, {}}},
        {"BEGIN SELECT 1", {{}, 102, {}}},
        {"BREAK", {{}, 135, {}}},
        {"SELEC 1", {{}, 102, "Incorrect syntax near 'SELEC'."}},
        {"WAITFOR DELAY '00:00:01'", {{}, 40000, "The sandbox server does not support WAITFOR."}},
        {"SELECT @@IDLE", {{}, 40000, "The sandbox server does not support @@IDLE."}},
        {"DECLARE @t TABLE (a int)",
         {{}, 40000, "The sandbox server does not support table variables."}},
        {"SET DATEFORMAT dmy",
         {{}, 40000, "The sandbox server does not support SET DATEFORMAT dmy."}},
        {"UPDATE TOP (1) dbo.Stock SET Quantity = 0",
         {{}, 40000, "The sandbox server does not support UPDATE TOP."}},
        {"delete top (2) from dbo.Reviews",
         {{}, 40000, "The sandbox server does not support DELETE TOP."}},
    };
    auto session = open();
    for (const Case& c : cases)
        expect(*session, c.batch, c.expected);
    // @@ROWCOUNT counts the rows of the statement before it; @@SPID is the session's own.
    EXPECT_EQ(run(*session, QStringLiteral("UPDATE dbo.Stock SET Quantity = Quantity WHERE "
                                           "StoreId = 1 SELECT @@ROWCOUNT"))
                  .firstCell.toLongLong(),
              run(*session, QStringLiteral("SELECT COUNT(*) FROM dbo.Stock WHERE StoreId = 1"))
                  .firstCell.toLongLong());
    EXPECT_GE(run(*session, QStringLiteral("SELECT @@SPID")).firstCell.toInt(), 51);
    EXPECT_TRUE(run(*session, QStringLiteral("SELECT @@VERSION"))
                    .firstCell.toString()
                    .startsWith(QStringLiteral("Microsoft SQL Server")));
}

TEST_F(SandboxInterpreterTest, ResultsStreamOneAfterAnotherThroughControlFlow) {
    auto session = open();
    const ExecuteResult result = session->execute(
        QStringLiteral("DECLARE @i int = 1\nWHILE @i <= 3 BEGIN SELECT @i AS n SET @i = @i + 1 "
                       "END\nSET NOCOUNT ON\nUPDATE dbo.Stock SET Quantity = Quantity\n"
                       "SET NOCOUNT OFF\nUPDATE dbo.Stock SET Quantity = Quantity WHERE 1 = 0"));
    ASSERT_EQ(result.resultSets.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(result.resultSets.at(i).rows, QList<Row>{{QVariant(i + 1)}});
    EXPECT_EQ(result.rowsAffected, 0); // the count under NOCOUNT is not reported
}

TEST_F(SandboxInterpreterTest, ProceduresRunByPositionByNameAndThroughCall) {
    auto session = open();
    // OUTPUT parameters, the return status and defaults.
    run(*session, QStringLiteral("CREATE PROCEDURE dbo.Twice @x int, @y int = 5 OUTPUT AS\n"
                                 "SET @y = @x * 2\nRETURN @x + 100"));
    struct Case {
        const char* batch;
        Outcome expected;
    };
    const Case cases[] = {
        {"DECLARE @r int, @o int EXEC @r = dbo.Twice 4, @o OUTPUT SELECT @r * 1000 + @o", {104008}},
        {"DECLARE @o int EXEC Twice @y = @o OUTPUT, @x = 21 SELECT @o", {42}},
        {"DECLARE @o int = 1 EXEC Twice 3, @o SELECT @o", {1}}, // no OUTPUT: left alone
        {"EXEC dbo.Twice",
         {{},
          201,
          "Procedure or function 'Twice' expects parameter '@x', "
          "which was not supplied."}},
        {"EXEC dbo.Twice @z = 1", {{}, 8145, "@z is not a parameter for procedure Twice."}},
        {"EXEC dbo.Twice 1, 2, 3", {{}, 8144, {}}},
        {"EXEC dbo.Twice @x = 1, 2", {{}, 119, {}}},
        {"EXEC dbo.NoSuchProc", {{}, 2812, "Could not find stored procedure 'dbo.NoSuchProc'."}},
        {"EXEC dbo.SearchBooks @MaxPrice = 1000000", {}},
        {"EXEC sp_helpdb", {{}, 40000, "The sandbox server does not support sp_helpdb."}},
        {"EXEC ('SELECT ''dynamic''')", {"dynamic"}},
        {"EXEC sp_executesql N'SELECT @a + 1', N'@a int', @a = 41", {42}},
        {"DECLARE @n int EXEC dbo.AuthorReport 1, @n OUTPUT SELECT @n", {}},
    };
    for (const Case& c : cases)
        expect(*session, c.batch, c.expected);
    // The procedure's own results reach the client: AuthorReport's author, then the books.
    const ExecuteResult report = session->execute(QStringLiteral(
        "DECLARE @n int EXEC dbo.AuthorReport @AuthorId = 1, @BookCount = @n OUTPUT SELECT @n"));
    ASSERT_EQ(report.resultSets.size(), 3);
    EXPECT_EQ(report.resultSets.at(2).rows.first().value(0).toInt(),
              report.resultSets.at(1).rows.size());
    // {call ...} with markers, as ExecStoredProc sends it.
    const ExecuteResult called =
        session->execute(QStringLiteral("{call dbo.GetBooksByAuthor(?)}"), {QVariant(1)});
    EXPECT_EQ(called.resultSets.size(), 1);
    EXPECT_EQ(called.resultSets.first().rows.size(), report.resultSets.at(1).rows.size());
    // The sample's AddOrderItem runs: its LineNo is bracketed.
    const Outcome added = run(
        *session,
        QStringLiteral("DECLARE @o int SELECT @o = MAX(OrderId) FROM dbo.Orders "
                       "EXEC dbo.AddOrderItem @o, 99, 1, 2, 10 "
                       "SELECT COUNT(*) FROM dbo.OrderItems WHERE OrderId = @o AND [LineNo] = 99"));
    EXPECT_EQ(added.error, 0) << added.message.toStdString();
    EXPECT_EQ(added.firstCell.toInt(), 1);
}

TEST_F(SandboxInterpreterTest, ExecNeedsTheExecutePermission) {
    auto session = open(QStringLiteral("webshop"), QStringLiteral("storefront"));
    const Outcome outcome = run(*session, QStringLiteral("EXEC dbo.RestockBook 1, 1, 1"));
    EXPECT_EQ(outcome.error, 229) << outcome.message.toStdString();
}

TEST_F(SandboxInterpreterTest, TypedDdlActsOnTheCatalog) {
    auto session = open();
    // CREATE TABLE with and without an owner lands in the catalog, keys and all.
    for (const char* batch : {
             "CREATE TABLE X (a int NOT NULL PRIMARY KEY, b varchar(10) NULL CONSTRAINT DF_X_b "
             "DEFAULT ('z'))",
             "CREATE TABLE dbo.Y (id int IDENTITY(10, 5) NOT NULL, x int NULL, CONSTRAINT PK_Y "
             "PRIMARY KEY NONCLUSTERED (id), CONSTRAINT FK_Y_X FOREIGN KEY (x) REFERENCES X (a) "
             "ON DELETE CASCADE, CHECK (x > 0))",
             "CREATE UNIQUE INDEX IX_Y_x ON dbo.Y (x DESC) WITH (FILLFACTOR = 80)",
         }) {
        const Outcome outcome = run(*session, QString::fromUtf8(batch));
        EXPECT_EQ(outcome.error, 0) << batch << ": " << outcome.message.toStdString();
    }
    EXPECT_TRUE(tableNames().contains(QStringLiteral("dbo.X")));
    EXPECT_TRUE(tableNames().contains(QStringLiteral("dbo.Y")));
    auto provider = catalog();
    const ObjectRef y{
        QStringLiteral("Bookshop"), QStringLiteral("dbo"), QStringLiteral("Y"), {}, {}};
    const QList<ColumnDef> columns = provider->columns(y);
    ASSERT_EQ(columns.size(), 2);
    EXPECT_TRUE(columns.at(0).identity);
    EXPECT_EQ(columns.at(0).seed, 10);
    EXPECT_EQ(provider->foreignKeys(y).size(), 1);
    EXPECT_EQ(provider->checks(y).size(), 1);
    QStringList indexes;
    for (const IndexDef& index : provider->indexes(y))
        indexes << index.name;
    indexes.sort();
    EXPECT_EQ(indexes, QStringList({"IX_Y_x", "PK_Y"}));

    // Rows go in through SQL and the default applies; DROP TABLE takes catalog and data.
    EXPECT_EQ(run(*session, QStringLiteral("INSERT INTO X (a) VALUES (1) SELECT b FROM X"))
                  .firstCell.toString(),
              QStringLiteral("z"));
    EXPECT_EQ(run(*session, QStringLiteral("DROP TABLE dbo.X")).error, 3726); // Y refers to it
    EXPECT_EQ(run(*session, QStringLiteral("DROP TABLE dbo.Y, X")).error, 0);
    EXPECT_FALSE(tableNames().contains(QStringLiteral("dbo.X")));
    EXPECT_EQ(run(*session, QStringLiteral("SELECT * FROM X")).error, 208);
    EXPECT_EQ(run(*session, QStringLiteral("DROP TABLE X")).error, 3701);
    EXPECT_EQ(run(*session, QStringLiteral("DROP TABLE IF EXISTS X")).error, 0);

    // A default written bare (a signed number, a string, a function call) is kept in
    // parentheses, as a server keeps it, and applies.
    ASSERT_EQ(run(*session, QStringLiteral("CREATE TABLE dbo.Bare (a int NULL, b int NULL DEFAULT "
                                           "-1, c datetime NULL DEFAULT GETDATE(), d varchar(3) "
                                           "NULL DEFAULT 'x')"))
                  .error,
              0);
    QStringList defaults;
    for (const ColumnDef& column : provider->columns(
             {QStringLiteral("Bookshop"), QStringLiteral("dbo"), QStringLiteral("Bare"), {}, {}}))
        defaults << column.declaredDefaultText;
    EXPECT_EQ(defaults, QStringList({"", "(-1)", "(GETDATE())", "('x')"}));
    EXPECT_EQ(run(*session,
                  QStringLiteral("INSERT INTO dbo.Bare (a) VALUES (1) SELECT "
                                 "CONVERT(varchar(5), b) + d FROM dbo.Bare WHERE c IS NOT NULL"))
                  .firstCell.toString()
                  .trimmed(),
              QStringLiteral("-1x"));

    // ALTER TABLE forms and code objects.
    struct Case {
        const char* batch;
        int error;
    };
    const Case cases[] = {
        {"CREATE TABLE dbo.Z (a int NOT NULL, b int NULL)", 0},
        {"ALTER TABLE dbo.Z ADD c varchar(5) NULL, CONSTRAINT CK_Z_a CHECK (a > 0)", 0},
        {"ALTER TABLE dbo.Z WITH NOCHECK ADD CONSTRAINT CK_Z_b CHECK (b > 0)", 0},
        {"ALTER TABLE dbo.Z NOCHECK CONSTRAINT CK_Z_b", 0},
        {"ALTER TABLE dbo.Z ADD CONSTRAINT DF_Z_b DEFAULT (3) FOR b", 0},
        {"ALTER TABLE dbo.Z DROP CONSTRAINT DF_Z_b", 0},
        {"ALTER TABLE dbo.Z DROP COLUMN c", 0},
        {"CREATE VIEW dbo.ZView AS SELECT a FROM dbo.Z", 0},
        {"ALTER VIEW dbo.ZView AS SELECT a, b FROM dbo.Z", 0},
        {"CREATE TRIGGER trZ ON dbo.Z FOR INSERT AS PRINT 'z'", 0},
        {"ALTER TABLE dbo.Z DISABLE TRIGGER trZ", 0},
        {"DROP TRIGGER trZ", 0},
        {"CREATE DEFAULT dbo.DefOne AS 1", 0},
        {"EXEC sp_bindefault 'dbo.DefOne', 'dbo.Z.b'", 0},
        {"EXEC sp_unbindefault 'dbo.Z.b'", 0},
        {"DROP DEFAULT dbo.DefOne", 0},
        {"CREATE TYPE dbo.code5 FROM varchar(5) NOT NULL", 0},
        {"DROP TYPE dbo.code5", 0},
        {"CREATE TABLE dbo.Z (a int)", 2714},
        {"ALTER TABLE dbo.Z ADD CONSTRAINT CK_Z_bad CHECK (a > 0", 102},
        {"DROP VIEW dbo.ZView", 0},
        {"DROP TABLE dbo.Z", 0},
        {"DROP SYNONYM dbo.S", 40000},
        // A primary key's columns that say nothing of NULL are NOT NULL; one that says NULL is
        // refused.
        {"CREATE TABLE dbo.P1 (Id int PRIMARY KEY, Label nvarchar(40))", 0},
        {"INSERT dbo.P1 (Label) VALUES (N'x')", 515},
        {"CREATE TABLE dbo.P2 (A int, B int, Note int, PRIMARY KEY (A, B))", 0},
        {"INSERT dbo.P2 (A, Note) VALUES (1, 1)", 515},
        {"INSERT dbo.P2 (A, B) VALUES (1, 1)", 0},
        {"CREATE TABLE dbo.P3 (Id int NULL PRIMARY KEY)", 8111},
    };
    for (const Case& c : cases) {
        const Outcome outcome = run(*session, QString::fromUtf8(c.batch));
        EXPECT_EQ(outcome.error, c.error) << c.batch << ": " << outcome.message.toStdString();
    }
}

TEST_F(SandboxInterpreterTest, TypedDropNeedsOwnershipAndCreateNeedsPermission) {
    auto clerk = open(QStringLiteral("webshop"), QStringLiteral("storefront"));
    const Outcome drop = run(*clerk, QStringLiteral("DROP TABLE dbo.Stock"));
    EXPECT_EQ(drop.error, 3701) << drop.message.toStdString();
    EXPECT_TRUE(tableNames().contains(QStringLiteral("dbo.Stock")));
    auto sa = open();
    EXPECT_GT(run(*sa, QStringLiteral("SELECT COUNT(*) FROM dbo.Stock")).firstCell.toInt(), 0);
    EXPECT_EQ(run(*clerk, QStringLiteral("CREATE TABLE dbo.Mine (a int)")).error, 262);
}

TEST_F(SandboxInterpreterTest, StatementsAreTakenApartByTokensNotText) {
    // Keywords inside strings, comments and brackets start no statement.
    const QString text =
        QStringLiteral("SELECT 'IF x BEGIN' AS [END] /* DROP TABLE t */ -- SELECT\n"
                       "INSERT INTO t (a) SELECT 1 UNION ALL SELECT 2; UPDATE t SET a = 1;\n"
                       "WITH c AS (SELECT 1 AS n) SELECT n FROM c\n"
                       "GRANT SELECT, INSERT ON t TO u DELETE FROM t");
    const auto program = sandbox::ParseBatch(text);
    QStringList statements;
    for (const sandbox::BatchStep& step : program->steps)
        statements << program->textOf(step.first, step.last);
    EXPECT_EQ(statements, QStringList({
                              "SELECT 'IF x BEGIN' AS [END]",
                              "INSERT INTO t (a) SELECT 1 UNION ALL SELECT 2",
                              "UPDATE t SET a = 1",
                              "WITH c AS (SELECT 1 AS n) SELECT n FROM c",
                              "GRANT SELECT, INSERT ON t TO u",
                              "DELETE FROM t",
                          }));
}

} // namespace

namespace {

TEST_F(SandboxInterpreterTest, AfterTriggersFireWithInsertedAndDeleted) {
    auto session = open();
    for (const char* batch : {
             "CREATE TABLE dbo.T (a int NOT NULL)",
             "CREATE TABLE dbo.L (a int NULL, what varchar(10) NULL)",
             "CREATE TRIGGER trT ON dbo.T FOR INSERT, UPDATE, DELETE AS\n"
             "INSERT INTO dbo.L SELECT a, 'new' FROM inserted\n"
             "INSERT INTO dbo.L SELECT a, 'old' FROM deleted\n"
             "IF EXISTS (SELECT * FROM inserted WHERE a < 0)\n"
             "BEGIN RAISERROR ('negative: %s', 16, 1, 'no') ROLLBACK END",
             "CREATE TABLE dbo.U (a int NULL)",
             "CREATE TRIGGER trU ON dbo.U FOR UPDATE AS WAITFOR DELAY '00:00:01'",
         })
        ASSERT_EQ(run(*session, QString::fromUtf8(batch)).error, 0) << batch;
    const ExecuteResult inserted = session->execute(QStringLiteral("INSERT INTO dbo.T VALUES (1)"));
    // The trigger's own statements report their counts too, as on a server.
    EXPECT_EQ(inserted.rowsAffected, 2);
    EXPECT_EQ(run(*session, QStringLiteral("INSERT INTO dbo.T VALUES (3), (4) SELECT @@ROWCOUNT"))
                  .firstCell.toInt(),
              2);
    session->execute(QStringLiteral("DELETE FROM dbo.T WHERE a > 2 DELETE FROM dbo.L WHERE a > 2"));
    session->execute(QStringLiteral("UPDATE dbo.T SET a = 2"));
    session->execute(QStringLiteral("ALTER TABLE dbo.T DISABLE TRIGGER trT"));
    session->execute(QStringLiteral("DELETE FROM dbo.T"));
    session->execute(QStringLiteral("ALTER TABLE dbo.T ENABLE TRIGGER trT"));
    const ExecuteResult log = session->execute(QStringLiteral("SELECT what, a FROM dbo.L"));
    QStringList entries;
    for (const Row& row : log.resultSets.first().rows)
        entries << row.value(0).toString() + row.value(1).toString();
    EXPECT_EQ(entries, QStringList({"new1", "new2", "old1"}))
        << entries.join(QLatin1Char(',')).toStdString();

    // A trigger that fails takes the statement back with it.
    const Outcome negative = run(*session, QStringLiteral("INSERT INTO dbo.T VALUES (-5)"));
    EXPECT_EQ(negative.error, 50000);
    EXPECT_EQ(negative.message.toStdString(), "negative: no");
    EXPECT_EQ(run(*session, QStringLiteral("SELECT COUNT(*) FROM dbo.T")).firstCell.toInt(), 0);

    // A body beyond what the sandbox runs refuses the statement before it changes anything.
    session->execute(QStringLiteral("INSERT INTO dbo.U VALUES (1)"));
    const Outcome refused = run(*session, QStringLiteral("UPDATE dbo.U SET a = 2"));
    EXPECT_EQ(refused.message, QStringLiteral("The sandbox server does not support the trigger "
                                              "'trU' on 'dbo.U': WAITFOR in a trigger."));
    EXPECT_EQ(run(*session, QStringLiteral("SELECT a FROM dbo.U")).firstCell.toInt(), 1);
}

TEST_F(SandboxInterpreterTest, TheSampleTriggersRun) {
    auto session = open();
    // trStock_Update stamps the rows an UPDATE touched, and only those.
    const Outcome stamped =
        run(*session,
            QStringLiteral("ALTER TABLE dbo.Stock DISABLE TRIGGER trStock_Update\n"
                           "UPDATE dbo.Stock SET LastUpdated = '2000-01-01'\n"
                           "ALTER TABLE dbo.Stock ENABLE TRIGGER trStock_Update\n"
                           "UPDATE dbo.Stock SET Quantity = Quantity + 1 WHERE StoreId = 1 "
                           "AND BookId = 1\n"
                           "SELECT COUNT(*) FROM dbo.Stock WHERE LastUpdated > '2001-01-01'"));
    EXPECT_EQ(stamped.error, 0) << stamped.message.toStdString();
    EXPECT_EQ(stamped.firstCell.toInt(), 1);
    // The rule bound to Rating would stop the row before the trigger sees it.
    const Outcome review = run(*session, QStringLiteral("ALTER TABLE dbo.Reviews NOCHECK "
                                                        "CONSTRAINT CK_Reviews_Rating "
                                                        "EXEC sp_unbindrule 'dbo.Reviews.Rating' "
                                                        "INSERT INTO dbo.Reviews (BookId, "
                                                        "Rating) VALUES (1, 9)"));
    EXPECT_EQ(review.message.toStdString(), "Ratings run from 1 to 5.");
}

} // namespace
