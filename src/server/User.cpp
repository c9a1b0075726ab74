#include "server/User.h"

#include "server/Database.h"
#include "server/EnumerationColumns.h"

namespace vorn {

ObjectRef User::RefIn(const Database& parent) const {
    return ObjectRef{parent.Name(), {}, m_def.name, {}, {}};
}

QList<std::shared_ptr<User>> User::List(const std::shared_ptr<Provider>& provider,
                                        const std::shared_ptr<Database>& parent,
                                        const NameFilter& filter) {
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
    if (m_def.name.isEmpty())
        m_def.name = m_def.login;
    provider->createUser(parent->Name(), m_def);
    m_parent = parent;
    Attach(provider, RefIn(*parent));
    // Read back what the server made of it (its login's exact name, access, ...).
    const QList<UserDef> created = provider->users(parent->Name(), NameFilter{{}, m_def.name});
    if (!created.isEmpty()) {
        const QString role = m_def.initialRole;
        m_def = created.first();
        m_def.initialRole = role;
    }
}

QueryResults User::EnumRoles() {
    return Server().enumerate(ObjectKind::User, Ref(), Enumeration::UserRoles);
}

QStringList User::ListMembers() {
    const QueryResults roles = EnumRoles();
    QStringList names;
    for (int row = 1; row <= roles.Rows(); ++row)
        names.append(roles.GetColumnString(row, UserRolesColumns::Role));
    return names;
}

bool User::IsMember(const QString& role) {
    return ListMembers().contains(role, Qt::CaseInsensitive);
}

QueryResults User::ListDatabasePermissions(int privilegeMask) {
    return Server().enumerate(ObjectKind::User, Ref(), Enumeration::DatabasePermissions,
                              {privilegeMask});
}

QueryResults User::ListObjectPermissions(int privilegeMask) {
    return Server().enumerate(ObjectKind::User, Ref(), Enumeration::ObjectPermissions,
                              {privilegeMask});
}

} // namespace vorn
