#include "connection/vnConnection.h"

#include "connection/ProviderFactory.h"
#include "connection/SessionFactory.h"
#include "core/ProgramInfo.h"
#include "data/Session.h"
#include "server/Database.h"
#include "server/SQLServer.h"
#include "server/UsableDatabases.h"

#include <QDateTime>

namespace vorn {

// --- TvnConnection -------------------------------------------------------------------------

TvnConnection::TvnConnection(QObject* owner)
    : QObject(owner) {}

TvnConnection::~TvnConnection() {
    // A subclass closes in its own destructor, so its DoAfterDisconnect still runs; this only
    // catches what is left.
    if (m_session) {
        m_session->close();
        m_session.reset();
    }
}

void TvnConnection::SetRegistration(TvnRegistration* registration) {
    m_registration = registration;
}

void TvnConnection::Open(const ResolvedConnection& resolved) {
    if (!m_registration)
        throw Exception(QStringLiteral("The connection has no registration to connect with."));
    if (m_session)
        return;
    // Kept: the object model's session opens from the same value.
    m_resolved = resolved;
    m_session = OpenServerSession(m_resolved, m_opener);
    m_session->setExecuteCompleteListener(
        [this](ExecuteStatus status) { emit executeComplete(static_cast<int>(status)); });
    DoAfterConnect();
}

std::function<std::unique_ptr<Session>()>
TvnConnection::QuerySessionOpener(const QString& database) const {
    if (!Connected())
        throw Exception(QStringLiteral("The connection is closed."));
    ResolvedConnection resolved = m_resolved;
    if (!database.isEmpty())
        resolved = resolved.inDatabase(database);
    return [resolved, opener = m_opener] { return OpenServerSession(resolved, opener); };
}

void TvnConnection::Close() {
    if (!m_session)
        return;
    m_session->close();
    m_session.reset();
    DoAfterDisconnect();
}

bool TvnConnection::Connected() const {
    return m_session && m_session->isOpen();
}

QString TvnConnection::DisplayText() const {
    if (!m_registration)
        return {};
    // An ODBC string of kind "Other" names neither: " ()" would say nothing.
    if (m_registration->DataSource.isEmpty() && m_registration->UserID.isEmpty())
        return m_registration->Name;
    return m_registration->DataSource + QStringLiteral(" (") + m_registration->UserID +
           QLatin1Char(')');
}

void TvnConnection::DoAfterConnect() {
    m_registration->LastConnect = QDateTime::currentDateTime();
}

void TvnConnection::DoAfterDisconnect() {}

// --- TssConnection -------------------------------------------------------------------------

TssConnection::TssConnection(QObject* owner)
    : TvnConnection(owner) {}

TssConnection::~TssConnection() {
    Close(); // here, while DoAfterDisconnect still reaches this class
}

void TssConnection::DoAfterConnect() {
    TvnConnection::DoAfterConnect();

    const TvnRegistration& registration = *Registration();
    m_server = std::make_shared<SQLServer>(MakeProvider(Resolved(), Opener()));
    m_server->SetLoginSecure(registration.IntegratedSecurity);
    // The object model caches nothing across calls and every call goes through the provider,
    // so there are no caching or reconnect switches to turn on before connecting; the program
    // name reaches the server with the session's connection string.
    m_server->SetLogin(registration.UserID);
    m_server->SetPassword(registration.Password);
    m_server->Connect(registration.DataSource);

    RefreshDatabases();
}

void TssConnection::RefreshDatabases() {
    m_databases.clear();
    if (!m_server)
        return;
    // The object model's own list (read once, with the statement of the server's engine and
    // version: from master where a connection belongs to one database, never with names across
    // databases), kept for the browser; the registration dialog's list reads the same.
    const Provider& provider = *m_server->provider();
    for (const std::shared_ptr<Database>& database : m_server->Databases().items())
        if (IsUsableDatabase(provider, database->Name(), database->UserName()))
            m_databases.push_back(TssDatabase{this, database->Name()});
}

void TssConnection::DoAfterDisconnect() {
    TvnConnection::DoAfterDisconnect();
    if (m_server) {
        m_server->DisConnect();
        m_server.reset();
    }
}

// --- TvnConnections ------------------------------------------------------------------------

int TvnConnections::IndexOf(const TvnConnection* connection) const {
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].get() == connection)
            return static_cast<int>(i);
    return -1;
}

void TvnConnections::Add(std::unique_ptr<TvnConnection> connection) {
    m_items.push_back(std::move(connection));
}

void TvnConnections::Remove(TvnConnection* connection) {
    const int index = IndexOf(connection);
    if (index < 0)
        return;
    // Out of the list first, so nothing finds it while it closes.
    std::unique_ptr<TvnConnection> removed = std::move(m_items[static_cast<size_t>(index)]);
    m_items.erase(m_items.begin() + index);
}

void TvnConnections::Clear() {
    while (!m_items.empty()) {
        std::unique_ptr<TvnConnection> last = std::move(m_items.back());
        m_items.pop_back();
    }
}

void GetDatabaseNames(const TvnConnection* connection, QStringList& strings) {
    const auto* ss = qobject_cast<const TssConnection*>(connection);
    if (!ss)
        return;
    strings.clear();
    for (const TssDatabase& database : ss->Databases())
        strings << database.Name;
}

} // namespace vorn
