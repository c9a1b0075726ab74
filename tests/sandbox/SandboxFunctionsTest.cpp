// Every function a typed query calls on the sandbox gives the server's value or the server's
// error, or is refused plainly: never SQLite's meaning of a name the server reads otherwise.
#include "data/Session.h"
#include "server/sandbox/SandboxErrors.h"
#include "server/sandbox/SandboxSession.h"
#include "support/PreparedSandbox.h"
#include "support/SessionErrors.h"
#include "support/TestEnv.h"

#include <QSysInfo>
#include <gtest/gtest.h>

using namespace vorn;

namespace {

class SandboxFunctionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::CopyPreparedSandbox();
        session = std::make_unique<sandbox::SandboxSession>(
            sandbox::SandboxLogin{QStringLiteral("sa"), {}, false, QStringLiteral("Bookshop")});
        session->execute(QStringLiteral("CREATE TABLE dbo.Nums (n int, d decimal(9, 2), "
                                        "s varchar(10), t datetime)"));
        session->execute(QStringLiteral(
            "INSERT INTO Nums VALUES (1, 1.5, '7', '2019-01-31 06:00'), (2, 2.0, 'x', NULL)"));
    }

    // The first value of the statement's first result: "NULL" for a null.
    QString scalar(const QString& text) {
        const ExecuteResult result = session->execute(text);
        if (result.resultSets.isEmpty() || result.resultSets.first().rows.isEmpty())
            return QStringLiteral("<no row>");
        const QVariant value = result.resultSets.first().rows.first().value(0);
        return value.isNull() ? QStringLiteral("NULL") : value.toString();
    }

    test::ScopedVornHome home;
    std::unique_ptr<Session> session;
};

constexpr int kRefused = sandbox::kNotSupportedError;

struct Case {
    const char* statement;
    const char* value; // the result's first value, or the error's message
    int error = 0;     // the error's number; 0 for a value
};

