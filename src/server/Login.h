#pragma once

#include "server/ServerObject.h"

#include <QString>
#include <memory>

namespace vorn {

class SQLServer;

// A login of the server: a Windows user or group, or a standard login with a password. Default
// database, language and denied Windows access change on the server at once on a live login.
class Login : public ServerObject, public std::enable_shared_from_this<Login> {
public:
    Login() = default;
    explicit Login(LoginDef def)
        : m_def(std::move(def)) {}

    QString Name() const override { return m_def.name; }
    ObjectKind Kind() const override { return ObjectKind::Login; }
    // On a live object the server renames it (the provider's rename).
    void SetName(const QString& name) { ApplyName(m_def.name, name); }
    const LoginDef& Def() const { return m_def; }

    // 0 Windows user, 1 Windows group, 2 standard login; set before Add.
    int Type() const { return m_def.type; }
    void SetType(int type) { SetClientSide("Type", m_def.type, type); }
    bool DenyNTLogin() const { return m_def.denyNTLogin; }
    void SetDenyNTLogin(bool deny);
    QString DefaultDatabase() const { return m_def.defaultDatabase; }
    void SetDefaultDatabase(const QString& database);
    QString Language() const { return m_def.language; }
    void SetLanguage(const QString& language);
    bool SystemObject() const override { return m_def.isSystem; }

    // Its user name in a database (empty when it has no access there).
    QString GetUserName(const QString& database);
    // The fixed server roles it belongs to: 1 role name.
    QueryResults ListMembers();
    // Its database roles across every database, through its user in each, in one call:
    // 1 login, 2 database, 3 user, 4 role.
    QueryResults EnumDatabaseRoles();
    // On a live login the server checks the old password (a sysadmin may leave it empty); before
    // Add it only sets the password the login is created with.
    void SetPassword(const QString& oldPassword, const QString& newPassword);
    std::shared_ptr<SQLServer> Parent() const { return m_parent.lock(); }

    // The members of parent's collection, read in one call (a name filter reads one).
    static QList<std::shared_ptr<Login>> List(const std::shared_ptr<Provider>& provider,
                                              const std::shared_ptr<SQLServer>& parent,
                                              const NameFilter& filter = {});
    // Creates this client-side object on the server as a member of parent (a collection's Add).
    void AddTo(const std::shared_ptr<Provider>& provider, const std::shared_ptr<SQLServer>& parent);

private:
    LoginDef m_def;
    std::weak_ptr<SQLServer> m_parent;
};

} // namespace vorn
