#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <string_view>
#include <vector>

namespace vorn {

// States of the T-SQL highlighting grammar. A line ends in snormal or, inside an unfinished
// block comment, in scomment2; strings and "--" comments end with their line.
enum TTsqlState : std::uint8_t {
    snormal = 0,
    sstring1 = 1,  // inside a double-quoted string
    sstring2 = 2,  // inside a single-quoted string
    scomment1 = 3, // inside a "--" comment
    scomment2 = 4, // inside a block comment
};
inline constexpr int TsqlStateCount = 5;

// Token classes. The number of a class is what program code tests and the index of its style:
// never reorder or remove one, add new ones only at the end.
enum TTokenClass : std::uint8_t {
    tnone = 0,
    twhitespace,
    tcomment,
    tstring,
    tinteger,
    tfloat,
    tidentifier,
    tlocalvariable,
    tglobalvariable,
    tlocaltempobject,
    tglobaltempobject,
    ttsqlresword,
    taggregatefunction,
    tmathfunction,
    tstringfunction,
    tdatetimefunction,
    tsystemfunction,
};
inline constexpr int TokenClassCount = 17;

// The class's name as the grammar text spells it ("tcomment"); empty for a number out of range.
std::string_view TokenClassName(int tokenClass);
std::string_view TsqlStateName(int state);

// The characters that end a word (besides blanks and line ends); none of them can be part of an
// identifier, so the editor's word selection stops at them.
inline constexpr std::u16string_view TsqlDelimiters = u";.,:'\"{}[]()?!#$%^&*-+=|\\/";
bool IsTsqlDelimiter(QChar c);

// The class of a keyword in any letter case, or tidentifier for any other word.
TTokenClass TsqlKeywordClass(QStringView word);

struct TTsqlToken {
    qsizetype Start = 0;
    qsizetype Length = 0;
    TTokenClass Class = tnone;
    friend bool operator==(const TTsqlToken&, const TTsqlToken&) = default;
};

// Reads the one token that starts at `pos` (0 <= pos < length) of a line in `state`, and returns
// the state after it. The token is never empty and never runs past the end of the line. Nothing
// is allocated, so the highlighter can call it for every line as the user types.
//
// The line is whatever the caller passes: line breaks inside it are ordinary characters, so a
// whole text given as one line makes a "--" comment run to the end of the text.
TTsqlState ScanTsqlToken(const QChar* line, qsizetype length, qsizetype pos, TTsqlState state,
                         TTsqlToken& token);

// Tokenizes one line from `state`, calling sink(const TTsqlToken&) for each token in order, and
// returns the state the next line starts in.
template <typename Sink>
TTsqlState TokenizeTsqlLine(QStringView line, TTsqlState state, Sink&& sink) {
    const QChar* text = line.data();
    const qsizetype length = line.size();
    TTsqlToken token;
    for (qsizetype pos = 0; pos < length; pos += token.Length) {
        state = ScanTsqlToken(text, length, pos, state, token);
        sink(static_cast<const TTsqlToken&>(token));
    }
    // A line comment or a string left open ends with its line.
    return state == scomment2 ? scomment2 : snormal;
}

// Appends the tokens of one line to `tokens` (the caller reuses the vector from line to line).
inline TTsqlState TokenizeTsqlLine(QStringView line, TTsqlState state,
                                   std::vector<TTsqlToken>& tokens) {
    return TokenizeTsqlLine(line, state, [&tokens](const TTsqlToken& t) { tokens.push_back(t); });
}

// The tokens of a whole text taken as one line, line breaks included.
std::vector<TTsqlToken> TokenizeTsqlText(QStringView text);

// The grammar in the rule format of the highlighting engine, as the options dialog shows it.
QString TsqlGrammarText();

// Walks the tokens of a list of lines: First, then Next until Eof. Tokens never span a line end;
// the state of an unfinished block comment carries over to the next line. Empty lines yield no
// token. The lines are held by value (a QStringList copy shares its data).
class TTsqlTokenizer {
public:
    explicit TTsqlTokenizer(QStringList lines);

    // Moves to the first token; false when the lines hold none.
    bool First();
    // Moves to the following token; false at the end of the input.
    bool Next();
    bool Eof() const { return m_line >= m_lines.size(); }

    TTokenClass TokenClass() const { return m_token.Class; }
    QString TokenText() const;
    QStringView TokenView() const;
    // The token's line (0-based) and its position in that line.
    qsizetype Line() const { return m_line; }
    qsizetype Start() const { return m_token.Start; }
    qsizetype Length() const { return m_token.Length; }

private:
    bool scanFrom(qsizetype pos);

    QStringList m_lines;
    qsizetype m_line = 0;
    TTsqlState m_state = snormal;
    TTsqlToken m_token;
};

} // namespace vorn
