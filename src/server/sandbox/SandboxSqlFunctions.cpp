/*
 * Gives an SQLite connection T-SQL scalar functions for CONVERT, DATEADD, DATEDIFF, DATEPART,
 * DATENAME, CHARINDEX, DATALENGTH, LEFT/RIGHT, NEWID, user and object lookups, a zero-divisor
 * check and a refusal for unsupported column defaults. Date-times travel as WallTime, a Julian day
 * plus milliseconds since midnight. They are read from text, or from numbers taken as days since
 * 1900-01-01, and are written back as "yyyy-MM-dd HH:mm:ss.zzz" text. Helpers report failures by
 * throwing std::runtime_error with the server's message, and Guard turns that into an SQLite error
 * for the statement. RegisterSqlFunctions passes the SqlFunctionHost as user data, which the user,
 * login and object lookups read back through HostOf.
 */
#include "server/sandbox/SandboxSqlFunctions.h"
#include "server/sandbox/SandboxSqlFunctionUtil.h"

#include "core/CodeText.h"
#include "server/sandbox/SqliteDb.h"

#include <QDate>
#include <QHash>
#include <QLocale>
#include <QTime>
#include <QUuid>
#include <cmath>
#include <sqlite3.h>
#include <stdexcept>

namespace vorn::sandbox {

namespace {

// 24 * 60 * 60 * 1000 milliseconds.
constexpr qint64 kMsPerDay = 86400000;

// A date and time without a time zone: the server's datetime is wall-clock time.
struct WallTime {
    QDate date;
    int msecs = 0; // since midnight

    // One linear count, so hour, minute and millisecond arithmetic can carry across midnight. For
    // example, 2000-01-01 (Julian day 2451545) at noon is 2451545 * 86400000 + 43200000.
    qint64 totalMs() const { return date.toJulianDay() * kMsPerDay + msecs; }
    // The inverse of totalMs. C++ division truncates towards zero, so a negative remainder is
    // lifted by a day and the day is lowered. For example, total -1 gives day 0 and rest -1, which
    // becomes day -1 and rest 86399999.
    static WallTime fromTotalMs(qint64 total) {
        qint64 day = total / kMsPerDay;
        qint64 rest = total % kMsPerDay;
        if (rest < 0) {
            rest += kMsPerDay;
            --day;
        }
        // rest is now in [0, 86400000), so it fits an int.
        return {QDate::fromJulianDay(day), int(rest)};
    }
    QTime time() const { return QTime::fromMSecsSinceStartOfDay(msecs); }
};

// Every conversion failure in this file ends here. The message text is what the SQL caller finally
// sees, through Guard.
[[noreturn]] void Fail(const QString& message) {
    throw std::runtime_error(message.toStdString());
}

[[noreturn]] void FailDateText() {
    Fail(QStringLiteral("Conversion failed when converting date and/or time from character "
                        "string."));
}

// Builds the value digit by digit. Empty text, or any non-digit character, gives -1, which callers
// treat as malformed. For example, "07" gives 7 and "7a" gives -1.
int Digits(QStringView text) {
    int value = 0;
    for (const QChar c : text) {
        if (!c.isDigit())
            return -1;
        value = value * 10 + c.digitValue();
    }
    return text.isEmpty() ? -1 : value;
}

// "hh:mm[:ss[.fff]]" (or with a 'T' or blank before it) as milliseconds; -1 when malformed.
int ReadTime(QStringView text) {
    // Only two or three colon-separated parts are accepted, so "10" and "1:2:3:4" are both
    // malformed.
    const QList<QStringView> parts = text.split(QLatin1Char(':'));
    if (parts.size() < 2 || parts.size() > 3)
        return -1;
    const int hour = Digits(parts.at(0));
    const int minute = Digits(parts.at(1));
    int second = 0;
    int ms = 0;
    if (parts.size() == 3) {
        // Seconds may carry a fraction after a dot. Without one, ms stays 0.
        const qsizetype dot = parts.at(2).indexOf(QLatin1Char('.'));
        second = Digits(dot < 0 ? parts.at(2) : parts.at(2).left(dot));
        if (dot >= 0) {
            // Pads with zeros and keeps three digits, so the fraction becomes milliseconds. For
            // example, ".5" becomes "5000" then 500, and ".1234" becomes 123: extra digits are
            // dropped, not rounded.
            const QString fraction = (parts.at(2).mid(dot + 1).toString() + QStringLiteral("000"));
            ms = Digits(QStringView(fraction).left(3));
        }
    }
    // A part that Digits rejected is -1 and fails here along with out-of-range values, so "24:00"
    // is malformed.
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || ms < 0)
        return -1;
    // For example, 12:34:56.7 gives ((12 * 60 + 34) * 60 + 56) * 1000 + 700 = 45296700.
    return ((hour * 60 + minute) * 60 + second) * 1000 + ms;
}

// A date in the forms a server reads without a style: yyyy-mm-dd, yyyymmdd, yyyy/mm/dd and
// mm/dd/yyyy (the us_english order), or with style 103/104/105 dd/mm/yyyy.
QDate ReadDate(QStringView text, int style) {
    // Eight digits alone are yyyymmdd: "20190315" is 2019-03-15. An impossible date gives an
    // invalid QDate, which the caller rejects.
    if (text.size() == 8 && Digits(text) >= 0)
        return QDate(Digits(text.left(4)), Digits(text.mid(4, 2)), Digits(text.mid(6, 2)));
    // The first separator that splits the text into exactly three parts decides the form. Other
    // separators are not tried after that.
    for (const QChar separator : {QLatin1Char('-'), QLatin1Char('/'), QLatin1Char('.')}) {
        const QList<QStringView> parts = text.split(separator);
        if (parts.size() != 3)
            continue;
        const int a = Digits(parts.at(0));
        const int b = Digits(parts.at(1));
        const int c = Digits(parts.at(2));
        // A non-numeric part fails at once instead of falling through to the next separator.
        if (a < 0 || b < 0 || c < 0)
            return {};
        // A four-digit first part means year first, whatever the style.
        if (parts.at(0).size() == 4)
            return QDate(a, b, c);
        // Day first for styles 103 to 105, and for dotted dates when no style is given. Otherwise
        // month first. For example, "03/04/2019" is 4 March, and 3 April with style 103.
        const bool dayFirst = style == 103 || style == 104 || style == 105 ||
                              (separator == QLatin1Char('.') && style < 0);
        return dayFirst ? QDate(c, b, a) : QDate(c, a, b);
    }
    return {};
}

WallTime ReadWallTime(const QString& raw, int style = -1) {
    // The result is either a WallTime or a thrown failure; there is no invalid return.
    const QString text = raw.trimmed();
    if (text.isEmpty())
        return {QDate(1900, 1, 1), 0}; // '' converts to the base date, as on a server
    // Date and time are split at the first blank, or else at a 'T' as in "2019-03-15T10:00".
    qsizetype split = text.indexOf(QLatin1Char(' '));
    if (split < 0)
        split = text.indexOf(QLatin1Char('T'));
    // No separator but a colon, as in "10:30": a time on 1900-01-01.
    if (split < 0 && text.contains(QLatin1Char(':'))) { // a time alone: on the base date
        const int ms = ReadTime(text);
        if (ms < 0)
            FailDateText();
        return {QDate(1900, 1, 1), ms};
    }
    const QDate date =
        ReadDate(split < 0 ? QStringView(text) : QStringView(text).left(split), style);
    int ms = 0;
    if (split >= 0)
        ms = ReadTime(QStringView(text).mid(split + 1).trimmed());
    // Invalid dates, malformed times and years outside 1753 to 9999 all fail with the same
    // message. This includes two-digit years, which read as years below 1753.
    if (!date.isValid() || ms < 0 || date.year() < 1753 || date.year() > 9999)
        FailDateText();
    return {date, ms};
}

// Reads a function argument as a date-time. Numbers count days from 1900-01-01 with the fraction
// as part of a day, rounded to the nearest millisecond: 1.5 is 1900-01-02 12:00. Any other value
// is read as its text with no style.
WallTime WallTimeOf(sqlite3_value* value) {
    if (sqlite3_value_type(value) == SQLITE_INTEGER || sqlite3_value_type(value) == SQLITE_FLOAT) {
        // A number is days since 1900-01-01, as the server reads it.
        const double days = sqlite3_value_double(value);
        return WallTime::fromTotalMs(QDate(1900, 1, 1).toJulianDay() * kMsPerDay +
                                     qint64(std::llround(days * kMsPerDay)));
    }
    return ReadWallTime(
        QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(value))));
}

