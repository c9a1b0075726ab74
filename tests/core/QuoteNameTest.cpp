/*
 * Checks QuoteName, which wraps a name in square brackets and doubles every closing bracket. Also
 * checks UnquoteName, which removes one whole name delimited by brackets or double quotes and
 * undoes the doubling, and leaves any other text unchanged.
 */
#include "core/QuoteName.h"

#include <gtest/gtest.h>

using namespace vorn;

// Readable QString values in failure messages.
static void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

TEST(QuoteName, BracketsTheNameAndDoublesClosingBrackets) {
    // Opening brackets, quotes, dots, semicolons and keywords all pass through untouched. Only ]
    // is doubled, as [a] becoming [[a]]] shows.
    const struct {
        const char* name;
        const char* quoted;
    } cases[] = {
        {"Books", "[Books]"},
        {"", "[]"},
        {"a]b", "[a]]b]"},
        {"]]", "[]]]]]"},
        {"[a]", "[[a]]]"},
        {"it's \"x\"", "[it's \"x\"]"},
        {"a.b; DROP TABLE t --", "[a.b; DROP TABLE t --]"},
    };
    for (const auto& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        EXPECT_EQ(QuoteName(name), QLatin1String(c.quoted)) << c.name;
        // Unquoting gives the name back, whatever it holds.
        EXPECT_EQ(UnquoteName(QuoteName(name)), name) << c.name;
    }
}

TEST(UnquoteName, TakesOneQuotedNameApartAndLeavesOtherTextAlone) {
    const struct {
        const char* text;
        const char* name;
    } cases[] = {
        {"[a]]b]", "a]b"},
        {"\"a\"\"b\"", "a\"b"},
        {"[a\"b]", "a\"b"},
        {"\"a]b\"", "a]b"},
        {"[a,b]", "a,b"},
        {"[]", ""},
        {"plain", "plain"},
        {"", ""},
        // Not one whole quoted name: unchanged.
        {"[a]b]", "[a]b]"},
        {"[a].[b]", "[a].[b]"},
        {"[unclosed", "[unclosed"},
        {"\"unclosed", "\"unclosed"},
        {" [a] ", " [a] "},
    };
    // [a]b] comes back unchanged because its lone ] would end the name before the last character.
    for (const auto& c : cases)
        EXPECT_EQ(UnquoteName(QString::fromLatin1(c.text)), QLatin1String(c.name)) << c.text;
}
