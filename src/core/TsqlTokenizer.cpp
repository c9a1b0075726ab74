#include "core/TsqlTokenizer.h"

#include <QFile>

#include <array>

// The grammar text lives in a resource of this static library; referencing its initialiser keeps
// the linker from dropping it.
static void InitCoreResources() {
    static const bool done = [] {
        Q_INIT_RESOURCE(core);
        return true;
    }();
    (void)done;
}

namespace vorn {

namespace {

// The keyword lists in the grammar's order.
// clang-format off
constexpr std::string_view k_ttsqlresword[] = {
    "ADD", "ALL", "ALTER", "AND", "ANY", "AS", "ASC", "AUTHORIZATION", "AVG", "BACKUP", "BEGIN",
    "BETWEEN", "BREAK", "BROWSE", "BULK", "BY", "CASCADE", "CASE", "CHECK", "CHECKPOINT", "CLOSE",
    "CLUSTERED", "COALESCE", "COLUMN", "COMMIT", "COMMITTED", "COMPUTE", "CONFIRM", "CONSTRAINT",
    "CONTAINS", "CONTAINSTABLE", "CONTINUE", "CONTROLROW", "CONVERT", "COUNT", "CREATE", "CROSS",
    "CURRENT", "CURRENT_DATE", "CURRENT_TIME", "CURRENT_TIMESTAMP", "CURRENT_USER", "CURSOR",
    "DATABASE", "DBCC", "DEALLOCATE", "DECLARE", "DEFAULT", "DELETE", "DENY", "DESC", "DISK",
    "DISTINCT", "DISTRIBUTED", "DOUBLE", "DROP", "DUMMY", "DUMP", "ELSE", "END", "ERRLVL",
    "ERROREXIT", "ESCAPE", "EXCEPT", "EXEC", "EXECUTE", "EXISTS", "EXIT", "FETCH", "FILE",
    "FILLFACTOR", "FLOPPY", "FOR", "FOREIGN", "FREETEXT", "FREETEXTTABLE", "FROM", "FULL", "GOTO",
    "GRANT", "GROUP", "HAVING", "HOLDLOCK", "IDENTITY", "IDENTITY_INSERT", "IDENTITYCOL", "IF",
    "IN", "INDEX", "INNER", "INSERT", "INTERSECT", "INTO", "IS", "ISOLATION", "JOIN", "KEY", "KILL",
    "LEFT", "LEVEL", "LIKE", "LINENO", "LOAD", "MAX", "MIN", "MIRROREXIT", "NATIONAL", "NOCHECK",
    "NONCLUSTERED", "NOT", "NULL", "NULLIF", "OF", "OFF", "OFFSETS", "ON", "ONCE", "ONLY", "OPEN",
    "OPENDATASOURCE", "OPENQUERY", "OPENROWSET", "OPTION", "OR", "ORDER", "OUTER", "OVER",
    "PERCENT", "PERM", "PERMANENT", "PIPE", "PLAN", "PRECISION", "PREPARE", "PRIMARY", "PRINT",
    "PRIVILEGES", "PROC", "PROCEDURE", "PROCESSEXIT", "PUBLIC", "RAISERROR", "READ", "READTEXT",
    "RECONFIGURE", "REFERENCES", "REPEATABLE", "REPLICATION", "RESTORE", "RESTRICT", "RETURN",
    "REVOKE", "RIGHT", "ROLLBACK", "ROWCOUNT", "ROWGUIDCOL", "RULE", "SAVE", "SCHEMA", "SELECT",
    "SERIALIZABLE", "SESSION_USER", "SET", "SETUSER", "SHUTDOWN", "SOME", "STATISTICS", "SUM",
    "SYSTEM_USER", "TABLE", "TAPE", "TEMP", "TEMPORARY", "TEXTSIZE", "THEN", "TO", "TOP", "TRAN",
    "TRANSACTION", "TRIGGER", "TRUNCATE", "TSEQUAL", "UNCOMMITTED", "UNION", "UNIQUE", "UPDATE",
    "UPDATETEXT", "USE", "USER", "VALUES", "VARYING", "VIEW", "WAITFOR", "WHEN", "WHERE", "WHILE",
    "WITH", "WORK", "WRITETEXT"
};
constexpr std::string_view k_taggregatefunction[] = {
    "AVG", "COUNT", "MAX", "MIN", "SUM", "STDEV", "STDEVP", "VAR", "VARP"
};
constexpr std::string_view k_tmathfunction[] = {
    "ABS", "ACOS", "ASIN", "ATAN", "ATAN2", "CEILING", "COS", "COT", "DEGREES", "EXP", "FLOOR",
    "LOG", "LOG10", "PI", "POWER", "RADIANS", "RAND", "ROUND", "SIGN", "SIN", "SQRT", "SQUARE",
    "TAN"
};
constexpr std::string_view k_tstringfunction[] = {
    "ASCII", "CHAR", "CHARINDEX", "DIFFERENCE", "LEFT", "LEN", "LOWER", "LTRIM", "NCHAR",
    "PATINDEX", "QUOTENAME", "REPLACE", "REPLICATE", "REVERSE", "RIGHT", "RTRIM", "SOUNDEX",
    "SPACE", "STR", "STUFF", "SUBSTRING", "UNICODE", "UPPER"
};
constexpr std::string_view k_tdatetimefunction[] = {
    "DATEADD", "DATEDIFF", "DATENAME", "DATEPART", "GETDATE"
};
constexpr std::string_view k_tsystemfunction[] = {
    "APP_NAME", "CAST", "COALESCE", "COL_LENGTH", "COL_NAME", "CONVERT", "DATA_LENGTH", "DB_ID",
    "DB_NAME", "GETANSINULL", "HOST_ID", "HOST_NAME", "IDENT_INCR", "IDENT_SEED", "INDEX_COL",
    "ISDATE", "ISNUMERIC", "ISNULL", "NULLIFF", "OBJECT_ID", "OBJECT_NAME", "STATS_DATE",
    "SUSER_ID", "SUSER_NAME", "SUSER_SID", "SUSER_SNAME", "USER_ID", "USER_NAME"
};
// clang-format on

struct KeywordList {
    const std::string_view* words;
    std::size_t count;
    TTokenClass tokenClass;
};

// AVG, COUNT, MAX, MIN and SUM are listed as reserved words and as aggregate functions,
// COALESCE and CONVERT as reserved words and system functions, LEFT and RIGHT as reserved words
// and string functions. They take the function class: it is the narrower, more telling colour
// (a reserved-word colour would hide that COUNT(*) is a call), it is what an engine gives that
// lets the later of two equally long rules win, and the statement runner only looks for SELECT,
// which is listed once. The table is filled in list order with later lists overwriting, which
// is how this choice comes out.
constexpr KeywordList kKeywordLists[] = {
    {k_ttsqlresword, std::size(k_ttsqlresword), ttsqlresword},
    {k_taggregatefunction, std::size(k_taggregatefunction), taggregatefunction},
    {k_tmathfunction, std::size(k_tmathfunction), tmathfunction},
    {k_tstringfunction, std::size(k_tstringfunction), tstringfunction},
    {k_tdatetimefunction, std::size(k_tdatetimefunction), tdatetimefunction},
    {k_tsystemfunction, std::size(k_tsystemfunction), tsystemfunction},
};

constexpr std::size_t kMaxKeywordLength = 17; // CURRENT_TIMESTAMP
constexpr std::size_t kTableSize = 1024;      // a power of two, about four times the word count

constexpr std::uint32_t HashStep(std::uint32_t h, char c) {
    return (h ^ static_cast<unsigned char>(c)) * 16777619u;
}
constexpr std::uint32_t kHashSeed = 2166136261u;

struct KeywordSlot {
    std::string_view word; // upper case; empty for a free slot
    TTokenClass tokenClass = tidentifier;
};

// Open addressing over an FNV-1a hash, built at compile time so a lookup costs one hash and
// usually one comparison.
constexpr std::array<KeywordSlot, kTableSize> BuildKeywordTable() {
    std::array<KeywordSlot, kTableSize> table{};
    for (const KeywordList& list : kKeywordLists) {
        for (std::size_t w = 0; w < list.count; ++w) {
            const std::string_view word = list.words[w];
            std::uint32_t h = kHashSeed;
            for (char c : word)
                h = HashStep(h, c);
            std::size_t slot = h & (kTableSize - 1);
            while (!table[slot].word.empty() && table[slot].word != word)
                slot = (slot + 1) & (kTableSize - 1);
            table[slot] = {word, list.tokenClass};
        }
    }
    return table;
}

constexpr std::array<KeywordSlot, kTableSize> kKeywordTable = BuildKeywordTable();

inline bool IsAsciiLetter(char16_t c) {
    return (c | 0x20) >= u'a' && (c | 0x20) <= u'z';
}
inline bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}
inline bool IsNameStart(char16_t c) {
    return IsAsciiLetter(c) || c == u'_';
}
inline bool IsNameChar(char16_t c) {
    return IsNameStart(c) || IsDigit(c);
}

// The keyword class of an ASCII name (letters, digits, '_'), or tidentifier.
TTokenClass KeywordClassOfName(const char16_t* name, std::size_t length) {
    if (length > kMaxKeywordLength)
        return tidentifier;
    char upper[kMaxKeywordLength];
    std::uint32_t h = kHashSeed;
    for (std::size_t i = 0; i < length; ++i) {
        char16_t c = name[i];
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - 32);
        upper[i] = static_cast<char>(c);
        h = HashStep(h, upper[i]);
    }
    const std::string_view word(upper, length);
    for (std::size_t slot = h & (kTableSize - 1);; slot = (slot + 1) & (kTableSize - 1)) {
        const KeywordSlot& entry = kKeywordTable[slot];
        if (entry.word.empty())
            return tidentifier;
        if (entry.word == word)
            return entry.tokenClass;
    }
}

