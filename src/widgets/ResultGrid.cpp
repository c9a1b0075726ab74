/*
 * Shows a TResultTable in a QTableView that sorts on header clicks, copies selections as
 * tab-separated text, and writes single-cell edits back to the database. The grid owns a table and
 * falls back to it whenever no other table is given, and setTable tracks connections so a foreign
 * table can be released or its destruction noticed. Editing needs an executor that runs SQL and a
 * source table whose key columns appear in the result. setSourceTable installs a poster on the
 * table through which each change reaches post.
 */
#include "widgets/ResultGrid.h"

#include "core/QuoteName.h"
#include "data/Session.h"
#include "widgets/CellValues.h"
#include "widgets/Dialogs.h"
#include "widgets/ResultTable.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <algorithm>

namespace vorn {

namespace {

// A value as one field of a tab-separated line.
QString FieldText(const QVariant& value) {
    QString text = FormatCellValue(value);
    // Tabs and line breaks inside a value become spaces, so the copied text keeps one row per line
    // and one value per tab.
    for (QChar& c : text) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    }
    return text;
}

} // namespace

// m_table starts null, so the setTable(nullptr) call at the end sees a change, switches to m_own
// and makes its connections.
TResultGrid::TResultGrid(QWidget* parent)
    : QTableView(parent)
    , m_own(new TResultTable(this))
    , m_table(nullptr) {
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    // Rows of one height: the view places a million of them without measuring any.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows get a fixed height of the font height plus 6, e.g. 20 pixels for a 14-pixel font.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    setWordWrap(false);
    // Sorting is ours, not QTableView's: it would sort at once by column 0 when switched on.
    setSortingEnabled(false);
    // Sections stay clickable for headerClicked, but the indicator stays hidden until the first
    // sort.
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSortIndicatorShown(false);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &TResultGrid::headerClicked);
    setTable(nullptr);
}

TResultGrid::~TResultGrid() {
    // A table owned elsewhere may outlive the grid: it must not keep a poster into it.
    if (m_table != m_own)
        m_table->setPoster({});
}

void TResultGrid::setSession(Session* session) {
    // A null session clears the executor and with it any source table. Otherwise the lambda keeps
    // the raw pointer, so the session must stay alive until it is replaced.
    if (!session) {
        setExecutor({});
        return;
    }
    setExecutor([session](const QString& sql, const QVariantList& parameters) {
        return session->execute(sql, parameters);
    });
}

void TResultGrid::setExecutor(Executor executor) {
    m_executor = std::move(executor);
    // Without an executor no edit can be posted, so the source table is dropped at once.
    if (!m_executor)
        clearSourceTable();
}

void TResultGrid::setTable(TResultTable* table) {
    if (!table)
        table = m_own;
    if (table == m_table)
        return;
    // The old table's poster is cleared while m_table still points to it, before its connections
    // go and the model changes.
    if (m_table)
        clearSourceTable();
    for (const QMetaObject::Connection& connection : std::as_const(m_tableConnections))
        disconnect(connection);
    m_tableConnections.clear();
    m_table = table;
    // setModel creates a new selection model and does not delete the old one, so it is deleted
    // here.
    QItemSelectionModel* oldSelection = selectionModel();
    setModel(m_table);
    delete oldSelection;
    // Sort state belonged to the old table.
    forgetSort();
    // Rows that arrive after a sort stand where they were added: the indicator would lie.
    m_tableConnections.append(
        connect(m_table, &QAbstractItemModel::rowsInserted, this, &TResultGrid::forgetSort));
    m_tableConnections.append(
        connect(m_table, &QAbstractItemModel::modelReset, this, &TResultGrid::forgetSort));
    if (m_table != m_own)
        m_tableConnections.append(connect(m_table, &QObject::destroyed, this, [this] {
            // Gone without being taken away first: the grid's own table takes its place.
            m_table = nullptr;
            m_source = {};
            m_keyColumns.clear();
            setTable(nullptr);
        }));
}

void TResultGrid::setColumns(const QStringList& names) {
    // New columns invalidate the key column positions, so the source is dropped first.
    clearSourceTable();
    m_table->setColumns(names);
}

void TResultGrid::appendRows(const QList<QVariantList>& rows) {
    m_table->appendRows(rows);
}

