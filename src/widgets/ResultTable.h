#pragma once

#include "widgets/CellStore.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

namespace vorn {

// The row cache behind a result grid: a result's columns and the rows fetched so far, appended
// chunk by chunk while the grid already shows the first ones. Values are kept compact in a
// CellStore, in blocks of a fixed number of rows, so memory grows with the data held and a
// growing result never copies what it holds already. Read-only unless a poster is set (see
// setPoster); a header click sorts.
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

    // Called when the user changes a cell: writes the value to the server and returns true, or
    // says why not (through the dialog seam) and returns false, and the cell keeps its value.
    // Without a poster no cell is editable.
    using Poster = std::function<bool(int row, int column, const QVariant& value)>;
    void setPoster(Poster poster);
    bool isEditable() const { return bool(m_poster); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // Stable sort on a column, NULLs first in ascending order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    QStringList m_columns;
    CellStore m_store;
    Poster m_poster;
};

} // namespace vorn
