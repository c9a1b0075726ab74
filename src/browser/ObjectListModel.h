#pragma once

#include "server/DBNodeType.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

namespace vorn {

// The rows of an object list: name, owner, kind and system flag of each object, never the object
// itself, so a list of thousands of tables costs a few strings per row. Rows outside the owner
// filter are kept but not shown; sorting reorders every row.
class ObjectListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Row {
        QString name;
        QString owner;
        TDBNodeType kind = dnUnknown;
        bool isSystem = false;
        int position = 0; // 0-based place in the collection the row was filled from
    };

    explicit ObjectListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

    // Replaces every row (in the order given); the owner filter stays in force.
    void SetRows(QList<Row> rows);
    // The row shown at a visible position.
    const Row& VisibleRow(int visibleRow) const { return m_rows[m_visible[visibleRow]]; }
    const QList<Row>& AllRows() const { return m_rows; }

    // Only rows whose owner equals `owner` exactly are shown; a null string shows every row.
    void SetOwnerFilter(const QString& owner);

    bool ShowOwners = true;
    bool ColorSystem = false;
    QColor SystemColor = Qt::red;

private:
    void Refilter();

    QList<Row> m_rows;
    QList<int> m_visible; // indexes into m_rows, in display order
    QString m_filter;
    bool m_filtered = false;
};

} // namespace vorn