// The one text form for datetime results, e.g. "2019-03-15 10:00:00.000". DATEADD and CONVERT
// produce it, and WallTimeOf reads it back.
QString StoredText(const WallTime& value) {
    return value.date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
           value.time().toString(QStringLiteral("HH:mm:ss.zzz"));
}

// The date parts by their names and abbreviations.
enum class Part { Year, Quarter, Month, DayOfYear, Day, Week, Weekday, Hour, Minute, Second, Ms };

// The lookup is case-insensitive through toLower. An unknown name fails with the server's datepart
// message. Note that "y" is day of year, and "m" and "n" are month and minute.
Part PartOf(const QString& name) {
    static const QHash<QString, Part> parts = {
        {QStringLiteral("year"), Part::Year},       {QStringLiteral("yy"), Part::Year},
        {QStringLiteral("yyyy"), Part::Year},       {QStringLiteral("quarter"), Part::Quarter},
        {QStringLiteral("qq"), Part::Quarter},      {QStringLiteral("q"), Part::Quarter},
        {QStringLiteral("month"), Part::Month},     {QStringLiteral("mm"), Part::Month},
        {QStringLiteral("m"), Part::Month},         {QStringLiteral("dayofyear"), Part::DayOfYear},
        {QStringLiteral("dy"), Part::DayOfYear},    {QStringLiteral("y"), Part::DayOfYear},
        {QStringLiteral("day"), Part::Day},         {QStringLiteral("dd"), Part::Day},
        {QStringLiteral("d"), Part::Day},           {QStringLiteral("week"), Part::Week},
        {QStringLiteral("wk"), Part::Week},         {QStringLiteral("ww"), Part::Week},
        {QStringLiteral("weekday"), Part::Weekday}, {QStringLiteral("dw"), Part::Weekday},
        {QStringLiteral("hour"), Part::Hour},       {QStringLiteral("hh"), Part::Hour},
        {QStringLiteral("minute"), Part::Minute},   {QStringLiteral("mi"), Part::Minute},
        {QStringLiteral("n"), Part::Minute},        {QStringLiteral("second"), Part::Second},
        {QStringLiteral("ss"), Part::Second},       {QStringLiteral("s"), Part::Second},
        {QStringLiteral("millisecond"), Part::Ms},  {QStringLiteral("ms"), Part::Ms},
    };
    const auto it = parts.constFind(name.toLower());
    if (it == parts.constEnd())
        Fail(QStringLiteral("'%1' is not a recognized datepart option.").arg(name));
    return *it;
}

