// Typed queries on the sandbox give what a server gives: functions, column names, TOP, the
// statement forms the server allows, and the login's object permissions.
#include "connection/SessionFactory.h"
#include "data/Session.h"
#include "server/sandbox/SandboxSession.h"
#include "support/PreparedSandbox.h"
#include "support/SessionErrors.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

using namespace vorn;

namespace {

using test::ErrorOf;

// Fixture shared by every test below; each test opens its own sessions through openAs and reads
// single values through scalar.
class SandboxQueryTest : public ::testing::Test {
protected:
    // gtest calls SetUp before each test, so every test starts from the copied prepared sandbox
    // and sees none of the inserts, deletes or truncation made by another test.
    void SetUp() override { test::CopyPreparedSandbox(); }

    // Builds a SandboxSession directly from a SandboxLogin with the given user and password,
    // always on the Bookshop database, which is why DB_NAME() below gives Bookshop; the sa login
    // is opened with an empty password.
    static std::unique_ptr<Session> openAs(const QString& user, const QString& password) {
        return std::make_unique<sandbox::SandboxSession>(
            sandbox::SandboxLogin{user, password, false, QStringLiteral("Bookshop")});
    }
    // Returns the first column of the first row of the first result set, or an invalid QVariant
    // when the statement gave no result set or no rows, so callers can compare against QVariant()
    // or call toInt and toString without checking.
    static QVariant scalar(Session& session, const QString& text) {
        const ExecuteResult result = session.execute(text);
        if (result.resultSets.isEmpty() || result.resultSets.first().rows.isEmpty())
            return {};
        return result.resultSets.first().rows.first().value(0);
    }

