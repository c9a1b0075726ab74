#pragma once

#include "server/ServerObject.h"

#include <QString>
#include <memory>

namespace vorn {

class SQLServer;

// One of the fixed server roles: its members are logins.
class ServerRole : public ServerObject, public std::enable_shared_from_this<ServerRole> {
public:
    ServerRole() = default;
    explicit ServerRole(ServerRoleDef def)
        : m_def(std::move(def)) {}

    QString Name() const override { return m_def.name; }
    ObjectKind Kind() const override { return ObjectKind::ServerRole; }
    // On a live object the server renames it (the provider's rename).
    void SetName(const QString& name) { ApplyName(m_def.name, name); }
    const ServerRoleDef& Def() const { return m_def; }
    // The display name ("System Administrators") and what members may do.
    QString FullName() const { return m_def.fullName; }
    QString Description() const { return m_def.description; }

    void AddMember(const QString& login);
    void DropMember(const QString& login);
    // Its members: 1 login name.
    QueryResults EnumServerRoleMember();
    std::shared_ptr<SQLServer> Parent() const { return m_parent.lock(); }

    // The members of parent's collection, read in one call (a name filter reads one).
    static QList<std::shared_ptr<ServerRole>> List(const std::shared_ptr<Provider>& provider,
                                                   const std::shared_ptr<SQLServer>& parent,
                                                   const NameFilter& filter = {});

private:
    ServerRoleDef m_def;
    std::weak_ptr<SQLServer> m_parent;
};

} // namespace vorn
