#include "core/RemoveBracketTokens.h"

#include <gtest/gtest.h>

using namespace vorn;

TEST(RemoveBracketTokens, DropsOnlyBracketTokens) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"CREATE TABLE [dbo].[T] ([a] int)", "CREATE TABLE dbo.T (a int)"},
        {"SELECT '[x]', \"[y]\" FROM [t]", "SELECT '[x]', \"[y]\" FROM t"},
        {"SELECT 'it''s [a]' + [b]", "SELECT 'it''s [a]' + b"},
        {"/* [a] */ [b]", "/* [a] */ b"},
        // The whole text is one line: a "--" comment reaches the end of the text.
        {"[a] -- note\n[b]\n", "a -- note\n[b]\n"},
        {"/* [a]\n */ [b]\r\n[c]", "/* [a]\n */ b\r\nc"},
        // A string left open runs to the end of the text.
        {"[a] = 'x\n[b]", "a = 'x\n[b]"},
        {"[[x]]]", "x"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RemoveBracketTokens(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected))
            << c.text;
}
