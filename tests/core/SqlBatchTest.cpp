#include "core/SqlBatch.h"

#include <gtest/gtest.h>

using namespace vorn;

TEST(SqlBatch, SplitsAtSemicolonsAndGoLinesOnly) {
    const QList<SqlBatchPart> parts =
        SplitSqlBatch(QStringLiteral("SELECT 1; SELECT ';' -- ; not here\nGO\n  go  \n"
                                     "SELECT ?, [a;b] FROM t WHERE x = ?\n"
                                     "/* GO */ SELECT 'GO'\n;;\n-- only a comment\n"));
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
