#include "widgets/ResultTable.h"
#include "widgets/CellValues.h"

#include <algorithm>
#include <numeric>

namespace vorn {

TResultTable::TResultTable(QObject* parent)
    : QAbstractTableModel(parent) {}

void TResultTable::setColumns(const QStringList& names) {
    beginResetModel();
    m_columns = names;
    m_cells.clear();
    m_cells.squeeze();
    m_rowCount = 0;
    endResetModel();
}

void TResultTable::appendRows(const QList<QVariantList>& rows) {
    if (rows.isEmpty() || m_columns.isEmpty())
        return;
    const qsizetype width = m_columns.size();
    beginInsertRows({}, m_rowCount, m_rowCount + int(rows.size()) - 1);
    for (const QVariantList& row : rows) {
        for (qsizetype column = 0; column < width; ++column)
            m_cells.append(column < row.size() ? row.at(column) : QVariant());
    }
    m_rowCount += int(rows.size());
    endInsertRows();
}

void TResultTable::clear() {
    if (m_rowCount == 0)
        return;
    beginRemoveRows({}, 0, m_rowCount - 1);
    m_cells.clear();
    m_cells.squeeze();
    m_rowCount = 0;
    endRemoveRows();
}

QVariant TResultTable::value(int row, int column) const {
    return m_cells.at(qsizetype(row) * m_columns.size() + column);
}

int TResultTable::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rowCount;
}

int TResultTable::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant TResultTable::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rowCount || index.column() >= m_columns.size())
        return {};
    const QVariant& cell = m_cells.at(qsizetype(index.row()) * m_columns.size() + index.column());
    switch (role) {
    case Qt::DisplayRole:
        return FormatCellValue(cell);
    case Qt::EditRole:
        return cell;
    case Qt::TextAlignmentRole: {
        const int type = cell.metaType().id();
        const bool number = type == QMetaType::Int || type == QMetaType::LongLong ||
                            type == QMetaType::Short || type == QMetaType::UInt ||
                            type == QMetaType::ULongLong || type == QMetaType::Double ||
                            type == QMetaType::Float;
        return number ? QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    }
    default:
        return {};
    }
}

QVariant TResultTable::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    return section >= 0 && section < m_columns.size() ? m_columns.at(section) : QVariant();
}

void TResultTable::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= m_columns.size())
        return;
    const qsizetype width = m_columns.size();
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    QList<int> permutation(m_rowCount);
    std::iota(permutation.begin(), permutation.end(), 0);
    std::stable_sort(permutation.begin(), permutation.end(), [&](int left, int right) {
        const int c = CompareCellValues(m_cells.at(left * width + column),
                                        m_cells.at(right * width + column));
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    QList<QVariant> sorted;
    sorted.reserve(m_cells.size());
    QList<int> newPosition(m_rowCount);
    for (int i = 0; i < m_rowCount; ++i) {
        const qsizetype from = permutation.at(i) * width;
        for (qsizetype c = 0; c < width; ++c)
            sorted.append(std::move(m_cells[from + c]));
        newPosition[permutation.at(i)] = i;
    }
    m_cells = std::move(sorted);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before)
        after.append(this->index(newPosition.at(index.row()), index.column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

} // namespace vorn
