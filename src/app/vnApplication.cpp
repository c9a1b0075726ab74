/*
 * Builds the program-wide TvnApplication on top of a ConnectionManager. The constructor hooks the
 * manager's credential and password requests to dialogs and relays its signals: connection list
 * and current changes go out as this object's signals, a closing connection closes its windows,
 * and each statement's outcome goes out as a broadcast message. Connect opens through the manager,
 * turns known OLE errors into a message or silence, then opens the child windows the settings ask
 * for. The single instance lives in a file-level pointer that only AppObjectScope sets and clears.
 */
#include "app/vnApplication.h"

#include "app/Broadcast.h"
#include "app/ChildWindows.h"
#include "app/MDIParentForm.h"
#include "app/PwdForm.h"
#include "core/SettingsKeys.h"
#include "data/Session.h"
#include "widgets/Dialogs.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace vorn {

namespace {
// Set and cleared only by AppObjectScope; AppObject and AppObjectOrNull read it.
TvnApplication* g_appObject = nullptr;
} // namespace

TvnApplication::TvnApplication() {
    // Asked when a registration needs a user and password; a declined dialog yields nullopt, so no
    // credentials are handed back.
    m_manager.SetCredentialsPrompt(
        [](const TvnRegistration& registration) -> std::optional<Credentials> {
            QString user;
            QString password;
            if (!PromptCredentials(registration, user, password))
                return std::nullopt;
            return Credentials{user, password};
        });
    // Asked for a registration's saved password, with the same nullopt rule for a declined dialog.
    m_manager.SetPasswordPrompt([](const TvnRegistration& registration) -> std::optional<QString> {
        QString password;
        if (!PromptSavedPassword(registration, password))
            return std::nullopt;
        return password;
    });
    connect(&m_manager, &ConnectionManager::connectionsChanged, this,
            &TvnApplication::connectionsChanged);
    connect(&m_manager, &ConnectionManager::currentChanged, this,
            &TvnApplication::currentConnectionChanged);
    // Windows let go of a connection that closes.
    connect(&m_manager, &ConnectionManager::closing, this, &TvnApplication::CloseWindowsOf);
    // Every statement's outcome goes to every form as the execute-complete message. A statement
    // run on a worker thread reports from there; the message is then delivered on this object's
    // (the GUI) thread.
    connect(&m_manager, &ConnectionManager::executeComplete, this, [](int status) {
        BroadcastMessage(WindowMessage::ExecuteComplete, static_cast<qintptr>(status), 0);
    });
}

TvnApplication::~TvnApplication() {
    // Cuts every manager signal aimed at this object, the lambda included, so the closing signals
    // emitted while the list is cleared below no longer reach CloseWindowsOf or the relays on an
    // object being destroyed.
    m_manager.disconnect(this);
    // Current is cleared before the list is emptied, so it never points at a destroyed connection.
    m_manager.SetCurrent(nullptr);
    m_manager.Connections().Clear();
    // Registrations go last, after the connections that refer to them.
    m_registrations.Clear();
}

PasswordVault& TvnApplication::Vault() const {
    // No vault set, or set back to null, falls back to the default vault.
    return m_vault ? *m_vault : DefaultPasswordVault();
}

void TvnApplication::SetVault(PasswordVault* vault) {
    m_vault = vault;
    // The manager gets the same pointer, null included.
    m_manager.SetPasswordVault(vault);
}

void TvnApplication::SetCurrentConnection(TvnConnection* connection) {
    m_manager.SetCurrent(connection);
}