TEST_F(SandboxFunctionsTest, EachCallGivesTheServersValueOrError) {
    const Case cases[] = {
        // Rounding to the left of the point, and cutting off.
        {"SELECT ROUND(155, -1)", "160"},
        {"SELECT ROUND(-155, -1)", "-160"},
        {"SELECT ROUND(1234, -2, 1)", "1200"},
        {"SELECT ROUND(748.58, -4)", "0"},
        {"SELECT ROUND(150.75, 0)", "151"},
        {"SELECT ROUND(748.58, -3)",
         "Arithmetic overflow error converting expression to data type numeric.", 8115},
        {"SELECT ROUND(CAST(748.58 AS decimal(6, 2)), -3)", "1000"},
        {"SELECT ROUND(150.75, 0, 1)", "150"},
        // Aggregates of integers stay integers; of decimals they do not.
        {"SELECT AVG(n) FROM Nums", "1"},
        {"SELECT AVG(DISTINCT n * 2 + 1) FROM Nums", "4"},
        {"SELECT AVG(CAST(n AS float)) FROM Nums", "1.5"},
        {"SELECT AVG(d) FROM Nums", "1.75"},
        {"SELECT SUM(n) FROM Nums", "3"},
        {"SELECT SUM(CAST(x AS int)) FROM (SELECT 2147483647 AS x UNION ALL SELECT 1) t",
         "Arithmetic overflow error converting expression to data type int.", 8115},
        {"SELECT AVG(x) FROM (SELECT 1 AS x) t",
         "The sandbox server does not support AVG of an expression whose type it cannot tell; "
         "CAST it to a numeric type.",
         kRefused},
        {"SELECT COUNT_BIG(*) - COUNT(*) FROM Books", "0"},
        // '+' by the kinds of its operands.
        {"SELECT 'a' + 1",
         "Conversion failed when converting the varchar value 'a' to data type int.", 245},
        {"SELECT 1 + '1'", "2"},
        {"SELECT '1' + '2' + 3", "15"},
        {"SELECT 'x' + 'y' + s FROM Nums WHERE n = 2", "xyx"},
        {"SELECT n + s FROM Nums WHERE n = 1", "8"},
        {"SELECT 2 * '3'", "6"},
        {"SELECT '5' - '3'", "The sandbox server does not support '-' between two strings.",
         kRefused},
        {"DECLARE @n int SET @n = 4 SELECT '1' + @n * 2", "9"},
        {"DECLARE @s varchar(5) SET @s = 'b' SELECT 'a' + @s + 'c'", "abc"},
        // Operands the statement does not type (system views' columns, variables), alone or
        // after a chain of them, still concatenate strings and add numbers.
        {"SELECT TABLE_SCHEMA + '.' + TABLE_NAME FROM INFORMATION_SCHEMA.TABLES WHERE "
         "TABLE_NAME = 'Nums'",
         "dbo.Nums"},
        {"SELECT TABLE_SCHEMA + TABLE_NAME FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_NAME = "
         "'Nums'",
         "dboNums"},
        {"DECLARE @a int, @b int SELECT @a = 2, @b = 3 SELECT @a + @b", "5"},
        {"DECLARE @n int SET @n = 4 SELECT 'n: ' + @n",
         "Conversion failed when converting the varchar value 'n: ' to data type int.", 245},
        {"SELECT t + 1 FROM Nums WHERE n = 1", "2019-02-01T06:00:00.000"},
        {"SELECT t - 0.25 FROM Nums WHERE n = 1", "2019-01-31T00:00:00.000"},
        {"SELECT 1 + CAST('2019-01-31' AS datetime)", "2019-02-01T00:00:00.000"},
        {"SELECT DATEDIFF(day, GETDATE(), GETDATE() + 1)", "1"},
        {"SELECT DATEDIFF(hour, CURRENT_TIMESTAMP - 1, GETDATE())", "24"},
        // Logarithms are natural unless a base is given.
        {"SELECT LOG(10)", "2.302585092994046"},
        {"SELECT LOG(8, 2)", "3"},
        {"SELECT LOG10(1000)", "3"},
        {"SELECT LOG(0)", "An invalid floating point operation occurred.", 3623},
        {"SELECT SQRT(-1)", "An invalid floating point operation occurred.", 3623},
        {"SELECT POWER(2, -1)", "0"},
        {"SELECT POWER(2.0, 3)", "8"},
        {"SELECT CEILING(1.2) + FLOOR(-1.5) + SIGN(-5)", "-1"},
        {"SELECT RADIANS(180)", "3"},
        {"SELECT CASE WHEN RAND() >= 0 AND RAND() < 1 THEN 1 ELSE 0 END", "1"},
        {"SELECT RAND(7)", "The sandbox server does not support the function RAND with 1 argument.",
         kRefused},
        // FORMAT's common formats in the session's language.
        {"SELECT FORMAT(1, 'N')", "1.00"},
        {"SELECT FORMAT(-1234.5, 'N1')", "-1,234.5"},
        {"SELECT FORMAT(1234.567, 'F2')", "1234.57"},
        {"SELECT FORMAT(42, 'D5')", "00042"},
        {"SELECT FORMAT(255, 'X4')", "00FF"},
        {"SELECT FORMAT(1234.5, '#,##0.00')", "1,234.50"},
        {"SELECT FORMAT(0.5, '#.##')", ".5"},
        {"SELECT FORMAT(t, 'yyyy-MM-dd HH:mm') FROM Nums WHERE n = 1", "2019-01-31 06:00"},
        {"SELECT FORMAT(CAST('2019-03-04 13:05' AS datetime), 'dd/MM/yyyy h:mm tt')",
         "04/03/2019 1:05 PM"},
        {"SELECT FORMAT(CAST('2019-03-04' AS datetime), 'D')", "Monday, March 4, 2019"},
        {"SELECT FORMAT('a', 'N')",
         "Argument data type varchar is invalid for argument 1 of format function.", 8116},
        {"SELECT FORMAT(1, 'C')", "The sandbox server does not support FORMAT with the format 'C'.",
         kRefused},
        {"SELECT FORMAT(1, 'N', 'de-DE')",
         "The sandbox server does not support FORMAT with the culture 'de-DE'.", kRefused},
        // Strings.
        {"SELECT QUOTENAME('a]b')", "[a]]b]"},
        {"SELECT QUOTENAME('a''b', '''')", "'a''b'"},
        {"SELECT QUOTENAME('x)', '(')", "(x)))"},
        {"SELECT QUOTENAME('x', 'z')", "NULL"},
        {"SELECT REPLICATE('ab', 3)", "ababab"},
        {"SELECT REPLICATE('ab', -1)", "NULL"},
        {"SELECT REVERSE('abc') + '[' + SPACE(2) + ']'", "cba[  ]"},
        {"SELECT STUFF('abcdef', 2, 3, 'ijklmn')", "aijklmnef"},
        {"SELECT STUFF('abc', 4, 1, 'x')", "NULL"},
        {"SELECT STUFF('abc', 0, 1, 'x')", "NULL"},
        {"SELECT ASCII('A')", "65"},
        {"SELECT ASCII('')", "NULL"},
        {"SELECT NCHAR(233) + CHAR(128)", "é€"},
        {"SELECT CHAR(256)", "NULL"},
        {"SELECT UNICODE(N'é')", "233"},
        {"SELECT UPPER(N'éa') + LOWER(N'ÉA')", "ÉAéa"},
        {"SELECT REPLACE('aXa', 'x', 'y')", "aya"},
        {"SELECT SUBSTRING('abc', -1, 3)", "a"},
        {"SELECT SUBSTRING('abc', 2, 10)", "bc"},
        {"SELECT SUBSTRING('abc', 1, -1)",
         "Invalid length parameter passed to the substring function.", 537},
        {"SELECT PATINDEX('%b_d%', 'abcde')", "2"},
        {"SELECT PATINDEX('%[0-9]%', 'ab12')", "3"},
        {"SELECT PATINDEX('b%', 'abc')", "0"},
        {"SELECT STR(123.45, 6, 1)", " 123.5"},
        {"SELECT STR(123.45)", "       123"},
        {"SELECT STR(123.45, 2, 2)", "**"},
        {"SELECT STR(123.456, 5, 2)", "123.5"},
        {"SELECT CONCAT('a', NULL, 1)", "a1"},
        // Dates, conversions that may fail, who is asking.
        {"SELECT YEAR('2019-03-04') * 10000 + MONTH('2019-03-04') * 100 + DAY('2019-03-04')",
         "20190304"},
        {"SELECT TRY_CAST('abc' AS int)", "NULL"},
        {"SELECT TRY_CAST('12' AS int) + 1", "13"},
        {"SELECT TRY_CONVERT(datetime, '2019-02-30')", "NULL"},
        {"SELECT SYSTEM_USER + '/' + CURRENT_USER + '/' + SESSION_USER + '/' + USER",
         "sa/dbo/dbo/dbo"},
        // The server's errors for a wrong number of arguments.
        {"SELECT ROUND(1)", "The round function requires 2 to 3 arguments.", 189},
        {"SELECT LEN('a', 'b')", "The len function requires 1 argument(s).", 174},
        // Built-ins the sandbox does not run.
        {"SELECT STDEV(Price) FROM Books",
         "The sandbox server does not support the function STDEV.", kRefused},
        {"SELECT ISNUMERIC('1')", "The sandbox server does not support the function ISNUMERIC.",
         kRefused},
        {"SELECT SCOPE_IDENTITY()",
         "The sandbox server does not support the function SCOPE_IDENTITY.", kRefused},
        {"SELECT @@IDENTITY", "The sandbox server does not support @@IDENTITY.", kRefused},
        {"SELECT DB_NAME(DB_ID())", "Bookshop"},
        {"SELECT DB_NAME(DB_ID('MASTER'))", "master"},
        {"SELECT DB_ID('Nowhere')", "NULL"},
        {"SELECT OBJECT_ID('Books', 'U')",
         "The sandbox server does not support the function OBJECT_ID with 2 arguments.", kRefused},
        {"SELECT CURRENT_DATE", "The sandbox server does not support CURRENT_DATE.", kRefused},
        // SQLite's own functions are no built-ins of the server.
        {"SELECT random()", "'random' is not a recognized built-in function name.", 195},
        {"SELECT hex('a')", "'hex' is not a recognized built-in function name.", 195},
        {"SELECT typeof(1)", "'typeof' is not a recognized built-in function name.", 195},
        {"SELECT instr('ab', 'b')", "'instr' is not a recognized built-in function name.", 195},
        {"SELECT printf('%d', 1)", "'printf' is not a recognized built-in function name.", 195},
        {"SELECT substr('abc', 1, 1)", "'substr' is not a recognized built-in function name.", 195},
        {"SELECT IfNull(NULL, 1)", "'IfNull' is not a recognized built-in function name.", 195},
        {"SELECT group_concat(Title) FROM Books",
         "'group_concat' is not a recognized built-in function name.", 195},
        {"SELECT likely(1)", "'likely' is not a recognized built-in function name.", 195},
        // Text that only looks like a call is never touched.
        {"SELECT 'random(1) + hex(2)'", "random(1) + hex(2)"},
        {"SELECT 1 /* typeof(1) */ -- hex(2)\n", "1"},
        {"SELECT [typeof] FROM (SELECT 5 AS [typeof]) t", "5"},
        {"SELECT 'a' + 'printf(1)'", "aprintf(1)"},
        {"WITH c (x) AS (SELECT 3) SELECT x FROM c", "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        const QString statement = QString::fromUtf8(c.statement);
        if (c.error == 0) {
            EXPECT_EQ(scalar(statement).toStdString(), c.value);
            continue;
        }
        const ESessionError error = test::ErrorOf([&] { session->execute(statement); });
        EXPECT_EQ(error.nativeError(), c.error);
        EXPECT_EQ(error.message().toStdString(), c.value);
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT HOST_NAME()")), QSysInfo::machineHostName());
    // A niladic function names no column, as any other expression.
    const ExecuteResult result = session->execute(QStringLiteral("SELECT SYSTEM_USER, USER u"));
    ASSERT_EQ(result.resultSets.size(), 1);
    EXPECT_EQ(result.resultSets.first().columns.at(0).name, QString());
    EXPECT_EQ(result.resultSets.first().columns.at(1).name, QStringLiteral("u"));
}

} // namespace
