#include "widgets/CellValues.h"

#include <QDateTime>
#include <QLocale>

namespace vorn {

namespace {

enum class ValueClass { Null, Integer, Unsigned, Real, DateTime, Date, Time, Text };

ValueClass Classify(const QVariant& value) {
    if (IsNullValue(value))
        return ValueClass::Null;
    switch (value.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return ValueClass::Integer;
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return ValueClass::Unsigned;
    case QMetaType::Float:
    case QMetaType::Double:
        return ValueClass::Real;
    case QMetaType::QDateTime:
        return ValueClass::DateTime;
    case QMetaType::QDate:
        return ValueClass::Date;
    case QMetaType::QTime:
        return ValueClass::Time;
    default:
        return ValueClass::Text;
    }
}

bool IsNumber(ValueClass c) {
    return c == ValueClass::Integer || c == ValueClass::Unsigned || c == ValueClass::Real;
}

template <typename T> int Order(const T& left, const T& right) {
    return left < right ? -1 : (right < left ? 1 : 0);
}

QDateTime AsDateTime(const QVariant& value, ValueClass c) {
    if (c == ValueClass::Date)
        return value.toDate().startOfDay();
    return value.toDateTime();
}

} // namespace

bool IsNullValue(const QVariant& value) {
    return !value.isValid() || value.isNull();
}

int CompareCellValues(const QVariant& left, const QVariant& right) {
    const ValueClass l = Classify(left);
    const ValueClass r = Classify(right);
    if (l == ValueClass::Null || r == ValueClass::Null)
        return Order(l != ValueClass::Null, r != ValueClass::Null);
    if (IsNumber(l) && IsNumber(r)) {
        if (l == ValueClass::Integer && r == ValueClass::Integer)
            return Order(left.toLongLong(), right.toLongLong());
        if (l == ValueClass::Unsigned && r == ValueClass::Unsigned)
            return Order(left.toULongLong(), right.toULongLong());
        return Order(left.toDouble(), right.toDouble());
    }
    const bool leftDated = l == ValueClass::DateTime || l == ValueClass::Date;
    const bool rightDated = r == ValueClass::DateTime || r == ValueClass::Date;
    if (leftDated && rightDated)
        return Order(AsDateTime(left, l), AsDateTime(right, r));
    if (l == ValueClass::Time && r == ValueClass::Time)
        return Order(left.toTime(), right.toTime());
    const QString leftText = left.toString();
    const QString rightText = right.toString();
    const int folded = leftText.compare(rightText, Qt::CaseInsensitive);
    return folded != 0 ? folded : leftText.compare(rightText, Qt::CaseSensitive);
}

QString FormatCellValue(const QVariant& value) {
    switch (Classify(value)) {
    case ValueClass::Null:
        return {};
    case ValueClass::DateTime:
        return QLocale().toString(value.toDateTime(), QLocale::ShortFormat);
    case ValueClass::Date:
        return QLocale().toString(value.toDate(), QLocale::ShortFormat);
    case ValueClass::Time:
        return QLocale().toString(value.toTime(), QLocale::LongFormat);
    case ValueClass::Real:
        return QString::number(value.toDouble(), 'g', 15);
    default:
        break;
    }
    if (value.metaType().id() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (value.metaType().id() == QMetaType::QByteArray)
        return QStringLiteral("0x") + QString::fromLatin1(value.toByteArray().toHex().toUpper());
    return value.toString();
}

} // namespace vorn
