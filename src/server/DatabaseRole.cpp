/*
 * Database roles come from the provider's list or are built client-side and created with AddTo.
 * Either way each is attached under a ref made of its database's name and its own name, with no
 * owner. The role's kind and password can only be set before it exists on the server, and both
 * setters raise on a live role. Membership, permission and member enumerations go straight to the
 * server under that ref.
 */
#include "server/DatabaseRole.h"

#include "server/Database.h"
#include "server/EnumerationColumns.h"
#include "server/Scripter.h"

namespace vorn {

ObjectRef DatabaseRole::RefIn(const Database& parent) const {
    return ObjectRef{parent.Name(), {}, m_def.name, {}, {}};
}

QList<std::shared_ptr<DatabaseRole>> DatabaseRole::List(const std::shared_ptr<Provider>& provider,
                                                        const std::shared_ptr<Database>& parent,
                                                        const NameFilter& filter) {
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
    // The password was needed once, to create the role; keep no copy of it.
    m_def.password.clear();
    // Attach comes after the server call, so a creation that raises leaves the role client-side.
    m_parent = parent;
    Attach(provider, RefIn(*parent));
}

void DatabaseRole::SetAppRole(bool appRole) {
    // Only a role not yet attached may change kind; the check raises before the field is touched.
    if (IsLive())
        throw EOleException(QStringLiteral("The type of an existing role cannot be changed."),
                            OleCode::PropertyReadOnly);
    m_def.isAppRole = appRole;
}

void DatabaseRole::SetPassword(const QString& password) {
    if (IsLive())
        throw EOleException(
            QStringLiteral("The password of an existing application role cannot be changed here."),
            OleCode::PropertyReadOnly);
    m_def.password = password;
}

void DatabaseRole::AddMember(const QString& name) {
    Server().addRoleMember(ObjectKind::DatabaseRole, Ref(), name);
}

void DatabaseRole::DropMember(const QString& name) {
    Server().dropRoleMember(ObjectKind::DatabaseRole, Ref(), name);
}

QueryResults DatabaseRole::EnumDatabaseRoleMember() {
    return Server().enumerate(ObjectKind::DatabaseRole, Ref(), Enumeration::RoleMembers);
}

QueryResults DatabaseRole::EnumFixedDatabaseRolePermission() {
    return Server().enumerate(ObjectKind::DatabaseRole, Ref(),
                              Enumeration::RolePrivilegeStatements);
}

// Scans the role list of this role's ref for a name equal to role, ignoring case. Rows are
// 1-based, the first match returns true and an empty list gives false.
bool DatabaseRole::IsMember(const QString& role) {
    const QueryResults roles =
        Server().enumerate(ObjectKind::DatabaseRole, Ref(), Enumeration::UserRoles);
    for (int row = 1; row <= roles.Rows(); ++row)
        if (roles.GetColumnString(row, UserRolesColumns::Role).compare(role, Qt::CaseInsensitive) ==
            0)
            return true;
    return false;
}

QueryResults DatabaseRole::ListDatabasePermissions(int privilegeMask) {
    // The mask is passed through as the enumeration's only argument, as in ListObjectPermissions.
    return Server().enumerate(ObjectKind::DatabaseRole, Ref(), Enumeration::DatabasePermissions,
                              {privilegeMask});
}

QueryResults DatabaseRole::ListObjectPermissions(int privilegeMask) {
    return Server().enumerate(ObjectKind::DatabaseRole, Ref(), Enumeration::ObjectPermissions,
                              {privilegeMask});
}

QString DatabaseRole::Script(int scriptType, const QString& filePath, int scriptType2) {
    // The fixed roles come with every database; there is no statement that creates one.
    if (m_def.isFixed)
        throw EOleException(QStringLiteral("A fixed role cannot be scripted."),
                            OleCode::NotApplicable);
    return ServerObject::Script(scriptType, filePath, scriptType2);
}

} // namespace vorn