    // As a fixture member it is constructed before SetUp runs and destroyed after the test, so it
    // is in place while the prepared sandbox is copied.
    test::ScopedVornHome home;
};

// Each expression is run as SELECT followed by the expression, and its value is compared as text,
// so dates are checked in their ISO form with milliseconds.
TEST_F(SandboxQueryTest, FunctionsGiveTheServersResults) {
    auto session = openAs(QStringLiteral("sa"), {});
    // Worked cases: DATEADD of one month from 2019-01-31 is clamped to 2019-02-28; DATEDIFF counts
    // boundaries crossed, so one minute across New Year gives 1 year, and Saturday 2019-01-05 to
    // Sunday 2019-01-06 gives 1 week; LEN ignores trailing spaces while DATALENGTH(N'abc') counts
    // two bytes a character, giving 6; CHARINDEX matches 'B' in 'abcb' at 2, ignoring case;
    // char(5) pads 'ab' to five characters before the '|'.
    const struct {
        const char* expression;
        const char* value;
    } cases[] = {
        {"CONVERT(int, ' 42 ')", "42"},
        {"CAST(-7.9 AS int)", "-7"},
        {"CAST(12.345 AS decimal(5, 2))", "12.35"},
        {"CAST('2019-03-04' AS datetime)", "2019-03-04T00:00:00.000"},
        {"CONVERT(datetime, '04/03/2019', 103)", "2019-03-04T00:00:00.000"},
        {"CONVERT(varchar(10), CAST('2019-03-04T13:05:09' AS datetime), 103)", "04/03/2019"},
        {"CONVERT(varchar, '2019-03-04 13:05:09.5', 120)", "2019-03-04 13:05:09"},
        {"CONVERT(varchar, '2019-03-04 13:05:09', 112)", "20190304"},
        {"CONVERT(varchar(30), '2019-01-04 13:05', 100)", "Jan  4 2019  1:05PM"},
        {"CONVERT(char(5), 'ab') + '|'", "ab   |"},
        {"CAST('abcdefghij' AS varchar(4))", "abcd"},
        {"DATEADD(month, 1, '2019-01-31')", "2019-02-28T00:00:00.000"},
        {"DATEADD(mi, -90, '2019-01-01')", "2018-12-31T22:30:00.000"},
        {"DATEDIFF(day, '2019-01-01', '2019-03-01')", "59"},
        {"DATEDIFF(year, '2019-12-31 23:59', '2020-01-01')", "1"},
        {"DATEDIFF(week, '2019-01-05', '2019-01-06')", "1"},
        {"DATEDIFF(hh, '2019-01-01 10:59', '2019-01-01 11:00')", "1"},
        {"DATEPART(weekday, '2019-01-06')", "1"},
        {"DATEPART(week, '2019-01-06')", "2"},
        {"DATEPART(dy, '2019-02-01')", "32"},
        {"DATENAME(month, '2019-01-06')", "January"},
        {"LEN('ab  ')", "2"},
        {"DATALENGTH(N'abc')", "6"},
        {"DATALENGTH('abc')", "3"},
        {"CHARINDEX('B', 'abcb')", "2"},
        {"CHARINDEX('b', 'abcb', 3)", "4"},
        {"CHARINDEX('x', 'abcb')", "0"},
        {"SUBSTRING('abcdef', 2, 3)", "bcd"},
        {"UPPER('a') + LOWER('B') + LTRIM('  c ') + RTRIM(' d  ')", "Abc  d"},
        {"REPLACE('aXa', 'X', 'y')", "aya"},
        {"LEFT('abc', 2) + RIGHT('abc', 2)", "abbc"},
        {"(SELECT TOP 1 FirstName + LastName FROM Authors ORDER BY AuthorId) = "
         "(SELECT TOP 1 FirstName || LastName FROM Authors ORDER BY AuthorId)",
         "1"},
        {"COALESCE(NULL, NULL, 3)", "3"},
        {"ISNULL(NULL, 'none')", "none"},
        {"USER_NAME()", "dbo"},
        {"SUSER_SNAME()", "sa"},
        {"DB_NAME()", "Bookshop"},
        {"OBJECT_NAME(OBJECT_ID('dbo.Books'))", "Books"},
        {"OBJECT_NAME(OBJECT_ID('Bookshop..Books'))", "Books"},
        {"ISNULL(OBJECT_ID('dbo.Nowhere'), -1)", "-1"},
        {"LEN(NEWID())", "36"},
    };
    // SCOPED_TRACE tags any failure with the expression, so one failing case does not hide the
    // others.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        // The sandbox must give the same result for + and || on strings, so the comparison of the
        // two TOP 1 queries yields 1.
        EXPECT_EQ(scalar(*session, QStringLiteral("SELECT ") + QString::fromUtf8(c.expression))
                      .toString()
                      .toStdString(),
                  c.value);
    }
    // DATALENGTH of a column counts by the column's type: Title is varchar.
    EXPECT_EQ(scalar(*session, QStringLiteral("SELECT SUM(DATALENGTH(b.Title) - LEN(Title)) "
                                              "FROM Books b WHERE Title NOT LIKE '% '"))
                  .toInt(),
              0);
}

