// The string functions with the server's results: its NULLs for arguments out of range, its
// case-insensitive comparisons (the default collation), Unicode case mapping and LIKE patterns.
#include "server/sandbox/SandboxSqlFunctionUtil.h"

#include "core/QuoteName.h"

#include <QRegularExpression>
#include <cmath>

namespace vorn::sandbox {

namespace {

using namespace fn;

void Ascii(sqlite3_context* context, int, sqlite3_value** values) {
    // NULL and empty text both give NULL.
    if (sqlite3_value_type(values[0]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    const QString text = Text(values[0]);
    if (text.isEmpty())
        return sqlite3_result_null(context);
    const char16_t c = text.at(0).unicode();
    // The first UTF-16 unit is returned as its code. A unit above 0xFF becomes 63, the code of
    // '?'.
    sqlite3_result_int64(context, c <= 0xFF ? c : u'?'); // single-byte text has no other code
}

// CHAR(n): the character of code n in the single-byte code page (Windows-1252); NULL outside
// 0 to 255.
void Char(sqlite3_context* context, int, sqlite3_value** values) {
    // The 32 codes from 0x80 to 0x9F, where this code page departs from Latin-1, are looked up
    // here. Every other code from 0 to 255 is the Unicode character with the same value.
    static const char16_t k1252[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    if (sqlite3_value_type(values[0]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    const qint64 n = sqlite3_value_int64(values[0]);
    if (n < 0 || n > 255)
        return sqlite3_result_null(context);
    ResultText(context, QString(QChar(n >= 0x80 && n < 0xA0 ? k1252[n - 0x80] : char16_t(n))));
}

// NCHAR(n): the UTF-16 code unit n; NULL outside 0 to 65535.
void NChar(sqlite3_context* context, int, sqlite3_value** values) {
    if (sqlite3_value_type(values[0]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    const qint64 n = sqlite3_value_int64(values[0]);
    if (n < 0 || n > 0xFFFF)
        return sqlite3_result_null(context);
    ResultText(context, QString(QChar(char16_t(n))));
}

template <bool Upper> void Case(sqlite3_context* context, int, sqlite3_value** values) {
    if (sqlite3_value_type(values[0]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    const QString text = Text(values[0]);
    // QString's case mapping covers all of Unicode, not only ASCII letters.
    ResultText(context, Upper ? text.toUpper() : text.toLower());
}

// A LIKE pattern (%, _, [set], [^set]) as a regular expression, case-insensitive.
QString PatternRegex(const QString& pattern) {
    // The pattern is translated one character at a time. '%' becomes ".*" and '_' becomes ".".
    // Every other character outside a set is escaped, so regex metacharacters match literally.
    QString out;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('%')) {
            out += QStringLiteral(".*");
        } else if (c == QLatin1Char('_')) {
            out += QLatin1Char('.');
        } else if (c == QLatin1Char('[')) {
            // A '[' with no closing ']' makes the rest of the pattern literal text.
            const qsizetype close = pattern.indexOf(QLatin1Char(']'), i + 1);
            if (close < 0) {
                out += QRegularExpression::escape(pattern.mid(i));
                break;
            }
            QString set = pattern.mid(i + 1, close - i - 1);
            out += QLatin1Char('[');
            if (set.startsWith(QLatin1Char('^'))) {
                out += QLatin1Char('^');
                set.remove(0, 1);
            }
            // Inside a set, every member except '-' is escaped, so ranges survive. For example,
            // "a[0-9]%" becomes "a[0-9].*".
            for (const QChar s : std::as_const(set))
                out += s == QLatin1Char('-') ? QString(s) : QRegularExpression::escape(QString(s));
            out += QLatin1Char(']');
            i = close;
        } else {
            out += QRegularExpression::escape(QString(c));
        }
    }
    return out;
}

// PATINDEX(pattern, text): where the pattern first matches (1-based), 0 for nowhere. Without a
// leading % the pattern matches at the start or not at all.
void PatIndex(sqlite3_context* context, int, sqlite3_value** values) {
    if (AnyNull(2, values))
        return sqlite3_result_null(context);
    QString pattern = Text(values[0]);
    const QString text = Text(values[1]);
    bool anywhere = false;
    // Leading '%' characters are removed and remembered as "match at any start". Each remaining
    // pattern must then match the whole rest of the text, because of the \A and \z anchors.
    while (pattern.startsWith(QLatin1Char('%'))) {
        pattern.remove(0, 1);
        anywhere = true;
    }
    const QRegularExpression regex(QStringLiteral("\\A(?:%1)\\z").arg(PatternRegex(pattern)),
                                   QRegularExpression::CaseInsensitiveOption |
                                       QRegularExpression::DotMatchesEverythingOption);
    // Without a leading '%', only position 0 is tried. With one, every start up to the text's
    // length is tried, including the empty remainder, so PATINDEX('%b%', 'abc') finds "bc" at
    // start 1 and returns 2.
    for (qsizetype start = 0; start <= (anywhere ? text.size() : 0); ++start) {
        if (regex.match(QStringView(text).mid(start)).hasMatch())
            return sqlite3_result_int64(context, start + 1);
    }
    sqlite3_result_int64(context, 0);
}

// QUOTENAME(text [, quote]): the text between the quote and its closing partner, the closing
// one doubled inside; NULL for text over 128 characters or another quote character.
void QuoteNameFn(sqlite3_context* context, int count, sqlite3_value** values) {
    if (AnyNull(count, values))
        return sqlite3_result_null(context);
    const QString text = Text(values[0]);
    // Only the first character of the second argument is used. An empty second argument leaves
    // quote empty, which gives NULL below.
    const QString quote = count > 1 ? Text(values[1]).left(1) : QStringLiteral("[");
    if (text.size() > 128)
        return sqlite3_result_null(context);
    // opens and closes are parallel. Each accepted character, opening or closing, sits at the same
    // index as the closing character of its pair.
    static const QString opens = QStringLiteral("[]\"'()<>{}`");
    static const QString closes = QStringLiteral("]]\"'))>>}}`");
    const qsizetype at = quote.isEmpty() ? -1 : opens.indexOf(quote);
    if (at < 0)
        return sqlite3_result_null(context);
    // '[' and ']' both go to QuoteName. Every other pair is built here from openers and closes:
    // QUOTENAME('x)y', ')') gives "(x))y)".
    if (at <= 1)
        return ResultText(context, QuoteName(text));
    static const QString openers = QStringLiteral("[[\"'((<<{{`");
    const QString open = QString(openers.at(at));
    const QString close = QString(closes.at(at));
    ResultText(context, open + QString(text).replace(close, close + close) + close);
}

void Replace(sqlite3_context* context, int, sqlite3_value** values) {
    if (AnyNull(3, values))
        return sqlite3_result_null(context);
    QString text = Text(values[0]);
    const QString find = Text(values[1]);
    // Matching ignores case, as the default collation does. An empty search string leaves the text
    // unchanged.
    if (!find.isEmpty())
        text.replace(find, Text(values[2]), Qt::CaseInsensitive);
    ResultText(context, text);
}

void Replicate(sqlite3_context* context, int, sqlite3_value** values) {
    if (AnyNull(2, values))
        return sqlite3_result_null(context);
    const qint64 n = sqlite3_value_int64(values[1]);
    if (n < 0)
        return sqlite3_result_null(context);
    // A negative count gives NULL. The count is capped at 1048576 repetitions.
    ResultText(context, Text(values[0]).repeated(qMin<qint64>(n, 1 << 20)));
}

void Reverse(sqlite3_context* context, int, sqlite3_value** values) {
    if (sqlite3_value_type(values[0]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    QString text = Text(values[0]);
    std::reverse(text.begin(), text.end());
    ResultText(context, text);
}

void Space(sqlite3_context* context, int, sqlite3_value** values) {
    // A negative count gives NULL. The count is capped at 8000 spaces.
    if (sqlite3_value_type(values[0]) == SQLITE_NULL || sqlite3_value_int64(values[0]) < 0)
        return sqlite3_result_null(context);
    ResultText(context,
               QString(qMin<qint64>(sqlite3_value_int64(values[0]), 8000), QLatin1Char(' ')));
}

// STR(number [, length [, decimals]]): right-aligned in `length` characters (10), with
// `decimals` (0, at most 16) fewer where they do not fit, all '*' where the number does not.
void Str(sqlite3_context* context, int count, sqlite3_value** values) {
    if (AnyNull(count, values))
        return sqlite3_result_null(context);
    const double value = sqlite3_value_double(values[0]);
    // When the length is 0 or less, over 8000, or the decimals are negative, the result is NULL.
    // Decimals above 16 are cut to 16.
    const qint64 length = count > 1 ? sqlite3_value_int64(values[1]) : 10;
    qint64 decimals = count > 2 ? qMin<qint64>(sqlite3_value_int64(values[2]), 16) : 0;
    if (length <= 0 || length > 8000 || decimals < 0)
        return sqlite3_result_null(context);
    // The number is tried with one decimal fewer each pass until it fits. STR(123.456, 5, 2):
    // "123.46" is 6 characters and too long, so the next pass gives "123.5". STR(123456, 3) fits
    // at no decimals and gives "***".
    for (; decimals >= 0; --decimals) {
        const double scale = std::pow(10.0, double(decimals));
        const QString text = QString::number(std::round(value * scale) / scale, 'f', decimals);
        if (text.size() <= length)
            return ResultText(context, text.rightJustified(length, QLatin1Char(' ')));
    }
    ResultText(context, QString(length, QLatin1Char('*')));
}

// STUFF(text, start, length, insert): `length` characters from `start` replaced; NULL for a
// start outside the text or a negative length.
void Stuff(sqlite3_context* context, int, sqlite3_value** values) {
    if (AnyNull(3, values))
        return sqlite3_result_null(context);
    const QString text = Text(values[0]);
    const qint64 start = sqlite3_value_int64(values[1]);
    const qint64 length = sqlite3_value_int64(values[2]);
    if (start < 1 || start > text.size() || length < 0)
        return sqlite3_result_null(context);
    // A NULL insert counts as the empty string, so STUFF then only deletes.
    const QString insert =
        sqlite3_value_type(values[3]) == SQLITE_NULL ? QString() : Text(values[3]);
    // STUFF('abcdef', 2, 3, 'X') gives "aXef". A length past the end deletes everything up to the
    // end.
    ResultText(context, text.left(start - 1) + insert + text.mid(start - 1 + length));
}

// SUBSTRING(text, start, length): the characters at positions start to start + length - 1
// that exist (a start before 1 counts the positions before the text).
void Substring(sqlite3_context* context, int, sqlite3_value** values) {
    Guard(context, [&] {
        if (AnyNull(3, values))
            return sqlite3_result_null(context);
        const qint64 start = sqlite3_value_int64(values[1]);
        const qint64 length = sqlite3_value_int64(values[2]);
        if (length < 0)
            Fail(QStringLiteral("Invalid length parameter passed to the substring function."));
        const QString text = Text(values[0]);
        // Positions before 1 are clipped off, and the end is clipped one past the text.
        // SUBSTRING('abc', 0, 2) covers positions 0 and 1, keeps only 1, and gives "a".
        const qint64 from = qMax<qint64>(start, 1);
        const qint64 to = qMin<qint64>(start + length, text.size() + 1); // one past
        ResultText(context, to > from ? text.mid(from - 1, to - from) : QString());
    });
}

// CONCAT(...): NULLs as empty strings, numbers as their digits.
void Concat(sqlite3_context* context, int count, sqlite3_value** values) {
    Guard(context, [&] {
        QString out;
        for (int i = 0; i < count; ++i) {
            // Integers are written as their decimal digits and NULL adds nothing. Floats and blobs
            // fail with a refusal rather than be given a guessed text form.
            switch (sqlite3_value_type(values[i])) {
            case SQLITE_NULL:
                break;
            case SQLITE_INTEGER:
                out += QString::number(sqlite3_value_int64(values[i]));
                break;
            case SQLITE_TEXT:
                out += Text(values[i]);
                break;
            default:
                Fail(QStringLiteral("The sandbox server does not support CONCAT of a float or "
                                    "binary value; CONVERT it to a string."));
            }
        }
        ResultText(context, out);
    });
}

} // namespace

void RegisterSqlTextFunctions(sqlite3* db) {
    Register(db, "tsql_ascii", 1, Ascii);
    Register(db, "tsql_char", 1, Char);
    Register(db, "tsql_nchar", 1, NChar);
    Register(db, "tsql_upper", 1, Case<true>);
    Register(db, "tsql_lower", 1, Case<false>);
    Register(db, "tsql_patindex", 2, PatIndex);
    Register(db, "tsql_quotename", 1, QuoteNameFn);
    Register(db, "tsql_quotename", 2, QuoteNameFn);
    Register(db, "tsql_replace", 3, Replace);
    Register(db, "tsql_replicate", 2, Replicate);
    Register(db, "tsql_reverse", 1, Reverse);
    Register(db, "tsql_space", 1, Space);
    Register(db, "tsql_str", 1, Str);
    Register(db, "tsql_str", 2, Str);
    Register(db, "tsql_str", 3, Str);
    Register(db, "tsql_stuff", 4, Stuff);
    Register(db, "tsql_substring", 3, Substring);
    // The arity -1 lets CONCAT take any number of arguments.
    Register(db, "tsql_concat", -1, Concat);
}

} // namespace vorn::sandbox
