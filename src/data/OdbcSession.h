#pragma once

#include "data/Session.h"

#include <mutex>
#include <set>
#include <sql.h>
#include <sqlext.h>

namespace vorn {

class OdbcStatement;

// A session over an ODBC connection: SQL Server through the configured driver, or any ODBC data
// source.
class OdbcSession final : public Session {
public:
    // Connects with an ODBC connection string. server names the server in the message of a
    // connection that cannot be made; the string itself (which may hold a password) is never
    // put into a message. Raises ESessionError.
    OdbcSession(const QString& odbcConnectString, const QString& server, int loginTimeout,
                int queryTimeout);
    ~OdbcSession() override;

    std::unique_ptr<Statement> prepare(const QString& text) override;
    QString currentDatabase() override;
    void cancel() override;
    void close() override;
    bool isOpen() const override { return m_dbc != nullptr; }

    // The driver's name for the data source's product ("Microsoft SQL Server", "SQLite", ...).
    QString dbmsName();

private:
    friend class OdbcStatement;

    SQLHDBC handle() const;
    // Statements say when they run, so cancel() can reach them from another thread.
    void setRunning(OdbcStatement* statement);
    void forget(OdbcStatement* statement);
    // The server answers one statement at a time: a new one discards what others left unread.
    void closeOtherResults(OdbcStatement* keep);
    void report(ExecuteStatus status) const { reportExecuteComplete(status); }

    SQLHDBC m_dbc = nullptr;
    int m_queryTimeout = 0;
    std::mutex m_mutex; // guards m_running and m_statements
    OdbcStatement* m_running = nullptr;
    std::set<OdbcStatement*> m_statements;
};

} // namespace vorn
