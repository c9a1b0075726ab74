// CONVERT and CAST of a number to a character type too short for its text, as the server does
// it: int, smallint and tinyint show "*" in char and varchar and fail in nchar and nvarchar;
// decimal, numeric, money, float and real fail in every character type (8115). Text to shorter
// text is cut without an error.
#include "data/Session.h"
#include "server/sandbox/SandboxSession.h"
#include "support/PreparedSandbox.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

using namespace vorn;

namespace {

class SandboxConvertLengthTest : public ::testing::Test {
protected:
    void SetUp() override { test::CopyPreparedSandbox(); }
    test::ScopedVornHome home;
};

TEST_F(SandboxConvertLengthTest, NumbersTooLongForTheTypeShowAStarOrFail) {
    sandbox::SandboxSession session(
        sandbox::SandboxLogin{QStringLiteral("sa"), {}, false, QStringLiteral("Bookshop")});
    const struct {
        const char* expression;
        const char* value; // null: fails with 8115 and the message
        const char* message;
    } cases[] = {
        // Integers: a star in single-byte text, the type's length still applies.
        {"CONVERT(varchar(2), 123)", "*", nullptr},
        {"CAST(-5 AS varchar(1))", "*", nullptr},
        {"CAST(123 AS char(2)) + '|'", "* |", nullptr},
        {"CAST(CAST(255 AS tinyint) AS char(1))", "*", nullptr},
        {"CAST(CAST(-300 AS smallint) AS varchar(3))", "*", nullptr},
        {"CONVERT(varchar(3), 123)", "123", nullptr},
        {"CAST(12345 AS varchar)", "12345", nullptr},
        {"CONVERT(char, 7) + '|'", "7                             |", nullptr},
        {"CAST(123 AS nvarchar(2))", nullptr,
         "Arithmetic overflow error converting expression to data type nvarchar."},
        {"CONVERT(nchar(1), 10)", nullptr,
         "Arithmetic overflow error converting expression to data type nchar."},
        // Other numbers fail in every character type.
        {"CAST(12.5 AS varchar(3))", nullptr,
         "Arithmetic overflow error converting expression to data type varchar."},
        {"CONVERT(char(3), CAST(1234.5 AS money))", nullptr,
         "Arithmetic overflow error converting expression to data type char."},
        {"CAST(CAST(1.5E10 AS float) AS nvarchar(4))", nullptr,
         "Arithmetic overflow error converting expression to data type nvarchar."},
        {"CAST(3000000000 AS varchar(5))", nullptr, // a decimal literal, beyond int
         "Arithmetic overflow error converting expression to data type varchar."},
        {"CAST(12.5 AS varchar(4))", "12.5", nullptr},
        // Text is cut, with and without a length (30).
        {"CAST('abcdef' AS char(3))", "abc", nullptr},
        {"CONVERT(nvarchar(2), N'12345')", "12", nullptr},
        {"LEN(CAST('abcdefghijabcdefghijabcdefghijabcdefghij' AS varchar))", "30", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        const QString query = QStringLiteral("SELECT ") + QLatin1String(c.expression);
        if (c.value) {
            const ExecuteResult result = session.execute(query);
            ASSERT_FALSE(result.resultSets.isEmpty());
            EXPECT_EQ(result.resultSets.first().rows.first().value(0).toString(),
                      QLatin1String(c.value));
            continue;
        }
        try {
            session.execute(query);
            ADD_FAILURE() << "no error";
        } catch (const ESessionError& e) {
            EXPECT_EQ(e.nativeError(), 8115);
            EXPECT_EQ(e.message(), QLatin1String(c.message));
        }
    }
}

} // namespace