// Days since a Sunday long ago: week boundaries fall on Sundays (DATEFIRST 7, us_english).
qint64 SundayWeeks(const QDate& date) {
    // The result is the floor of days / 7, so all dates from one Sunday to the following Saturday
    // share a number. The (days - 6) / 7 branch keeps the floor for negative days.
    const qint64 days = date.toJulianDay() + 1; // Julian day 0 was a Monday: shift to Sunday
    return days >= 0 ? days / 7 : (days - 6) / 7;
}

qint64 DatePart(Part part, const WallTime& value) {
    const QDate& d = value.date;
    switch (part) {
    case Part::Year:
        return d.year();
    case Part::Quarter:
        return (d.month() - 1) / 3 + 1;
    case Part::Month:
        return d.month();
    case Part::DayOfYear:
        return d.dayOfYear();
    case Part::Day:
        return d.day();
    case Part::Week:
        // Counts Sunday-started weeks from the one holding 1 January, so 1 January is always week
        // 1. If 1 January is a Saturday, Sunday 2 January is week 2.
        return SundayWeeks(d) - SundayWeeks(QDate(d.year(), 1, 1)) + 1;
    case Part::Weekday:
        // Qt numbers Monday 1 to Sunday 7, so % 7 turns Sunday into 0. Monday then becomes 2 and
        // Saturday 7.
        return d.dayOfWeek() % 7 + 1; // Sunday 1 ... Saturday 7
    case Part::Hour:
        // The time parts come from msecs alone: hour 0 to 23, minute and second 0 to 59, ms 0 to
        // 999.
        return value.msecs / 3600000;
    case Part::Minute:
        return value.msecs / 60000 % 60;
    case Part::Second:
        return value.msecs / 1000 % 60;
    case Part::Ms:
        return value.msecs % 1000;
    }
    return 0;
}

// Calendar parts move the QDate and keep the time of day. Qt's addMonths and addYears clamp to the
// month's last day, so 31 January plus one month is the end of February. Week, day, day of year
// and weekday all add whole days.
WallTime DateAdd(Part part, qint64 n, const WallTime& value) {
    // Hour and smaller units go through totalMs, so they carry across days: 23:30 plus one hour is
    // 00:30 on the next day.
    const auto addMs = [&](qint64 unit) {
        return WallTime::fromTotalMs(value.totalMs() + n * unit);
    };
    switch (part) {
    case Part::Year:
        return {value.date.addYears(int(n)), value.msecs};
    case Part::Quarter:
        return {value.date.addMonths(int(n * 3)), value.msecs};
    case Part::Month:
        return {value.date.addMonths(int(n)), value.msecs};
    case Part::Week:
        return {value.date.addDays(n * 7), value.msecs};
    case Part::DayOfYear:
    case Part::Day:
    case Part::Weekday:
        return {value.date.addDays(n), value.msecs};
    case Part::Hour:
        return addMs(3600000);
    case Part::Minute:
        return addMs(60000);
    case Part::Second:
        return addMs(1000);
    case Part::Ms:
        return addMs(1);
    }
    return value;
}

