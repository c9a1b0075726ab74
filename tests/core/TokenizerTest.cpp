/*
 * Checks the T-SQL tokenizer. TokenizeTsqlLine cuts one line into classed tokens from a given
 * start state and returns the state at the line's end. TTsqlTokenizer walks a list of lines with
 * First and Next, and TokenizeTsqlText reads a whole text as one line. TsqlGrammarText must list
 * the same states, token classes, delimiters and keywords that the tokenizer uses. Describe turns
 * tokens into short strings to compare, and CheckCoverage checks that tokens cover every character
 * exactly once.
 */
#include "core/TsqlTokenizer.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace vorn;

namespace {

// "[text]class" per token, joined by blanks; whitespace tokens are left out to keep the
// expectations short (their coverage is checked by CheckCoverage).
std::string Describe(QStringView line, TTsqlState state = snormal, TTsqlState* endState = nullptr) {
    std::string out;
    // The callback appends each token's text and class name; the end state is handed back
    // separately so that cases can check it.
    const TTsqlState end = TokenizeTsqlLine(line, state, [&](const TTsqlToken& t) {
        if (t.Class == twhitespace)
            return;
        if (!out.empty())
            out += ' ';
        out += '[' + line.mid(t.Start, t.Length).toString().toStdString() + ']' +
               std::string(TokenClassName(t.Class));
    });
    if (endState)
        *endState = end;
    return out;
}

// Tokens cover the line exactly, in order, none empty.
void CheckCoverage(QStringView line, TTsqlState state) {
    // next marks where the following token must begin, so a gap, an overlap or an empty token
    // fails.
    qsizetype next = 0;
    TokenizeTsqlLine(line, state, [&](const TTsqlToken& t) {
        EXPECT_EQ(t.Start, next);
        EXPECT_GT(t.Length, 0);
        next = t.Start + t.Length;
    });
    // After the last token next must reach the line's end, so no tail is left without a token.
    EXPECT_EQ(next, line.size());
}

struct LineCase {
    const char16_t* line;
    const char* expected;
};

void CheckCases(std::initializer_list<LineCase> cases) {
    for (const LineCase& c : cases) {
        const QString line = QString::fromUtf16(c.line);
        EXPECT_EQ(Describe(line), c.expected) << "line: " << line.toStdString();
        // Each case is checked for its tokens and for exact coverage, starting from the normal
        // state.
        CheckCoverage(line, snormal);
    }
}

} // namespace

TEST(TsqlTokenizer, KeywordsInAnyCaseAndOnlyAsWholeWords) {
    // Keywords match in any case but only as whole words: a letter, digit or underscore joined to
    // one makes an identifier, while a point ends the word.
    CheckCases({
        {u"select Select SELECT", "[select]ttsqlresword [Select]ttsqlresword [SELECT]ttsqlresword"},
        {u"selected sel _select select1",
         "[selected]tidentifier [sel]tidentifier [_select]tidentifier [select1]tidentifier"},
        {u"current_timestamp log10 Atan2 getdate ISNULL",
         "[current_timestamp]ttsqlresword [log10]tmathfunction [Atan2]tmathfunction "
         "[getdate]tdatetimefunction [ISNULL]tsystemfunction"},
        {u"dbo.select", "[dbo]tidentifier [.]tnone [select]ttsqlresword"},
    });
}

TEST(TsqlTokenizer, WordsListedTwiceTakeTheFunctionClass) {
    // Each word here is listed in the grammar both as a reserved word and as a function, and the
    // function class wins.
    const std::map<std::u16string, TTokenClass> expected = {
        {u"avg", taggregatefunction},  {u"COUNT", taggregatefunction},
        {u"Max", taggregatefunction},  {u"min", taggregatefunction},
        {u"sum", taggregatefunction},  {u"coalesce", tsystemfunction},
        {u"CONVERT", tsystemfunction}, {u"left", tstringfunction},
        {u"RIGHT", tstringfunction},
    };
    for (const auto& [word, cls] : expected)
        EXPECT_EQ(TsqlKeywordClass(QString::fromStdU16String(word)), cls)
            << QString::fromStdU16String(word).toStdString();
}

