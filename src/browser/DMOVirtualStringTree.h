#pragma once

#include "server/DBNodeType.h"

#include <QColor>
#include <QList>
#include <QStringList>
#include <QTreeView>
#include <memory>

namespace vorn {

class Database;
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
    void FilterByOwner(const QString& owner);
    void ClearOwnerFilter();

signals:
    // The selection changed (bound to the property pane's SelectionChanged).
    void Changed();

private:
    TDBNodeType m_displayType;
    std::shared_ptr<vorn::Database> m_database;
    bool m_headerVisible = true;
    QString m_ownerFilter;
};

} // namespace vorn
