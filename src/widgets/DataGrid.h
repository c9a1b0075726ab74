#pragma once

#include <QPersistentModelIndex>
#include <QTableView>

namespace vorn {

class TMemTable;

// The grid of the dialogs, panes and result views: whole-row, multi-row selection; a click on a
// header sorts by that column (a second click reverses the order) and shows the indicator. Over a
// TMemTable it hides the hidden fields and follows them when they are shown or hidden. The
// selected rows are kept in the order the user selected them, which the bulk actions follow.
// Rows added after a sort are not sorted in; the indicator then goes away.
class TDataGrid : public QTableView {
    Q_OBJECT

public:
    explicit TDataGrid(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    // The model when it is an in-memory table, else nullptr.
    TMemTable* table() const;

    // Shows the fields in this order, before the others (the connect dialog puts "Active
    // Connections" first); names are field names. Defining fields resets the columns, so this
    // comes after the last field.
    void setColumnOrder(const QStringList& fieldNames);
    // The field names of the visible columns as the user sees them, left to right.
    QStringList visibleColumnOrder() const;
    void setFieldWidth(const QString& fieldName, int width);
    void fitColumnsToContents();

    // Selected rows in the order they were selected, and from the last selected to the first.
    QList<int> selectedRowsInOrder() const;
    QList<int> selectedRowsReversed() const;
    bool hasSelectedRows() const;
    // The current row, or -1 when there is none.
    int currentRow() const;
    void setCurrentRow(int row);

    // Writes a value still being typed into its cell and closes the editor (a dialog's OK does
    // this before it reads the table).
    void postEdit();

    // The column the grid is sorted by (-1 when not sorted) and its order.
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    void sortByColumn(int column, Qt::SortOrder order);

signals:
    void rowDoubleClicked(int row);

private:
    void headerClicked(int section);
    void forgetSort();
    void syncHiddenColumns();
    void trackSelection(const QItemSelection& selected, const QItemSelection& deselected);
    int logicalIndexOf(const QString& fieldName) const;

    QList<QMetaObject::Connection> m_modelConnections; // to the model and its selection model
    QList<QPersistentModelIndex> m_selectionOrder;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

} // namespace vorn