void TResultGrid::clear() {
    clearSourceTable();
    m_table->clear();
}

int TResultGrid::rowCount() const {
    return m_table->rowCount();
}

void TResultGrid::forgetSort() {
    m_sortColumn = -1;
    horizontalHeader()->setSortIndicatorShown(false);
}

void TResultGrid::headerClicked(int section) {
    if (section < 0 || section >= m_table->columnCount())
        return;
    // Clicking the sorted column while it is ascending turns it descending; any other click sorts
    // ascending. Three clicks on one column give ascending, descending, ascending.
    const Qt::SortOrder order = section == m_sortColumn && m_sortOrder == Qt::AscendingOrder
                                    ? Qt::DescendingOrder
                                    : Qt::AscendingOrder;
    m_table->sort(section, order);
    m_sortColumn = section;
    m_sortOrder = order;
    horizontalHeader()->setSortIndicator(section, order);
    horizontalHeader()->setSortIndicatorShown(true);
}

bool TResultGrid::setSourceTable(const ResultSourceTable& source) {
    clearSourceTable();
    // The grid stays read-only when there is no executor, no table name, no key columns, or a key
    // name missing from the result.
    if (!m_executor || source.table.isEmpty() || source.keyColumns.isEmpty())
        return false;
    QList<int> keys;
    for (const QString& name : source.keyColumns) {
        // Names compare as the server compares them: a result column typed "ID" is column id.
        int column = -1;
        for (int c = 0; c < m_table->columns().size() && column < 0; ++c)
            if (m_table->columns().at(c).compare(name, Qt::CaseInsensitive) == 0)
                column = c;
        if (column < 0)
            return false;
        keys.append(column);
    }
    m_source = source;
    m_keyColumns = keys;
    // The poster captures this; clearSourceTable and the destructor remove it, so the table never
    // calls into a destroyed grid.
    m_table->setPoster(
        [this](int row, int column, const QVariant& value) { return post(row, column, value); });
    return true;
}

void TResultGrid::clearSourceTable() {
    m_source = {};
    m_keyColumns.clear();
    m_table->setPoster({});
}

bool TResultGrid::isEditable() const {
    return m_table->isEditable();
}

QString TResultGrid::readOnlyMessage() {
    return tr("This result is read-only: only the rows of one table with a primary or unique key "
              "can be edited.");
}

bool TResultGrid::post(int row, int column, const QVariant& value) {
    // An edit refusal makes post reject every change.
    if (!m_editRefusal.isEmpty()) {
        // An editor opened before the session got busy is closed after: nothing is posted.
        ShowErrorBox(tr("The change was not saved: %1").arg(m_editRefusal));
        return false;
    }
    // The target is database.owner.table, each part quoted.
    const QString target = QuoteName(m_source.database) + QLatin1Char('.') +
                           QuoteName(m_source.owner) + QLatin1Char('.') + QuoteName(m_source.table);
    QStringList conditions;
    QVariantList keyValues;
    for (const int key : m_keyColumns) {
        const QVariant keyValue = m_table->value(row, key);
        const QString name = QuoteName(m_table->columns().at(key));
        // A NULL key becomes IS NULL, since = ? never matches NULL. Keys id = 7 and code NULL give
        // quoted id = ? AND quoted code IS NULL, with one parameter.
        if (IsNullValue(keyValue)) {
            conditions.append(name + QStringLiteral(" IS NULL"));
        } else {
            conditions.append(name + QStringLiteral(" = ?"));
            keyValues.append(keyValue);
        }
    }
    const QString where = QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    try {
        // One statement changes the row only while the key names exactly that one row, so a
        // row added or changed by someone else in between cannot be changed with it.
        QVariantList parameters{IsNullValue(value) ? QVariant() : value};
        parameters.append(keyValues);
        parameters.append(keyValues);
        const ExecuteResult updated =
            m_executor(QStringLiteral("UPDATE ") + target + QStringLiteral(" SET ") +
                           QuoteName(m_table->columns().at(column)) + QStringLiteral(" = ?") +
                           where + QStringLiteral(" AND (SELECT COUNT(*) FROM ") + target + where +
                           QStringLiteral(") = 1"),
                       parameters);
        // Exactly one changed row is success.
        if (updated.rowsAffected == 1)
            return true;
        if (updated.rowsAffected > 1) {
            ShowErrorBox(tr("The change was not saved as one row: the server reported %1 rows "
                            "updated.")
                             .arg(updated.rowsAffected));
            return false;
        }
        // Nothing changed: say why.
        const ExecuteResult counted =
            m_executor(QStringLiteral("SELECT COUNT(*) FROM ") + target + where, keyValues);
        qint64 matching = -1;
        if (!counted.resultSets.isEmpty() && !counted.resultSets.first().rows.isEmpty())
            matching = counted.resultSets.first().rows.first().value(0).toLongLong();
        // A count of 0 says the row is gone. Any other count, such as 2 rows sharing the key, is
        // reported as the number of matching rows.
        ShowErrorBox(matching == 0 ? tr("The change was not saved: no row of %1 has this row's "
                                        "key values any more.")
                                         .arg(target)
                                   : tr("The change was not saved: %1 rows of %2 have this "
                                        "row's key values.")
                                         .arg(matching)
                                         .arg(target));
        return false;
    } catch (const Exception& e) {
        ShowErrorBox(tr("The change was not saved: %1").arg(e.message()));
        return false;
    } catch (const std::exception& e) {
        ShowErrorBox(tr("The change was not saved: %1").arg(QString::fromLocal8Bit(e.what())));
        return false;
    }
    return true;
}

