/*
 * Checks the two ways SQL text is split. SplitSqlBatch cuts at semicolons and GO lines and counts
 * the ? parameters in each part. SplitSqlScript cuts only at lines holding GO, reading an optional
 * repeat count and the line each batch starts on. A separator inside a string, a comment or a
 * bracketed name is text, and parts that are empty or hold only a comment are dropped.
 */
#include "core/SqlBatch.h"

#include <gtest/gtest.h>

using namespace vorn;

TEST(SqlBatch, SplitsAtSemicolonsAndGoLinesOnly) {
    const QList<SqlBatchPart> parts =
        SplitSqlBatch(QStringLiteral("SELECT 1; SELECT ';' -- ; not here\nGO\n  go  \n"
                                     "SELECT ?, [a;b] FROM t WHERE x = ?\n"
                                     "/* GO */ SELECT 'GO'\n;;\n-- only a comment\n"));
    // The third part counts two ? marks; the semicolon in [a;b] does not split it, and the GO
    // inside the block comment does not either.
    const QList<SqlBatchPart> expected = {
        {QStringLiteral("SELECT 1"), 0},
        {QStringLiteral("SELECT ';'"), 0},
        {QStringLiteral("SELECT ?, [a;b] FROM t WHERE x = ?\n/* GO */ SELECT 'GO'"), 2},
    };
    ASSERT_EQ(parts.size(), expected.size());
    for (qsizetype i = 0; i < parts.size(); ++i) {
        EXPECT_EQ(parts.at(i).text.toStdString(), expected.at(i).text.toStdString());
        EXPECT_EQ(parts.at(i).parameterCount, expected.at(i).parameterCount);
    }
}

TEST(SqlBatch, ScriptsSplitAtGoLinesWithCounts) {
    struct Case {
        QString script;
        QList<SqlScriptBatch> batches;
    };
    const QList<Case> cases = {
        {"SELECT 1\ngo\nSELECT 2", {{"SELECT 1", 1, 1}, {"SELECT 2", 1, 3}}},
        {"INSERT t VALUES (1)\n  Go 3  -- thrice\nSELECT 2\n",
         {{"INSERT t VALUES (1)", 3, 1}, {"SELECT 2\n", 1, 3}}},
        // Inside a string that runs over lines, a block comment or a quoted name GO is text.
        {"SELECT 'a\nGO\nb'\nGO", {{"SELECT 'a\nGO\nb'", 1}}},
        {"/* x\nGO\n*/ SELECT 1", {{"/* x\nGO\n*/ SELECT 1", 1, 3}}},
        {"SELECT 1 AS [\nGO\n]", {{"SELECT 1 AS [\nGO\n]", 1}}},
        // Not alone on its line: no separator.
        {"SELECT 1 GO\nSELECT 2 -- GO\nGO x", {{"SELECT 1 GO\nSELECT 2 -- GO\nGO x", 1}}},
        {"GO\n  \n-- only a comment\nGO 2\n", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitSqlScript(c.script), c.batches) << c.script.toStdString();
}
