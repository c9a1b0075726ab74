/*
 * Builds the server's logins as client-side objects, creates new ones and changes their settings
 * and password. Logins belong to the server, so their reference holds only the login name. AddTo
 * creates the login, drops the local password and then reads the login back by name. The property
 * setters change the server first on a live login and then the local definition, while SetPassword
 * on a live login stores nothing locally.
 */
#include "server/Login.h"

#include "server/SQLServer.h"

namespace vorn {

QList<std::shared_ptr<Login>> Login::List(const std::shared_ptr<Provider>& provider,
                                          const std::shared_ptr<SQLServer>& parent,
                                          const NameFilter& filter) {
    QList<std::shared_ptr<Login>> list;
    // The name filter goes to the provider instead of being applied here, so every returned login
    // is kept.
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
    // The password went to the server as a hash; keep no copy of it.
    m_def.password.clear();
    const auto created = provider->logins(NameFilter{{}, m_def.name});
    // If the reread finds nothing, m_def stays as sent, minus the password.
    if (!created.isEmpty())
        m_def = created.first();
    m_parent = parent;
    Attach(provider, ObjectRef{{}, {}, m_def.name, {}, {}});
}

void Login::SetDenyNTLogin(bool deny) {
    if (IsLive())
        Server().setProperty(ObjectKind::Login, Ref(), Property::DenyNTLogin, deny);
    m_def.denyNTLogin = deny;
}

void Login::SetDefaultDatabase(const QString& database) {
    if (IsLive())
        Server().setProperty(ObjectKind::Login, Ref(), Property::DefaultDatabase, database);
    m_def.defaultDatabase = database;
}

void Login::SetLanguage(const QString& language) {
    if (IsLive())
        Server().setProperty(ObjectKind::Login, Ref(), Property::Language, language);
    m_def.language = language;
}

QString Login::GetUserName(const QString& database) {
    return Server().loginUserName(m_def.name, database);
}

QueryResults Login::ListMembers() {
    return Server().enumerate(ObjectKind::Login, Ref(), Enumeration::LoginServerRoles);
}

QueryResults Login::EnumDatabaseRoles() {
    return Server().enumerate(ObjectKind::Login, Ref(), Enumeration::LoginDatabaseRoles);
}

void Login::SetPassword(const QString& oldPassword, const QString& newPassword) {
    // On a live login the new password goes to the server only and the method returns; oldPassword
    // is used only in this branch.
    if (IsLive()) {
        Server().setLoginPassword(m_def.name, oldPassword, newPassword);
        return;
    }
    // Kept until AddTo sends it and clears it.
    m_def.password = newPassword;
}

} // namespace vorn
