/*
 * Checks how SQL text is parsed. SplitObjectName breaks a dotted name into its parts, where each
 * part may be delimited by square brackets or double quotes. ParseTypeText reads a type name with
 * an optional length, or with a precision and scale. ParseCodeHeader reads the CREATE or ALTER
 * header of a view, procedure, default or rule from the tokens that CodeTokens produces. Each test
 * is table driven: it feeds in strings and compares every field of the result, and an empty
 * optional or an empty list marks text that must be rejected.
 */
#include "core/CodeText.h"

#include <gtest/gtest.h>

using namespace vorn;

// Readable QString values in failure messages.
static void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

// Names passed as values to the system procedures, read as the server reads them.
TEST(CodeText, ObjectNamesSplitIntoTheirParts) {
    // Each case pairs input text with its expected parts. An empty list means the whole name must
    // be rejected, while an empty QString inside a list is an omitted middle part, as in
    // Bookshop..Books.
    const struct {
        const char* text;
        QStringList parts;
    } cases[] = {
        {"zip", {QStringLiteral("zip")}},
        {"dbo.Books.Title",
         {QStringLiteral("dbo"), QStringLiteral("Books"), QStringLiteral("Title")}},
        {"[dbo].[Odd]]Name].[a.b]",
         {QStringLiteral("dbo"), QStringLiteral("Odd]Name"), QStringLiteral("a.b")}},
        {" \"My Table\" . col ", {QStringLiteral("My Table"), QStringLiteral("col")}},
        {"Bookshop..Books", {QStringLiteral("Bookshop"), QString(), QStringLiteral("Books")}},
        {"[unclosed", {}},
        {"a.", {}},
        {"a b", {}},
        {"", {}},
    };
    // The input text is streamed after a failed expectation, so the failure message names the case
    // that broke.
    for (const auto& c : cases)
        EXPECT_EQ(SplitObjectName(QString::fromLatin1(c.text)), c.parts) << c.text;

    // Spaces inside the parentheses and around the comma are ignored, so DECIMAL( 9 , 2 ) gives
    // precision 9 and scale 2, and the name keeps the case it was written in.
    const auto decimal = ParseTypeText(QStringLiteral("DECIMAL( 9 , 2 )"));
    ASSERT_TRUE(decimal.has_value());
    EXPECT_EQ(decimal->name, QStringLiteral("DECIMAL"));
    EXPECT_EQ(decimal->precision, 9);
    EXPECT_EQ(decimal->scale, 2);
    // max is not a parse failure; it is reported as the length value -2.
    EXPECT_EQ(ParseTypeText(QStringLiteral("varchar(max)"))->length, -2);
    // An unclosed parenthesis and trailing text after the type both give no value rather than a
    // partial result.
    EXPECT_FALSE(ParseTypeText(QStringLiteral("varchar(")).has_value());
    EXPECT_FALSE(ParseTypeText(QStringLiteral("varchar(10) x")).has_value());
}

// The header of a code object's text: what the object model names the object after and what
// the sandbox catalogs.
TEST(CodeText, HeadersOfCodeObjects) {
    // kind holds the normalised keyword, so alter proc is expected as PROCEDURE. Empty database or
    // owner strings mean that part was not written.
    const struct {
        const char* text;
        const char* kind; // nullptr: not a header
        const char* database;
        const char* owner;
        const char* name;
        QStringList columns;
        const char* body; // the first token after AS
    } cases[] = {
        {"CREATE VIEW dbo.V AS SELECT 1", "VIEW", "", "dbo", "V", {}, "SELECT"},
        {"alter proc [Shop].[sales].[Add]]It] AS RETURN",
         "PROCEDURE",
         "Shop",
         "sales",
         "Add]It",
         {},
         "RETURN"},
        {"CREATE VIEW \"My View\" ([a,b], c) WITH ENCRYPTION AS SELECT 1, 2",
         "VIEW",
         "",
         "",
         "My View",
         {QStringLiteral("a,b"), QStringLiteral("c")},
         "SELECT"},
        {"-- leading comment\nCREATE DEFAULT d_zero AS 0", "DEFAULT", "", "", "d_zero", {}, "0"},
        {"CREATE RULE r AS @v > 0", "RULE", "", "", "r", {}, "@v"},
        {"CREATE PROCEDURE p;2 AS SELECT 1", "PROCEDURE", "", "", "p", {}, "SELECT"},
        {"CREATE TABLE t (a int)", nullptr, "", "", "", {}, ""},
        {"CREATE VIEW a.b.c.d AS SELECT 1", nullptr, "", "", "", {}, ""},
        {"CREATE VIEW v (a, b SELECT 1", nullptr, "", "", "", {}, ""},
        {"CREATE VIEW v", nullptr, "", "", "", {}, ""},
        {"SELECT 1", nullptr, "", "", "", {}, ""},
    };
    // The tokens are kept so that the body index the header returns can be checked against the
    // token text.
    for (const auto& c : cases) {
        const QList<CodeToken> tokens = CodeTokens(QString::fromLatin1(c.text));
        const auto header = ParseCodeHeader(tokens);
        // ASSERT ends the whole test at the first case whose acceptance differs, because the field
        // checks below would otherwise read an empty optional.
        ASSERT_EQ(header.has_value(), c.kind != nullptr) << c.text;
        if (!header)
            continue;
        EXPECT_EQ(header->kind, QLatin1String(c.kind)) << c.text;
        EXPECT_EQ(header->database, QLatin1String(c.database)) << c.text;
        EXPECT_EQ(header->owner, QLatin1String(c.owner)) << c.text;
        EXPECT_EQ(header->name, QLatin1String(c.name)) << c.text;
        EXPECT_EQ(header->columnNames, c.columns) << c.text;
        // bodyToken is range checked before at() reads it.
        ASSERT_LT(header->bodyToken, tokens.size()) << c.text;
        EXPECT_EQ(tokens.at(header->bodyToken).text, QLatin1String(c.body)) << c.text;
    }
}

TEST(CodeText, ProcedureParameters) {
    // Parameters here use AS before a type, a quoted default that holds a comma, a decimal with
    // two arguments and OUTPUT, followed by a WITH clause before AS.
    const auto header = ParseCodeHeader(
        CodeTokens(QStringLiteral("CREATE PROCEDURE p (@id int = 0, @name AS varchar(20) = "
                                  "'x,y', @total decimal(9, 2) OUTPUT) WITH RECOMPILE AS")));
    ASSERT_TRUE(header.has_value());
    // Exactly three parameters show that the commas inside 'x,y' and inside decimal(9, 2) do not
    // start new parameters.
    ASSERT_EQ(header->parameters.size(), 3);
    const ParameterDecl& id = header->parameters.at(0);
    EXPECT_EQ(id.name, QStringLiteral("@id"));
    EXPECT_EQ(id.type, QStringLiteral("int"));
    EXPECT_FALSE(id.output);
    const ParameterDecl& name = header->parameters.at(1);
    EXPECT_EQ(name.type, QStringLiteral("varchar"));
    EXPECT_EQ(name.length, 20);
    const ParameterDecl& total = header->parameters.at(2);
    EXPECT_EQ(total.precision, 9);
    EXPECT_EQ(total.scale, 2);
    EXPECT_TRUE(total.output);
}