// Floor division: boundaries crossed count the same on both sides of zero.
qint64 FloorDiv(qint64 a, qint64 b) {
    // For negative a it rounds towards minus infinity, so FloorDiv(-1, 1000) is -1, not 0. Callers
    // pass only positive units.
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// The number of part boundaries crossed from a to b, as DATEDIFF counts them.
qint64 DateDiff(Part part, const WallTime& a, const WallTime& b) {
    const auto units = [&](qint64 unit) {
        return FloorDiv(b.totalMs(), unit) - FloorDiv(a.totalMs(), unit);
    };
    switch (part) {
    case Part::Year:
        return b.date.year() - a.date.year();
    case Part::Quarter:
        // Each quarter gets a running index, year * 4 + (quarter - 1), and the two indexes are
        // subtracted.
        return (b.date.year() * 4 + (b.date.month() - 1) / 3) -
               (a.date.year() * 4 + (a.date.month() - 1) / 3);
    case Part::Month:
        return (b.date.year() * 12 + b.date.month()) - (a.date.year() * 12 + a.date.month());
    case Part::Week:
        // A week boundary is a Sunday, so Saturday to the next Sunday counts as one week.
        return SundayWeeks(b.date) - SundayWeeks(a.date);
    case Part::DayOfYear:
    case Part::Day:
    case Part::Weekday:
        // Days depend on the dates only; the times of day are ignored.
        return a.date.daysTo(b.date);
    case Part::Hour:
        return units(3600000);
    case Part::Minute:
        return units(60000);
    case Part::Second:
        return units(1000);
    case Part::Ms:
        return units(1);
    }
    return 0;
}

// A date-time as text in one of the server's CONVERT styles; empty for a style it has none of.
QString DateStyleText(const WallTime& v, int style) {
    const QLocale c = QLocale::c();
    const QDate& d = v.date;
    const QTime t = v.time();
    const auto fmt = [&](const char* pattern) { return c.toString(d, QLatin1StringView(pattern)); };
    const auto clock = [&](const char* pattern) {
        return c.toString(t, QLatin1StringView(pattern));
    };
    switch (style) {
    case 0:
    case 100: {
        // "Jan  1 2019 12:00AM": the day right-aligned in two places, a 12-hour clock.
        const int hour12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
        // arg with width 2 right-aligns the day and hour with a blank. 2019-01-01 00:00 gives "Jan
        // 1 2019 12:00AM".
        return fmt("MMM") + QLatin1Char(' ') + QStringLiteral("%1").arg(d.day(), 2) +
               QLatin1Char(' ') + QString::number(d.year()) + QLatin1Char(' ') +
               QStringLiteral("%1").arg(hour12, 2) + QLatin1Char(':') + clock("mm") +
               (t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
    }
    // Styles below 100 use two-digit years, and the matching 1xx styles use four digits.
    case 1:
        return fmt("MM/dd/yy");
    case 101:
        return fmt("MM/dd/yyyy");
    case 2:
        return fmt("yy.MM.dd");
    case 102:
        return fmt("yyyy.MM.dd");
    case 3:
        return fmt("dd/MM/yy");
    case 103:
        return fmt("dd/MM/yyyy");
    case 4:
        return fmt("dd.MM.yy");
    case 104:
        return fmt("dd.MM.yyyy");
    case 5:
        return fmt("dd-MM-yy");
    case 105:
        return fmt("dd-MM-yyyy");
    case 8:
    case 108:
        return clock("HH:mm:ss");
    case 10:
        return fmt("MM-dd-yy");
    case 110:
        return fmt("MM-dd-yyyy");
    case 12:
        return fmt("yyMMdd");
    case 112:
        return fmt("yyyyMMdd");
    case 20:
    case 120:
        return fmt("yyyy-MM-dd") + QLatin1Char(' ') + clock("HH:mm:ss");
    case 21:
    case 121:
        return fmt("yyyy-MM-dd") + QLatin1Char(' ') + clock("HH:mm:ss.zzz");
    case 23:
        return fmt("yyyy-MM-dd");
    case 126:
        return fmt("yyyy-MM-dd") + QLatin1Char('T') + clock("HH:mm:ss.zzz");
    default:
        return {};
    }
}

// A parsed type name. length is -1 when none is given and -2 for max. precision and scale are -1
// when absent.
struct TypeSpec {
    QString name;
    int length = -1; // -2: max
    int precision = -1;
    int scale = -1;
};

// The type name is lowercased, so ConvertSqlValue can compare it with lowercase literals. Text
// that does not parse fails.
TypeSpec ParseType(const QString& text) {
    const std::optional<TypeDecl> decl = ParseTypeText(text);
    if (!decl)
        Fail(QStringLiteral("Type %1 is not a defined system type.").arg(text));
    return {decl->name.toLower(), decl->length, decl->precision, decl->scale};
}

// Only names the source type in error messages: int for integers, float for doubles, varchar for
// text and blobs alike.
QString SqlTypeName(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::LongLong:
        return QStringLiteral("int");
    case QMetaType::Double:
        return QStringLiteral("float");
    default:
        return QStringLiteral("varchar");
    }
}

// Doubles lose their fraction towards zero: 2.9 gives 2 and -2.9 gives -2. Text must be a whole
// number, so "2.5" fails with the conversion message.
qint64 ToInteger(const QVariant& value, const TypeSpec& type) {
    if (value.typeId() == QMetaType::LongLong)
        return value.toLongLong();
    if (value.typeId() == QMetaType::Double)
        return qint64(std::trunc(value.toDouble())); // the server truncates towards zero
    const QString text = value.toString().trimmed();
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    if (!ok)
        Fail(QStringLiteral("Conversion failed when converting the %1 value '%2' to data type %3.")
                 .arg(SqlTypeName(value), value.toString(), type.name));
    return n;
}

// Numbers pass as doubles. Text must parse as a double after trimming, or the conversion fails.
double ToReal(const QVariant& value, const TypeSpec& type) {
    if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Double)
        return value.toDouble();
    bool ok = false;
    const double d = value.toString().trimmed().toDouble(&ok);
    if (!ok)
        Fail(QStringLiteral("Error converting data type %1 to %2.")
                 .arg(SqlTypeName(value), type.name));
    return d;
}

bool IsNumber(const QVariant& value) {
    return value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Double;
}

