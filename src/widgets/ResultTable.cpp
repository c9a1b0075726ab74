/*
 * Holds a result's column names and a CellStore of its rows and exposes them to views as a flat
 * table model. setColumns resets the model, appendRows grows it with insert notifications while a
 * grid already shows the first rows, and clear removes the rows but keeps the columns. data()
 * formats values for display and hands the raw value to editors; setData writes a cell only after
 * the poster accepts it, so the store never holds a value the poster refused. sort reorders the
 * store through a permutation and moves persistent indexes, so the selection and current cell
 * follow their rows.
 */
#include "widgets/ResultTable.h"
#include "widgets/CellValues.h"

#include <algorithm>
#include <numeric>

namespace vorn {

TResultTable::TResultTable(QObject* parent)
    : QAbstractTableModel(parent) {}

void TResultTable::setColumns(const QStringList& names) {
    // A full reset rather than column inserts, since both the column count and every row change at
    // once.
    beginResetModel();
    m_columns = names;
    // A fresh store sized to the new columns drops every row held so far.
    m_store = CellStore(names.size());
    endResetModel();
}

void TResultTable::appendRows(const QList<QVariantList>& rows) {
    // Rows arriving before any columns are set have no shape and are ignored; an empty chunk would
    // give an insert range whose last row is before its first.
    if (rows.isEmpty() || m_columns.isEmpty())
        return;
    const int first = m_store.rowCount();
    // New rows go after the last one held: with 2000 rows held and a chunk of 1000, rows 2000 to
    // 2999 are announced.
    beginInsertRows({}, first, first + int(rows.size()) - 1);
    for (const QVariantList& row : rows)
        m_store.append(row);
    endInsertRows();
}

void TResultTable::clear() {
    // With no rows, beginRemoveRows would get the invalid range 0 to -1.
    if (m_store.rowCount() == 0)
        return;
    beginRemoveRows({}, 0, m_store.rowCount() - 1);
    m_store = CellStore(m_columns.size());
    endRemoveRows();
}

QVariant TResultTable::value(int row, int column) const {
    return m_store.value(row, column);
}

void TResultTable::setPoster(Poster poster) {
    m_poster = std::move(poster);
    // Editability is read through flags(), so every cell is announced as changed for views to
    // query it again.
    if (m_store.rowCount() > 0 && !m_columns.isEmpty())
        emit dataChanged(index(0, 0), index(m_store.rowCount() - 1, int(m_columns.size()) - 1));
}

int TResultTable::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_store.rowCount();
}

int TResultTable::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant TResultTable::data(const QModelIndex& index, int role) const {
    // Indexes outside the held rows or columns give an empty value instead of reaching the store.
    if (!index.isValid() || index.row() >= m_store.rowCount() || index.column() >= m_columns.size())
        return {};
    const QVariant value = m_store.value(index.row(), index.column());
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
        // Only the listed numeric types align right; any other value, NULL included, leaves
        // alignment to the view.
        return number ? QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    }
    default:
        return {};
    }
}

bool TResultTable::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !m_poster || !index.isValid() ||
        index.row() >= m_store.rowCount() || index.column() >= m_columns.size())
        return false;
    const QVariant current = m_store.value(index.row(), index.column());
    // Equal values are skipped only when both or neither are null, so an unchanged cell posts
    // nothing, while a change between NULL and a value that compares equal to it still posts.
    if (current == value && IsNullValue(current) == IsNullValue(value))
        return false;
    // The poster runs before the store is touched, so a refused change leaves the cell as it was.
    if (!m_poster(index.row(), index.column(), value)) {
        // The view shows the value the cell still holds, not what was typed.
        emit dataChanged(index, index);
        return false;
    }
    m_store.set(index.row(), index.column(), value);
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags TResultTable::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // Without a poster no cell is editable; with one, every valid cell is.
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
    const int rows = m_store.rowCount();
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The sort column's values once, not two per comparison.
    QList<QVariant> keys;
    keys.reserve(rows);
    for (int row = 0; row < rows; ++row)
        keys.append(m_store.value(row, column));
    QList<int> permutation(rows);
    std::iota(permutation.begin(), permutation.end(), 0);
    // A stable sort keeps rows with equal keys in their current order, so sorting by a second
    // column keeps the first column's order among ties.
    std::stable_sort(permutation.begin(), permutation.end(), [&](int left, int right) {
        const int c = CompareCellValues(keys.at(left), keys.at(right));
        // Descending flips the comparison instead of reversing the result, so equal keys keep
        // their order in both directions.
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    // The copied keys are freed before the reorder so they are not held alongside it.
    keys = {};
    m_store.reorder(permutation);
    // Inverts the permutation: permutation {2, 0, 1} moves old row 2 to 0, 0 to 1 and 1 to 2,
    // giving newPosition {1, 2, 0}.
    QList<int> newPosition(rows);
    for (int i = 0; i < rows; ++i)
        newPosition[permutation.at(i)] = i;
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before)
        after.append(this->index(newPosition.at(index.row()), index.column()));
    // Moves each persistent index (selection, current cell, open editor) to its row's new position
    // and keeps its column.
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

} // namespace vorn