// Each failing statement must raise the server's native error number and its exact message text;
// 40000 is the sandbox's own number for a form it refuses, and its message says so.
TEST_F(SandboxQueryTest, FailingConversionsRaiseTheServersErrors) {
    auto session = openAs(QStringLiteral("sa"), {});
    const struct {
        const char* text;
        int number;
        const char* message;
    } cases[] = {
        {"SELECT CONVERT(int, 'abc')", 245,
         "Conversion failed when converting the varchar value 'abc' to data type int."},
        {"SELECT CAST('2019-02-30' AS datetime)", 241,
         "Conversion failed when converting date and/or time from character string."},
        {"SELECT CAST(300 AS tinyint)", 8115,
         "Arithmetic overflow error converting expression to data type tinyint."},
        {"SELECT DATEADD(fortnight, 1, '2019-01-01')", 155,
         "'fortnight' is not a recognized datepart option."},
        {"SELECT DATALENGTH(Title + 'x') FROM Books", 40000,
         "The sandbox server does not support DATALENGTH of a text expression; pass a column or "
         "a string."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The failing call is wrapped in a lambda and handed to ErrorOf, which yields the
        // ESessionError it raised, so both number and message can be checked.
        const ESessionError error = ErrorOf([&] { session->execute(QString::fromUtf8(c.text)); });
        EXPECT_EQ(error.nativeError(), c.number);
        EXPECT_EQ(error.message().toStdString(), c.message);
    }
}

// Names follow the server's rules: an unaliased expression gets an empty name, "n = 2" and "3 AS
// m" alias, b.BookId drops the table prefix, [Title] drops the brackets, and a bare word after an
// expression ("Pages * 2 Twice") is an alias.
TEST_F(SandboxQueryTest, ColumnsAreNamedAsTheServerNamesThem) {
    auto session = openAs(QStringLiteral("sa"), {});
    const ExecuteResult result = session->execute(QStringLiteral(
        "SELECT TOP 1 ISNULL(NULL, 3), n = 2, 3 AS m, b.BookId, [Title], Pages * 2 Twice "
        "FROM Books b"));
    QStringList names;
    for (const ColumnInfo& column : result.resultSets.at(0).columns)
        names << column.name;
    EXPECT_EQ(names, (QStringList{"", "n", "m", "BookId", "Title", "Twice"}));
}

// Division and modulo by zero fail as on a server (SQLite gives NULL); a NULL divisor still
// gives NULL, and the rewrite's wrapping keeps precedence and the other operators intact.
TEST_F(SandboxQueryTest, DivisionByZeroFailsAsOnAServer) {
    auto session = openAs(QStringLiteral("sa"), {});
    // Zero divisors reached many ways must all fail: a literal, a computed (2 - 2), negative zero,
    // a CASE result, a column divided by zero, a division inside WHERE, and one inside PRINT
    // rather than SELECT.
    for (const char* text :
         {"SELECT 1/0", "SELECT 5 % 0", "SELECT 1.0 / (2 - 2)", "SELECT 4 / -0.0",
          "SELECT 3 / CASE WHEN 1 = 1 THEN 0 END", "SELECT Pages / 0 FROM Books",
          "SELECT BookId FROM Books WHERE Pages / (BookId - BookId) > 1", "PRINT 1 / 0"}) {
        SCOPED_TRACE(text);
        const ESessionError error = ErrorOf([&] { session->execute(QString::fromUtf8(text)); });
        EXPECT_EQ(error.nativeError(), 8134);
        EXPECT_EQ(error.message().toStdString(), "Divide by zero error encountered.");
    }
    // Cases with no zero divisor keep their normal results: integer division truncates (7 / 2 =
    // 3); 2 + 12 / 2 * 3 is 2 + 6 * 3 = 20; 12 / (1 + 1) % 4 is 6 % 4 = 2; NULLIF(0, 0) gives a
    // NULL divisor and so a NULL result; the slash inside 'a/b' is text and is left alone.
    const struct {
        const char* expression;
        QVariant value;
    } cases[] = {
        {"7 / 2", 3},
        {"7 % 3", 1},
        {"2 + 12 / 2 * 3", 20},
        {"12 / (1 + 1) % 4", 2},
        {"10 / NULLIF(0, 0)", QVariant()},
        {"'a/b'", QStringLiteral("a/b")},
        {"(SELECT COUNT(*) FROM Books) / (SELECT COUNT(*) FROM Books)", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        // The whole QVariant is compared, so the NULL case must come back as an invalid QVariant,
        // not as zero or an empty string.
        EXPECT_EQ(scalar(*session, QStringLiteral("SELECT ") + QString::fromUtf8(c.expression)),
                  c.value);
    }
}

// A column alias may be any word the server does not reserve, GO and NOTHING among them (GO
// separates batches only alone on its line).
TEST_F(SandboxQueryTest, AnyUnreservedWordNamesAColumn) {
    auto session = openAs(QStringLiteral("sa"), {});
    // "SELECT 2 GO" has GO on the same line as the statement, so it names the column instead of
    // ending the batch; NOTHING works as an alias with and without AS.
    const struct {
        const char* text;
        const char* name;
    } cases[] = {
        {"SELECT 2 GO", "GO"},
        {"SELECT 2 AS go", "go"},
        {"SELECT 1 AS Nothing", "Nothing"},
        {"SELECT 1 Nothing", "Nothing"},
        {"SELECT TOP 1 Pages AS Nothing FROM Books", "Nothing"},
    };
    // Each text must give exactly one result set with one column carrying the alias and at least
    // one row, proving the alias word was not taken as the end of the statement.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const ExecuteResult result = session->execute(QString::fromUtf8(c.text));
        ASSERT_EQ(result.resultSets.size(), 1);
        ASSERT_EQ(result.resultSets.at(0).columns.size(), 1);
        EXPECT_EQ(result.resultSets.at(0).columns.at(0).name.toStdString(), c.name);
        EXPECT_FALSE(result.resultSets.at(0).rows.isEmpty());
    }
}

// CONVERT, CAST and the date functions give their result the server's type, so the grid aligns
// it and the exporter formats it as that type, not as text; `*` before or after them keeps
// each stated type on its own column.
TEST_F(SandboxQueryTest, ConversionsGiveTheirColumnsTheTargetType) {
    auto session = openAs(QStringLiteral("sa"), {});
    // Nine columns are selected; the ninth, CONVERT(int, '7') + 1, is only counted by the size
    // check, not checked for type.
    const ExecuteResult result = session->execute(QStringLiteral(
        "SELECT TOP 1 CONVERT(int, '42'), CAST('2019-03-04' AS datetime) AS d, "
        "x = CAST(12.345 AS decimal(9, 2)), CONVERT(varchar, 12), DATEADD(day, 1, Published), "
        "DATEDIFF(day, Published, Published) n, CAST(1 AS bit), CONVERT(money, 2), "
        "CONVERT(int, '7') + 1 FROM Books WHERE Published IS NOT NULL"));
    const QList<ColumnInfo>& columns = result.resultSets.at(0).columns;
    const Row& row = result.resultSets.at(0).rows.at(0);
    // Expected kind, type name, precision, scale and size for the first eight columns;
    // CONVERT(varchar, 12) with no length gets size 30.
    const struct {
        FieldKind kind;
        const char* typeName;
        int precision;
        int scale;
        qint64 size;
    } expected[] = {
        {FieldKind::Integer, "int", 10, 0, 10},       {FieldKind::DateTime, "datetime", 23, 0, 23},
        {FieldKind::Decimal, "decimal", 9, 2, 9},     {FieldKind::String, "varchar", 0, 0, 30},
        {FieldKind::DateTime, "datetime", 23, 0, 23}, {FieldKind::Integer, "int", 10, 0, 10},
        {FieldKind::Boolean, "bit", 1, 0, 1},         {FieldKind::Currency, "money", 19, 4, 19},
    };
    ASSERT_EQ(columns.size(), 9);
    // The loop checks kind, type name and scale; precision and size are checked only for the
    // decimal and varchar columns below.
    for (int c = 0; c < 8; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(columns.at(c).kind, expected[c].kind);
        EXPECT_EQ(columns.at(c).typeName.toStdString(), expected[c].typeName);
        EXPECT_EQ(columns.at(c).scale, expected[c].scale);
    }
    EXPECT_EQ(columns.at(2).precision, 9);
    EXPECT_EQ(columns.at(3).size, 30);
    EXPECT_EQ(row.at(0), QVariant(42));
    EXPECT_EQ(row.at(1), QVariant(QDateTime(QDate(2019, 3, 4), QTime(0, 0))));
    // The decimal comes back as the text "12.35", rounded from 12.345 to scale 2, and money as
    // "2.0000", with its four decimals.
    EXPECT_EQ(row.at(2), QVariant(QStringLiteral("12.35")));
    EXPECT_EQ(row.at(3), QVariant(QStringLiteral("12")));
    EXPECT_EQ(row.at(4).typeId(), QMetaType::QDateTime);
    EXPECT_EQ(row.at(6), QVariant(true));
    EXPECT_EQ(row.at(7), QVariant(QStringLiteral("2.0000")));
    // Aliases given as "AS d", "x =" and a trailing "n" must all survive the type rewriting.
    EXPECT_EQ((QStringList{columns.at(1).name, columns.at(2).name, columns.at(5).name}),
              (QStringList{"d", "x", "n"}));

    // Around a star the stated types still land on their own columns.
    const ExecuteResult starred = session->execute(
        QStringLiteral("SELECT TOP 1 CAST(1 AS bigint), b.*, CONVERT(date, '2019-03-04') FROM "
                       "Books b"));
    // The bigint column comes first, then Books' own columns from b.*, and the date column comes
    // last, so each stated type must stay on its own side of the expanded star.
    const QList<ColumnInfo>& wide = starred.resultSets.at(0).columns;
    // More than three columns proves the star expanded rather than counting as one column.
    ASSERT_GT(wide.size(), 3);
    EXPECT_EQ(wide.first().kind, FieldKind::LargeInt);
    EXPECT_EQ(wide.at(1).name, QStringLiteral("BookId"));
    EXPECT_EQ(wide.at(2).typeName, QStringLiteral("varchar")); // ISBN, from the catalog
    EXPECT_EQ(wide.last().kind, FieldKind::Date);
    EXPECT_EQ(starred.resultSets.at(0).rows.at(0).last(), QVariant(QDate(2019, 3, 4)));
}

// TOP n PERCENT rounds the row count up, and the server's shorter INSERT, DELETE and TRUNCATE
// forms are accepted.
TEST_F(SandboxQueryTest, TopPercentAndTheShortStatementForms) {
    auto session = openAs(QStringLiteral("sa"), {});
    // More than ten books makes the percentage meaningful; for example 23 books give (23 + 9) / 10
    // = 3 rows for 10 percent.
    const int books = scalar(*session, QStringLiteral("SELECT COUNT(*) FROM Books")).toInt();
    ASSERT_GT(books, 10);
    const ExecuteResult tenth = session->execute(
        QStringLiteral("SELECT TOP 10 PERCENT BookId FROM Books ORDER BY BookId DESC"));
    EXPECT_EQ(tenth.resultSets.at(0).rows.size(), (books + 9) / 10); // rounded up
    // With ORDER BY BookId DESC the first row must be the highest BookId, showing the ordering is
    // applied before the percentage is cut.
    EXPECT_EQ(tenth.resultSets.at(0).rows.at(0).at(0).toInt(),
              scalar(*session, QStringLiteral("SELECT MAX(BookId) FROM Books")).toInt());

    // INSERT without INTO, DELETE without FROM, TRUNCATE TABLE empties without a count.
    EXPECT_EQ(
        session->execute(QStringLiteral("INSERT Categories (Name) VALUES ('Odd')")).rowsAffected,
        1);
    // Removes the row the INSERT just added, so exactly one row matches.
    EXPECT_EQ(session->execute(QStringLiteral("DELETE Categories WHERE Name = 'Odd'")).rowsAffected,
              1);
    const ExecuteResult truncated = session->execute(QStringLiteral("TRUNCATE TABLE dbo.Reviews"));
    // TRUNCATE reports no row count (-1), yet the table must be empty afterwards.
    EXPECT_EQ(truncated.rowsAffected, -1);
    EXPECT_EQ(scalar(*session, QStringLiteral("SELECT COUNT(*) FROM Reviews")).toInt(), 0);
}

// webshop and clerk are granted different object rights; each refused case names the login, the
// statement and the expected error.
TEST_F(SandboxQueryTest, ObjectPermissionsAreCheckedForEveryTableAStatementNames) {
    auto webshop = openAs(QStringLiteral("webshop"), QStringLiteral("storefront"));
    auto clerk = openAs(QStringLiteral("clerk"), QStringLiteral("counter"));
    const struct {
        Session* session;
        const char* text;
        int number;
        const char* message;
    } refused[] = {
        {webshop.get(), "SELECT TOP 10 * FROM [Bookshop].[dbo].[Employees]", 229,
         "The SELECT permission was denied on the object 'Employees', database 'Bookshop', "
         "schema 'dbo'."},
        {webshop.get(), "SELECT COUNT(*) FROM (SELECT EmployeeId FROM dbo.Employees) e", 229,
         "The SELECT permission was denied on the object 'Employees', database 'Bookshop', "
         "schema 'dbo'."},
        {webshop.get(), "INSERT Employees (FirstName) VALUES ('x')", 229,
         "The INSERT permission was denied on the object 'Employees', database 'Bookshop', "
         "schema 'dbo'."},
        {clerk.get(), "DELETE FROM Orders WHERE 1 = 0", 229,
         "The DELETE permission was denied on the object 'Orders', database 'Bookshop', "
         "schema 'dbo'."},
        {clerk.get(), "TRUNCATE TABLE Orders", 1088,
         "Cannot find the object \"Orders\" because it does not exist or you do not have "
         "permissions."},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.text);
        const ESessionError error = ErrorOf([&] { c.session->execute(QString::fromUtf8(c.text)); });
        EXPECT_EQ(error.nativeError(), c.number);
        EXPECT_EQ(error.message().toStdString(), c.message);
        // Only the 229 denials are also checked for the PermissionDenied code; the 1088 case is
        // left unchecked.
        if (c.number == 229) {
            EXPECT_EQ(error.errorCode(), OleCode::PermissionDenied);
        }
    }
    // What the logins are granted (the view reads its tables through its owner's rights).
    EXPECT_FALSE(webshop->execute(QStringLiteral("SELECT TOP 1 * FROM dbo.BookList"))
                     .resultSets.at(0)
                     .rows.isEmpty());
    // clerk may read Orders even though DELETE and TRUNCATE on it are refused.
    EXPECT_GE(scalar(*clerk, QStringLiteral("SELECT COUNT(*) FROM Orders")).toInt(), 1);
}

} // namespace

