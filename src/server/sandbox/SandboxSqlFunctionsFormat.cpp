// FORMAT(value, format [, culture]) for the common formats in the session's language (en-US):
// the standard numeric formats N, F, D and X, numeric patterns of 0, # , and ., and date
// patterns of the usual letters. Another format or culture is refused rather than guessed.
#include "server/sandbox/SandboxSqlFunctionUtil.h"

#include "server/sandbox/SandboxSqlFunctions.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>
#include <cmath>

namespace vorn::sandbox {

namespace {

using namespace fn;

// Ends the call through Fail with a message that names the format as written, so each caller uses
// it where no result can follow.
[[noreturn]] void Refuse(const QString& format) {
    Fail(QStringLiteral("The sandbox server does not support FORMAT with the format '%1'.")
             .arg(format));
}

// Only the three-argument form carries a culture. It is compared without regard to case, so
// 'EN-us' passes and any other name fails. A NULL culture never gets here, because both callers
// return NULL for any NULL argument first.
void CheckCulture(int count, sqlite3_value** values) {
    if (count < 3)
        return;
    const QString culture = Text(values[2]);
    if (culture.compare(QLatin1String("en-US"), Qt::CaseInsensitive) != 0)
        Fail(QStringLiteral("The sandbox server does not support FORMAT with the culture '%1'.")
                 .arg(culture));
}

// Digits grouped by three with commas.
QString Grouped(const QString& digits) {
    // A comma goes in before position i whenever the digits still to come are a multiple of three.
    // For "1234567", i = 1 leaves 6 and i = 4 leaves 3, giving "1,234,567". The input must be bare
    // digits: callers pass the whole part without its sign.
    QString out;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits.at(i);
    }
    return out;
}

// The value rounded half away from zero at `decimals` places: sign, integer digits, decimals.
struct Digits {
    bool negative = false;
    QString whole;
    QString fraction;
};

// The magnitude is scaled, rounded with std::round (half away from zero) and scaled back, then
// printed with exactly `decimals` places. Split(1.5, 0) gives whole "2" and an empty fraction,
// since the text has no point. Split(-0.004, 2) rounds to 0, so `negative` stays false and no
// "-0.00" appears.
Digits Split(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    const double rounded = std::round(std::fabs(value) * scale) / scale;
    const QString text = QString::number(rounded, 'f', decimals);
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    Digits d;
    d.negative = value < 0 && rounded != 0;
    d.whole = dot < 0 ? text : text.left(dot);
    d.fraction = dot < 0 ? QString() : text.mid(dot + 1);
    return d;
}

QString Number(sqlite3_value* value, const QString& format) {
    // sqlite3_value_numeric_type applies numeric affinity, so text such as '42' counts as an
    // integer here.
    const bool integer = sqlite3_value_numeric_type(value) == SQLITE_INTEGER;
    const double number = sqlite3_value_double(value);
    static const QRegularExpression standard(QStringLiteral("^([NnFfDdXx])(\\d{0,2})$"));
    if (const QRegularExpressionMatch m = standard.match(format); m.hasMatch()) {
        const QChar kind = m.captured(1).at(0).toUpper();
        // With no digits after the letter the precision is -1: N and F then use 2 places, and D
        // and X show at least one digit. N with 1234.5 gives "1,234.50".
        const int precision = m.captured(2).isEmpty() ? -1 : m.captured(2).toInt();
        if (kind == QLatin1Char('N') || kind == QLatin1Char('F')) {
            const Digits d = Split(number, precision < 0 ? 2 : precision);
            const QString whole = kind == QLatin1Char('N') ? Grouped(d.whole) : d.whole;
            return (d.negative ? QStringLiteral("-") : QString()) + whole +
                   (d.fraction.isEmpty() ? QString() : QLatin1Char('.') + d.fraction);
        }
        if (!integer)
            Refuse(format); // D and X take integers only
        const qint64 n = sqlite3_value_int64(value);
        // D pads to the precision with zeros after the sign: D5 with -42 gives "-00042".
        if (kind == QLatin1Char('D')) {
            const QString digits = QString::number(n < 0 ? -n : n)
                                       .rightJustified(qMax(precision, 1), QLatin1Char('0'));
            return (n < 0 ? QStringLiteral("-") : QString()) + digits;
        }
        if (n < 0)
            Refuse(format); // the two's complement depends on the value's type
        // The case of the format letter picks the case of the hex digits: X4 with 255 gives "00FF"
        // and x4 gives "00ff".
        const QString hex =
            QString::number(n, 16).rightJustified(qMax(precision, 1), QLatin1Char('0'));
        return m.captured(1).at(0).isUpper() ? hex.toUpper() : hex;
    }
    // A pattern: '0' a digit always shown, '#' one shown when it counts, ',' grouping.
    static const QRegularExpression pattern(QStringLiteral("^([#0,]*)(?:\\.([#0]*))?$"));
    const QRegularExpressionMatch m = pattern.match(format);
    if (!m.hasMatch() || format.isEmpty())
        Refuse(format);
    const QString whole = m.captured(1);
    const QString fraction = m.captured(2);
    // Each '0' in the whole part is a digit that is always shown. The fraction must be '0's
    // followed by '#'s, and minFraction counts its leading '0's.
    const int minWhole = int(whole.count(QLatin1Char('0')));
    const int minFraction =
        int(fraction.indexOf(QLatin1Char('#')) < 0 ? fraction.size()
                                                   : fraction.indexOf(QLatin1Char('#')));
    if (fraction.left(minFraction).contains(QLatin1Char('#')) ||
        fraction.mid(minFraction).contains(QLatin1Char('0')))
        Refuse(format);
    // The value is rounded at every fraction place, and then trailing zeros are dropped down to
    // the '0' places. For "#,##0.0#" and 1234.5: Split gives "1234" and "50", the fraction chops
    // to "5", and grouping makes "1,234.5".
    Digits d = Split(number, int(fraction.size()));
    while (d.fraction.size() > minFraction && d.fraction.endsWith(QLatin1Char('0')))
        d.fraction.chop(1);
    // A whole part of just "0" is cleared, so only the pattern's '0's bring it back: "#.##" with
    // 0.5 gives ".5", while "0.00" gives "0.50".
    if (d.whole == QLatin1String("0"))
        d.whole.clear();
    d.whole = d.whole.rightJustified(minWhole, QLatin1Char('0'));
    if (whole.contains(QLatin1Char(',')))
        d.whole = Grouped(d.whole);
    return (d.negative ? QStringLiteral("-") : QString()) + d.whole +
           (d.fraction.isEmpty() ? QString() : QLatin1Char('.') + d.fraction);
}

void FormatNumber(sqlite3_context* context, int count, sqlite3_value** values) {
    Guard(context, [&] {
        // Any NULL argument, including the format or the culture, gives NULL before the culture is
        // checked.
        if (AnyNull(count, values))
            return sqlite3_result_null(context);
        CheckCulture(count, values);
        ResultText(context, Number(values[0], Text(values[1])));
    });
}

// A date pattern in .NET's letters as Qt's, for the letters whose meaning both share.
QString DatePattern(const QString& format) {
    // The standard one-letter formats are first replaced by their en-US custom patterns. Any other
    // string is read as a custom pattern.
    static const QHash<QString, QString> standard = {
        {QStringLiteral("d"), QStringLiteral("M/d/yyyy")},
        {QStringLiteral("D"), QStringLiteral("dddd, MMMM d, yyyy")},
        {QStringLiteral("t"), QStringLiteral("h:mm tt")},
        {QStringLiteral("T"), QStringLiteral("h:mm:ss tt")},
        {QStringLiteral("g"), QStringLiteral("M/d/yyyy h:mm tt")},
        {QStringLiteral("G"), QStringLiteral("M/d/yyyy h:mm:ss tt")},
    };
    const QString custom = standard.value(format, format);
    static const QStringList letters = {
        QStringLiteral("yyyy"), QStringLiteral("yy"), QStringLiteral("MMMM"), QStringLiteral("MMM"),
        QStringLiteral("MM"),   QStringLiteral("M"),  QStringLiteral("dddd"), QStringLiteral("ddd"),
        QStringLiteral("dd"),   QStringLiteral("d"),  QStringLiteral("HH"),   QStringLiteral("H"),
        QStringLiteral("hh"),   QStringLiteral("h"),  QStringLiteral("mm"),   QStringLiteral("m"),
        QStringLiteral("ss"),   QStringLiteral("s"),  QStringLiteral("fff"),  QStringLiteral("tt"),
    };
    QString out;
    // The pattern is read in runs of one repeated character. A letter run must be one of the
    // listed tokens exactly, so "yyy" or "MMMMM" is refused. Among other characters only the
    // separators -/:., and space pass, so quoted literal text is refused too.
    for (qsizetype i = 0; i < custom.size();) {
        const QChar c = custom.at(i);
        qsizetype run = 1;
        while (i + run < custom.size() && custom.at(i + run) == c)
            ++run;
        const QString token = custom.mid(i, run);
        if (c.isLetter()) {
            if (!letters.contains(token))
                Refuse(format);
            // Three replacements are made: "fff" becomes Qt's milliseconds "zzz", "tt" becomes the
            // "AP" marker, and h or hh gets "AP" appended. For example, "h:mm tt" becomes "hAP:mm
            // AP".
            out += token == QLatin1String("fff")  ? QStringLiteral("zzz")
                   : token == QLatin1String("tt") ? QStringLiteral("AP")
                   : token == QLatin1String("h") || token == QLatin1String("hh")
                       ? token + QStringLiteral("AP") // 12-hour; the marker is cut off below
                       : token;
        } else if (QStringLiteral("-/:., ").contains(c)) {
            out += token;
        } else {
            Refuse(format);
        }
        i += run;
    }
    return out;
}

void FormatDate(sqlite3_context* context, int count, sqlite3_value** values) {
    Guard(context, [&] {
        if (AnyNull(count, values))
            return sqlite3_result_null(context);
        CheckCulture(count, values);
        const QString format = Text(values[1]);
        // The value is put in the converter's datetime text first. Its first 23 characters,
        // "yyyy-MM-dd HH:mm:ss.zzz", are parsed as UTC, so formatting applies no time-zone shift.
        const QString stored =
            ConvertSqlValue(QStringLiteral("datetime"), Text(values[0])).toString().left(23);
        const QDateTime value = QDateTime(
            QDate::fromString(stored.left(10), QStringLiteral("yyyy-MM-dd")),
            QTime::fromString(stored.mid(11), QStringLiteral("HH:mm:ss.zzz")), QTimeZone::utc());
        // Qt reads h as 12-hour only beside an AM/PM marker: format h with one and cut it off.
        QString pattern = DatePattern(format);
        QString out;
        const QLocale c = QLocale::c();
        // The pattern is split so that each "h" or "hh" followed by "AP" becomes a piece of its
        // own. For "hAP:mm AP", the pieces are "hAP" and then ":mm AP". Every other piece goes to
        // the C locale, which gives English names and AM/PM.
        static const QRegularExpression piece(QStringLiteral("(h{1,2})AP|([^h]+|h+)"));
        for (auto it = piece.globalMatch(pattern); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            if (!m.captured(1).isEmpty()) {
                // Hours 0 and 12 both show as 12, and 13 shows as 1. With "hh", 7 is padded to
                // "07".
                const int hour = value.time().hour() % 12 == 0 ? 12 : value.time().hour() % 12;
                out += m.captured(1).size() == 2
                           ? QStringLiteral("%1").arg(hour, 2, 10, QLatin1Char('0'))
                           : QString::number(hour);
            } else {
                out += c.toString(value, m.captured(2));
            }
        }
        ResultText(context, out);
    });
}

} // namespace

void RegisterSqlFormatFunctions(sqlite3* db) {
    // Both arities share one callback, which reads the argument count to find out whether a
    // culture was passed.
    Register(db, "tsql_format_number", 2, FormatNumber);
    Register(db, "tsql_format_number", 3, FormatNumber);
    Register(db, "tsql_format_date", 2, FormatDate);
    Register(db, "tsql_format_date", 3, FormatDate);
}

} // namespace vorn::sandbox
