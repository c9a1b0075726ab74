#include "server/DatabaseRole.h"

#include "server/Database.h"
#include "server/Scripter.h"

namespace vorn {

ObjectRef DatabaseRole::RefIn(const Database& parent) const {
    return ObjectRef{parent.Name(), {}, m_def.name, {}, {}};
}

QList<std::shared_ptr<DatabaseRole>> DatabaseRole::List(const std::shared_ptr<Provider>& provider,
                                                        const std::shared_ptr<Database>& parent,
                                                        const NameFilter& filter) {
    Q_UNUSED(filter);
    QList<std::shared_ptr<DatabaseRole>> list;
    for (const DatabaseRoleDef& def : provider->databaseRoles(parent->Name(), filter)) {
        auto item = std::make_shared<DatabaseRole>(def);
        item->m_parent = parent;
        item->Attach(provider, item->RefIn(*parent));
        list.append(item);
    }
    return list;
}

void DatabaseRole::AddTo(const std::shared_ptr<Provider>& provider,
                         const std::shared_ptr<Database>& parent) {
    provider->createDatabaseRole(parent->Name(), m_def);
    m_parent = parent;
    Attach(provider, RefIn(*parent));
}

void DatabaseRole::Remove() {
    Server().drop(ObjectKind::DatabaseRole, Ref());
}

QString DatabaseRole::Script(int scriptType, const QString& filePath, int scriptType2) {
    return ScriptObject(Server(), ObjectKind::DatabaseRole, Ref(), scriptType, filePath, {},
                        scriptType2);
}

} // namespace vorn
