#include "server/Login.h"

#include "server/SQLServer.h"
#include "server/Scripter.h"

namespace vorn {

QList<std::shared_ptr<Login>> Login::List(const std::shared_ptr<Provider>& provider,
                                          const std::shared_ptr<SQLServer>& parent,
                                          const NameFilter& filter) {
    Q_UNUSED(filter);
    QList<std::shared_ptr<Login>> list;
    for (const LoginDef& def : provider->logins(filter)) {
        auto item = std::make_shared<Login>(def);
        item->m_parent = parent;
        item->Attach(provider, ObjectRef{{}, {}, def.name, {}, {}});
        list.append(item);
    }
    return list;
}

void Login::AddTo(const std::shared_ptr<Provider>& provider,
                  const std::shared_ptr<SQLServer>& parent) {
    provider->createLogin(m_def);
    m_parent = parent;
    Attach(provider, ObjectRef{{}, {}, m_def.name, {}, {}});
}

void Login::Remove() {
    Server().drop(ObjectKind::Login, Ref());
}

QString Login::Script(int scriptType, const QString& filePath, int scriptType2) {
    return ScriptObject(Server(), ObjectKind::Login, Ref(), scriptType, filePath, {}, scriptType2);
}

} // namespace vorn
