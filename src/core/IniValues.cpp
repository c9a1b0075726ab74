/*
 * Converts settings-file value text to and from integers, floats and date-times. Every parser
 * returns nullopt instead of a partial or defaulted value, so each caller picks its own fallback.
 * Integers lose one sign and one radix prefix before conversion, floats try the C locale before
 * the system one, and date-times become fractional days counted from 30 December 1899.
 */
#include "core/IniValues.h"

#include <QLocale>
#include <cmath>

namespace vorn {

std::optional<qint32> ParseIniInteger(const QString& text) {
    bool ok = false;
    QString digits = text;
    bool negative = false;
    if (digits.startsWith(QLatin1Char('-'))) {
        negative = true;
        digits.remove(0, 1);
    } else if (digits.startsWith(QLatin1Char('+'))) {
        digits.remove(0, 1);
    }
    int base = 10;
    if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        digits.remove(0, 2);
    } else if (digits.startsWith(QLatin1Char('$'))) {
        base = 16;
        digits.remove(0, 1);
    }
    // The conversions below would skip blanks; the stored form has none.
    if (digits.isEmpty() || !digits.front().isLetterOrNumber() || digits.back().isSpace())
        return std::nullopt;
    if (base == 16) {
        const quint32 value = digits.toUInt(&ok, 16);
        if (!ok)
            return std::nullopt;
        // Hex keeps all 32 bits, so "$FF000005" reads as 0xFF000005 and becomes -16777211.
        const auto bits = static_cast<qint32>(value);
        return negative ? -bits : bits;
    }
    const qint64 value = digits.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    // Decimal text is read as 64 bits so that the range test sees the sign: "-2147483648" passes
    // and "2147483648" is rejected.
    const qint64 signedValue = negative ? -value : value;
    if (signedValue < std::numeric_limits<qint32>::min() ||
        signedValue > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return static_cast<qint32>(signedValue);
}

QString FormatIniFloat(double value) {
    // QString::number always writes '.', whatever the locale, which the C-locale reader in
    // ParseIniFloat accepts first.
    return QString::number(value, 'g', 15);
}

std::optional<double> ParseIniFloat(const QString& text) {
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double c = QLocale::c().toDouble(text, &ok);
    if (ok)
        return c;
    const double local = QLocale::system().toDouble(text, &ok);
    if (ok)
        return local;
    return std::nullopt;
}

namespace {
const QDate kDayZero(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;
} // namespace

double DateTimeToDays(const QDateTime& moment) {
    const double days = static_cast<double>(kDayZero.daysTo(moment.date()));
    const double fraction = moment.time().msecsSinceStartOfDay() / kMsPerDay;
    // Before day zero the fraction still counts forward from midnight, as the format has it.
    return days < 0 ? days - fraction : days + fraction;
}

QDateTime DaysToDateTime(double days) {
    // trunc rounds towards zero and the fraction is taken as absolute, which undoes
    // DateTimeToDays: -1.25 gives day -1 (29 December 1899) at 06:00.
    const double whole = std::trunc(days);
    const double fraction = std::fabs(days - whole);
    const QDate date = kDayZero.addDays(static_cast<qint64>(whole));
    const auto ms = static_cast<int>(std::llround(fraction * kMsPerDay));
    // Rounding can reach 86400000 ms for a value just below the next whole day; the clamp keeps it
    // on the same date at 23:59:59.999.
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(std::min(ms, 86399999)));
}

} // namespace vorn
