#pragma once

#include <QStringList>
#include <QTableView>
#include <QVariant>
#include <functional>

namespace vorn {

class Session;
class TResultTable;
struct ExecuteResult;

// The table a result's cells may be written back to: one table with a primary or unique key.
struct ResultSourceTable {
    QString database; // every statement names it: the session's current database may differ
    QString owner;
    QString table;
    QStringList keyColumns; // the primary or unique key's columns, by result column name
};

// The result grid of the SQL editor: a view over a result streamed into a TResultTable (a
// million rows of ten columns scroll smoothly: every row has the same height, so the view never
// measures rows), with copying, sorting by a header click and, for a result from one keyed
// table, editing.
//
// Use, with rows the grid holds itself:
//   grid.setSession(&session);                 // where edits are posted; not owned
//   grid.setColumns({"id", "name"});           // a new result: the old rows go
//   grid.appendRows(chunk);                    // as rows arrive (RowFetcher::chunkReady)
//   grid.setSourceTable({"Bookshop", "dbo", "Authors", {"id"}});   // makes it editable
//   grid.clear(); grid.rowCount();
// or showing a table that something else owns and fills (the SQL editor keeps every result set
// of a script and shows one at a time):
//   grid.setExecutor(runOnTheWindowsSession);  // edits go through the caller's own runner
//   grid.setTable(results[i]);                 // not owned; nullptr shows the grid's own again
//   grid.setSourceTable(sourceOf[i]);
//
// Copy (Ctrl+C, or the context menu's "Copy" and "Copy with column names") puts the selected
// cells on the clipboard as tab-separated text: one line per row from the first selected row to
// the last, one field per column from the first selected column to the last (cells between that
// are not selected stay empty), with the column names as the first line when asked; tabs and
// line breaks inside a value become blanks. setCopyWithHeaders makes Ctrl+C include the names.
//
// Editing: only with a session and a source table whose key columns are all in the result. A
// changed cell is posted at once as one statement, "UPDATE [db].[owner].[table] SET [column] = ?
// WHERE [key] = ? ... AND (SELECT COUNT(*) ... WHERE [key] = ? ...) = 1", with the row's key
// values as they were read, so it changes a row only while the key names exactly one; when it
// changes none, the grid says why (no row, or several) and the cell keeps its old value. Any
// other result is read-only, and an attempt to edit it says so.
class TResultGrid : public QTableView {
    Q_OBJECT

public:
    explicit TResultGrid(QWidget* parent = nullptr);
    ~TResultGrid() override;

    // Runs one statement with positional parameters for a post and returns its outcome; raises
    // the server's error.
    using Executor =
        std::function<ExecuteResult(const QString& sql, const QVariantList& parameters)>;
    // Posts go straight to this session (not owned): for a grid whose session no other thread
    // uses.
    void setSession(Session* session);
    // Posts go through this; an empty one makes every result read-only.
    void setExecutor(Executor executor);

    // Shows a result table owned elsewhere (it must outlive its showing, or be destroyed, which
    // the grid notices); nullptr shows the grid's own table again. The source table goes.
    void setTable(TResultTable* table);
    // A new result with these columns in the table shown: rows, source table and edits of the
    // last one go.
    void setColumns(const QStringList& names);
    void appendRows(const QList<QVariantList>& rows);
    void clear();
    int rowCount() const;
    TResultTable* table() const { return m_table; }

    // Makes the result editable when every key column is one of its columns; a source with no
    // key, or with key columns the result lacks, leaves it read-only. Returns whether editable.
    bool setSourceTable(const ResultSourceTable& source);
    void clearSourceTable();
    bool isEditable() const;
    // While not empty, an attempt to edit shows this instead (the session is busy with a
    // statement) and no change is posted.
    void setEditRefusal(const QString& message) { m_editRefusal = message; }
    const QString& editRefusal() const { return m_editRefusal; }

    void setCopyWithHeaders(bool withHeaders) { m_copyWithHeaders = withHeaders; }
    bool copyWithHeaders() const { return m_copyWithHeaders; }
    // The selected cells as the clipboard gets them; copySelection puts them there.
    QString selectionAsText(bool withHeaders) const;
    void copySelection(bool withHeaders);

    // The messages the grid shows (tests compare them).
    static QString readOnlyMessage();

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    bool post(int row, int column, const QVariant& value);
    void headerClicked(int section);
    void forgetSort();

    TResultTable* m_own;   // the grid's own table (its child)
    TResultTable* m_table; // the table shown: m_own or one owned elsewhere
    QList<QMetaObject::Connection> m_tableConnections;
    Executor m_executor;
    QString m_editRefusal;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    ResultSourceTable m_source;
    QList<int> m_keyColumns; // result columns of the key, when editable
    bool m_copyWithHeaders = false;
};

} // namespace vorn
