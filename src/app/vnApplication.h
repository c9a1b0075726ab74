#pragma once

#include "connection/ConnectionManager.h"
#include "connection/vnConnection.h"
#include "core/PasswordVault.h"
#include "core/vnRegistration.h"
#include "core/vnStorage.h"

#include <QObject>
#include <memory>

namespace vorn {

// The root of the program's own state: the settings, the saved registrations, the open
// connections and which of them is current. One instance exists while the program runs
// (AppObject()). The connections themselves are kept by a ConnectionManager (no windows); the
// operations here are the GUI flow on top of it: the credentials prompt, the messages, the
// windows opened after a connect and closed with their connection.
class TvnApplication : public QObject {
    Q_OBJECT
public:
    // Loads VORN_SS.INI from the settings folder; no registrations, no connections yet.
    TvnApplication();
    // Destroys the connections (each closes), then the registrations.
    ~TvnApplication() override;

    TvnStorage& Storage() { return m_storage; }
    TvnRegistrations& Registrations() { return m_registrations; }
    TvnConnections& Connections() { return m_manager.Connections(); }
    ConnectionManager& Manager() { return m_manager; }

    // Where the registrations' passwords are kept instead of the settings file: the desktop's
    // secret store (DefaultPasswordVault) unless another vault was set (the tests' doubles).
    PasswordVault& Vault() const;
    // nullptr goes back to the default; the vault must outlive its use here.
    void SetVault(PasswordVault* vault);

    // The connection new child windows bind to and the Create menu acts on; nil or an item of
    // Connections.
    TvnConnection* CurrentConnection() const { return m_manager.Current(); }
    void SetCurrentConnection(TvnConnection* connection);

    // Opens a new connection for a registration (prompting for credentials when the registration
    // asks for them); nullptr when none was opened: a rejected login shows "Invalid user or
    // password", a cancelled prompt or open is silent, any other error propagates. Opens the
    // windows the Options ask for after a connect.
    TvnConnection* Connect(TvnRegistration* registration);
    // Closes the most recently opened connection made from the registration, with its windows.
    void Disconnect(TvnRegistration* registration);
    // Connects every registration flagged AutoConnect; the last call's connection, when there
    // is one, becomes current.
    void AutoConnect();
    // Closes every child window bound to the connection.
    void CloseWindowsOf(TvnConnection* connection);
    bool HasSQLServerConnection() const;
    // The first open SQL Server connection becomes current; unchanged when there is none.
    void SelectSQLServerConnection();
    int ConnectionCount(const TvnRegistration* registration) const;

signals:
    // A connection was added to or removed from Connections (actions re-evaluate their state).
    void connectionsChanged();
    void currentConnectionChanged(vorn::TvnConnection* connection);

private:
    TvnStorage m_storage;
    TvnRegistrations m_registrations;
    PasswordVault* m_vault = nullptr;
    ConnectionManager m_manager{m_storage};
};

// The application object; raises when none exists.
TvnApplication& AppObject();
// The application object, or nullptr when none exists.
TvnApplication* AppObjectOrNull();

// Creates the application object for the scope's life (the program's main, and each test).
class AppObjectScope {
public:
    AppObjectScope();
    ~AppObjectScope();
    AppObjectScope(const AppObjectScope&) = delete;
    AppObjectScope& operator=(const AppObjectScope&) = delete;

private:
    std::unique_ptr<TvnApplication> m_app;
};

} // namespace vorn
