#include "server/Index.h"

#include "server/Scripter.h"
#include "server/Table.h"

namespace vorn {

ObjectRef Index::RefIn(const Table& parent) const {
    return ObjectRef{parent.Ref().database, {}, m_def.name, parent.Ref().owner, parent.Ref().name};
}

QList<std::shared_ptr<Index>> Index::List(const std::shared_ptr<Provider>& provider,
                                          const std::shared_ptr<Table>& parent,
                                          const NameFilter& filter) {
    Q_UNUSED(filter);
    QList<std::shared_ptr<Index>> list;
    for (const IndexDef& def : provider->indexes(parent->Ref())) {
        auto item = std::make_shared<Index>(def);
        item->m_parent = parent;
        item->Attach(provider, item->RefIn(*parent));
        list.append(item);
    }
    return list;
}

void Index::AddTo(const std::shared_ptr<Provider>& provider, const std::shared_ptr<Table>& parent) {
    provider->createIndex(parent->Ref(), m_def);
    m_parent = parent;
    Attach(provider, RefIn(*parent));
}

void Index::Remove() {
    Server().drop(ObjectKind::Index, Ref());
}

QString Index::Script(int scriptType, const QString& filePath, int scriptType2) {
    return ScriptObject(Server(), ObjectKind::Index, Ref(), scriptType, filePath, {}, scriptType2);
}

} // namespace vorn
