#include "connection/ConnectionManager.h"

#include "core/Errors.h"
#include "core/PasswordVault.h"
#include "core/vnRegistration.h"
#include "core/vnStorage.h"

namespace vorn {

ConnectionManager::ConnectionManager(const TvnStorage& settings, QObject* parent)
    : QObject(parent)
    , m_settings(settings) {}

ConnectionManager::~ConnectionManager() {
    m_current = nullptr;
    m_connections.Clear();
}

std::unique_ptr<TvnConnection> ConnectionManager::NewConnection(TvnRegistration* registration) {
    std::unique_ptr<TvnConnection> connection;
    if (registration->Kind == dkSQLServer)
        connection = std::make_unique<TssConnection>();
    else
        connection = std::make_unique<TvnConnection>();
    connection->SetRegistration(registration);
    connection->SetSessionOpener(m_opener);
    connect(connection.get(), &TvnConnection::executeComplete, this,
            &ConnectionManager::executeComplete, Qt::DirectConnection);
    return connection;
}

TvnConnection* ConnectionManager::Open(TvnRegistration* registration) {
    if (!registration)
        return nullptr;
    std::unique_ptr<TvnConnection> connection = NewConnection(registration);

    std::optional<Credentials> credentials;
    if (registration->PromptForCredentials) {
        if (!m_prompt)
            return nullptr; // nobody to ask: as if cancelled
        credentials = m_prompt(*registration);
        if (!credentials)
            return nullptr;
        // Kept in memory only: the settings never see a password.
        registration->UserID = credentials->userName;
        registration->Password = credentials->password;
    } else {
        // The saved password is asked for now, when it is first needed, not at start-up.
        FetchVaultPassword(*registration, m_vault ? *m_vault : DefaultPasswordVault());
    }
    // The string is resolved at each try, with the session settings as they are in memory now.
    const auto resolve = [this, registration](const std::optional<Credentials>& typed) {
        return ResolveConnection(registration->ConnectString,
                                 SessionOptions::fromSettings(m_settings), typed);
    };
    try {
        connection->Open(resolve(credentials));
    } catch (const EOleException& error) {
        // A login that may need no password (Windows authentication, an empty one) is tried
        // without; only the server's refusal tells that the lost password is wanted.
        if (error.errorCode() != OleCode::LoginFailed || credentials ||
            !registration->PasswordMissing || !m_passwordPrompt)
            throw;
        const std::optional<QString> password = m_passwordPrompt(*registration);
        if (!password)
            return nullptr;
        // Tried with the string as it will be kept, so what connects is what later connects
        // use; a password refused again leaves the registration as it was, still asking.
        const QString before = registration->ConnectString;
        const QString passwordBefore = registration->Password;
        RestorePassword(*registration, *password);
        try {
            connection = NewConnection(registration);
            connection->Open(resolve({}));
        } catch (...) {
            registration->ConnectString = before;
            registration->Password = passwordBefore;
            registration->PasswordMissing = true;
            throw;
        }
    }
    if (!connection->Connected())
        return nullptr;

    TvnConnection* added = connection.get();
    m_connections.Add(std::move(connection));
    emit connectionsChanged();
    emit opened(added);
    return added;
}

void ConnectionManager::Close(TvnConnection* connection) {
    if (!connection || m_connections.IndexOf(connection) < 0)
        return;
    connection->Close();
    if (m_current == connection)
        SetCurrent(nullptr);
    emit closing(connection);
    m_connections.Remove(connection);
    emit connectionsChanged();
}

TvnConnection* ConnectionManager::LastOf(const TvnRegistration* registration) const {
    for (int i = m_connections.Count() - 1; i >= 0; --i)
        if (m_connections.Items(i)->Registration() == registration)
            return m_connections.Items(i);
    return nullptr;
}

void ConnectionManager::SetCurrent(TvnConnection* connection) {
    if (m_current == connection)
        return;
    m_current = connection;
    emit currentChanged(connection);
}

} // namespace vorn
