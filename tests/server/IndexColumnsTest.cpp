#include "server/Index.h"

#include <gtest/gtest.h>

using namespace vorn;

// Readable QString values in failure messages.
static void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

// A column list as a user or a script gives it: a comma inside a quoted name is part of the
// name, and every column starts ascending.
TEST(Index, SetIndexedColumnsReadsQuotedNames) {
    const struct {
        const char* list;
        QStringList columns;
    } cases[] = {
        {"[a,b]", {QStringLiteral("a,b")}},
        {"[a]]b]", {QStringLiteral("a]b")}},
        {"plain", {QStringLiteral("plain")}},
        {" spaced ", {QStringLiteral("spaced")}},
        {"\"quoted\"", {QStringLiteral("quoted")}},
        {"\"x,\"\"y\"", {QStringLiteral("x,\"y")}},
        {"[a,b], c ,[d]]],\"e,f\"",
         {QStringLiteral("a,b"), QStringLiteral("c"), QStringLiteral("d]"), QStringLiteral("e,f")}},
        {"a,,b,", {QStringLiteral("a"), QStringLiteral("b")}},
        {"two words", {QStringLiteral("two words")}},
        {"", {}},
    };
    for (const auto& c : cases) {
        Index index;
        index.SetIndexedColumns(QString::fromLatin1(c.list));
        EXPECT_EQ(index.IndexedColumns(), c.columns) << c.list;
        for (const QString& column : c.columns)
            EXPECT_FALSE(index.IndexedColumnDESC(column)) << c.list;
    }

    // Setting the list again replaces it, the DESC flags with it.
    Index index;
    index.SetIndexedColumns(QStringLiteral("[a,b], c"));
    index.SetIndexedColumnDESC(QStringLiteral("a,b"), true);
    EXPECT_TRUE(index.IndexedColumnDESC(QStringLiteral("A,B")));
    index.SetIndexedColumns(QStringLiteral("[a,b]"));
    EXPECT_EQ(index.IndexedColumns(), QStringList{QStringLiteral("a,b")});
    EXPECT_FALSE(index.IndexedColumnDESC(QStringLiteral("a,b")));
}
