#include "widgets/CellStore.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>
#include <cstring>

namespace vorn {

namespace {

// Text cells hold their offset in the block's buffer above these bits and their length in them.
constexpr int LengthBits = 24;
constexpr quint64 LengthMask = (quint64(1) << LengthBits) - 1;

} // namespace

void CellStore::store(Block& block, size_t cell, const QVariant& value) {
    Kind kind = Other;
    quint64 bits = 0;
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        kind = Null;
        break;
    case QMetaType::Int:
        kind = value.isNull() ? Null : Int;
        bits = quint64(qint64(value.toInt()));
        break;
    case QMetaType::LongLong:
        kind = value.isNull() ? Null : LongLong;
        bits = quint64(value.toLongLong());
        break;
    case QMetaType::Double: {
        kind = value.isNull() ? Null : Double;
        const double d = value.toDouble();
        std::memcpy(&bits, &d, sizeof d);
        break;
    }
    case QMetaType::Bool:
        kind = value.isNull() ? Null : Bool;
        bits = value.toBool() ? 1 : 0;
        break;
    case QMetaType::QString: {
        const QString text = value.toString();
        if (value.isNull()) {
            kind = Null;
        } else if (quint64(text.size()) <= LengthMask) {
            kind = Text;
            bits = (quint64(block.text.size()) << LengthBits) | quint64(text.size());
            block.text.append(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
        }
        break;
    }
    case QMetaType::QDate: {
        const QDate date = value.toDate();
        if (date.isValid()) {
            kind = Date;
            bits = quint64(date.toJulianDay());
        }
        break;
    }
    case QMetaType::QTime: {
        const QTime time = value.toTime();
        if (time.isValid()) {
            kind = Time;
            bits = quint64(time.msecsSinceStartOfDay());
        }
        break;
    }
    case QMetaType::QDateTime: {
        const QDateTime dateTime = value.toDateTime();
        const qint64 day = dateTime.date().toJulianDay();
        // Local date-times (what the sessions give) keep their date and time of day; any other
        // time spec, or a day outside 32 bits, stays a QVariant.
        if (dateTime.isValid() && dateTime.timeSpec() == Qt::LocalTime && day >= 0 &&
            day <= 0xFFFFFFFFLL) {
            kind = DateTime;
            bits = (quint64(day) << 32) | quint64(dateTime.time().msecsSinceStartOfDay());
        }
        break;
    }
    default:
        break;
    }
    if (kind == Other) {
        bits = quint64(block.others.size());
        block.others.append(value);
    }
    block.kinds[cell] = kind;
    block.bits[cell] = bits;
}

void CellStore::append(const QVariantList& row) {
    if (m_rows % BlockRows == 0) {
        if (!m_blocks.empty()) {
            Block& full = m_blocks.back();
            full.text.shrink_to_fit();
            full.others.squeeze();
        }
        m_blocks.emplace_back();
        // The first block grows with its rows, so a small result stays small.
        const size_t cells = size_t(m_width) * (m_rows == 0 ? 0 : BlockRows);
        m_blocks.back().kinds.reserve(cells);
        m_blocks.back().bits.reserve(cells);
    }
    Block& block = m_blocks.back();
    const size_t first = block.kinds.size();
    block.kinds.resize(first + size_t(m_width));
    block.bits.resize(first + size_t(m_width));
    for (qsizetype column = 0; column < m_width; ++column)
        store(block, first + size_t(column), column < row.size() ? row.at(column) : QVariant());
    ++m_rows;
}

QVariant CellStore::value(int row, qsizetype column) const {
    const Block& block = m_blocks[size_t(row / BlockRows)];
    const size_t cell = size_t(row % BlockRows) * size_t(m_width) + size_t(column);
    const quint64 bits = block.bits[cell];
    switch (block.kinds[cell]) {
    case Int:
        return int(qint64(bits));
    case LongLong:
        return qint64(bits);
    case Double: {
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    case Bool:
        return bits != 0;
    case Text:
        // An empty text is not NULL.
        if ((bits & LengthMask) == 0)
            return QStringLiteral("");
        return QString::fromUtf16(block.text.data() + (bits >> LengthBits),
                                  qsizetype(bits & LengthMask));
    case Date:
        return QDate::fromJulianDay(qint64(bits));
    case Time:
        return QTime::fromMSecsSinceStartOfDay(int(bits));
    case DateTime:
        return QDateTime(QDate::fromJulianDay(qint64(bits >> 32)),
                         QTime::fromMSecsSinceStartOfDay(int(bits & 0xFFFFFFFFu)));
    case Other:
        return block.others.at(qsizetype(bits));
    default:
        return {};
    }
}

void CellStore::set(int row, qsizetype column, const QVariant& value) {
    // A changed text goes to the end of its block's buffer; the old characters stay unused.
    Block& block = m_blocks[size_t(row / BlockRows)];
    store(block, size_t(row % BlockRows) * size_t(m_width) + size_t(column), value);
}

void CellStore::reorder(const QList<int>& order) {
    CellStore sorted(m_width);
    QVariantList row;
    for (const int from : order) {
        row.clear();
        for (qsizetype column = 0; column < m_width; ++column)
            row.append(value(from, column));
        sorted.append(row);
    }
    *this = std::move(sorted);
}

} // namespace vorn
