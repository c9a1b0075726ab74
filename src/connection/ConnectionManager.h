#pragma once

#include "connection/vnConnection.h"
#include "data/ResolvedConnection.h"

#include <QObject>
#include <functional>
#include <optional>

namespace vorn {

class PasswordVault;
class TvnRegistration;
class TvnStorage;

// The open connections of the program and which of them is current, without any window: it
// opens a registration's connection (asking for credentials through a callback when the
// registration wants them), closes one, and says so through signals. QtCore only, so a
// command-line front end and the tests use it without a QApplication; the application object
// puts the GUI flow (messages, windows) on top.
class ConnectionManager : public QObject {
    Q_OBJECT
public:
    // Asked for a user name and password when a registration prompts for them; nothing means
    // the user cancelled.
    using CredentialsPrompt = std::function<std::optional<Credentials>(const TvnRegistration&)>;
    // Asked for the password of a registration's own login when its saved password could not be
    // found and the server refused the login without it; nothing means the user cancelled.
    using PasswordPrompt = std::function<std::optional<QString>(const TvnRegistration&)>;

    // Session options are read from settings (in memory) at every open; settings must outlive
    // the manager.
    explicit ConnectionManager(const TvnStorage& settings, QObject* parent = nullptr);
    // Destroys every connection, last first (each closes).
    ~ConnectionManager() override;

    void SetCredentialsPrompt(CredentialsPrompt prompt) { m_prompt = std::move(prompt); }
    void SetPasswordPrompt(PasswordPrompt prompt) { m_passwordPrompt = std::move(prompt); }
    // Where saved passwords are asked for when a connection first needs one; by default the
    // program's vault.
    void SetPasswordVault(PasswordVault* vault) { m_vault = vault; }
    // Opens the sessions of SQL Server and ODBC targets (by default over ODBC); the tests script
    // a server with it.
    void SetSessionOpener(SessionOpener opener) { m_opener = std::move(opener); }

    // Opens a new connection for a registration: a TssConnection for kind SQL Server, a plain
    // TvnConnection otherwise. A registration that prompts for credentials asks the prompt
    // (cancelled: nullptr, nothing said) and keeps what was typed in its UserID and Password
    // (memory only). A registration whose saved password the vault does not have, and whose
    // login is refused without it, asks the password prompt once per connect (cancelled:
    // nullptr) and tries again with what was typed, which it keeps for the rest of the run
    // (RestorePassword). The registration's string is resolved once per try, with the session
    // settings as they are in memory. An open connection is appended to Connections. Raises the
    // session's
    // errors (login failed: OleCode::LoginFailed, cancelled: OleCode::Cancelled) and those of the
    // connection's completion; nothing is added then.
    TvnConnection* Open(TvnRegistration* registration);
    // Closes a connection of the list: its session closes, it stops being current, `closing`
    // lets its users let go of it, then it leaves the list and is destroyed.
    void Close(TvnConnection* connection);
    // The most recently opened connection made from the registration, or nullptr.
    TvnConnection* LastOf(const TvnRegistration* registration) const;

    TvnConnections& Connections() { return m_connections; }
    const TvnConnections& Connections() const { return m_connections; }

    // nullptr or an item of Connections.
    TvnConnection* Current() const { return m_current; }
    void SetCurrent(TvnConnection* connection);

signals:
    void opened(vorn::TvnConnection* connection);
    // The connection's session has closed and it is about to be destroyed.
    void closing(vorn::TvnConnection* connection);
    // A connection was added to or removed from Connections.
    void connectionsChanged();
    void currentChanged(vorn::TvnConnection* connection);
    // A statement of any connection's session has finished (ExecuteStatus as a number). Emitted
    // on the thread that ran it; a receiver on another thread gets it queued.
    void executeComplete(int status);

private:
    const TvnStorage& m_settings;
    std::unique_ptr<TvnConnection> NewConnection(TvnRegistration* registration);

    CredentialsPrompt m_prompt;
    PasswordPrompt m_passwordPrompt;
    PasswordVault* m_vault = nullptr;
    SessionOpener m_opener;
    TvnConnections m_connections;
    TvnConnection* m_current = nullptr;
};

} // namespace vorn
