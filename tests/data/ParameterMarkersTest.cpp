#include "data/ParameterMarkers.h"
#include "data/Session.h"

#include <gtest/gtest.h>

using namespace vorn;

TEST(ParameterMarkers, MarkersBecomePositionalAndNamesKeepFirstOrder) {
    struct Case {
        const char* text;
        const char* sql;
        QStringList names;
        QList<int> markers;
    };
    const Case cases[] = {
        {"select * from t where a = :a and b = :B1",
         "select * from t where a = ? and b = ?",
         {"a", "B1"},
         {0, 1}},
        // a name used twice is one parameter, matched ignoring case
        {"select :x, :y, :X", "select ?, ?, ?", {"x", "y"}, {0, 1, 0}},
        // not markers: string literals (with doubled quotes), quoted and bracketed names,
        // comments, '::'
        {"select ':a', 'it''s :b', \":c\", [:d] from t",
         "select ':a', 'it''s :b', \":c\", [:d] from t",
         {},
         {}},
        {"select 1 -- :a\n, :b /* :c\n:d */ + :e",
         "select 1 -- :a\n, ? /* :c\n:d */ + ?",
         {"b", "e"},
         {0, 1}},
        {"select x::int, :p", "select x::int, ?", {"p"}, {0}},
        // a colon not followed by a name stays
        {"select '12:30', 5 : 3, :_n", "select '12:30', 5 : 3, ?", {"_n"}, {0}},
        // an unterminated literal swallows the rest
        {"select 'abc :a", "select 'abc :a", {}, {}},
        {"", "", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ParameterMarkers parsed = ParseParameterMarkers(QString::fromUtf8(c.text));
        EXPECT_EQ(parsed.sql, QString::fromUtf8(c.sql));
        EXPECT_EQ(parsed.names, c.names);
        EXPECT_EQ(parsed.markers, c.markers);
    }
}

TEST(ParameterMarkers, BindSpreadsValuesOverRepeatedMarkers) {
    const ParameterMarkers parsed = ParseParameterMarkers(QStringLiteral("select :x, :y, :x"));
    EXPECT_EQ(parsed.bind({1, QStringLiteral("two")}), (QVariantList{1, QStringLiteral("two"), 1}));
    EXPECT_THROW(parsed.bind({1}), ESessionError);
}