struct Scanner {
    const char16_t* s;
    qsizetype n;

    qsizetype skipDigits(qsizetype i) const {
        while (i < n && IsDigit(s[i]))
            ++i;
        return i;
    }
    qsizetype skipName(qsizetype i) const {
        while (i < n && IsNameChar(s[i]))
            ++i;
        return i;
    }
    bool at(qsizetype i, char16_t c) const { return i < n && s[i] == c; }
    bool nameStartsAt(qsizetype i) const { return i < n && IsNameStart(s[i]); }

    // Inside a block comment from `from`: the token runs through the first "*/" (any run of '*'
    // before the '/' belongs to it), or to the end of the line, where the comment goes on.
    TTsqlState blockComment(qsizetype start, qsizetype from, TTsqlToken& token) const {
        for (qsizetype i = from; i + 1 < n; ++i) {
            if (s[i] == u'*' && s[i + 1] == u'/') {
                token = {start, i + 2 - start, tcomment};
                return snormal;
            }
        }
        token = {start, n - start, tcomment};
        return scomment2;
    }

    // Inside a string quoted with `quote` from `from`: a doubled quote stays inside; the string
    // ends at its closing quote or, left open, at the end of the line.
    TTsqlState quoted(qsizetype start, qsizetype from, char16_t quote, TTsqlToken& token) const {
        for (qsizetype i = from; i < n; ++i) {
            if (s[i] != quote)
                continue;
            if (i + 1 < n && s[i + 1] == quote) {
                ++i;
                continue;
            }
            token = {start, i + 1 - start, tstring};
            return snormal;
        }
        token = {start, n - start, tstring};
        return snormal;
    }

