#include "server/tsql/DatabaseSessions.h"

namespace vorn::tsql {

DatabaseSessions::DatabaseSessions(ResolvedConnection connection, SessionOpener opener)
    : m_connection(std::move(connection))
    , m_opener(std::move(opener)) {}

DatabaseSessions::~DatabaseSessions() {
    closeAll();
}

Session& DatabaseSessions::session(const QString& database) {
    const QString key = database.toCaseFolded();
    const auto found = m_sessions.constFind(key);
    if (found != m_sessions.constEnd() && (*found)->isOpen())
        return **found;
    std::shared_ptr<Session> opened = m_opener(m_connection.inDatabase(database));
    m_sessions.insert(key, opened);
    return *opened;
}

void DatabaseSessions::adopt(const QString& database, std::unique_ptr<Session> session) {
    if (session)
        m_sessions.insert(database.toCaseFolded(), std::shared_ptr<Session>(std::move(session)));
}

void DatabaseSessions::close(const QString& database) {
    const std::shared_ptr<Session> session = m_sessions.take(database.toCaseFolded());
    if (session && session->isOpen())
        session->close();
}

void DatabaseSessions::closeAll() {
    for (const std::shared_ptr<Session>& session : std::as_const(m_sessions))
        if (session->isOpen())
            session->close();
    m_sessions.clear();
}

} // namespace vorn::tsql
