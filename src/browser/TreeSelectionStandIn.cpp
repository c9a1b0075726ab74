// The selection read of the browser's list control while the control itself is still its bare
// interface (the build defines VORN_TREE_STAND_IN only then), so that the property panes link
// and their tests run: rows hold the name in column 0 and the owner in column 1, and a selected
// row's live object is fetched again from the database by name (and owner). Once the control is
// built this file compiles to nothing.
#ifdef VORN_TREE_STAND_IN
#include "browser/DMOVirtualStringTree.h"
#include "server/Database.h"
#include "server/ObjectKinds.h"

#include <QItemSelectionModel>

namespace vorn {

void TDMOVirtualStringTree::GetSelectedObjects(QList<std::shared_ptr<ServerObject>>& list) const {
    list.clear();
    if (!m_database || !selectionModel())
        return;
    for (const QModelIndex& index : selectionModel()->selectedRows()) {
        const QString name = index.siblingAtColumn(0).data().toString();
        const QString owner = index.siblingAtColumn(1).data().toString();
        if (auto object = SelectedMember(m_displayType, *m_database, name, owner, index.row()))
            list.append(std::move(object));
    }
}

} // namespace vorn

#endif
