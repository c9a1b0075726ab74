#include "server/UserDefinedDatatype.h"

#include "server/Database.h"
#include "server/Scripter.h"

namespace vorn {

ObjectRef UserDefinedDatatype::RefIn(const Database& parent) const {
    return ObjectRef{parent.Name(), m_def.owner, m_def.name, {}, {}};
}

QList<std::shared_ptr<UserDefinedDatatype>>
UserDefinedDatatype::List(const std::shared_ptr<Provider>& provider,
                          const std::shared_ptr<Database>& parent, const NameFilter& filter) {
    Q_UNUSED(filter);
    QList<std::shared_ptr<UserDefinedDatatype>> list;
    for (const UserDatatypeDef& def : provider->userDatatypes(parent->Name(), filter)) {
        auto item = std::make_shared<UserDefinedDatatype>(def);
        item->m_parent = parent;
        item->Attach(provider, item->RefIn(*parent));
        list.append(item);
    }
    return list;
}

void UserDefinedDatatype::AddTo(const std::shared_ptr<Provider>& provider,
                                const std::shared_ptr<Database>& parent) {
    provider->createUserDatatype(parent->Name(), m_def);
    m_parent = parent;
    Attach(provider, RefIn(*parent));
}

void UserDefinedDatatype::Remove() {
    Server().drop(ObjectKind::UserDatatype, Ref());
}

QString UserDefinedDatatype::Script(int scriptType, const QString& filePath, int scriptType2) {
    return ScriptObject(Server(), ObjectKind::UserDatatype, Ref(), scriptType, filePath, {},
                        scriptType2);
}

} // namespace vorn