TEST(TsqlTokenizer, VariablesAndTempObjects) {
    // A doubled sign gives the global kind. With three signs the first is left as a tnone token
    // before the doubled pair.
    CheckCases({
        {u"@id @@ROWCOUNT #t ##global",
         "[@id]tlocalvariable [@@ROWCOUNT]tglobalvariable [#t]tlocaltempobject "
         "[##global]tglobaltempobject"},
        {u"@select #from", "[@select]tlocalvariable [#from]tlocaltempobject"},
        // A sign without a name after it matches no rule.
        {u"@ @@ # @1", "[@]tnone [@]tnone [@]tnone [#]tnone [@]tnone [1]tinteger"},
        {u"@@@x ###y", "[@]tnone [@@x]tglobalvariable [#]tnone [##y]tglobaltempobject"},
    });
}

TEST(TsqlTokenizer, NumbersFollowTheLongestOfTheThreeRules) {
    // The longest match wins: 1.2.3 gives 1.2 and then .3, because the second point starts a new
    // fraction.
    CheckCases({
        {u"0 123 007", "[0]tinteger [123]tinteger [007]tinteger"},
        {u"1.5 1. .5 12.25", "[1.5]tfloat [1.]tfloat [.5]tfloat [12.25]tfloat"},
        {u"1e10 1.5e-3 2E+5 .5e3", "[1e10]tfloat [1.5e-3]tfloat [2E+5]tfloat [.5e3]tfloat"},
        // The exponent needs digits after it, and a fraction before it needs digits too.
        {u"1e 1e+ 1.e5", "[1]tinteger [e]tidentifier [1]tinteger [e]tidentifier [+]tnone "
                         "[1.]tfloat [e5]tidentifier"},
        // A number needs a digit: a lone point is a delimiter and "e1" a name.
        {u". e1 a.b", "[.]tnone [e1]tidentifier [a]tidentifier [.]tnone [b]tidentifier"},
        {u"12abc 1.2.3", "[12]tinteger [abc]tidentifier [1.2]tfloat [.3]tfloat"},
    });
}

TEST(TsqlTokenizer, DelimitersTabsAndForeignCharactersAreNone) {
    // A tab, a delimiter or a letter outside the name rules is tnone, one token per character; the
    // tab appears here because it is tnone, not whitespace.
    CheckCases({
        {u"\tf(a,b);", "[\t]tnone [f]tidentifier [(]tnone [a]tidentifier [,]tnone "
                       "[b]tidentifier [)]tnone [;]tnone"},
        {u"[x]=a<>b-c/d*e", "[[]tnone [x]tidentifier []]tnone [=]tnone [a]tidentifier [<]tnone "
                            "[>]tnone [b]tidentifier [-]tnone [c]tidentifier [/]tnone "
                            "[d]tidentifier [*]tnone [e]tidentifier"},
        {u"caf\u00e9", "[caf]tidentifier [\u00e9]tnone"},
    });
    // A surrogate pair stays one token; a lone surrogate is a token of its own.
    const QString emoji = QString::fromUtf16(u"a\U0001F600\xD800"
                                             u"b");
    std::vector<TTsqlToken> tokens;
    // The vector overload collects the tokens so that offsets and lengths can be compared: the
    // surrogate pair at offset 1 has length 2.
    TokenizeTsqlLine(emoji, snormal, tokens);
    EXPECT_EQ(tokens, (std::vector<TTsqlToken>{
                          {0, 1, tidentifier}, {1, 2, tnone}, {3, 1, tnone}, {4, 1, tidentifier}}));
}

TEST(TsqlTokenizer, StringsEndAtTheirQuoteOrTheLineEnd) {
    CheckCases({
        {u"'it''s' x", "['it''s']tstring [x]tidentifier"},
        {u"\"a\"\"b\" 'c\"d' \"e'f\"", "[\"a\"\"b\"]tstring ['c\"d']tstring [\"e'f\"]tstring"},
        {u"'' ''''", "['']tstring ['''']tstring"},
        {u"N'x' 'a--b/*c'", "[N]tidentifier ['x']tstring ['a--b/*c']tstring"},
    });
    // end starts as another state so that the call is seen to overwrite it: a string left open
    // does not carry on to the next line.
    TTsqlState end = sstring2;
    EXPECT_EQ(Describe(u"x = 'open [", snormal, &end), "[x]tidentifier [=]tnone ['open []tstring");
    EXPECT_EQ(end, snormal);
    EXPECT_EQ(Describe(u"\"open", snormal, &end), "[\"open]tstring");
    EXPECT_EQ(end, snormal);
}

