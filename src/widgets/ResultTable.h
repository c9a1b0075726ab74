#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <QVariant>

namespace vorn {

// The row cache behind a result grid: a result's columns and the rows fetched so far, appended
// chunk by chunk while the grid already shows the first ones. Values are kept in one flat list,
// so memory grows with the rows held and nothing else. Read-only; a header click sorts.
class TResultTable : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit TResultTable(QObject* parent = nullptr);

    // Starts a new result with these column names; the rows held so far are dropped.
    void setColumns(const QStringList& names);
    const QStringList& columns() const { return m_columns; }
    // Appends rows given in column order; missing trailing values are NULL, extra ones dropped.
    void appendRows(const QList<QVariantList>& rows);
    // Drops the rows, keeping the columns.
    void clear();

    QVariant value(int row, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // Stable sort on a column, NULLs first in ascending order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    QStringList m_columns;
    QList<QVariant> m_cells; // row after row, columnCount() values each
    int m_rowCount = 0;
};

} // namespace vorn