// A number whose text is longer than the character type it converts to: an integer (int,
// smallint, tinyint) shows as "*" in char and varchar; in nchar, nvarchar and sysname, and for
// every other number (bigint beyond int's range, decimal, numeric, money, float, real), the
// conversion fails with an arithmetic overflow.
QString NumberTooShort(const QVariant& value, const QString& type) {
    // Example: CONVERT(varchar(2), 123) gives "*", but nvarchar(2) or a bigint beyond int's range
    // fails. Fail never returns, so nothing follows it.
    const bool single = type == QLatin1String("char") || type == QLatin1String("varchar");
    const bool integer = value.typeId() == QMetaType::LongLong &&
                         value.toLongLong() >= std::numeric_limits<qint32>::min() &&
                         value.toLongLong() <= std::numeric_limits<qint32>::max();
    if (single && integer)
        return QStringLiteral("*");
    Fail(QStringLiteral("Arithmetic overflow error converting expression to data type %1.")
             .arg(type));
}

} // namespace

// A NULL value returns NULL before the type is parsed, so even an unknown type name gives NULL.
// Otherwise the lowercased type name chooses a branch, and each branch returns a value or fails.
QVariant ConvertSqlValue(const QString& typeText, const QVariant& value, int style) {
    if (value.isNull())
        return {};
    const TypeSpec type = ParseType(typeText);
    const QString& t = type.name;
    if (t == QLatin1String("int") || t == QLatin1String("smallint") ||
        t == QLatin1String("tinyint") || t == QLatin1String("bigint")) {
        const qint64 n = ToInteger(value, type);
        // tinyint is 0 to 255, smallint is -32768 to 32767 and int is 32-bit. For bigint the
        // limits are qint64's own, so the range check never fails.
        const qint64 limit = t == QLatin1String("tinyint")    ? 255
                             : t == QLatin1String("smallint") ? 32767
                             : t == QLatin1String("int")      ? 2147483647
                                                              : std::numeric_limits<qint64>::max();
        const qint64 low = t == QLatin1String("tinyint") ? 0 : -limit - 1;
        if (n > limit || n < low)
            Fail(QStringLiteral("Arithmetic overflow error converting expression to data type %1.")
                     .arg(t));
        return n;
    }
    if (t == QLatin1String("bit")) {
        // The words true and false, in any case, come first. Anything else is read as a number,
        // and any nonzero value becomes 1.
        const QString text = value.toString().trimmed();
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return qint64(1);
        if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return qint64(0);
        return qint64(ToReal(value, type) != 0 ? 1 : 0);
    }
    if (t == QLatin1String("float") || t == QLatin1String("real"))
        return ToReal(value, type);
    if (t == QLatin1String("decimal") || t == QLatin1String("numeric") ||
        t == QLatin1String("money") || t == QLatin1String("smallmoney")) {
        // money types keep 4 decimals. decimal and numeric use the declared scale, or 0 when none
        // is given.
        const int scale = t.endsWith(QLatin1String("money")) ? 4 : qMax(type.scale, 0);
        const double factor = std::pow(10.0, scale);
        // std::round rounds halves away from zero. For decimal(5,2), 123.456 becomes
        // round(12345.6) / 100 = 123.46.
        const double rounded = std::round(ToReal(value, type) * factor) / factor;
        const int precision = t.endsWith(QLatin1String("money")) ? 19
                              : type.precision > 0               ? type.precision
                                                                 : 18;
        // Overflow is checked against the integer digits left over, 10^(precision - scale). For
        // decimal(5,2) the bound is 1000, so 1234.5 fails.
        if (std::fabs(rounded) >= std::pow(10.0, precision - scale))
            Fail(QStringLiteral("Arithmetic overflow error converting %1 to data type %2.")
                     .arg(SqlTypeName(value), t));
        // With no scale the value is returned as an integer, so CONVERT(int-like decimal) stores
        // as SQLite INTEGER.
        if (scale == 0)
            return qint64(rounded);
        return rounded;
    }
    if (t == QLatin1String("datetime") || t == QLatin1String("smalldatetime") ||
        t == QLatin1String("datetime2") || t == QLatin1String("date")) {
        WallTime w;
        // Numbers are days from 1900-01-01, as in WallTimeOf. Text is read with the requested
        // style.
        if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Double)
            w = WallTime::fromTotalMs(QDate(1900, 1, 1).toJulianDay() * kMsPerDay +
                                      qint64(std::llround(value.toDouble() * kMsPerDay)));
        else
            w = ReadWallTime(value.toString(), style);
        if (t == QLatin1String("date"))
            return w.date.toString(QStringLiteral("yyyy-MM-dd"));
        // Rounds to the nearest minute: adding 30 seconds and then flooring to the minute turns
        // 10:00:30 into 10:01 and 10:00:29.999 into 10:00.
        if (t == QLatin1String("smalldatetime")) // to the minute
            w = WallTime::fromTotalMs((w.totalMs() + 30000) / 60000 * 60000);
        // datetime and datetime2 both keep milliseconds in the stored text.
        return StoredText(w);
    }
    if (t == QLatin1String("char") || t == QLatin1String("varchar") ||
        t == QLatin1String("nchar") || t == QLatin1String("nvarchar") ||
        t == QLatin1String("text") || t == QLatin1String("ntext") ||
        t == QLatin1String("sysname")) {
        QString text;
        // Blobs are decoded as UTF-8. Doubles keep 6 significant digits, or 16 with style 2, so
        // 1234567.0 becomes "1.23457e+06" by default.
        if (value.typeId() == QMetaType::QByteArray)
            text = QString::fromUtf8(value.toByteArray());
        else if (value.typeId() == QMetaType::Double)
            text = QString::number(value.toDouble(), 'g', style == 2 ? 16 : 6);
        else
            text = value.toString();
        // Only text values are restyled. Numbers and blobs ignore the style here.
        if (style >= 0 && value.typeId() == QMetaType::QString) {
            // A style formats date-times; text that is none stays as it is.
            try {
                const WallTime w = ReadWallTime(text);
                const QString styled = DateStyleText(w, style);
                if (styled.isEmpty())
                    Fail(QStringLiteral("%1 is not a valid style number when converting from "
                                        "datetime to a character string.")
                             .arg(style));
                text = styled;
            } catch (const std::runtime_error&) {
                // A failure is swallowed only when the style is a known date style: the text was
                // simply not a date-time and stays as it is. An unknown style rethrows, so the
                // invalid-style message from the try block reaches the caller.
                if (DateStyleText(WallTime{QDate(2000, 1, 1), 0}, style).isEmpty())
                    throw;
            }
        }
        // Without a length CONVERT and CAST make 30 characters; longer text is cut.
        const int length = t == QLatin1String("sysname") ? 128
                           : type.length == -1           ? 30
                                                         : type.length;
        // Overlong numbers go through NumberTooShort, which gives "*" or fails; they are not cut
        // like other text.
        if (length >= 0 && !t.endsWith(QLatin1String("text")) && text.size() > length) {
            if (IsNumber(value))
                text = NumberTooShort(value, t);
            else
                text.truncate(length);
        }
        // Only the fixed types char and nchar are padded with blanks to their length; varchar,
        // nvarchar and sysname are not.
        if (t.endsWith(QLatin1String("char")) && !t.endsWith(QLatin1String("varchar")) &&
            text.size() < length)
            text = text.leftJustified(length, QLatin1Char(' '));
        return text;
    }
    if (t == QLatin1String("uniqueidentifier")) {
        // The text is trimmed and parsed by QUuid. Text it cannot parse fails. The result is upper
        // case without braces, the same form NewId makes.
        const QUuid id(value.toString().trimmed());
        if (id.isNull())
            Fail(QStringLiteral("Conversion failed when converting from a character string to "
                                "uniqueidentifier."));
        return id.toString(QUuid::WithoutBraces).toUpper();
    }
    // Blobs pass as they are and anything else becomes its UTF-8 bytes. No length is applied.
    if (t == QLatin1String("varbinary") || t == QLatin1String("binary") ||
        t == QLatin1String("image"))
        return value.typeId() == QMetaType::QByteArray ? value.toByteArray()
                                                       : value.toString().toUtf8();
    // sql_variant and xml return the value unchanged.
    if (t == QLatin1String("sql_variant") || t == QLatin1String("xml"))
        return value;
    // Any other type name that parsed still fails here, naming the type as it was written.
    Fail(QStringLiteral("The sandbox server does not support CONVERT to %1.").arg(typeText));
}

