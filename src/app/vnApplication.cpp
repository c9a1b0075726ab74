#include "app/vnApplication.h"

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
TvnApplication* g_appObject = nullptr;
} // namespace

TvnApplication::TvnApplication() = default;

TvnApplication::~TvnApplication() {
    m_currentConnection = nullptr;
    m_connections.Clear();
    m_registrations.Clear();
}

void TvnApplication::SetCurrentConnection(TvnConnection* connection) {
    if (m_currentConnection == connection)
        return;
    m_currentConnection = connection;
    emit currentConnectionChanged(connection);
}

TvnConnection* TvnApplication::Connect(TvnRegistration* registration) {
    if (!registration)
        return nullptr;
    std::unique_ptr<TvnConnection> connection;
    if (registration->Kind == dkSQLServer)
        connection = std::make_unique<TssConnection>();
    else
        connection = std::make_unique<TvnConnection>();
    connection->SetRegistration(registration);

    try {
        if (registration->PromptForCredentials) {
            QString user;
            QString password;
            if (!PromptCredentials(*registration, user, password))
                return nullptr; // cancelled: nothing opened, nothing said
            // Kept in memory only: the settings never see a password.
            registration->UserID = user;
            registration->Password = password;
            connection->Open(Credentials{user, password});
        } else {
            connection->Open();
        }
    } catch (const EOleException& error) {
        if (error.errorCode() == OleCode::LoginFailed) {
            ShowErrorBox(QStringLiteral("Invalid user or password"));
            return nullptr;
        }
        if (error.errorCode() == OleCode::Cancelled)
            return nullptr;
        throw;
    }
    if (!connection->Connected())
        return nullptr;

    TvnConnection* opened = connection.get();
    m_connections.Add(std::move(connection));
    emit connectionsChanged();

    QPointer<TMDIParentForm> browser;
    QPointer<TMDIParentForm> editor;
    if (m_storage.Read(Settings::AutoOpenDatabaseBrowser)) {
        SelectSQLServerConnection();
        browser = OpenChildWindow(ChildWindowKind::DataBrowser);
    }
    if (m_storage.Read(Settings::AutoOpenSqlEditor))
        editor = OpenChildWindow(ChildWindowKind::Editor); // binds to whatever is current now
    const int initialWindow = m_storage.Read(Settings::InitialWindow);
    if (initialWindow == 0 && browser)
        browser->BringToFront();
    else if (initialWindow == 1 && editor)
        editor->BringToFront();
    return opened;
}

void TvnApplication::Disconnect(TvnRegistration* registration) {
    TvnConnection* connection = nullptr;
    for (int i = m_connections.Count() - 1; i >= 0 && !connection; --i)
        if (m_connections.Items(i)->Registration() == registration)
            connection = m_connections.Items(i);
    if (!connection)
        return;
    connection->Close();
    if (m_currentConnection == connection)
        SetCurrentConnection(nullptr);
    CloseWindowsOf(connection);
    m_connections.Remove(connection);
    emit connectionsChanged();
}

void TvnApplication::AutoConnect() {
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
    const QList<TMDIParentForm*> windows = TMDIParentForm::ChildWindows();
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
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
    for (int i = 0; i < m_connections.Count(); ++i)
        if (m_connections.Items(i)->Kind() == dkSQLServer)
            return true;
    return false;
}

void TvnApplication::SelectSQLServerConnection() {
    for (int i = 0; i < m_connections.Count(); ++i) {
        if (m_connections.Items(i)->Kind() == dkSQLServer) {
            SetCurrentConnection(m_connections.Items(i));
            return;
        }
    }
}

int TvnApplication::ConnectionCount(const TvnRegistration* registration) const {
    int count = 0;
    for (int i = 0; i < m_connections.Count(); ++i)
        if (m_connections.Items(i)->Registration() == registration)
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
    g_appObject = m_app.get();
}

AppObjectScope::~AppObjectScope() {
    m_app.reset();
    g_appObject = nullptr;
}

} // namespace vorn
