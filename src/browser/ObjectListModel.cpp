#include "browser/ObjectListModel.h"

#include <algorithm>

namespace vorn {

ObjectListModel::ObjectListModel(QObject* parent)
    : QAbstractTableModel(parent) {}

int ObjectListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_visible.size());
}

int ObjectListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 2;
}

QVariant ObjectListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_visible.size())
        return {};
    const Row& row = VisibleRow(index.row());
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == 0)
            return row.name;
        return ShowOwners ? row.owner : QString();
    case Qt::ForegroundRole:
        if (ColorSystem && row.isSystem)
            return SystemColor;
        return {};
    default:
        return {};
    }
}

QVariant ObjectListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole)
        return section == 0 ? tr("Name") : tr("Owner");
    if (role == Qt::InitialSortOrderRole)
        return static_cast<int>(Qt::AscendingOrder);
    return {};
}

void ObjectListModel::sort(int column, Qt::SortOrder order) {
    if (column != 0 && column != 1)
        return;
    // A reset rather than a layout change: the selection is of rows that move, so it goes.
    beginResetModel();
    // Names compare case-insensitively, as users read them; equal names keep their server order.
    const auto key = [column](const Row& row) -> const QString& {
        return column == 0 ? row.name : row.owner;
    };
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const Row& a, const Row& b) {
        const int c = QString::compare(key(a), key(b), Qt::CaseInsensitive);
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    Refilter();
    endResetModel();
}

void ObjectListModel::SetRows(QList<Row> rows) {
    beginResetModel();
    m_rows = std::move(rows);
    Refilter();
    endResetModel();
}

void ObjectListModel::SetOwnerFilter(const QString& owner) {
    beginResetModel();
    m_filtered = !owner.isNull();
    m_filter = owner;
    Refilter();
    endResetModel();
}

void ObjectListModel::Refilter() {
    m_visible.clear();
    m_visible.reserve(m_rows.size());
    for (int i = 0; i < m_rows.size(); ++i)
        if (!m_filtered || m_rows[i].owner == m_filter)
            m_visible.append(i);
}

} // namespace vorn
