// Bound defaults and rules acting on typed DML in a sandbox session, as on a server: a column
// left out takes its bound default, every value written meets its bound rule (error 513, the
// statement taken back whole), NULL never conflicts with a rule.
#include "data/Session.h"
#include "server/sandbox/SandboxSession.h"
#include "support/PreparedSandbox.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

using namespace vorn;

namespace {

class SandboxBindingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::CopyPreparedSandbox();
        session = std::make_unique<sandbox::SandboxSession>(
            sandbox::SandboxLogin{QStringLiteral("sa"), {}, false, QStringLiteral("Bookshop")});
    }

    // The first cell of the batch's last result with rows.
    QVariant cell(const char* batch) {
        QVariant value;
        for (const ResultSet& set : session->execute(QString::fromUtf8(batch)).resultSets)
            if (!set.rows.isEmpty())
                value = set.rows.first().value(0);
        return value;
    }

    // The error a batch fails with; number 0 when it runs.
    std::pair<int, QString> failure(const char* batch) {
        try {
            session->execute(QString::fromUtf8(batch));
        } catch (const ESessionError& e) {
            return {e.nativeError(), e.message()};
        }
        return {0, {}};
    }

    // Batches run one after another, as the editor sends the parts of a script split at GO.
    void runAll(std::initializer_list<const char*> batches) {
        for (const char* batch : batches)
            session->execute(QString::fromUtf8(batch));
    }

    test::ScopedVornHome home;
    std::unique_ptr<Session> session;
};

QString RuleConflict(const char* table, const char* column) {
    return QStringLiteral("A column insert or update conflicts with a rule imposed by a previous "
                          "CREATE RULE statement. The statement was terminated. The conflict "
                          "occurred in database 'Bookshop', table '%1', column '%2'.")
        .arg(QLatin1String(table), QLatin1String(column));
}

TEST_F(SandboxBindingsTest, ColumnsLeftOutTakeTheirBoundDefault) {
    // Authors.Country has the bound default 'USA'; Employees.HireDate (NOT NULL) GETDATE().
    EXPECT_EQ(cell("INSERT INTO dbo.Authors (FirstName, LastName) VALUES ('Ann', 'Left') "
                   "SELECT Country FROM dbo.Authors WHERE LastName = 'Left'")
                  .toString(),
              QStringLiteral("USA"));
    EXPECT_TRUE(cell("INSERT INTO dbo.Authors (FirstName, LastName, Country) VALUES ('Ann', "
                     "'Null', NULL) SELECT Country FROM dbo.Authors WHERE LastName = 'Null'")
                    .isNull())
        << "an explicit NULL is written as NULL";
    EXPECT_EQ(cell("INSERT INTO dbo.Employees (FirstName, LastName, Salary) VALUES ('Eve', "
                   "'Hired', 10) SELECT COUNT(*) FROM dbo.Employees WHERE LastName = 'Hired' "
                   "AND HireDate IS NOT NULL")
                  .toInt(),
              1);

    // Typed: a default bound to a column, then to a datatype a new table uses (DEFAULT VALUES),
    // and unbound again.
    runAll({"CREATE TABLE dbo.Tags (Id int NULL, Label varchar(10) NULL)",
            "CREATE DEFAULT dbo.Untitled AS 'none'",
            "EXEC sp_bindefault 'dbo.Untitled', 'dbo.Tags.Label'",
            "INSERT INTO dbo.Tags (Id) VALUES (1)"});
    EXPECT_EQ(cell("SELECT Label FROM dbo.Tags WHERE Id = 1").toString(), QStringLiteral("none"));
    session->execute(QStringLiteral("EXEC sp_unbindefault 'dbo.Tags.Label' INSERT INTO dbo.Tags "
                                    "(Id) VALUES (2)"));
    EXPECT_TRUE(cell("SELECT Label FROM dbo.Tags WHERE Id = 2").isNull());

    runAll({"EXEC sp_addtype 'level_code', 'int', 'NULL'", "CREATE DEFAULT dbo.Seven AS 7",
            "EXEC sp_bindefault 'dbo.Seven', 'level_code'",
            "CREATE TABLE dbo.Levels (Level level_code)", "INSERT INTO dbo.Levels DEFAULT VALUES"});
    EXPECT_EQ(cell("SELECT Level FROM dbo.Levels").toInt(), 7);

    // A two-part name that names no table's column is the owner and name of a datatype, as
    // the scripter writes the binding.
    runAll({"EXEC sp_unbindefault 'level_code'", "CREATE DEFAULT dbo.Eight AS 8",
            "EXEC sp_bindefault N'[dbo].[Eight]', N'[dbo].[level_code]'",
            "INSERT INTO dbo.Levels DEFAULT VALUES"});
    EXPECT_EQ(cell("SELECT MAX(Level) FROM dbo.Levels").toInt(), 8);
}

