#include "server/SQLServer.h"

#include "core/ProgramInfo.h"

#include "server/Database.h"
#include "server/Login.h"
#include "server/MemberCollection.h"
#include "server/ServerRole.h"

namespace vorn {

SQLServer::SQLServer(std::shared_ptr<Provider> provider)
    : m_provider(std::move(provider)) {}

SQLServer::~SQLServer() = default;

void SQLServer::Connect(const QString& server, const QString& login, const QString& password) {
    if (!server.isEmpty())
        m_name = server;
    if (!login.isEmpty())
        m_login = login;
    if (!password.isEmpty())
        m_password = password;
    m_info = m_provider->connect(m_login, m_password, m_loginSecure);
    // The password is not needed after the login; keep no copy of it.
    m_password.clear();
    const std::weak_ptr<SQLServer> self = weak_from_this();
    m_databases = MemberCollection<Database>(m_provider, self);
    m_logins = MemberCollection<vorn::Login>(m_provider, self);
    m_serverRoles = MemberCollection<ServerRole>(m_provider, self);
}

void SQLServer::DisConnect() {
    m_provider->disconnect();
    m_databases.Refresh();
    m_logins.Refresh();
    m_serverRoles.Refresh();
}

QString SQLServer::ApplicationName() {
    return ProgramName();
}

QueryResults SQLServer::EnumLoginDatabaseRoles() {
    return m_provider->enumerate(ObjectKind::Server, {}, Enumeration::LoginDatabaseRoles);
}

bool SQLServer::IsConnected() const {
    return m_provider->isConnected();
}

QList<LanguageDef> SQLServer::Languages() {
    return m_provider->languages();
}

QString SQLServer::LanguageOfAlias(const QString& alias) {
    for (const LanguageDef& language : Languages())
        if (language.alias == alias)
            return language.name;
    return {};
}

} // namespace vorn
