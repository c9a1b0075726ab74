#include "server/ServerRole.h"

#include "server/SQLServer.h"
#include "server/Scripter.h"

namespace vorn {

QList<std::shared_ptr<ServerRole>> ServerRole::List(const std::shared_ptr<Provider>& provider,
                                                    const std::shared_ptr<SQLServer>& parent,
                                                    const NameFilter& filter) {
    Q_UNUSED(filter);
    QList<std::shared_ptr<ServerRole>> list;
    for (const ServerRoleDef& def : provider->serverRoles()) {
        auto item = std::make_shared<ServerRole>(def);
        item->m_parent = parent;
        item->Attach(provider, ObjectRef{{}, {}, def.name, {}, {}});
        list.append(item);
    }
    return list;
}

void ServerRole::Remove() {
    Server().drop(ObjectKind::ServerRole, Ref());
}

QString ServerRole::Script(int scriptType, const QString& filePath, int scriptType2) {
    return ScriptObject(Server(), ObjectKind::ServerRole, Ref(), scriptType, filePath, {},
                        scriptType2);
}

} // namespace vorn
