#include "server/Column.h"

#include "server/Scripter.h"
#include "server/Table.h"

namespace vorn {

ObjectRef Column::RefIn(const Table& parent) const {
    return ObjectRef{parent.Ref().database, {}, m_def.name, parent.Ref().owner, parent.Ref().name};
}

QList<std::shared_ptr<Column>> Column::List(const std::shared_ptr<Provider>& provider,
                                            const std::shared_ptr<Table>& parent,
                                            const NameFilter& filter) {
    Q_UNUSED(filter);
    QList<std::shared_ptr<Column>> list;
    for (const ColumnDef& def : provider->columns(parent->Ref())) {
        auto item = std::make_shared<Column>(def);
        item->m_parent = parent;
        item->Attach(provider, item->RefIn(*parent));
        list.append(item);
    }
    return list;
}

void Column::AddTo(const std::shared_ptr<Provider>& provider,
                   const std::shared_ptr<Table>& parent) {
    provider->addColumn(parent->Ref(), m_def);
    m_parent = parent;
    Attach(provider, RefIn(*parent));
}

void Column::Remove() {
    Server().drop(ObjectKind::Column, Ref());
}

QString Column::Script(int scriptType, const QString& filePath, int scriptType2) {
    return ScriptObject(Server(), ObjectKind::Column, Ref(), scriptType, filePath, {}, scriptType2);
}

} // namespace vorn
