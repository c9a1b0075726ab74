#pragma once

#include "server/QueryResults.h"
#include "server/ServerObject.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace vorn {

class Database;

// A role of a database: a standard role with users and roles as members, an application role
// (activated with its password, no members), or one of the fixed roles every database has.
class DatabaseRole : public ServerObject, public std::enable_shared_from_this<DatabaseRole> {
public:
    DatabaseRole() = default;
    explicit DatabaseRole(DatabaseRoleDef def)
        : m_def(std::move(def)) {}

    QString Name() const override { return m_def.name; }
    ObjectKind Kind() const override { return ObjectKind::DatabaseRole; }
    // On a live object the server renames it (the provider's rename).
    void SetName(const QString& name) { ApplyName(m_def.name, name); }
    // Roles have no owner in the lists; lists that sort by owner see an empty one.
    QString Owner() const override { return {}; }
    bool AppRole() const { return m_def.isAppRole; }
    // Chosen before the role is added; an existing role keeps its kind.
    void SetAppRole(bool appRole);
    bool IsFixedRole() const { return m_def.isFixed; }
    // The password of an application role, given before the role is added; never read back.
    void SetPassword(const QString& password);
    const DatabaseRoleDef& Def() const { return m_def; }
    std::shared_ptr<Database> Parent() const { return m_parent.lock(); }

    // Members: users and roles, by name. An application role has none.
    void AddMember(const QString& name);
    void DropMember(const QString& name);
    // 1 member name; raises code 0x80043C31 for an application role.
    QueryResults EnumDatabaseRoleMember();
    // What a fixed role may do: one row, 1 the statements as text; raises code 0x80045048 for
    // other roles.
    QueryResults EnumFixedDatabaseRolePermission();
    // Whether the role is a member of another role ("public" included).
    bool IsMember(const QString& role);
    // Statement permissions for a mask of Privilege:: bits: 1 grantee, 2 privilege name, 3 bit.
    QueryResults ListDatabasePermissions(int privilegeMask = Privilege::AllStatement);
    // Object permissions for a mask: 1 owner, 2 name, 3 object type name, 4 privilege name, 5 bit.
    QueryResults ListObjectPermissions(int privilegeMask = Privilege::AllObject);

    // Its DDL (script type 4 = the creation script); written to filePath when one is given. A
    // fixed role has no script: raises code 0x80045048.
    QString Script(int scriptType = 4, const QString& filePath = {}, int scriptType2 = 4) override;

    // The members of parent's collection, read in one call (a name filter reads one).
    static QList<std::shared_ptr<DatabaseRole>> List(const std::shared_ptr<Provider>& provider,
                                                     const std::shared_ptr<Database>& parent,
                                                     const NameFilter& filter = {});
    // Creates this client-side object on the server as a member of parent (a collection's Add).
    void AddTo(const std::shared_ptr<Provider>& provider, const std::shared_ptr<Database>& parent);

private:
    ObjectRef RefIn(const Database& parent) const;

    DatabaseRoleDef m_def;
    std::weak_ptr<Database> m_parent;
};

} // namespace vorn
