#pragma once

#include "server/Collection.h"
#include "server/Provider.h"

#include <QString>
#include <memory>

namespace vorn {

class Database;
class Login;
class ServerRole;

// A connection to one server through the object model: set LoginSecure, Login and Password,
// then Connect (naming the server); Databases, Logins and ServerRoles list the server's objects.
// The provider it is built with already knows which server to reach, so the server's name is
// given to Connect for display only. Held by std::shared_ptr: every object read from it keeps
// the provider alive.
class SQLServer : public std::enable_shared_from_this<SQLServer> {
public:
    explicit SQLServer(std::shared_ptr<Provider> provider);
    ~SQLServer();

    // The server's name as given to Connect.
    QString Name() const { return m_name; }
    bool LoginSecure() const { return m_loginSecure; }
    void SetLoginSecure(bool secure) { m_loginSecure = secure; }
    // The program name every session announces to the server (its process list shows it); the
    // data layer sends it, so it is not a setting of the object model.
    static QString ApplicationName();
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
    // The engine behind the connection (SQL Server, Azure SQL Database, Managed Instance).
    ServerEngine Engine() const { return m_info.engine; }
    // Empty when the server has the feature; else the message the windows show for it.
    QString Unavailable(Feature feature) const { return m_provider->unavailable(feature); }
    // The login the connection runs as.
    QString TrueLogin() const { return m_info.loginName; }

    Collection<Database>& Databases() { return m_databases; }
    Collection<vorn::Login>& Logins() { return m_logins; }
    Collection<ServerRole>& ServerRoles() { return m_serverRoles; }

    // The database roles of every login across every database, in one call: 1 login,
    // 2 database, 3 user, 4 role (a login pane with any number of logins selected).
    QueryResults EnumLoginDatabaseRoles();

    // Languages with their aliases; the language whose alias is given (empty when none).
    QList<LanguageDef> Languages();
    QString LanguageOfAlias(const QString& alias);

    const std::shared_ptr<Provider>& provider() const { return m_provider; }

private:
    std::shared_ptr<Provider> m_provider;
    QString m_name;
    bool m_loginSecure = false;
    QString m_login;
    QString m_password;
    ServerInfo m_info;
    Collection<Database> m_databases;
    Collection<vorn::Login> m_logins;
    Collection<ServerRole> m_serverRoles;
};

} // namespace vorn