TEST_F(SandboxBindingsTest, ValuesWrittenMeetTheBoundRule) {
    struct Case {
        const char* batch;
        const char* table;
        const char* column;
    };
    // Column rules (Reviews.Rating 1 to 5, Stock.Quantity >= 0) and a datatype's rule
    // (money_amount >= 0 on Books.Price); INSERT ... VALUES, INSERT ... SELECT and UPDATE.
    const Case refused[] = {
        {"INSERT INTO dbo.Reviews (BookId, Rating) VALUES (1, 3), (1, 9)", "dbo.Reviews", "Rating"},
        {"INSERT INTO dbo.Reviews (BookId, Rating) SELECT BookId, 0 FROM dbo.Books", "dbo.Reviews",
         "Rating"},
        {"UPDATE dbo.Stock SET Quantity = Quantity - 1000000", "dbo.Stock", "Quantity"},
        {"UPDATE dbo.Books SET Price = -1 WHERE BookId = 1", "dbo.Books", "Price"},
    };
    const QVariant reviews = cell("SELECT COUNT(*) FROM dbo.Reviews");
    const QVariant stock = cell("SELECT SUM(Quantity) FROM dbo.Stock");
    const QVariant price = cell("SELECT Price FROM dbo.Books WHERE BookId = 1");
    for (const Case& c : refused) {
        SCOPED_TRACE(c.batch);
        const auto [number, message] = failure(c.batch);
        EXPECT_EQ(number, 513);
        EXPECT_EQ(message.toStdString(), RuleConflict(c.table, c.column).toStdString());
    }
    // Each statement was taken back whole.
    EXPECT_EQ(cell("SELECT COUNT(*) FROM dbo.Reviews"), reviews);
    EXPECT_EQ(cell("SELECT SUM(Quantity) FROM dbo.Stock"), stock);
    EXPECT_EQ(cell("SELECT Price FROM dbo.Books WHERE BookId = 1"), price);

    // Values within the rule, and updates of other columns, go through.
    EXPECT_EQ(failure("INSERT INTO dbo.Reviews (BookId, Rating) VALUES (1, 5) UPDATE dbo.Reviews "
                      "SET Comment = 'ok'")
                  .first,
              0);
}

TEST_F(SandboxBindingsTest, NullPassesARuleAndUnboundRulesNoLongerCheck) {
    runAll({"CREATE TABLE dbo.Scores (Id int NOT NULL, Score int NULL)",
            "CREATE RULE dbo.Small AS @v < 10 AND @v IS NOT NULL",
            "EXEC sp_bindrule 'dbo.Small', 'dbo.Scores.Score'"});
    EXPECT_EQ(failure("INSERT INTO dbo.Scores VALUES (1, NULL)").first, 0);
    EXPECT_EQ(failure("INSERT INTO dbo.Scores VALUES (2, 12)").first, 513);
    session->execute(QStringLiteral("EXEC sp_unbindrule 'dbo.Scores.Score'"));
    EXPECT_EQ(failure("INSERT INTO dbo.Scores VALUES (2, 12)").first, 0);
    EXPECT_EQ(cell("SELECT COUNT(*) FROM dbo.Scores").toInt(), 2);
}

} // namespace

// A CHECK constraint the sandbox cannot evaluate refuses every write to its table, plainly,
// rather than let a row through that a server would stop.
TEST_F(SandboxBindingsTest, ACheckTheSandboxCannotEvaluateRefusesWrites) {
    runAll({"CREATE TABLE dbo.Codes (Code varchar(10) NOT NULL CONSTRAINT CK_Codes_Upper "
            "CHECK (DIFFERENCE(Code, 'abc') >= 0))"});
    const QString message = failure("INSERT INTO dbo.Codes VALUES ('abc')").second;
    EXPECT_EQ(message.toStdString(), "The sandbox server does not support the check constraint "
                                     "'CK_Codes_Upper' on 'dbo.Codes'.");
    EXPECT_EQ(cell("SELECT COUNT(*) FROM dbo.Codes").toInt(), 0);
}
