#include "server/export/FieldText.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <charconv>
#include <cmath>

namespace vorn {

namespace {

// Writes `digits` decimal digits of `value` (zero-padded) at out; returns the end.
char* PutDigits(char* out, int value, int digits) {
    for (int i = digits - 1; i >= 0; --i) {
        out[i] = char('0' + value % 10);
        value /= 10;
    }
    return out + digits;
}

char* PutDate(char* out, const QDate& date) {
    out = PutDigits(out, date.year(), 4);
    *out++ = '-';
    out = PutDigits(out, date.month(), 2);
    *out++ = '-';
    return PutDigits(out, date.day(), 2);
}

char* PutTime(char* out, const QTime& time) {
    out = PutDigits(out, time.hour(), 2);
    *out++ = ':';
    out = PutDigits(out, time.minute(), 2);
    *out++ = ':';
    out = PutDigits(out, time.second(), 2);
    *out++ = '.';
    return PutDigits(out, time.msec(), 3);
}

bool PlainYear(const QDate& date) {
    return date.isValid() && date.year() >= 1000 && date.year() <= 9999;
}

} // namespace

bool FastFieldText(const QVariant& value, char* out, qsizetype& size) {
    char* const start = out;
    switch (value.typeId()) {
    case QMetaType::Bool:
        *out++ = value.toBool() ? '1' : '0';
        break;
    case QMetaType::Int:
        out =
            std::to_chars(out, out + FastFieldTextRoom, *static_cast<const int*>(value.constData()))
                .ptr;
        break;
    case QMetaType::LongLong:
        out = std::to_chars(out, out + FastFieldTextRoom,
                            *static_cast<const qlonglong*>(value.constData()))
                  .ptr;
        break;
    case QMetaType::Double: {
        // Qt rounds a tie at the fifteenth digit away from zero where printf's %.15g rounds it
        // to even, and writes -0 as 0. A number whose shortest exact form has at most fifteen
        // digits has no such tie: printf's form is then Qt's. Others take the general way.
        const double number = *static_cast<const double*>(value.constData());
        if (!std::isfinite(number))
            return false;
        if (number == 0) {
            *out++ = '0';
            break;
        }
        char shortest[FastFieldTextRoom];
        const char* end = std::to_chars(shortest, shortest + sizeof shortest, number,
                                        std::chars_format::scientific)
                              .ptr;
        int digits = 0;
        for (const char* c = shortest; c < end && *c != 'e'; ++c)
            digits += *c >= '0' && *c <= '9';
        if (digits > 15)
            return false;
        out =
            std::to_chars(out, out + FastFieldTextRoom, number, std::chars_format::general, 15).ptr;
        break;
    }
    case QMetaType::QDateTime: {
        const QDateTime dateTime = value.toDateTime();
        if (!dateTime.isValid() || !PlainYear(dateTime.date()))
            return false;
        out = PutDate(out, dateTime.date());
        *out++ = ' ';
        out = PutTime(out, dateTime.time());
        break;
    }
    case QMetaType::QDate: {
        const QDate date = value.toDate();
        if (!PlainYear(date))
            return false;
        out = PutDate(out, date);
        break;
    }
    case QMetaType::QTime: {
        const QTime time = value.toTime();
        if (!time.isValid())
            return false;
        out = PutTime(out, time);
        break;
    }
    default:
        return false;
    }
    size = out - start;
    return true;
}

QByteArray FieldText(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QByteArrayLiteral("1") : QByteArrayLiteral("0");
    case QMetaType::Int:
        return QByteArray::number(value.toInt());
    case QMetaType::LongLong:
        return QByteArray::number(value.toLongLong());
    case QMetaType::Double:
        return QByteArray::number(value.toDouble(), 'g', 15);
    case QMetaType::QByteArray:
        return value.toByteArray().toHex().toUpper();
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toUtf8();
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss.zzz")).toUtf8();
    default:
        return value.toString().toUtf8();
    }
}

} // namespace vorn
