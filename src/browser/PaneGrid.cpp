/*
 * Keeps the grid's own in-memory table and the columns meant for several selected objects. Each
 * refresh calls BeginLoad, which empties the rows, and then EndLoad.
 */
#include "browser/PaneGrid.h"

namespace vorn {

TPaneGrid::TPaneGrid(QWidget* parent)
    : TDataGrid(parent)
    , m_table(this) {
    setModel(&m_table);
}

void TPaneGrid::DefineFields(const QList<TMemTable::Field>& fields,
                             const QStringList& severalOnly) {
    for (const TMemTable::Field& field : fields)
        m_table.addField(field);
    m_severalOnly = severalOnly;
    // These columns are hidden from the start, so a grid shown before its first load never shows
    // them.
    for (const QString& name : severalOnly)
        m_table.setFieldVisible(name, false);
}

void TPaneGrid::BeginLoad(int selectedCount) {
    m_table.clear();
    // A count of 0 or 1 hides them; 2 or more shows them.
    for (const QString& name : m_severalOnly)
        m_table.setFieldVisible(name, selectedCount > 1);
}

void TPaneGrid::EndLoad(const QList<QVariantList>& rows) {
    m_table.appendRows(rows);
    // With no rows, the current row is left as it is.
    if (m_table.rowCount() > 0)
        setCurrentRow(0);
}

} // namespace vorn
