#pragma once

#include "server/QueryResults.h"
#include "server/ServerObject.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace vorn {

class Database;

// A user of a database: the login it maps to, whether it may enter the database, and the roles
// and permissions it holds there.
class User : public ServerObject, public std::enable_shared_from_this<User> {
public:
    User() = default;
    explicit User(UserDef def)
        : m_def(std::move(def)) {}

    QString Name() const override { return m_def.name; }
    ObjectKind Kind() const override { return ObjectKind::User; }
    // On a live object the server renames it (the provider's rename).
    void SetName(const QString& name) { ApplyName(m_def.name, name); }
    // Users have no owner; lists that sort by owner see an empty one.
    QString Owner() const override { return {}; }
    QString Login() const { return m_def.login; }
    void SetLogin(const QString& login) { SetClientSide("Login", m_def.login, login); }
    bool HasDBAccess() const { return m_def.hasDbAccess; }
    bool SystemObject() const override { return m_def.isSystem; }
    // The role the user joins when added (empty: public only); not read back from the server.
    QString Role() const { return m_def.initialRole; }
    void SetRole(const QString& role) { SetClientSide("Role", m_def.initialRole, role); }
    const UserDef& Def() const { return m_def; }
    std::shared_ptr<Database> Parent() const { return m_parent.lock(); }

    // The roles the user belongs to ("public" first): 1 role.
    QueryResults EnumRoles();
    // The same names as a list.
    QStringList ListMembers();
    bool IsMember(const QString& role);
    // Statement permissions for a mask of Privilege:: bits: 1 grantee, 2 privilege name, 3 bit.
    QueryResults ListDatabasePermissions(int privilegeMask = Privilege::AllStatement);
    // Object permissions for a mask: 1 owner, 2 name, 3 object type name, 4 privilege name, 5 bit.
    QueryResults ListObjectPermissions(int privilegeMask = Privilege::AllObject);

    // The members of parent's collection, read in one call (a name filter reads one).
    static QList<std::shared_ptr<User>> List(const std::shared_ptr<Provider>& provider,
                                             const std::shared_ptr<Database>& parent,
                                             const NameFilter& filter = {});
    // Creates this client-side object on the server as a member of parent (a collection's Add).
    void AddTo(const std::shared_ptr<Provider>& provider, const std::shared_ptr<Database>& parent);

private:
    ObjectRef RefIn(const Database& parent) const;

    UserDef m_def;
    std::weak_ptr<Database> m_parent;
};

} // namespace vorn
