#pragma once

#include <QList>
#include <QVariant>
#include <string>
#include <vector>

namespace vorn {

// The values of a result, row after row, kept compact: a one-byte kind and eight bytes per cell,
// text in one character buffer per block of rows, and a QVariant only for what fits none of the
// common kinds (binary data, date-times of another time zone). A million rows of ten columns
// take a fraction of what as many QVariants would, and values come back exactly as they went in.
class CellStore {
public:
    explicit CellStore(qsizetype width = 0)
        : m_width(width) {}

    qsizetype width() const { return m_width; }
    int rowCount() const { return m_rows; }

    // Appends a row; missing trailing values are NULL, extra ones dropped.
    void append(const QVariantList& row);
    QVariant value(int row, qsizetype column) const;
    void set(int row, qsizetype column, const QVariant& value);
    // The rows in a new order: order[i] is the row that becomes row i.
    void reorder(const QList<int>& order);

    static constexpr int BlockRows = 4096;

private:
    enum Kind : quint8 { Null, Int, LongLong, Double, Bool, Text, Date, Time, DateTime, Other };

    struct Block {
        std::vector<quint8> kinds;
        std::vector<quint64> bits;
        std::u16string text;
        QList<QVariant> others;
    };

    void store(Block& block, size_t cell, const QVariant& value);

    qsizetype m_width;
    int m_rows = 0;
    std::vector<Block> m_blocks;
};

} // namespace vorn
