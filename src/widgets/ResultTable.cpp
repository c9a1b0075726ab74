#include "widgets/ResultTable.h"
#include "widgets/CellValues.h"

#include <algorithm>
#include <numeric>

namespace vorn {

TResultTable::TResultTable(QObject* parent)
    : QAbstractTableModel(parent) {}

void TResultTable::dropRows() {
    m_blocks.clear();
    m_blocks.shrink_to_fit();
    m_rowCount = 0;
}

void TResultTable::setColumns(const QStringList& names) {
    beginResetModel();
    m_columns = names;
    dropRows();
    endResetModel();
}

void TResultTable::appendRows(const QList<QVariantList>& rows) {
    if (rows.isEmpty() || m_columns.isEmpty())
        return;
    const qsizetype width = m_columns.size();
    beginInsertRows({}, m_rowCount, m_rowCount + int(rows.size()) - 1);
    for (const QVariantList& row : rows) {
        if (m_rowCount % BlockRows == 0) {
            // The first block grows as rows come, so a small result stays small; later ones
            // are made whole at once.
            m_blocks.emplace_back();
            if (m_rowCount > 0)
                m_blocks.back().reserve(BlockRows * width);
        }
        QList<QVariant>& block = m_blocks.back();
        for (qsizetype column = 0; column < width; ++column)
            block.append(column < row.size() ? row.at(column) : QVariant());
        ++m_rowCount;
    }
    endInsertRows();
}

void TResultTable::clear() {
    if (m_rowCount == 0)
        return;
    beginRemoveRows({}, 0, m_rowCount - 1);
    dropRows();
    endRemoveRows();
}

const QVariant& TResultTable::cell(int row, int column) const {
    return m_blocks[size_t(row / BlockRows)].at(qsizetype(row % BlockRows) * m_columns.size() +
                                                column);
}

QVariant& TResultTable::cell(int row, int column) {
    return m_blocks[size_t(row / BlockRows)]
                   [qsizetype(row % BlockRows) * m_columns.size() + column];
}

QVariant TResultTable::value(int row, int column) const {
    return cell(row, column);
}

void TResultTable::setPoster(Poster poster) {
    m_poster = std::move(poster);
    if (m_rowCount > 0 && !m_columns.isEmpty())
        emit dataChanged(index(0, 0), index(m_rowCount - 1, int(m_columns.size()) - 1));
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
    const QVariant& value = cell(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole:
        return FormatCellValue(value);
    case Qt::EditRole:
        return value;
    case Qt::TextAlignmentRole: {
        const int type = value.metaType().id();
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

bool TResultTable::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !m_poster || !index.isValid() || index.row() >= m_rowCount ||
        index.column() >= m_columns.size())
        return false;
    QVariant& current = cell(index.row(), index.column());
    if (current == value && current.isNull() == value.isNull())
        return false;
    if (!m_poster(index.row(), index.column(), value)) {
        // The view shows the value the cell still holds, not what was typed.
        emit dataChanged(index, index);
        return false;
    }
    current = value;
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags TResultTable::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (m_poster && index.isValid())
        flags |= Qt::ItemIsEditable;
    return flags;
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
        const int c = CompareCellValues(cell(left, column), cell(right, column));
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    std::vector<QList<QVariant>> sorted;
    sorted.reserve(m_blocks.size());
    QList<int> newPosition(m_rowCount);
    for (int i = 0; i < m_rowCount; ++i) {
        if (i % BlockRows == 0) {
            sorted.emplace_back();
            sorted.back().reserve(BlockRows * width);
        }
        const int from = permutation.at(i);
        for (qsizetype c = 0; c < width; ++c)
            sorted.back().append(std::move(cell(from, int(c))));
        newPosition[from] = i;
    }
    m_blocks = std::move(sorted);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before)
        after.append(this->index(newPosition.at(index.row()), index.column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

} // namespace vorn