    // Three rules compete here, the longest match winning: digits (integer); digits, '.',
    // digits (float); digits, an optional '.' with digits, 'e', an optional sign, digits
    // (float). Either side of the '.' may be empty ("1." and ".5" are floats), but a number
    // needs a digit before any exponent, so "." alone and a name such as "e1" are no numbers.
    // The exponent's fraction needs digits: "1.e5" is the float "1." and the name "e5".
    bool number(qsizetype pos, TTsqlToken& token) const {
        const qsizetype intEnd = skipDigits(pos);
        qsizetype best = intEnd - pos;
        TTokenClass cls = tinteger;
        qsizetype mantissaEnd = intEnd;
        if (at(intEnd, u'.')) {
            const qsizetype fracEnd = skipDigits(intEnd + 1);
            if (fracEnd - pos > 1) {
                best = fracEnd - pos;
                cls = tfloat;
            }
            if (fracEnd > intEnd + 1)
                mantissaEnd = fracEnd;
        }
        if (mantissaEnd > pos && mantissaEnd < n && (s[mantissaEnd] | 0x20) == u'e') {
            qsizetype i = mantissaEnd + 1;
            if (at(i, u'+') || at(i, u'-'))
                ++i;
            const qsizetype expEnd = skipDigits(i);
            if (expEnd > i && expEnd - pos > best) {
                best = expEnd - pos;
                cls = tfloat;
            }
        }
        if (best == 0)
            return false;
        token = {pos, best, cls};
        return true;
    }

