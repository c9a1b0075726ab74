/*
 * Builds a table view whose sorting, column layout and selection order are handled here rather
 * than by QTableView. setModel drops only its own earlier connections, then rewires selection
 * tracking, sort reset and hidden-column syncing for the new model. Header clicks go through
 * headerClicked to sortByColumn, which records the column and order and asks the model to sort.
 * trackSelection keeps m_selectionOrder as persistent row indexes, which selectedRowsInOrder
 * filters against the live selection.
 */
#include "widgets/DataGrid.h"
#include "widgets/MemTable.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QStyledItemDelegate>

namespace vorn {

namespace {

// Editors of sized string fields take no more characters than the field holds.
class SizedFieldDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The length limit applies only when the view's model is itself a TMemTable and the delegate
    // made a QLineEdit; behind a proxy model or with another editor type, the editor is returned
    // unchanged.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        const auto* table = qobject_cast<const TMemTable*>(index.model());
        auto* line = qobject_cast<QLineEdit*>(editor);
        if (table && line) {
            const TMemTable::Field& field = table->field(index.column());
            // A size of 0 or less sets no limit.
            if (field.type == TMemTable::FieldType::String && field.size > 0)
                line->setMaxLength(field.size);
        }
        return editor;
    }
};

} // namespace

TDataGrid::TDataGrid(QWidget* parent)
    : QTableView(parent) {
    setSelectionBehavior(SelectRows);
    setSelectionMode(ExtendedSelection);
    // AnyKeyPressed lets typing on a selected cell start editing it.
    setEditTriggers(DoubleClicked | EditKeyPressed | AnyKeyPressed);
    setItemDelegate(new SizedFieldDelegate(this));
    verticalHeader()->hide();
    // Sorting is ours, not QTableView's: it would sort at once by column 0 when switched on.
    setSortingEnabled(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setSortIndicatorShown(false);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &TDataGrid::headerClicked);
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            emit rowDoubleClicked(index.row());
    });
}

// Setting the same model again is a no-op, so the tracked selection order and the sort indicator
// survive.
void TDataGrid::setModel(QAbstractItemModel* model) {
    if (model == this->model())
        return;
    // Only our own connections: the view's are QTableView's business.
    for (const QMetaObject::Connection& connection : std::as_const(m_modelConnections))
        disconnect(connection);
    m_modelConnections.clear();
    QTableView::setModel(model);
    // The persistent indexes belong to the old model, and its sort no longer applies.
    m_selectionOrder.clear();
    forgetSort();
    // The selection model is null when the model is null, so only then is selection tracking
    // skipped.
    if (selectionModel())
        m_modelConnections.append(connect(selectionModel(), &QItemSelectionModel::selectionChanged,
                                          this, &TDataGrid::trackSelection));
    if (model) {
        // Rows that arrive after a sort stand where they were added: the indicator would lie.
        m_modelConnections.append(
            connect(model, &QAbstractItemModel::rowsInserted, this, &TDataGrid::forgetSort));
        m_modelConnections.append(
            connect(model, &QAbstractItemModel::modelReset, this, &TDataGrid::forgetSort));
    }
    if (TMemTable* memTable = table()) {
        m_modelConnections.append(connect(memTable, &TMemTable::fieldVisibilityChanged, this,
                                          &TDataGrid::syncHiddenColumns));
        m_modelConnections.append(connect(memTable, &QAbstractItemModel::modelReset, this,
                                          &TDataGrid::syncHiddenColumns));
    }
    // Runs at once so a table's hidden fields are hidden before any signal arrives.
    syncHiddenColumns();
}

TMemTable* TDataGrid::table() const {
    return qobject_cast<TMemTable*>(model());
}

void TDataGrid::syncHiddenColumns() {
    const TMemTable* memTable = table();
    if (!memTable)
        return;
    for (int i = 0; i < memTable->fieldCount(); ++i)
        setColumnHidden(i, !memTable->field(i).visible);
}

