#pragma once

#include "data/ResolvedConnection.h"
#include "data/Session.h"

#include <QHash>
#include <memory>

namespace vorn::tsql {

// Sessions each opened in one database, for a server that binds a connection to its database
// (Azure SQL Database: no USE of another database, no names across databases). A database's
// session opens the first time it is asked for, with the same connection and credentials in
// that database, and stays open until closeAll. Database names compare without case, as the
// server's do.
class DatabaseSessions {
public:
    DatabaseSessions(ResolvedConnection connection, SessionOpener opener);
    ~DatabaseSessions();
    DatabaseSessions(const DatabaseSessions&) = delete;
    DatabaseSessions& operator=(const DatabaseSessions&) = delete;

    // The open session in `database`, opened now when there is none (or it was closed). Raises
    // the opener's error, leaving nothing cached.
    Session& session(const QString& database);
    // Keeps an already open session in `database` (the one connect opened there).
    void adopt(const QString& database, std::unique_ptr<Session> session);
    // Closes the session in `database`, if any (before the database is dropped or renamed).
    void close(const QString& database);
    // Closes every session.
    void closeAll();
    int size() const { return int(m_sessions.size()); }

private:
    ResolvedConnection m_connection;
    SessionOpener m_opener;
    QHash<QString, std::shared_ptr<Session>> m_sessions; // by case-folded name
};

} // namespace vorn::tsql
