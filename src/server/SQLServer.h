#pragma once

#include "server/Collection.h"
#include "server/Provider.h"

#include <QString>
#include <memory>

namespace vorn {

class Database;
class Login;
class ServerRole;

// A connection to one server through the object model: set Name, LoginSecure,
// ApplicationName, Login and Password, then Connect; Databases, Logins and ServerRoles list the
// server's objects. Held by std::shared_ptr: every object read from it keeps the provider alive.
class SQLServer : public std::enable_shared_from_this<SQLServer> {
public:
    explicit SQLServer(std::shared_ptr<Provider> provider);
    ~SQLServer();

    QString Name() const { return m_name; }
    void SetName(const QString& name) { m_name = name; }
    bool LoginSecure() const { return m_loginSecure; }
    void SetLoginSecure(bool secure) { m_loginSecure = secure; }
    QString ApplicationName() const { return m_applicationName; }
    void SetApplicationName(const QString& name) { m_applicationName = name; }
    QString Login() const { return m_login; }
    void SetLogin(const QString& login) { m_login = login; }
    void SetPassword(const QString& password) { m_password = password; }

    // Connects; arguments left empty take the values set before.
    void Connect(const QString& server = {}, const QString& login = {},
                 const QString& password = {});
    void DisConnect();
    bool IsConnected() const;

    // "16.0.1000.6"; the major version (8 = 2000, 9 = 2005, ...).
    QString VersionString() const { return m_info.productVersion; }
    int VersionMajor() const { return m_info.majorVersion; }
    // The login the connection runs as.
    QString TrueLogin() const { return m_info.loginName; }

    Collection<Database>& Databases() { return m_databases; }
    Collection<vorn::Login>& Logins() { return m_logins; }
    Collection<ServerRole>& ServerRoles() { return m_serverRoles; }

    // Languages with their aliases; the language whose alias is given (empty when none).
    QList<LanguageDef> Languages();
    QString LanguageOfAlias(const QString& alias);

    const std::shared_ptr<Provider>& provider() const { return m_provider; }

private:
    std::shared_ptr<Provider> m_provider;
    QString m_name;
    bool m_loginSecure = false;
    QString m_applicationName;
    QString m_login;
    QString m_password;
    ServerInfo m_info;
    Collection<Database> m_databases;
    Collection<vorn::Login> m_logins;
    Collection<ServerRole> m_serverRoles;
};

} // namespace vorn