namespace {

// Maps SQLite storage classes to the QVariant types that ConvertSqlValue switches on: qint64,
// double, QByteArray, a null QVariant, or QString for text.
QVariant ValueOf(sqlite3_value* value) {
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        return qint64(sqlite3_value_int64(value));
    case SQLITE_FLOAT:
        return sqlite3_value_double(value);
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_value_blob(value)),
                          sqlite3_value_bytes(value));
    case SQLITE_NULL:
        return {};
    default:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(value)));
    }
}

// SQLite renders numbers as text here, so a numeric argument can still be read as a name or a
// string.
QString TextOf(sqlite3_value* value) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(value)));
}

// The inverse of ValueOf. SQLITE_TRANSIENT makes SQLite copy the bytes, which the local QByteArray
// requires because it is freed when the function returns. A null QVariant becomes NULL, and any
// other type becomes its text.
void SetResult(sqlite3_context* context, const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::LongLong:
        sqlite3_result_int64(context, value.toLongLong());
        break;
    case QMetaType::Double:
        sqlite3_result_double(context, value.toDouble());
        break;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        sqlite3_result_blob(context, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        break;
    }
    case QMetaType::UnknownType:
        sqlite3_result_null(context);
        break;
    default: {
        const QByteArray text = value.toString().toUtf8();
        sqlite3_result_text(context, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    }
}

bool AnyNull(int count, sqlite3_value** values) {
    for (int i = 0; i < count; ++i)
        if (sqlite3_value_type(values[i]) == SQLITE_NULL)
            return true;
    return false;
}

// Runs a function body with the server's failure message as SQLite's error.
template <typename Body> void Guard(sqlite3_context* context, Body&& body) {
    try {
        body();
    } catch (const std::exception& e) {
        sqlite3_result_error(context, e.what(), -1);
    }
}

// The pointer given as user data when the function was registered.
SqlFunctionHost* HostOf(sqlite3_context* context) {
    return static_cast<SqlFunctionHost*>(sqlite3_user_data(context));
}

// Arguments are the type text, the value and an optional style. A NULL or absent style becomes -1,
// meaning none. A NULL value gives NULL through ConvertSqlValue.
void Convert(sqlite3_context* context, int count, sqlite3_value** values) {
    Guard(context, [&] {
        const int style = count > 2 && sqlite3_value_type(values[2]) != SQLITE_NULL
                              ? sqlite3_value_int(values[2])
                              : -1;
        SetResult(context, ConvertSqlValue(TextOf(values[0]), ValueOf(values[1]), style));
    });
}

// Arguments are (part, number, date). The result is the stored date-time text, and any NULL
// argument gives NULL.
void DateAddFn(sqlite3_context* context, int count, sqlite3_value** values) {
    Guard(context, [&] {
        if (AnyNull(count, values))
            return sqlite3_result_null(context);
        const Part part = PartOf(TextOf(values[0]));
        SetResult(context,
                  StoredText(DateAdd(part, sqlite3_value_int64(values[1]), WallTimeOf(values[2]))));
    });
}

// Arguments are (part, start, end), and the result counts from start to end.
void DateDiffFn(sqlite3_context* context, int count, sqlite3_value** values) {
    Guard(context, [&] {
        if (AnyNull(count, values))
            return sqlite3_result_null(context);
        const Part part = PartOf(TextOf(values[0]));
        sqlite3_result_int64(context, DateDiff(part, WallTimeOf(values[1]), WallTimeOf(values[2])));
    });
}

// Arguments are (part, date), with the same NULL rule as the other date functions.
void DatePartFn(sqlite3_context* context, int count, sqlite3_value** values) {
    Guard(context, [&] {
        if (AnyNull(count, values))
            return sqlite3_result_null(context);
        sqlite3_result_int64(context, DatePart(PartOf(TextOf(values[0])), WallTimeOf(values[1])));
    });
}

// Month and weekday come back as English names, through the C locale. Qt's dayName takes Monday as
// 1, matching dayOfWeek. Every other part is the DatePart number as text.
void DateNameFn(sqlite3_context* context, int count, sqlite3_value** values) {
    Guard(context, [&] {
        if (AnyNull(count, values))
            return sqlite3_result_null(context);
        const Part part = PartOf(TextOf(values[0]));
        const WallTime value = WallTimeOf(values[1]);
        const QLocale c = QLocale::c();
        if (part == Part::Month)
            return SetResult(context, c.monthName(value.date.month()));
        if (part == Part::Weekday)
            return SetResult(context, c.dayName(value.date.dayOfWeek()));
        SetResult(context, QString::number(DatePart(part, value)));
    });
}

// Not guarded: nothing here throws. A start below 1 counts as 1, and results are 1-based. indexOf
// returns -1 when not found, so the +1 gives 0. CHARINDEX('b', 'abc') is 2.
void CharIndex(sqlite3_context* context, int count, sqlite3_value** values) {
    if (AnyNull(count, values))
        return sqlite3_result_null(context);
    const QString needle = TextOf(values[0]);
    const QString haystack = TextOf(values[1]);
    const qsizetype start = count > 2 ? qMax<qsizetype>(sqlite3_value_int64(values[2]), 1) : 1;
    if (needle.isEmpty())
        return sqlite3_result_int64(context, 0);
    // The sandbox compares case-insensitively, as the server's default collation does.
    sqlite3_result_int64(context, haystack.indexOf(needle, start - 1, Qt::CaseInsensitive) + 1);
}

// The second argument flags wide text: nonzero counts 2 bytes per UTF-16 unit, zero counts 1, and
// negative fails. Integers count 4 bytes when they fit an int and 8 otherwise, and blobs their
// byte count.
void DataLength(sqlite3_context* context, int, sqlite3_value** values) {
    Guard(context, [&] {
        switch (sqlite3_value_type(values[0])) {
        case SQLITE_NULL:
            return sqlite3_result_null(context);
        case SQLITE_INTEGER: {
            const qint64 n = sqlite3_value_int64(values[0]);
            return sqlite3_result_int64(context, n == qint64(int(n)) ? 4 : 8);
        }
        case SQLITE_FLOAT:
            return sqlite3_result_int64(context, 8);
        case SQLITE_BLOB:
            return sqlite3_result_int64(context, sqlite3_value_bytes(values[0]));
        default:
            break;
        }
        const int wide = sqlite3_value_int(values[1]);
        if (wide < 0)
            Fail(QStringLiteral("The sandbox server does not support DATALENGTH of a text "
                                "expression; pass a column or a string."));
        const qsizetype chars = TextOf(values[0]).size(); // UTF-16 units, as nvarchar counts
        sqlite3_result_int64(context, wide ? chars * 2 : chars);
    });
}

// LEFT(text, n) and RIGHT(text, n): n characters from either end.
void LeftRight(sqlite3_context* context, int count, sqlite3_value** values) {
    // Not guarded. A NULL gives NULL, and a negative length is an error. A length beyond the text
    // returns the whole text.
    if (AnyNull(count, values))
        return sqlite3_result_null(context);
    const QString text = TextOf(values[0]);
    const qint64 n = sqlite3_value_int64(values[1]);
    if (n < 0)
        return sqlite3_result_error(context,
                                    "Invalid length parameter passed to the left or "
                                    "right function.",
                                    -1);
    const bool left = sqlite3_user_data(context) != nullptr;
    SetResult(context, left ? text.left(n) : text.right(n));
}

// Registered as not deterministic, so each row gets a fresh identifier in upper case without
// braces.
void NewId(sqlite3_context* context, int, sqlite3_value**) {
    SetResult(context, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
}

// Registered for 0 and 1 arguments; only the form with no arguments has an answer. The name comes
// from the host.
void UserName(sqlite3_context* context, int count, sqlite3_value**) {
    Guard(context, [&] {
        if (count > 0)
            Fail(QStringLiteral("The sandbox server does not support USER_NAME with an id."));
        SetResult(context, HostOf(context)->sqlUserName());
    });
}

// Same pattern as UserName, with the login name from the host.
void LoginName(sqlite3_context* context, int count, sqlite3_value**) {
    Guard(context, [&] {
        if (count > 0)
            Fail(QStringLiteral("The sandbox server does not support SUSER_SNAME with a sid."));
        SetResult(context, HostOf(context)->sqlLoginName());
    });
}

// The host resolves the object name, and its QVariant result is returned through SetResult.
void ObjectId(sqlite3_context* context, int count, sqlite3_value** values) {
    Guard(context, [&] {
        if (AnyNull(count, values))
            return sqlite3_result_null(context);
        SetResult(context, HostOf(context)->sqlObjectId(TextOf(values[0])));
    });
}

// The host resolves the numeric id to a name.
void ObjectName(sqlite3_context* context, int count, sqlite3_value** values) {
    Guard(context, [&] {
        if (AnyNull(count, values))
            return sqlite3_result_null(context);
        SetResult(context, HostOf(context)->sqlObjectName(sqlite3_value_int64(values[0])));
    });
}

// The divisor of '/' and '%' as it is, unless it is zero: the server fails where SQLite would
// give NULL.
void Divisor(sqlite3_context* context, int, sqlite3_value** values) {
    // sqlite3_value_numeric_type applies numeric affinity, so text such as '0' also counts as
    // zero. Any other value passes through unchanged, so the call can wrap a divisor expression.
    sqlite3_value* value = values[0];
    const int type = sqlite3_value_numeric_type(value);
    if ((type == SQLITE_INTEGER && sqlite3_value_int64(value) == 0) ||
        (type == SQLITE_FLOAT && sqlite3_value_double(value) == 0.0))
        return sqlite3_result_error(context, "Divide by zero error encountered.", -1);
    sqlite3_result_value(context, value);
}

// A default the sandbox cannot evaluate stands in the data table's column as a call of this
// function with the refusal: an INSERT that leaves the column out fails with it, and no row is
// written. Not deterministic, so SQLite never evaluates it ahead of a row that needs it.
void Unsupported(sqlite3_context* context, int, sqlite3_value** values) {
    // The only argument is the refusal message, which becomes the error.
    sqlite3_result_error(context, reinterpret_cast<const char*>(sqlite3_value_text(values[0])), -1);
}

} // namespace

// The host pointer becomes user data for every function in the table, so it must stay valid for as
// long as those functions can run on this connection.
void RegisterSqlFunctions(sqlite3* db, SqlFunctionHost* host) {
    using Fn = void (*)(sqlite3_context*, int, sqlite3_value**);
    // A name listed twice with different argument counts gives SQLite two overloads that share one
    // body.
    const struct {
        const char* name;
        int arguments;
        Fn function;
        bool deterministic;
    } functions[] = {
        {"tsql_convert", 2, Convert, true},   {"tsql_convert", 3, Convert, true},
        {"dateadd", 3, DateAddFn, true},      {"datediff", 3, DateDiffFn, true},
        {"datepart", 2, DatePartFn, true},    {"datename", 2, DateNameFn, true},
        {"charindex", 2, CharIndex, true},    {"charindex", 3, CharIndex, true},
        {"datalength", 2, DataLength, true},  {"newid", 0, NewId, false},
        {"user_name", 0, UserName, false},    {"user_name", 1, UserName, false},
        {"suser_sname", 0, LoginName, false}, {"suser_sname", 1, LoginName, false},
        {"object_id", 1, ObjectId, false},    {"object_name", 1, ObjectName, false},
        {"tsql_divisor", 1, Divisor, true},   {"tsql_unsupported", 1, Unsupported, false},
    };
    // Column defaults in the data tables' schema call these functions: none has side effects,
    // so they are innocuous and may run from the schema however the connection trusts it.
    const int flags = SQLITE_UTF8 | SQLITE_INNOCUOUS;
    // Only its address matters, as a non-null marker that is static so it outlives this call.
    // tsql_right gets nullptr, which LeftRight reads as RIGHT.
    static int leftMark = 0; // LEFT and RIGHT share a body, told apart by their data
    sqlite3_create_function(db, "tsql_left", 2, flags | SQLITE_DETERMINISTIC, &leftMark, LeftRight,
                            nullptr, nullptr);
    sqlite3_create_function(db, "tsql_right", 2, flags | SQLITE_DETERMINISTIC, nullptr, LeftRight,
                            nullptr, nullptr);
    for (const auto& f : functions)
        sqlite3_create_function(db, f.name, f.arguments,
                                flags | (f.deterministic ? SQLITE_DETERMINISTIC : 0), host,
                                f.function, nullptr, nullptr);
    // Other function groups are then added to the same connection.
    RegisterSqlMathFunctions(db);
    RegisterSqlTextFunctions(db);
    RegisterSqlFormatFunctions(db);
}

} // namespace vorn::sandbox
