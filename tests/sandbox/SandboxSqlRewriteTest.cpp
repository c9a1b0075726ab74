#include "server/sandbox/SandboxSqlRewrite.h"
#include "server/sandbox/SandboxSqlResults.h"

#include <QHash>
#include <gtest/gtest.h>

using namespace vorn;
using namespace vorn::sandbox;

namespace {

// A current database holding dbo.Books and sales.Promotions, and another database "Other"
// holding dbo.T.
class FakeResolver : public SqlNameResolver {
public:
    QString tableName(const QString& database, const QString& owner, const QString& name) override {
        const QString key =
            (database + QLatin1Char('|') + owner + QLatin1Char('|') + name).toLower();
        static const QHash<QString, QString> known = {
            {QStringLiteral("||books"), QStringLiteral("\"dbo.Books\"")},
            {QStringLiteral("|dbo|books"), QStringLiteral("\"dbo.Books\"")},
            {QStringLiteral("|sales|promotions"), QStringLiteral("\"sales.Promotions\"")},
            {QStringLiteral("other|dbo|t"), QStringLiteral("\"db#Other\".\"dbo.T\"")},
            {QStringLiteral("other||t"), QStringLiteral("\"db#Other\".\"dbo.T\"")},
        };
        return known.value(key);
    }
    bool isDatabase(const QString& name) override {
        return name.compare(QLatin1String("Other"), Qt::CaseInsensitive) == 0;
    }
};

struct RewriteCase {
    const char* tsql;
    const char* sqlite;
    SqlAction action = SqlAction::Run;
    bool countsRows = false;
};

class SandboxSqlRewriteTest : public ::testing::TestWithParam<RewriteCase> {};

TEST_P(SandboxSqlRewriteTest, RewritesStatement) {
    FakeResolver resolver;
    const RewriteCase& c = GetParam();
    const SandboxSql sql = RewriteSqlStatement(QString::fromUtf8(c.tsql), resolver);
    EXPECT_EQ(sql.text.toStdString(), c.sqlite);
    EXPECT_EQ(sql.action, c.action);
    EXPECT_EQ(sql.countsRows, c.countsRows);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SandboxSqlRewriteTest,
    ::testing::Values(
        RewriteCase{"SELECT * FROM [dbo].[Books]", R"(SELECT * FROM "dbo.Books" AS "Books")"},
        RewriteCase{"SELECT TOP 10 * FROM Books ORDER BY Title",
                    R"(SELECT * FROM "dbo.Books" AS "Books" ORDER BY Title LIMIT 10)"},
        RewriteCase{"SELECT DISTINCT TOP (2) Title FROM Books b",
                    R"(SELECT DISTINCT Title FROM "dbo.Books" b LIMIT 2)"},
        RewriteCase{
            "SELECT COUNT(*) FROM (SELECT TOP 5 BookId FROM Books) x",
            R"(SELECT COUNT(*) AS "" FROM (SELECT BookId FROM "dbo.Books" AS "Books" LIMIT 5) x)"},
        RewriteCase{
            "SELECT TOP 5 PERCENT * FROM Books ORDER BY Title",
            R"(SELECT * FROM "dbo.Books" AS "Books" ORDER BY Title LIMIT (SELECT CAST((c * 5 / 100.0) AS INTEGER) + ((c * 5 / 100.0) > CAST((c * 5 / 100.0) AS INTEGER)) FROM (SELECT count(*) AS c FROM (SELECT * FROM "dbo.Books" AS "Books"))))"},
        RewriteCase{"SELECT TOP (@n) Title FROM Books WHERE BookId > @low",
                    R"(SELECT Title FROM "dbo.Books" AS "Books" WHERE BookId > @low LIMIT @n)"},
        RewriteCase{
            "SELECT a.x FROM Other.dbo.T a, Books JOIN Other..T ON 1 = 1",
            R"(SELECT a.x FROM "db#Other"."dbo.T" a, "dbo.Books" AS "Books" JOIN "db#Other"."dbo.T" AS "T" ON 1 = 1)"},
        RewriteCase{"SELECT * FROM Other.dbo.Missing",
                    R"(SELECT * FROM "Other.dbo.Missing" AS "Missing")"},
        RewriteCase{"SELECT dbo.Books.Title, b.Title FROM dbo.Books, Books b",
                    R"(SELECT "Books".Title, b.Title FROM "dbo.Books" AS "Books", "dbo.Books" b)"},
        RewriteCase{
            "SELECT ISNULL(Notes, N'none') + 'x', LEN(Title), GETDATE() FROM Books",
            R"(SELECT tsql_plus( IFNULL(Notes, 'none') , 'x') AS "", LEN(Title) AS "", datetime('now', 'localtime') AS "" FROM "dbo.Books" AS "Books")"},
        RewriteCase{"SELECT [it]]s], \"q\" FROM Nope -- note",
                    R"(SELECT "it]s", "q" FROM Nope -- note)"},
        RewriteCase{
            "SELECT TOP 1 * -- every column\nFROM Books -- the last line",
            "SELECT * -- every column\nFROM \"dbo.Books\" AS \"Books\" LIMIT 1 -- the last line"},
        RewriteCase{"SELECT 'FROM Books', Books FROM Other.dbo.T",
                    R"(SELECT 'FROM Books' AS "", Books FROM "db#Other"."dbo.T" AS "T")"},
        RewriteCase{"UPDATE Books SET Pages = 1 WHERE Books.BookId = ?",
                    R"(UPDATE "dbo.Books" AS "Books" SET Pages = 1 WHERE Books.BookId = ?)",
                    SqlAction::Run, true},
        RewriteCase{"INSERT INTO [sales].[Promotions] (Name) VALUES ('it''s')",
                    R"(INSERT INTO "sales.Promotions" (Name) VALUES ('it''s'))", SqlAction::Run,
                    true},
        RewriteCase{"INSERT INTO Books(Title) VALUES (UPPER('a'))",
                    R"(INSERT INTO "dbo.Books"(Title) VALUES (tsql_upper('a')))", SqlAction::Run,
                    true},
        RewriteCase{
            "DELETE FROM Books WHERE BookId IN (SELECT BookId FROM dbo.Books)",
            R"(DELETE FROM "dbo.Books" AS "Books" WHERE BookId IN (SELECT BookId FROM "dbo.Books" AS "Books"))",
            SqlAction::Run, true},
        RewriteCase{"BEGIN TRAN", "BEGIN TRANSACTION"},
        RewriteCase{"USE [Book]]shop]", "Book]shop", SqlAction::Use},
        RewriteCase{"PRINT 'Total: ' + CAST(? AS varchar)",
                    "'Total: ' || tsql_convert('varchar', ?)", SqlAction::Print},
        // Column names as the server gives them: aliases in every form, names of columns.
        RewriteCase{
            "SELECT n = COUNT(*), [Max] = MAX(b.Pages), MIN(Pages) AS Least, b.*, Title, "
            "Pages * 2 Twice, 'x' AS 'y', Pages + 1 FROM Books b",
            R"(SELECT COUNT(*) AS "n", MAX(b.Pages) AS "Max", MIN(Pages) AS "Least", b.*, Title, Pages * 2 "Twice", 'x' AS 'y', tsql_plus( Pages , 1) AS "" FROM "dbo.Books" b)"},
        // Types and date parts become strings; the text inside strings, comments and brackets
        // is never touched, even where it looks like what is rewritten.
        RewriteCase{
            "SELECT CONVERT(varchar(10), Published, 103) AS d, CAST(Pages AS decimal(9, 2)) p, "
            "DATEADD(day, 1, Published) x, DATEDIFF(mm, Published, GETDATE()) m, "
            "DATEPART(year, Published) y FROM Books /* CAST(x AS int) TOP 1 */",
            R"(SELECT tsql_convert('varchar(10)', Published, 103) AS "d", tsql_convert('decimal(9, 2)', Pages) "p", DATEADD('day', 1, Published) "x", DATEDIFF('mm', Published, datetime('now', 'localtime')) "m", DATEPART('year', Published) "y" FROM "dbo.Books" AS "Books" /* CAST(x AS int) TOP 1 */)"},
        RewriteCase{
            "SELECT [CAST], 'CONVERT(int, 1)', \"TOP\" FROM [FROM] WHERE [TOP] = 'TOP 1'",
            R"(SELECT "CAST", 'CONVERT(int, 1)' AS "", "TOP" FROM "FROM" WHERE "TOP" = 'TOP 1')"},
        RewriteCase{
            "SELECT DATALENGTH(N'ab') AS a, DATALENGTH('ab') AS b, DATALENGTH(x) AS c",
            R"(SELECT DATALENGTH('ab', 1) AS "a", DATALENGTH('ab', 0) AS "b", DATALENGTH(x, -1) AS "c")"},
        // The statement's target: INTO and FROM the server lets one leave out.
        RewriteCase{
            "INSERT Books (Title) SELECT Title FROM Other..T",
            R"(INSERT INTO "dbo.Books" (Title) SELECT Title FROM "db#Other"."dbo.T" AS "T")",
            SqlAction::Run, true},
        RewriteCase{"DELETE Books WHERE BookId = @id",
                    R"(DELETE FROM "dbo.Books" AS "Books" WHERE BookId = @id)", SqlAction::Run,
                    true},
        RewriteCase{"TRUNCATE TABLE dbo.Books", R"(DELETE FROM "dbo.Books")"},
        // Divisors go through the function that fails for a zero; only the operand right of
        // the operator is wrapped, whatever its form, and '/' in strings and comments stays.
        RewriteCase{
            "SELECT a / b.c % -(d + 1) * 2, ABS(x) / POWER(y, 1), e / CASE WHEN 1 = 1 THEN 0 END "
            "n, "
            "'1/0' /* 1/0 */ FROM Books",
            R"(SELECT a /tsql_divisor( b.c) %tsql_divisor( -( tsql_plus(d , 1))) * 2 AS "", ABS(x) /tsql_divisor( tsql_power(y, 1)) AS "", e /tsql_divisor( CASE WHEN 1 = 1 THEN 0 END) "n", '1/0' AS "" /* 1/0 */ FROM "dbo.Books" AS "Books")"},
        RewriteCase{"SELECT 2 GO, 3 AS Nothing", R"(SELECT 2 "GO", 3 AS "Nothing")"}));

TEST(SandboxSqlRewriteRefusals, RefusesWhatHasNoSqliteForm) {
    FakeResolver resolver;
    const struct {
        const char* tsql;
        const char* message;
    } cases[] = {
        {"SELECT TOP 5 WITH TIES * FROM Books ORDER BY Pages",
         "The sandbox server does not support TOP ... WITH TIES."},
        {"SELECT * INTO Copy FROM Books", "The sandbox server does not support SELECT ... INTO."},
        {"DELETE b FROM Books b WHERE b.BookId = 1",
         "The sandbox server does not support DELETE with a second FROM clause."},
        {"SELECT TOP (2 + 3) * FROM Books",
         "The sandbox server does not support TOP with an expression."},
        {"SELECT TOP 101 PERCENT * FROM Books", "Percent values must be between 0 and 100."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tsql);
        try {
            RewriteSqlStatement(QString::fromUtf8(c.tsql), resolver);
            ADD_FAILURE() << "not refused";
        } catch (const ESessionError& e) {
            EXPECT_EQ(e.message().toStdString(), c.message);
        }
    }
}

TEST(SandboxSqlErrorsTest, SqliteMessagesReadAsServerErrors) {
    const struct {
        const char* sqlite;
        int number;
        const char* message;
    } cases[] = {
        {"no such table: db#Other.dbo.T", 208, "Invalid object name 'Other.dbo.T'."},
        {"no such table: main.dbo.Gone", 208, "Invalid object name 'dbo.Gone'."},
        {"no such column: b.Nope", 207, "Invalid column name 'Nope'."},
        {"near \"SELEC\": syntax error", 102, "Incorrect syntax near 'SELEC'."},
        {"UNIQUE constraint failed: dbo.Books.BookId", 2627,
         "Violation of UNIQUE KEY constraint. Cannot insert duplicate key in object 'dbo.Books'."},
        {"NOT NULL constraint failed: dbo.Books.Title", 515,
         "Cannot insert the value NULL into column 'Title', table 'dbo.Books'; column does not "
         "allow nulls."},
        {"database is locked", 0, "Database is locked."},
    };
    for (const auto& c : cases) {
        const ESessionError error = SqliteFailure(QString::fromUtf8(c.sqlite));
        EXPECT_EQ(error.nativeError(), c.number) << c.sqlite;
        EXPECT_EQ(error.message().toStdString(), c.message);
        EXPECT_EQ(error.errorCode(), OleCode::Generic);
    }
}

} // namespace