    // '@' or '#' once or twice before a name.
    bool prefixedName(qsizetype pos, char16_t sign, TTokenClass once, TTokenClass twice,
                      TTsqlToken& token) const {
        if (nameStartsAt(pos + 1)) {
            token = {pos, skipName(pos + 1) - pos, once};
            return true;
        }
        if (at(pos + 1, sign) && nameStartsAt(pos + 2)) {
            token = {pos, skipName(pos + 2) - pos, twice};
            return true;
        }
        return false;
    }

    TTsqlState normal(qsizetype pos, TTsqlToken& token) const {
        const char16_t c = s[pos];
        switch (c) {
        case u' ': {
            qsizetype i = pos + 1;
            while (i < n && s[i] == u' ')
                ++i;
            token = {pos, i - pos, twhitespace};
            return snormal;
        }
        case u'-':
            if (at(pos + 1, u'-')) {
                // The rest of the line; a line comment ends with its line.
                token = {pos, n - pos, tcomment};
                return snormal;
            }
            break;
        case u'/':
            if (at(pos + 1, u'*'))
                return blockComment(pos, pos + 2, token);
            break;
        case u'"':
            return quoted(pos, pos + 1, u'"', token);
        case u'\'':
            return quoted(pos, pos + 1, u'\'', token);
        case u'@':
            if (prefixedName(pos, u'@', tlocalvariable, tglobalvariable, token))
                return snormal;
            break;
        case u'#':
            if (prefixedName(pos, u'#', tlocaltempobject, tglobaltempobject, token))
                return snormal;
            break;
        default:
            if (IsDigit(c) || c == u'.') {
                if (number(pos, token))
                    return snormal;
            } else if (IsNameStart(c)) {
                const qsizetype end = skipName(pos + 1);
                token = {pos, end - pos,
                         KeywordClassOfName(s + pos, static_cast<std::size_t>(end - pos))};
                return snormal;
            } else if (QChar::isHighSurrogate(c) && pos + 1 < n &&
                       QChar::isLowSurrogate(s[pos + 1])) {
                // One character stays one token, so no consumer splits a surrogate pair.
                token = {pos, 2, tnone};
                return snormal;
            }
            break;
        }
        token = {pos, 1, tnone};
        return snormal;
    }
};

} // namespace

