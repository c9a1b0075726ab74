/*
 * Builds live ServerRole objects from the provider's list of server roles and passes member
 * changes and the member listing to the provider under the role's reference.
 */
#include "server/ServerRole.h"

#include "server/SQLServer.h"

namespace vorn {

QList<std::shared_ptr<ServerRole>> ServerRole::List(const std::shared_ptr<Provider>& provider,
                                                    const std::shared_ptr<SQLServer>& parent,
                                                    const NameFilter& filter) {
    QList<std::shared_ptr<ServerRole>> list;
    for (const ServerRoleDef& def : provider->serverRoles()) {
        // An empty filter name keeps every role; otherwise names must match ignoring case, so
        // "SysAdmin" selects "sysadmin".
        if (!filter.name.isEmpty() && def.name.compare(filter.name, Qt::CaseInsensitive) != 0)
            continue;
        auto item = std::make_shared<ServerRole>(def);
        item->m_parent = parent;
        // A server role's reference holds only its name; database and owner stay empty.
        item->Attach(provider, ObjectRef{{}, {}, def.name, {}, {}});
        list.append(item);
    }
    return list;
}

void ServerRole::AddMember(const QString& login) {
    Server().addRoleMember(ObjectKind::ServerRole, Ref(), login);
}

void ServerRole::DropMember(const QString& login) {
    Server().dropRoleMember(ObjectKind::ServerRole, Ref(), login);
}

QueryResults ServerRole::EnumServerRoleMember() {
    return Server().enumerate(ObjectKind::ServerRole, Ref(), Enumeration::ServerRoleMembers);
}

} // namespace vorn