// With a TMemTable the table's own field lookup is used; otherwise the header text is matched
// without regard to case, first match wins. Returns -1 when nothing matches or there is no model.
int TDataGrid::logicalIndexOf(const QString& fieldName) const {
    if (const TMemTable* memTable = table())
        return memTable->fieldIndex(fieldName);
    if (!model())
        return -1;
    for (int i = 0; i < model()->columnCount(); ++i) {
        if (model()
                ->headerData(i, Qt::Horizontal)
                .toString()
                .compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Each found name is moved to the next visual position in turn. With columns A, B, C and names
// {"C", "X", "A"}: C moves to position 0, X is unknown and is skipped without using a position, A
// moves to 1, giving C, A, B.
void TDataGrid::setColumnOrder(const QStringList& fieldNames) {
    QHeaderView* header = horizontalHeader();
    int position = 0;
    for (const QString& name : fieldNames) {
        const int logical = logicalIndexOf(name);
        if (logical < 0)
            continue;
        header->moveSection(header->visualIndex(logical), position++);
    }
}

// Walks visual positions left to right, maps each to its logical column and skips hidden ones, so
// moved columns are reported where the user sees them.
QStringList TDataGrid::visibleColumnOrder() const {
    QStringList names;
    const QHeaderView* header = horizontalHeader();
    const TMemTable* memTable = table();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (header->isSectionHidden(logical))
            continue;
        names.append(memTable ? memTable->field(logical).name
                              : model()->headerData(logical, Qt::Horizontal).toString());
    }
    return names;
}

void TDataGrid::setFieldWidth(const QString& fieldName, int width) {
    const int logical = logicalIndexOf(fieldName);
    if (logical >= 0)
        setColumnWidth(logical, width);
}

void TDataGrid::fitColumnsToContents() {
    resizeColumnsToContents();
}

// Does nothing unless an editor is open. The data is committed before the editor closes, and
// NoHint keeps the current cell where it is.
void TDataGrid::postEdit() {
    if (state() != EditingState)
        return;
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

// Only the grid's record and indicator are cleared; the model's row order is not changed.
void TDataGrid::forgetSort() {
    m_sortColumn = -1;
    horizontalHeader()->setSortIndicatorShown(false);
}

// A click on the sorted column while it is ascending gives descending; any other click gives
// ascending. Clicking column 2 three times yields ascending, descending, ascending.
void TDataGrid::headerClicked(int section) {
    const Qt::SortOrder order = section == m_sortColumn && m_sortOrder == Qt::AscendingOrder
                                    ? Qt::DescendingOrder
                                    : Qt::AscendingOrder;
    sortByColumn(section, order);
}

// An out-of-range column or a missing model leaves the recorded sort and indicator unchanged. The
// rows are reordered by the model's own sort.
void TDataGrid::sortByColumn(int column, Qt::SortOrder order) {
    if (!model() || column < 0 || column >= model()->columnCount())
        return;
    m_sortColumn = column;
    m_sortOrder = order;
    horizontalHeader()->setSortIndicator(column, order);
    horizontalHeader()->setSortIndicatorShown(true);
    model()->sort(column, order);
}

// Invalid indexes, from rows the model removed, are dropped first. A deselected row leaves the
// list only when it is no longer selected as a whole row; a newly selected row is appended once,
// identified by its column-0 index.
void TDataGrid::trackSelection(const QItemSelection& selected, const QItemSelection& deselected) {
    // Rows are remembered by persistent index, so sorting and deleting rows keep the order true.
    m_selectionOrder.removeIf([](const QPersistentModelIndex& index) { return !index.isValid(); });
    for (const QItemSelectionRange& range : deselected) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            if (!selectionModel()->isRowSelected(row, range.parent()))
                m_selectionOrder.removeAll(QPersistentModelIndex(model()->index(row, 0)));
        }
    }
    for (const QItemSelectionRange& range : selected) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            const QPersistentModelIndex index(model()->index(row, 0));
            if (!m_selectionOrder.contains(index))
                m_selectionOrder.append(index);
        }
    }
}

// Rows that are tracked but no longer selected are filtered out, and each row is listed once even
// if two persistent indexes point to it.
QList<int> TDataGrid::selectedRowsInOrder() const {
    QList<int> rows;
    if (!selectionModel())
        return rows;
    for (const QPersistentModelIndex& index : m_selectionOrder) {
        if (index.isValid() && selectionModel()->isRowSelected(index.row(), {}) &&
            !rows.contains(index.row()))
            rows.append(index.row());
    }
    return rows;
}

// The most recently selected row comes first.
QList<int> TDataGrid::selectedRowsReversed() const {
    QList<int> rows = selectedRowsInOrder();
    std::reverse(rows.begin(), rows.end());
    return rows;
}

bool TDataGrid::hasSelectedRows() const {
    return !selectedRowsInOrder().isEmpty();
}

int TDataGrid::currentRow() const {
    const QModelIndex index = currentIndex();
    return index.isValid() ? index.row() : -1;
}

// A row outside the model is ignored. ClearAndSelect with Rows replaces the selection with this
// whole row, so trackSelection leaves it as the only tracked row.
void TDataGrid::setCurrentRow(int row) {
    if (!model() || row < 0 || row >= model()->rowCount())
        return;
    selectionModel()->setCurrentIndex(model()->index(row, 0), QItemSelectionModel::ClearAndSelect |
                                                                  QItemSelectionModel::Rows);
}

} // namespace vorn
