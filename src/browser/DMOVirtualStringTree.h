#pragma once

#include "server/DBNodeType.h"

#include <QColor>
#include <QList>
#include <QStringList>
#include <QTreeView>
#include <memory>

namespace vorn {

class Database;
class ObjectListModel;
class ServerObject;

// The list control of every list pane: a flat, multi-select, sortable list of the objects of one
// kind in one database, with "Name" and "Owner" columns. Rows hold only name, owner, kind and the
// system flag; the live objects of the selected rows are fetched again on demand.
class TDMOVirtualStringTree : public QTreeView {
    Q_OBJECT
public:
    explicit TDMOVirtualStringTree(TDBNodeType displayType, QWidget* parent = nullptr);
    ~TDMOVirtualStringTree() override;

    TDBNodeType DisplayType() const { return m_displayType; }
    const std::shared_ptr<vorn::Database>& Database() const { return m_database; }
    void SetDatabase(std::shared_ptr<vorn::Database> database) { m_database = std::move(database); }

    bool IncludeSysObjects = false;
    bool ColorSysObjects = false;
    QColor SystemObjectColor = Qt::red;

    bool HeaderVisible() const { return m_headerVisible; }
    void SetHeaderVisible(bool visible);

    // Clears and refills the rows from the database; with no database the rows stay.
    void RefreshNodes();
    // Clears `list` and appends the live object of each selected row, in selection order.
    void GetSelectedObjects(QList<std::shared_ptr<ServerObject>>& list) const;
    // The sorted distinct owners of every row, hidden rows included.
    QStringList GetOwners() const;
    QString OwnerFilter() const { return m_ownerFilter; }
    // Whether an owner filter is in force (the empty owner is a filter too).
    bool IsOwnerFiltered() const { return m_ownerFiltered; }
    void FilterByOwner(const QString& owner);
    void ClearOwnerFilter();
    // The rows' model (name, owner, kind and system flag per row).
    ObjectListModel* Model() const { return m_model; }

signals:
    // The selection changed (bound to the property pane's SelectionChanged).
    void Changed();

private:
    void HeaderClicked(int column);
    void ApplyHeader();

    TDBNodeType m_displayType;
    ObjectListModel* m_model; // owned by the tree
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    std::shared_ptr<vorn::Database> m_database;
    bool m_headerVisible = true;
    QString m_ownerFilter;
    bool m_ownerFiltered = false;
};

} // namespace vorn