TTsqlState ScanTsqlToken(const QChar* line, qsizetype length, qsizetype pos, TTsqlState state,
                         TTsqlToken& token) {
    Q_ASSERT(pos >= 0 && pos < length);
    const Scanner scanner{reinterpret_cast<const char16_t*>(line), length};
    switch (state) {
    case scomment1:
        token = {pos, length - pos, tcomment};
        return snormal;
    case scomment2:
        return scanner.blockComment(pos, pos, token);
    case sstring1:
        return scanner.quoted(pos, pos, u'"', token);
    case sstring2:
        return scanner.quoted(pos, pos, u'\'', token);
    case snormal:
        break;
    }
    return scanner.normal(pos, token);
}

std::string_view TokenClassName(int tokenClass) {
    static constexpr std::string_view names[TokenClassCount] = {"tnone",
                                                                "twhitespace",
                                                                "tcomment",
                                                                "tstring",
                                                                "tinteger",
                                                                "tfloat",
                                                                "tidentifier",
                                                                "tlocalvariable",
                                                                "tglobalvariable",
                                                                "tlocaltempobject",
                                                                "tglobaltempobject",
                                                                "ttsqlresword",
                                                                "taggregatefunction",
                                                                "tmathfunction",
                                                                "tstringfunction",
                                                                "tdatetimefunction",
                                                                "tsystemfunction"};
    return tokenClass >= 0 && tokenClass < TokenClassCount ? names[tokenClass] : std::string_view();
}

std::string_view TsqlStateName(int state) {
    static constexpr std::string_view names[TsqlStateCount] = {"snormal", "sstring1", "sstring2",
                                                               "scomment1", "scomment2"};
    return state >= 0 && state < TsqlStateCount ? names[state] : std::string_view();
}

bool IsTsqlDelimiter(QChar c) {
    return TsqlDelimiters.find(c.unicode()) != std::u16string_view::npos;
}

TTokenClass TsqlKeywordClass(QStringView word) {
    const auto* s = reinterpret_cast<const char16_t*>(word.data());
    if (word.isEmpty() || !IsNameStart(s[0]))
        return tidentifier;
    for (qsizetype i = 1; i < word.size(); ++i) {
        if (!IsNameChar(s[i]))
            return tidentifier;
    }
    return KeywordClassOfName(s, static_cast<std::size_t>(word.size()));
}

std::vector<TTsqlToken> TokenizeTsqlText(QStringView text) {
    std::vector<TTsqlToken> tokens;
    TokenizeTsqlLine(text, snormal, tokens);
    return tokens;
}

QString TsqlGrammarText() {
    InitCoreResources();
    QFile file(QStringLiteral(":/core/tsql.grammar"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

TTsqlTokenizer::TTsqlTokenizer(QStringList lines)
    : m_lines(std::move(lines)) {
    First();
}

bool TTsqlTokenizer::First() {
    m_line = 0;
    m_state = snormal;
    return scanFrom(0);
}

bool TTsqlTokenizer::Next() {
    if (Eof())
        return false;
    return scanFrom(m_token.Start + m_token.Length);
}

bool TTsqlTokenizer::scanFrom(qsizetype pos) {
    while (m_line < m_lines.size()) {
        const QString& line = m_lines.at(m_line);
        if (pos < line.size()) {
            m_state = ScanTsqlToken(line.constData(), line.size(), pos, m_state, m_token);
            return true;
        }
        // Only a block comment goes on into the next line.
        if (m_state != scomment2)
            m_state = snormal;
        ++m_line;
        pos = 0;
    }
    m_token = {};
    return false;
}

QStringView TTsqlTokenizer::TokenView() const {
    if (Eof())
        return {};
    return QStringView(m_lines.at(m_line)).mid(m_token.Start, m_token.Length);
}

QString TTsqlTokenizer::TokenText() const {
    return TokenView().toString();
}

} // namespace vorn
