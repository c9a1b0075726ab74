#include "server/User.h"

#include "server/Database.h"
#include "server/Scripter.h"

namespace vorn {

ObjectRef User::RefIn(const Database& parent) const {
    return ObjectRef{parent.Name(), {}, m_def.name, {}, {}};
}

QList<std::shared_ptr<User>> User::List(const std::shared_ptr<Provider>& provider,
                                        const std::shared_ptr<Database>& parent,
                                        const NameFilter& filter) {
    Q_UNUSED(filter);
    QList<std::shared_ptr<User>> list;
    for (const UserDef& def : provider->users(parent->Name(), filter)) {
        auto item = std::make_shared<User>(def);
        item->m_parent = parent;
        item->Attach(provider, item->RefIn(*parent));
        list.append(item);
    }
    return list;
}

void User::AddTo(const std::shared_ptr<Provider>& provider,
                 const std::shared_ptr<Database>& parent) {
    provider->createUser(parent->Name(), m_def);
    m_parent = parent;
    Attach(provider, RefIn(*parent));
}

void User::Remove() {
    Server().drop(ObjectKind::User, Ref());
}

QString User::Script(int scriptType, const QString& filePath, int scriptType2) {
    return ScriptObject(Server(), ObjectKind::User, Ref(), scriptType, filePath, {}, scriptType2);
}

} // namespace vorn