namespace {

// Catalog views and system tables must describe the same user tables and columns the database
// holds.
TEST_F(SandboxQueryTest, SystemTablesAndViewsTellWhatTheCatalogHolds) {
    auto session = openAs(QStringLiteral("sa"), {});
    // Collects the first column of the first result set as strings; reading through value(0) makes
    // a statement with no result set give an empty list.
    const auto column = [&](const char* text) {
        QStringList values;
        const ExecuteResult result = session->execute(QString::fromUtf8(text));
        for (const Row& row : result.resultSets.value(0).rows)
            values << row.value(0).toString();
        return values;
    };
    // User tables from sysobjects, ordered by name, are the list the other catalog queries must
    // match exactly, order included.
    const QStringList tables = column("SELECT name FROM sysobjects WHERE type = 'U' ORDER BY name");
    ASSERT_TRUE(tables.contains(QStringLiteral("Books")));
    // The master..sysobjects branch has WHERE 1 = 0 and adds nothing, so the UNION's list must
    // come from Bookshop.dbo.sysobjects filtered on xtype, with ORDER BY applied to the whole
    // union.
    const struct {
        const char* text;
        const QStringList* expected;
    } sameTables[] = {
        {"SELECT TABLE_NAME FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_TYPE = 'BASE TABLE' "
         "ORDER BY TABLE_NAME",
         &tables},
        {"SELECT t.name FROM sys.tables t ORDER BY t.name", &tables},
        {"SELECT name FROM sys.objects WHERE type_desc = 'USER_TABLE' ORDER BY name", &tables},
        {"SELECT name FROM master..sysobjects WHERE 1 = 0 UNION SELECT name FROM "
         "Bookshop.dbo.sysobjects WHERE xtype = 'U' ORDER BY name",
         &tables},
    };
    for (const auto& c : sameTables) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(column(c.text), *c.expected);
    }
    // ORDINAL_POSITION and sys.columns column_id must both count from 1, so position 3 is Title in
    // each.
    EXPECT_EQ(column("SELECT COLUMN_NAME FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = "
                     "'Books' AND ORDINAL_POSITION <= 3 ORDER BY ORDINAL_POSITION"),
              (QStringList{"BookId", "ISBN", "Title"}));
    EXPECT_EQ(column("SELECT c.name FROM sys.columns c JOIN sys.objects o ON o.object_id = "
                     "c.object_id WHERE o.name = 'Books' AND c.column_id = 3"),
              QStringList{"Title"});
    // Title is reported as varchar with a maximum length of 120, joined here as "varchar:120".
    EXPECT_EQ(column("SELECT DATA_TYPE + ':' + CAST(CHARACTER_MAXIMUM_LENGTH AS varchar) FROM "
                     "INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = 'Books' AND COLUMN_NAME = "
                     "'Title'"),
              QStringList{"varchar:120"});
    EXPECT_TRUE(column("SELECT TABLE_NAME FROM INFORMATION_SCHEMA.VIEWS")
                    .contains(QStringLiteral("BookList")));
    EXPECT_TRUE(column("SELECT ROUTINE_NAME FROM INFORMATION_SCHEMA.ROUTINES WHERE ROUTINE_TYPE "
                       "= 'PROCEDURE'")
                    .contains(QStringLiteral("AddOrder")));
    EXPECT_TRUE(column("SELECT name FROM sys.schemas").contains(QStringLiteral("dbo")));
    // Books must have exactly one index flagged as its primary key.
    EXPECT_TRUE(column("SELECT i.name FROM sys.indexes i WHERE i.is_primary_key = 1 AND "
                       "i.object_id = OBJECT_ID('dbo.Books')")
                    .size() == 1);
    EXPECT_TRUE(column("SELECT name FROM sys.databases").contains(QStringLiteral("Bookshop")));
    // The language list every login may read, as the options dialog reads it.
    auto webshop = openAs(QStringLiteral("webshop"), QStringLiteral("storefront"));
    // webshop, which is refused Employees above, may still read master's syslanguages, and the
    // first alias must be English.
    const ExecuteResult aliases =
        webshop->execute(QStringLiteral("SELECT alias FROM [master].[dbo].[syslanguages]"));
    ASSERT_FALSE(aliases.resultSets.at(0).rows.isEmpty());
    EXPECT_EQ(aliases.resultSets.at(0).rows.at(0).at(0).toString(), QStringLiteral("English"));
    // webshop may read INFORMATION_SCHEMA.TABLES and gets rows back.
    EXPECT_FALSE(webshop->execute(QStringLiteral("SELECT * FROM INFORMATION_SCHEMA.TABLES"))
                     .resultSets.at(0)
                     .rows.isEmpty());
}

} // namespace

