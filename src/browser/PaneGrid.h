#pragma once

#include "widgets/DataGrid.h"
#include "widgets/MemTable.h"

#include <QStringList>

namespace vorn {

// A grid tab of a property pane: a multi-select grid over its own in-memory table. The columns
// that repeat the selected object's name or owner are shown only while several objects are
// selected, so one object reads as a plain list.
class TPaneGrid : public TDataGrid {
    Q_OBJECT
public:
    explicit TPaneGrid(QWidget* parent = nullptr);

    TMemTable& Table() { return m_table; }
    const TMemTable& Table() const { return m_table; }

    // Defines the fields; those named in `severalOnly` show only with several objects selected.
    void DefineFields(const QList<TMemTable::Field>& fields, const QStringList& severalOnly = {});
    // Empties the rows and shows or hides the several-objects columns for `selectedCount`.
    void BeginLoad(int selectedCount);
    // Appends the rows at once (one repaint) and moves to the first row.
    void EndLoad(const QList<QVariantList>& rows);

private:
    TMemTable m_table;
    QStringList m_severalOnly;
};

} // namespace vorn
