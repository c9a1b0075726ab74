#include "server/StoredProcedure.h"

#include "server/Database.h"
#include "server/Scripter.h"

namespace vorn {

ObjectRef StoredProcedure::RefIn(const Database& parent) const {
    return ObjectRef{parent.Name(), m_def.owner, m_def.name, {}, {}};
}

QList<std::shared_ptr<StoredProcedure>>
StoredProcedure::List(const std::shared_ptr<Provider>& provider,
                      const std::shared_ptr<Database>& parent, const NameFilter& filter) {
    Q_UNUSED(filter);
    QList<std::shared_ptr<StoredProcedure>> list;
    for (const CodeObjectDef& def : provider->storedProcedures(parent->Name(), filter)) {
        auto item = std::make_shared<StoredProcedure>(def);
        item->m_parent = parent;
        item->Attach(provider, item->RefIn(*parent));
        list.append(item);
    }
    return list;
}

void StoredProcedure::AddTo(const std::shared_ptr<Provider>& provider,
                            const std::shared_ptr<Database>& parent) {
    provider->createCodeObject(ObjectKind::StoredProcedure, RefIn(*parent), m_def.text);
    m_parent = parent;
    Attach(provider, RefIn(*parent));
}

void StoredProcedure::Remove() {
    Server().drop(ObjectKind::StoredProcedure, Ref());
}

QString StoredProcedure::Script(int scriptType, const QString& filePath, int scriptType2) {
    return ScriptObject(Server(), ObjectKind::StoredProcedure, Ref(), scriptType, filePath, {},
                        scriptType2);
}

} // namespace vorn