bool TResultGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    // Only edits the user starts are checked here; the busy refusal is reported before read-only.
    // Other triggers go straight to QTableView.
    const bool userAsks = trigger == DoubleClicked || trigger == EditKeyPressed ||
                          trigger == AnyKeyPressed || trigger == SelectedClicked;
    if (userAsks && index.isValid() && !m_editRefusal.isEmpty()) {
        ShowMessage(m_editRefusal);
        return false;
    }
    if (userAsks && index.isValid() && !isEditable()) {
        ShowMessage(readOnlyMessage());
        return false;
    }
    return QTableView::edit(index, trigger, event);
}

// Copies the rectangle from the lowest to the highest selected row and column, leaving unselected
// cells inside it as empty fields. Cells (2,1) and (4,3) give three lines of three fields: the
// first field of line one and the last field of line three are filled.
QString TResultGrid::selectionAsText(bool withHeaders) const {
    const QModelIndexList selected =
        selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList();
    if (selected.isEmpty())
        return {};
    int top = selected.first().row();
    int bottom = top;
    QList<int> columns;
    for (const QModelIndex& index : selected) {
        top = std::min(top, index.row());
        bottom = std::max(bottom, index.row());
        if (!columns.contains(index.column()))
            columns.append(index.column());
    }
    std::sort(columns.begin(), columns.end());
    const int left = columns.first();
    const int width = columns.last() - left + 1;
    // Fields of the rows in the rectangle; only selected cells are filled.
    QList<QStringList> lines(bottom - top + 1, QStringList(width));
    for (const QModelIndex& index : selected)
        lines[index.row() - top][index.column() - left] =
            FieldText(m_table->value(index.row(), index.column()));
    QString text;
    if (withHeaders) {
        QStringList names;
        for (int c = left; c < left + width; ++c)
            names.append(FieldText(m_table->columns().at(c)));
        text += names.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    for (const QStringList& line : lines)
        text += line.join(QLatin1Char('\t')) + QLatin1Char('\n');
    return text;
}

void TResultGrid::copySelection(bool withHeaders) {
    const QString text = selectionAsText(withHeaders);
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

void TResultGrid::keyPressEvent(QKeyEvent* event) {
    // The platform copy key copies with or without headers according to m_copyWithHeaders and is
    // not passed on to the view.
    if (event->matches(QKeySequence::Copy)) {
        copySelection(m_copyWithHeaders);
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void TResultGrid::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    const bool any = selectionModel() && selectionModel()->hasSelection();
    QAction* copy = menu.addAction(tr("&Copy"), this, [this] { copySelection(false); });
    // The shortcut labels the menu entry; the key itself is handled in keyPressEvent.
    copy->setShortcut(QKeySequence::Copy);
    QAction* withNames =
        menu.addAction(tr("Copy with column &names"), this, [this] { copySelection(true); });
    // Both entries are disabled while nothing is selected.
    copy->setEnabled(any);
    withNames->setEnabled(any);
    menu.exec(event->globalPos());
}

} // namespace vorn
