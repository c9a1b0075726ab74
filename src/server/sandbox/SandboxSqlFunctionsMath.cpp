// The mathematical functions and integer aggregates with the server's results: an integer in,
// an integer out (ROUND, CEILING, POWER, AVG, ...), natural LOG, and the server's errors.
#include "server/sandbox/SandboxSqlFunctionUtil.h"

#include "server/sandbox/SandboxSqlFunctions.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QSysInfo>
#include <QTimeZone>
#include <climits>
#include <cmath>

namespace vorn::sandbox {

namespace {

using namespace fn;

bool IsInteger(sqlite3_value* value) {
    // Numeric affinity applies, so integer-looking text counts as an integer, as in FORMAT.
    return sqlite3_value_numeric_type(value) == SQLITE_INTEGER;
}

// 10 to the power n, for integers.
qint64 Power10(qint64 n) {
    qint64 p = 1;
    // Multiplication stops before overflow, so any n above 18 yields 10^18. Round returns early
    // for those lengths before calling.
    for (qint64 i = 0; i < n && p <= LLONG_MAX / 10; ++i)
        p *= 10;
    return p;
}

// ROUND(value, length [, truncate]): at `length` digits after the point (before it when
// negative), half away from zero, or cut off when `truncate` is not 0.
void Round(sqlite3_context* context, int count, sqlite3_value** values) {
    // Only the value and the length are checked for NULL. A NULL third argument rounds rather than
    // truncates.
    if (AnyNull(2, values))
        return sqlite3_result_null(context);
    const qint64 length = sqlite3_value_int64(values[1]);
    const bool truncate = count > 2 && sqlite3_value_type(values[2]) != SQLITE_NULL &&
                          sqlite3_value_int64(values[2]) != 0;
    if (IsInteger(values[0])) {
        const qint64 value = sqlite3_value_int64(values[0]);
        // An integer has no digits after the point, so a length of 0 or more leaves it unchanged.
        // Past 18 digits before the point, the result is 0.
        if (length >= 0)
            return sqlite3_result_int64(context, value);
        if (-length > 18)
            return sqlite3_result_int64(context, 0);
        const qint64 p = Power10(-length);
        const qint64 magnitude = value < 0 ? -value : value;
        qint64 kept = magnitude / p;
        // ROUND(1250, -2): p = 100, kept = 12, and the remainder 50 doubled reaches 100, so kept
        // becomes 13 and the result is 1300. With truncate set, ROUND(-1250, -2, 1) gives -1200.
        if (!truncate && (magnitude % p) * 2 >= p)
            ++kept;
        return sqlite3_result_int64(context, (value < 0 ? -kept : kept) * p);
    }
    const double value = sqlite3_value_double(values[0]);
    const double scale = std::pow(10.0, double(length));
    const double scaled = value * scale;
    // A float is scaled by 10^length, which is a fraction when length is negative, then rounded or
    // truncated and scaled back. ROUND(2.567, 1) gives 25.67, then 26, then 2.6.
    const double result = (truncate ? std::trunc(scaled) : std::round(scaled)) / scale;
    // A decimal keeps its type: `digits` before the point at most (the rewrite passes them).
    if (count > 4 && std::fabs(result) >= std::pow(10.0, double(sqlite3_value_int64(values[3])))) {
        const QByteArray message = QStringLiteral("Arithmetic overflow error converting "
                                                  "expression to data type %1.")
                                       .arg(Text(values[4]))
                                       .toUtf8();
        return sqlite3_result_error(context, message.constData(), int(message.size()));
    }
    sqlite3_result_double(context, result);
}

// CEILING, FLOOR and SIGN keep an integer an integer.
template <double (*F)(double)> void KeepsInteger(sqlite3_context* context, int, sqlite3_value** v) {
    if (sqlite3_value_type(v[0]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    if (IsInteger(v[0]))
        return sqlite3_result_int64(context, qint64(F(double(sqlite3_value_int64(v[0])))));
    sqlite3_result_double(context, F(sqlite3_value_double(v[0])));
}

double Sign(double x) {
    return x > 0 ? 1 : x < 0 ? -1 : 0;
}

// POWER(x, y) has the type of x: POWER(2, -1) is 0.
void Power(sqlite3_context* context, int, sqlite3_value** values) {
    Guard(context, [&] {
        if (AnyNull(2, values))
            return sqlite3_result_null(context);
        // The power is computed in doubles. Any infinity or NaN, such as POWER(0, -1), fails as a
        // floating-point error.
        const double result =
            std::pow(sqlite3_value_double(values[0]), sqlite3_value_double(values[1]));
        if (!std::isfinite(result))
            FailFloatingPoint();
        if (IsInteger(values[0])) {
            // The limit for an integer base is the server's int, not bigint: POWER(2, 31) is
            // 2147483648, which is above INT_MAX, and fails. A fraction is truncated toward zero,
            // so POWER(2, -1) is 0.
            if (std::fabs(result) > double(INT_MAX))
                Fail(QStringLiteral("Arithmetic overflow error converting expression to data "
                                    "type int."));
            return sqlite3_result_int64(context, qint64(std::trunc(result)));
        }
        sqlite3_result_double(context, result);
    });
}

// The functions of a float that fail where the result is not a number.
template <double (*F)(double)> void OfFloat(sqlite3_context* context, int, sqlite3_value** v) {
    Guard(context, [&] {
        if (sqlite3_value_type(v[0]) == SQLITE_NULL)
            return sqlite3_result_null(context);
        const double result = F(sqlite3_value_double(v[0]));
        // Out-of-domain inputs fail here because the helpers below return NAN for them: SQRT(-1),
        // LOG10(0) and ASIN(2) all do. COT(0) divides by zero into an infinity, which fails too.
        if (!std::isfinite(result))
            FailFloatingPoint();
        sqlite3_result_double(context, result);
    });
}

double Square(double x) {
    return x * x;
}
double Cot(double x) {
    return 1.0 / std::tan(x);
}
double Sqrt(double x) {
    return x < 0 ? NAN : std::sqrt(x);
}
double Ln(double x) {
    // Zero and negative input return NAN, so both Log and OfFloat<Log10> fail on them through
    // their finiteness checks.
    return x <= 0 ? NAN : std::log(x);
}
double Log10(double x) {
    return x <= 0 ? NAN : std::log10(x);
}
double Asin(double x) {
    return std::fabs(x) > 1 ? NAN : std::asin(x);
}
double Acos(double x) {
    return std::fabs(x) > 1 ? NAN : std::acos(x);
}
double Sin(double x) {
    return std::sin(x);
}
double Cos(double x) {
    return std::cos(x);
}
double Tan(double x) {
    return std::tan(x);
}
double Atan(double x) {
    return std::atan(x);
}
double Exp(double x) {
    return std::exp(x);
}

// LOG(x) is the natural logarithm; LOG(x, base) the logarithm to that base.
void Log(sqlite3_context* context, int count, sqlite3_value** values) {
    Guard(context, [&] {
        if (AnyNull(count, values))
            return sqlite3_result_null(context);
        // With a base, the result is ln x / ln base, so LOG(8, 2) is 3 up to rounding. A base of 1
        // divides by ln 1 = 0 into an infinity, and a base of 0 or less gives NaN; both fail
        // below.
        double result = Ln(sqlite3_value_double(values[0]));
        if (count > 1)
            result /= Ln(sqlite3_value_double(values[1]));
        if (!std::isfinite(result))
            FailFloatingPoint();
        sqlite3_result_double(context, result);
    });
}

void Atn2(sqlite3_context* context, int, sqlite3_value** values) {
    // No Guard is needed here because nothing fails: atan2 is defined for every pair, including
    // (0, 0).
    if (AnyNull(2, values))
        return sqlite3_result_null(context);
    sqlite3_result_double(
        context, std::atan2(sqlite3_value_double(values[0]), sqlite3_value_double(values[1])));
}

// DEGREES and RADIANS have the type of their argument: RADIANS(180) is 3.
template <bool ToDegrees> void Angle(sqlite3_context* context, int, sqlite3_value** v) {
    if (sqlite3_value_type(v[0]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    const double factor = ToDegrees ? 180.0 / M_PI : M_PI / 180.0;
    const double result = sqlite3_value_double(v[0]) * factor;
    // An integer argument gives an integer truncated toward zero: DEGREES(1) is 57 and
    // RADIANS(180) is 3.
    if (IsInteger(v[0]))
        return sqlite3_result_int64(context, qint64(std::trunc(result)));
    sqlite3_result_double(context, result);
}

void Pi(sqlite3_context* context, int, sqlite3_value**) {
    sqlite3_result_double(context, M_PI);
}

void Rand(sqlite3_context* context, int, sqlite3_value**) {
    // The result is uniform in [0, 1) and comes from Qt's shared global generator.
    sqlite3_result_double(context, QRandomGenerator::global()->generateDouble());
}

// AVG and SUM of integers: integers, failing where the server's int overflows.
struct IntSum {
    // The running sum and the count cover the non-NULL rows only. Once overflow is set, it stays
    // set for the whole group.
    qint64 sum = 0;
    qint64 count = 0;
    bool overflow = false;
};

template <bool IntRange> void SumStep(sqlite3_context* context, int, sqlite3_value** values) {
    // SQLite zeroes this memory on the first call and does not construct IntSum. The zero bytes
    // match the member defaults: sum 0, count 0, no overflow. A null pointer means the allocation
    // failed, and the row is skipped.
    auto* state = static_cast<IntSum*>(sqlite3_aggregate_context(context, sizeof(IntSum)));
    if (!state || sqlite3_value_type(values[0]) == SQLITE_NULL)
        return;
    qint64 next = 0;
    // __builtin_add_overflow reports a bigint wrap and still stores the wrapped sum, so only the
    // flag tells that the total is wrong.
    if (__builtin_add_overflow(state->sum, sqlite3_value_int64(values[0]), &next))
        state->overflow = true;
    state->sum = next;
    ++state->count;
    // For int, every running sum is checked, not just the final one. Rows 2147483647, 1 and -1
    // fail at the second row, even though the total is back in range.
    if (IntRange && (next > INT_MAX || next < INT_MIN))
        state->overflow = true;
}

template <bool IntRange> bool Overflowed(sqlite3_context* context, const IntSum* state) {
    if (!state->overflow)
        return false;
    // A length of -1 tells SQLite the message ends at its NUL.
    sqlite3_result_error(context,
                         IntRange ? "Arithmetic overflow error converting expression to data "
                                    "type int."
                                  : "Arithmetic overflow error converting expression to data "
                                    "type bigint.",
                         -1);
    return true;
}

template <bool IntRange> void AvgFinal(sqlite3_context* context) {
    // Passing 0 returns null when no row ever reached the step, so an empty group gives NULL. A
    // count of 0 means every row was NULL, which also gives NULL.
    auto* state = static_cast<IntSum*>(sqlite3_aggregate_context(context, 0));
    if (!state || state->count == 0)
        return sqlite3_result_null(context);
    if (!Overflowed<IntRange>(context, state))
        sqlite3_result_int64(context, state->sum / state->count); // truncated, as the server's
}

void SumFinal(sqlite3_context* context) {
    // Only the int-range step feeds this final callback, since tsql_sum_int is the one sum
    // registered.
    auto* state = static_cast<IntSum*>(sqlite3_aggregate_context(context, 0));
    if (!state || state->count == 0)
        return sqlite3_result_null(context);
    if (!Overflowed<true>(context, state))
        sqlite3_result_int64(context, state->sum);
}

// datetime + n and datetime - n: n days (a fraction of a day in hours, minutes, ...) later
// or earlier.
void AddDays(sqlite3_context* context, sqlite3_value* date, sqlite3_value* days, double sign) {
    Guard(context, [&] {
        if (sqlite3_value_type(date) == SQLITE_NULL || sqlite3_value_type(days) == SQLITE_NULL)
            return sqlite3_result_null(context);
        // The date is put in the converter's datetime text and parsed as UTC from its first 23
        // characters, as in FORMAT. Text that does not parse to a valid QDateTime is refused.
        const QString text =
            ConvertSqlValue(QStringLiteral("datetime"), Text(date)).toString().left(23);
        QDateTime value = QDateTime(QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd")),
                                    QTime::fromString(text.mid(11), QStringLiteral("HH:mm:ss.zzz")),
                                    QTimeZone::utc());
        if (!value.isValid())
            Fail(QStringLiteral("The sandbox server does not support this datetime arithmetic."));
        // The days become milliseconds rounded to the nearest one: 1.5 days is 129600000 ms, which
        // is 1 day and 12 hours.
        value = value.addMSecs(std::llround(sign * sqlite3_value_double(days) * 86400000.0));
        // Years 1753 to 9999 are the datetime range. A result outside them fails as an overflow.
        if (value.date().year() < 1753 || value.date().year() > 9999)
            Fail(QStringLiteral("Arithmetic overflow error converting expression to data type "
                                "datetime."));
        ResultText(context, value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
    });
}

template <int Sign> void DateDays(sqlite3_context* context, int, sqlite3_value** values) {
    // The date is the operand SQLite keeps as text; the rewrite writes them in the order given.
    const bool dateFirst = sqlite3_value_type(values[0]) == SQLITE_TEXT ||
                           sqlite3_value_type(values[1]) != SQLITE_TEXT;
    AddDays(context, dateFirst ? values[0] : values[1], dateFirst ? values[1] : values[0], Sign);
}

// '+' between a string and a value whose type the statement does not show: two strings
// concatenate; a string and a number add, the string converted to the number's type first.
void Plus(sqlite3_context* context, int, sqlite3_value** values) {
    Guard(context, [&] {
        if (AnyNull(2, values))
            return sqlite3_result_null(context);
        const int a = sqlite3_value_type(values[0]);
        const int b = sqlite3_value_type(values[1]);
        // Blobs count as strings here and are concatenated through Text.
        if ((a == SQLITE_TEXT || a == SQLITE_BLOB) && (b == SQLITE_TEXT || b == SQLITE_BLOB))
            return ResultText(context, Text(values[0]) + Text(values[1]));
        // Text is converted with the server's int or float conversion. So '12' + 3 is 15, and
        // 'abc' + 3 fails with the converter's message. Values that are not text are read directly
        // in the chosen type.
        const auto number = [&](sqlite3_value* value, bool asFloat) -> QVariant {
            if (sqlite3_value_type(value) != SQLITE_TEXT)
                return asFloat ? QVariant(sqlite3_value_double(value))
                               : QVariant(qint64(sqlite3_value_int64(value)));
            return ConvertSqlValue(asFloat ? QStringLiteral("float") : QStringLiteral("int"),
                                   Text(value));
        };
        // Float wins if either operand is stored as a float; otherwise both sides are added as
        // 64-bit integers.
        const bool asFloat = a == SQLITE_FLOAT || b == SQLITE_FLOAT;
        const QVariant x = number(values[0], asFloat);
        const QVariant y = number(values[1], asFloat);
        if (asFloat)
            return sqlite3_result_double(context, x.toDouble() + y.toDouble());
        sqlite3_result_int64(context, x.toLongLong() + y.toLongLong());
    });
}

void GetUtcDate(sqlite3_context* context, int, sqlite3_value**) {
    // The text has the same "yyyy-MM-dd HH:mm:ss.zzz" shape that the datetime arithmetic above
    // parses.
    ResultText(context,
               QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
}

void HostName(sqlite3_context* context, int, sqlite3_value**) {
    ResultText(context, QSysInfo::machineHostName()); // the client is this machine
}

// TRY_CAST and TRY_CONVERT: NULL where the value does not convert; a conversion the sandbox
// cannot make is still refused.
void TryConvert(sqlite3_context* context, int count, sqlite3_value** values) {
    Guard(context, [&] {
        // A NULL or missing style becomes -1, the same default ConvertSqlValue takes.
        const int style = count > 2 && sqlite3_value_type(values[2]) != SQLITE_NULL
                              ? sqlite3_value_int(values[2])
                              : -1;
        QVariant value;
        // Each SQLite storage class maps to the QVariant type ConvertSqlValue expects. A NULL
        // stays an invalid QVariant.
        switch (sqlite3_value_type(values[1])) {
        case SQLITE_INTEGER:
            value = qint64(sqlite3_value_int64(values[1]));
            break;
        case SQLITE_FLOAT:
            value = sqlite3_value_double(values[1]);
            break;
        case SQLITE_NULL:
            break;
        case SQLITE_BLOB:
            value = QByteArray(static_cast<const char*>(sqlite3_value_blob(values[1])),
                               sqlite3_value_bytes(values[1]));
            break;
        default:
            value = Text(values[1]);
        }
        QVariant result;
        try {
            result = ConvertSqlValue(Text(values[0]), value, style);
        } catch (const std::exception& e) {
            // Messages starting with "The sandbox server" are refusals of a conversion the sandbox
            // cannot make. They are rethrown so Guard reports them. Any other failure means the
            // value does not convert, which gives NULL.
            if (QString::fromUtf8(e.what()).startsWith(QLatin1String("The sandbox server")))
                throw;
            return sqlite3_result_null(context);
        }
        switch (result.typeId()) {
        case QMetaType::LongLong:
            return sqlite3_result_int64(context, result.toLongLong());
        case QMetaType::Double:
            return sqlite3_result_double(context, result.toDouble());
        case QMetaType::UnknownType:
            return sqlite3_result_null(context);
        case QMetaType::QByteArray: {
            const QByteArray bytes = result.toByteArray();
            // SQLITE_TRANSIENT makes SQLite copy the bytes before the local QByteArray is
            // destroyed.
            return sqlite3_result_blob(context, bytes.constData(), int(bytes.size()),
                                       SQLITE_TRANSIENT);
        }
        default:
            ResultText(context, result.toString());
        }
    });
}

} // namespace

void RegisterSqlMathFunctions(sqlite3* db) {
    // ROUND is registered with 2, 3 and 5 arguments. The five-argument form carries the digit
    // limit and the type name for the decimal overflow check.
    Register(db, "tsql_round", 2, Round);
    Register(db, "tsql_round", 3, Round);
    Register(db, "tsql_round", 5, Round);
    Register(db, "tsql_ceiling", 1, KeepsInteger<std::ceil>);
    Register(db, "tsql_floor", 1, KeepsInteger<std::floor>);
    Register(db, "tsql_sign", 1, KeepsInteger<Sign>);
    Register(db, "tsql_power", 2, Power);
    Register(db, "tsql_sqrt", 1, OfFloat<Sqrt>);
    Register(db, "tsql_square", 1, OfFloat<Square>);
    Register(db, "tsql_exp", 1, OfFloat<Exp>);
    Register(db, "tsql_log", 1, Log);
    Register(db, "tsql_log", 2, Log);
    Register(db, "tsql_log10", 1, OfFloat<Log10>);
    Register(db, "tsql_sin", 1, OfFloat<Sin>);
    Register(db, "tsql_cos", 1, OfFloat<Cos>);
    Register(db, "tsql_tan", 1, OfFloat<Tan>);
    Register(db, "tsql_cot", 1, OfFloat<Cot>);
    Register(db, "tsql_asin", 1, OfFloat<Asin>);
    Register(db, "tsql_acos", 1, OfFloat<Acos>);
    Register(db, "tsql_atan", 1, OfFloat<Atan>);
    Register(db, "tsql_atn2", 2, Atn2);
    Register(db, "tsql_degrees", 1, Angle<true>);
    Register(db, "tsql_radians", 1, Angle<false>);
    Register(db, "tsql_pi", 0, Pi);
    Register(db, "tsql_rand", 0, Rand, false);
    Register(db, "tsql_add_days", 2, DateDays<1>);
    Register(db, "tsql_sub_days", 2, DateDays<-1>);
    Register(db, "tsql_plus", 2, Plus);
    Register(db, "tsql_getutcdate", 0, GetUtcDate, false);
    Register(db, "tsql_host_name", 0, HostName, false);
    Register(db, "tsql_try_convert", 2, TryConvert);
    Register(db, "tsql_try_convert", 3, TryConvert);
    // The aggregates are created with sqlite3_create_function directly, passing step and final
    // callbacks. These flags mark them UTF-8, deterministic and innocuous.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    sqlite3_create_function(db, "tsql_avg_int", 1, flags, nullptr, nullptr, SumStep<true>,
                            AvgFinal<true>);
    sqlite3_create_function(db, "tsql_avg_bigint", 1, flags, nullptr, nullptr, SumStep<false>,
                            AvgFinal<false>);
    sqlite3_create_function(db, "tsql_sum_int", 1, flags, nullptr, nullptr, SumStep<true>,
                            SumFinal);
}

} // namespace vorn::sandbox