namespace {

// What a grid posts for an edited row of a one-table result: the statement by key reports the
// one row it changed, and none when the row is gone, so the client can tell.
TEST_F(SandboxQueryTest, ChangesPostedByKeyAffectExactlyOneRow) {
    auto session = openAs(QStringLiteral("sa"), {});
    // The ? markers are filled in order from the list passed to execute: first the new name, then
    // the key.
    const QString update = QStringLiteral(
        "UPDATE [Bookshop].[dbo].[Categories] SET [Name] = ? WHERE [CategoryId] = ?");
    // MIN(CategoryId) picks a row that exists, so the update must report exactly one row.
    const int id =
        scalar(*session, QStringLiteral("SELECT MIN(CategoryId) FROM Categories")).toInt();
    EXPECT_EQ(session->execute(update, {QStringLiteral("Renamed"), id}).rowsAffected, 1);
    EXPECT_EQ(scalar(*session,
                     QStringLiteral("SELECT Name FROM Categories WHERE CategoryId = %1").arg(id))
                  .toString(),
              QStringLiteral("Renamed"));
    EXPECT_EQ(session
                  ->execute(QStringLiteral("INSERT INTO [Bookshop].[dbo].[Categories] ([Name]) "
                                           "VALUES (?)"),
                            {QStringLiteral("Posted")})
                  .rowsAffected,
              1);
    // Finds the key of the row just inserted by its name, relying on 'Posted' matching only that
    // row.
    const int posted =
        scalar(*session, QStringLiteral("SELECT CategoryId FROM Categories WHERE Name = 'Posted'"))
            .toInt();
    const QString remove =
        QStringLiteral("DELETE FROM [Bookshop].[dbo].[Categories] WHERE [CategoryId] = ?");
    // The first delete removes the row; the second finds it gone and must report 0, as must an
    // update for key -1, which matches nothing.
    EXPECT_EQ(session->execute(remove, {posted}).rowsAffected, 1);
    EXPECT_EQ(session->execute(remove, {posted}).rowsAffected, 0);
    EXPECT_EQ(session->execute(update, {QStringLiteral("x"), -1}).rowsAffected, 0);
}

} // namespace