TEST(TsqlTokenizer, LineCommentRunsToTheLineEnd) {
    TTsqlState end = scomment2;
    EXPECT_EQ(Describe(u"select 1 -- a 'b' /* c", snormal, &end),
              "[select]ttsqlresword [1]tinteger [-- a 'b' /* c]tcomment");
    EXPECT_EQ(end, snormal);
    EXPECT_EQ(Describe(u"--", snormal, &end), "[--]tcomment");
    EXPECT_EQ(end, snormal);
    // Two minus signs with a blank between them are two delimiters, not a comment.
    EXPECT_EQ(Describe(u"a - -b"), "[a]tidentifier [-]tnone [-]tnone [b]tidentifier");
}

TEST(TsqlTokenizer, BlockCommentEndsAtStarSlash) {
    struct Case {
        const char16_t* line;
        TTsqlState start;
        const char* expected;
        TTsqlState end;
    } cases[] = {
        {u"a /* b */ c", snormal, "[a]tidentifier [/* b */]tcomment [c]tidentifier", snormal},
        {u"/* x ***/y", snormal, "[/* x ***/]tcomment [y]tidentifier", snormal},
        // The opener's star does not close it, nor does a slash alone.
        {u"/*/ a / b", snormal, "[/*/ a / b]tcomment", scomment2},
        {u"text * more *", scomment2, "[text * more *]tcomment", scomment2},
        {u"*/ select", scomment2, "[*/]tcomment [select]ttsqlresword", snormal},
        {u"/**/", snormal, "[/**/]tcomment", snormal},
    };
    for (const Case& c : cases) {
        TTsqlState end = snormal;
        const QString line = QString::fromUtf16(c.line);
        EXPECT_EQ(Describe(line, c.start, &end), c.expected) << line.toStdString();
        EXPECT_EQ(end, c.end) << line.toStdString();
        CheckCoverage(line, c.start);
    }
}

TEST(TsqlTokenizer, LinesCarryOnlyTheBlockCommentState) {
    TTsqlTokenizer tokenizer(
        {"select /* first", "", "  second [x]", "third */ @a -- x", "'open", "1"});
    std::vector<std::tuple<qsizetype, std::string, TTokenClass>> seen;
    // Eof stays false while First or Next returns a token and turns true once they return false.
    for (bool ok = tokenizer.First(); ok; ok = tokenizer.Next()) {
        EXPECT_FALSE(tokenizer.Eof());
        seen.emplace_back(tokenizer.Line(), tokenizer.TokenText().toStdString(),
                          tokenizer.TokenClass());
    }
    EXPECT_TRUE(tokenizer.Eof());
    const std::vector<std::tuple<qsizetype, std::string, TTokenClass>> expected = {
        {0, "select", ttsqlresword},   {0, " ", twhitespace},     {0, "/* first", tcomment},
        {2, "  second [x]", tcomment}, {3, "third */", tcomment}, {3, " ", twhitespace},
        {3, "@a", tlocalvariable},     {3, " ", twhitespace},     {3, "-- x", tcomment},
        {4, "'open", tstring},         {5, "1", tinteger},
    };
    EXPECT_EQ(seen, expected);
    EXPECT_FALSE(tokenizer.Next());

    // First starts over; no lines, or only empty ones, give no token.
    ASSERT_TRUE(tokenizer.First());
    EXPECT_EQ(tokenizer.TokenText(), QString("select"));
    TTsqlTokenizer empty({"", ""});
    EXPECT_FALSE(empty.First());
    EXPECT_TRUE(empty.Eof());
    EXPECT_TRUE(TTsqlTokenizer({}).Eof());
}

