// Feeds arbitrary input to the T-SQL tokenizer, read both as UTF-16 code units and as Latin-1,
// and checks what every consumer relies on: the tokens of a line cover it exactly, in order,
// none empty, with a class in range and a text that fits the class; the line-list tokenizer
// agrees with the line function; bracket removal removes brackets and nothing else.
#include "core/RemoveBracketTokens.h"
#include "core/TsqlTokenizer.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace vorn;

namespace {

[[noreturn]] void Fail(const char* what, qsizetype at) {
    std::fprintf(stderr, "tokenizer invariant broken: %s (at %lld)\n", what,
                 static_cast<long long>(at));
    std::abort();
}

#define FUZZ_CHECK(cond, at)                                                                       \
    do {                                                                                           \
        if (!(cond))                                                                               \
            Fail(#cond, at);                                                                       \
    } while (0)

bool IsNameChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
           u == u'_';
}

bool AllOf(QStringView text, bool (*pred)(QChar)) {
    for (QChar c : text) {
        if (!pred(c))
            return false;
    }
    return true;
}

// What a token's text must look like, given its class (for tokens that start in snormal).
void CheckTokenText(QStringView line, const TTsqlToken& t) {
    const QStringView text = line.mid(t.Start, t.Length);
    const QChar first = text.front();
    switch (t.Class) {
    case tnone:
        FUZZ_CHECK(t.Length == 1 || (t.Length == 2 && first.isHighSurrogate()), t.Start);
        break;
    case twhitespace:
        FUZZ_CHECK(AllOf(text, [](QChar c) { return c == u' '; }), t.Start);
        break;
    case tcomment:
        FUZZ_CHECK(text.startsWith(u"--") || text.startsWith(u"/*"), t.Start);
        break;
    case tstring:
        FUZZ_CHECK(first == u'\'' || first == u'"', t.Start);
        break;
    case tinteger:
        FUZZ_CHECK(AllOf(text, [](QChar c) { return c >= u'0' && c <= u'9'; }), t.Start);
        break;
    case tfloat:
        FUZZ_CHECK(t.Length >= 2, t.Start);
        break;
    case tlocalvariable:
    case tglobalvariable:
        FUZZ_CHECK(first == u'@', t.Start);
        break;
    case tlocaltempobject:
    case tglobaltempobject:
        FUZZ_CHECK(first == u'#', t.Start);
        break;
    default: // names and keywords
        FUZZ_CHECK(AllOf(text, IsNameChar) && !(first >= u'0' && first <= u'9'), t.Start);
        FUZZ_CHECK(TsqlKeywordClass(text) == t.Class, t.Start);
        break;
    }
}

TTsqlState CheckLine(QStringView line, TTsqlState state, std::vector<TTsqlToken>& tokens) {
    tokens.clear();
    const TTsqlState end = TokenizeTsqlLine(line, state, tokens);
    FUZZ_CHECK(end == snormal || end == scomment2, 0);
    qsizetype next = 0;
    TTsqlState inState = state;
    for (const TTsqlToken& t : tokens) {
        FUZZ_CHECK(t.Start == next, t.Start);
        FUZZ_CHECK(t.Length > 0, t.Start);
        FUZZ_CHECK(t.Class < TokenClassCount, t.Start);
        if (inState == snormal)
            CheckTokenText(line, t);
        else
            FUZZ_CHECK(t.Class == tcomment || t.Class == tstring, t.Start);
        next = t.Start + t.Length;
        inState = snormal; // only the first token can continue the previous state
    }
    FUZZ_CHECK(next == line.size(), next);
    return end;
}

QString WithoutBrackets(const QString& text) {
    QString out = text;
    out.remove(u'[');
    out.remove(u']');
    return out;
}

void CheckText(const QString& text) {
    std::vector<TTsqlToken> tokens;
    for (int state = 0; state < TsqlStateCount; ++state)
        CheckLine(text, static_cast<TTsqlState>(state), tokens);

    // The line-list tokenizer walks the same tokens as the line function, state carried over.
    const QStringList lines = text.split(u'\n');
    TTsqlTokenizer tokenizer(lines);
    bool more = tokenizer.First();
    TTsqlState state = snormal;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        state = CheckLine(lines[i], state, tokens);
        for (const TTsqlToken& t : tokens) {
            FUZZ_CHECK(more && tokenizer.Line() == i, t.Start);
            FUZZ_CHECK(tokenizer.Start() == t.Start && tokenizer.Length() == t.Length, t.Start);
            FUZZ_CHECK(tokenizer.TokenClass() == t.Class, t.Start);
            more = tokenizer.Next();
        }
    }
    FUZZ_CHECK(!more && tokenizer.Eof(), 0);

    const QString removed = RemoveBracketTokens(text);
    FUZZ_CHECK(removed.size() <= text.size(), removed.size());
    FUZZ_CHECK(WithoutBrackets(removed) == WithoutBrackets(text), 0);
    // Brackets removed are exactly the tokens "[" and "]".
    qsizetype bracketTokens = 0;
    for (const TTsqlToken& t : TokenizeTsqlText(text)) {
        if (t.Length == 1 && (text[t.Start] == u'[' || text[t.Start] == u']') && t.Class == tnone)
            ++bracketTokens;
    }
    FUZZ_CHECK(removed.size() == text.size() - bracketTokens, removed.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Bytes taken two at a time as UTF-16 code units: lone surrogates and any control
    // character included.
    QString utf16(static_cast<qsizetype>(size / 2), Qt::Uninitialized);
    if (size >= 2)
        std::memcpy(utf16.data(), data, (size / 2) * 2);
    CheckText(utf16);
    CheckText(
        QString::fromLatin1(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    return 0;
}