TvnConnection* TvnApplication::Connect(TvnRegistration* registration) {
    if (!registration)
        return nullptr;
    TvnConnection* opened = nullptr;
    try {
        opened = m_manager.Open(registration); // a cancelled prompt: nothing opened, nothing said
    } catch (const EOleException& error) {
        // A rejected login is reported to the user and ends as "nothing opened".
        if (error.errorCode() == OleCode::LoginFailed) {
            ShowErrorBox(QStringLiteral("Invalid user or password"));
            return nullptr;
        }
        if (error.errorCode() == OleCode::Cancelled)
            return nullptr;
        throw;
    }
    if (!opened)
        return nullptr;

    // QPointer, so a window destroyed before the end reads as null instead of dangling, and is
    // then not brought to front.
    QPointer<TMDIParentForm> browser;
    QPointer<TMDIParentForm> editor;
    if (m_storage.Read(Settings::AutoOpenDatabaseBrowser)) {
        // The browser binds to the current connection, so the first SQL Server connection is made
        // current first; it need not be the one just opened.
        SelectSQLServerConnection();
        browser = OpenChildWindow(ChildWindowKind::DataBrowser);
    }
    if (m_storage.Read(Settings::AutoOpenSqlEditor))
        editor = OpenChildWindow(ChildWindowKind::Editor); // binds to whatever is current now
    // 0 fronts the browser, 1 the editor; any other value, or the chosen window not opened, leaves
    // the windows in the order they were opened.
    const int initialWindow = m_storage.Read(Settings::InitialWindow);
    if (initialWindow == 0 && browser)
        browser->BringToFront();
    else if (initialWindow == 1 && editor)
        editor->BringToFront();
    return opened;
}

void TvnApplication::Disconnect(TvnRegistration* registration) {
    // Closes the session, clears the current connection, closes the connection's windows
    // (closing), then destroys it.
    m_manager.Close(m_manager.LastOf(registration));
}

void TvnApplication::AutoConnect() {
    // last holds only the final call's result: with A and B flagged, A opening and B cancelled,
    // last is null and the current connection stays as it was.
    bool tried = false;
    TvnConnection* last = nullptr;
    // Connect may show dialogs; the list is not changed meanwhile, but take the pointers first.
    QList<TvnRegistration*> registrations;
    for (int i = 0; i < m_registrations.Count(); ++i)
        registrations << m_registrations.Items(i);
    for (TvnRegistration* registration : registrations) {
        if (!registration->AutoConnect)
            continue;
        tried = true;
        last = Connect(registration);
    }
    if (tried && last)
        SetCurrentConnection(last);
}

void TvnApplication::CloseWindowsOf(TvnConnection* connection) {
    if (!connection)
        return;
    // A copy of the list, so windows closing during the walk do not change what is walked; the
    // walk runs from the last window to the first.
    const QList<TMDIParentForm*> windows = TMDIParentForm::ChildWindows();
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        // QPointer turns null if closing destroys the window at once, so the check below never
        // touches a freed window.
        QPointer<TMDIParentForm> window = *it;
        if (!window || window->Connection() != connection)
            continue;
        window->CloseWindow();
        // A window that declined to close, or whose destruction is still pending, lets go of
        // the connection, which is about to be destroyed.
        if (window)
            SetConnection(window, nullptr);
    }
}

bool TvnApplication::HasSQLServerConnection() const {
    for (int i = 0; i < m_manager.Connections().Count(); ++i)
        if (m_manager.Connections().Items(i)->Kind() == dkSQLServer)
            return true;
    return false;
}

void TvnApplication::SelectSQLServerConnection() {
    for (int i = 0; i < m_manager.Connections().Count(); ++i) {
        if (m_manager.Connections().Items(i)->Kind() == dkSQLServer) {
            SetCurrentConnection(m_manager.Connections().Items(i));
            return;
        }
    }
}

// Matches by pointer identity; a null registration counts the connections whose Registration() is
// null.
int TvnApplication::ConnectionCount(const TvnRegistration* registration) const {
    int count = 0;
    for (int i = 0; i < m_manager.Connections().Count(); ++i)
        if (m_manager.Connections().Items(i)->Registration() == registration)
            ++count;
    return count;
}

TvnApplication& AppObject() {
    if (!g_appObject)
        throw Exception(QStringLiteral("The application object does not exist."));
    return *g_appObject;
}

TvnApplication* AppObjectOrNull() {
    return g_appObject;
}

AppObjectScope::AppObjectScope()
    : m_app(std::make_unique<TvnApplication>()) {
    // The global is set only after construction ends; code run from the constructor still sees
    // AppObject raise.
    g_appObject = m_app.get();
}

AppObjectScope::~AppObjectScope() {
    // The object is destroyed while the global still points at it, so its destructor and the slots
    // it sets off can still reach AppObject; the pointer is cleared afterwards.
    m_app.reset();
    g_appObject = nullptr;
}

} // namespace vorn
