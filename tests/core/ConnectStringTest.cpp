/*
 * Checks ParseConnectString and ConnectStringItems. It covers splitting key=value pairs on
 * semicolons, trimming, removing quotes while undoing doubled quotes, keeping braces, and
 * case-insensitive lookup. It also covers malformed text raising EOleException, and writing items
 * back through toString so that they parse to the same list.
 */
#include "core/ConnectString.h"
#include "core/Errors.h"

#include <gtest/gtest.h>

using namespace vorn;

TEST(ConnectString, SplitsTrimsAndUnquotes) {
    const auto items = ParseConnectString(
        " Provider = SQLOLEDB.1 ;Integrated Security=SSPI;;Password=\"a;b\"\"c\";"
        "User ID='it''s';Initial Catalog=pubs ;Driver={SQL Server;x};Data Source=SRV1");
    // Braced values keep their braces and inner semicolon. Quoted values lose their quotes, and
    // doubled quotes become single ones. The empty segment between ;; is skipped.
    const QList<ConnectStringItem> expected{
        {"Provider", "SQLOLEDB.1"}, {"Integrated Security", "SSPI"}, {"Password", "a;b\"c"},
        {"User ID", "it's"},        {"Initial Catalog", "pubs"},     {"Driver", "{SQL Server;x}"},
        {"Data Source", "SRV1"}};
    EXPECT_EQ(items.items(), expected);
    EXPECT_EQ(items.value("data source"), QString("SRV1"));
    EXPECT_EQ(items.value("PASSWORD"), QString("a;b\"c"));
    EXPECT_FALSE(items.value("Missing").has_value());
}

TEST(ConnectString, LastValueOfARepeatedKeyCounts) {
    // Keys that differ only in case count as one key, and the later value wins.
    EXPECT_EQ(ParseConnectString("a=1;A=2").value("a"), QString("2"));
}

TEST(ConnectString, MalformedStringsRaise) {
    for (const char* text : {"Provider", "=x", "a=\"open", "a='x'y", "a={open"}) {
        EXPECT_THROW(ParseConnectString(text), EOleException) << text;
    }
    // An empty string, or one made only of separators and spaces, gives an empty list rather than
    // an error.
    EXPECT_TRUE(ParseConnectString("").items().isEmpty());
    EXPECT_TRUE(ParseConnectString(" ; ;").items().isEmpty());
}

TEST(ConnectString, WritesBackWhatItReads) {
    ConnectStringItems items = ParseConnectString("Provider=SQLOLEDB.1;Password=x;Data Source=S");
    items.set("password", "p;w'\"d");
    items.set("Initial Catalog", " pad ");
    EXPECT_TRUE(items.remove("PROVIDER"));
    const QString text = items.toString();
    // The round trip shows that values holding quotes, semicolons or edge spaces are quoted by
    // toString well enough to parse back unchanged.
    EXPECT_EQ(ParseConnectString(text).items(), items.items()) << text.toStdString();
    EXPECT_EQ(QuoteConnectStringValue("plain value"), QString("plain value"));
    EXPECT_EQ(QuoteConnectStringValue("say \"hi\""), QString("'say \"hi\"'"));
}