TEST(TsqlTokenizer, WholeTextAsOneLineKeepsCommentsAcrossLineBreaks) {
    // Over a whole text, comments and strings run across line breaks, and CR and LF are tnone
    // tokens, not whitespace.
    const QString text = "a -- b\n[c]\n";
    const std::vector<TTsqlToken> tokens = TokenizeTsqlText(text);
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[2], (TTsqlToken{2, text.size() - 2, tcomment}));
    EXPECT_EQ(Describe(u"'a\nb' /* c\nd */ e"),
              "['a\nb']tstring [/* c\nd */]tcomment [e]tidentifier");
    EXPECT_EQ(Describe(u"a\r\nb"), "[a]tidentifier [\r]tnone [\n]tnone [b]tidentifier");
}

// The grammar text shown to the user and the tokenizer must tell the same story.
TEST(TsqlGrammar, TextAgreesWithTheTokenizer) {
    // Comment lines are skipped. State= and Token= lines collect names, and the single Delimiters=
    // line must equal TsqlDelimiters. Any other line is a rule of four fields: start state,
    // pattern, next state and token class.
    const QString text = TsqlGrammarText();
    const QStringList lines = text.split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), QString("//Language: SQL and T-SQL (MS-SQL Server)"));
    const qsizetype note = lines.indexOf(
        "// tokens - NOTE!  The order of these values must not change without informing the code.");
    ASSERT_GE(note, 0);
    EXPECT_EQ(lines.value(note + 1),
              QString("//\t\t   Do not delete any of them.  New values can be added to the end."));

    QStringList states, tokens;
    std::map<std::string, int> keywordCounts;
    int delimiterLines = 0;
    for (const QString& line : lines) {
        if (line.startsWith("//"))
            continue;
        if (line.startsWith("State=")) {
            states << line.mid(6);
        } else if (line.startsWith("Token=")) {
            tokens << line.mid(6);
        } else if (line.startsWith("Delimiters=")) {
            ++delimiterLines;
            EXPECT_EQ(line.mid(11), QString::fromStdU16String(std::u16string(TsqlDelimiters)));
            for (QChar c : line.mid(11))
                EXPECT_TRUE(IsTsqlDelimiter(c)) << int(c.unicode());
        } else {
            const QStringList fields = line.split(' ');
            ASSERT_EQ(fields.size(), 4) << line.toStdString();
            EXPECT_TRUE(states.contains(fields[0])) << line.toStdString();
            EXPECT_TRUE(states.contains(fields[2])) << line.toStdString();
            EXPECT_TRUE(tokens.contains(fields[3])) << line.toStdString();
            const QString& pattern = fields[1];
            // A pattern in single quotes is a keyword. Its class from the tokenizer must equal the
            // listed class, or, for a word also listed as a function, be a class after
            // ttsqlresword.
            if (pattern.size() > 2 && pattern.startsWith('\'') && pattern.endsWith('\'')) {
                const QString word = pattern.mid(1, pattern.size() - 2);
                const std::string listed = fields[3].toStdString();
                ++keywordCounts[listed];
                const TTokenClass cls = TsqlKeywordClass(word.toLower());
                // A word listed twice takes the function class of its second listing.
                if (listed == "ttsqlresword" && cls != ttsqlresword)
                    EXPECT_GT(cls, ttsqlresword) << word.toStdString();
                else
                    EXPECT_EQ(TokenClassName(cls), listed) << word.toStdString();
            }
        }
    }
    EXPECT_EQ(delimiterLines, 1);
    for (QChar c : {QChar(u' '), QChar(u'\t'), QChar(u'a'), QChar(u'_'), QChar(u'<'), QChar(u'@')})
        EXPECT_FALSE(IsTsqlDelimiter(c)) << int(c.unicode());
    EXPECT_EQ(states, QStringList({"snormal", "sstring1", "sstring2", "scomment1", "scomment2"}));
    // Token names must come in the order of their numeric values, since TokenClassName(i) names
    // the i-th class.
    ASSERT_EQ(tokens.size(), TokenClassCount);
    for (int i = 0; i < TokenClassCount; ++i)
        EXPECT_EQ(tokens[i].toStdString(), TokenClassName(i));
    // These count listings per class, so a word listed twice counts once in each of its classes.
    const std::map<std::string, int> expectedCounts = {
        {"ttsqlresword", 199},   {"taggregatefunction", 9}, {"tmathfunction", 23},
        {"tstringfunction", 23}, {"tdatetimefunction", 5},  {"tsystemfunction", 28}};
    EXPECT_EQ(keywordCounts, expectedCounts);
}
