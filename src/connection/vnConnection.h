#pragma once

#include "core/vnRegistration.h"
#include "data/ResolvedConnection.h"
#include "data/Session.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vorn {

class SQLServer;

// One open link to a server, made from one registration. Its session (the program's query
// connection) runs queries and stored procedures; windows bound to it reach the server through
// it. Opening runs DoAfterConnect, closing DoAfterDisconnect; every statement the session runs
// ends in executeComplete with its status (the GUI layer broadcasts it to every window).
class TvnConnection : public QObject {
    Q_OBJECT
public:
    explicit TvnConnection(QObject* owner = nullptr);
    // Closes the session when it is open (running DoAfterDisconnect).
    ~TvnConnection() override;

    // Binds the connection to the registration it is made from (not owned; must outlive it).
    void SetRegistration(TvnRegistration* registration);
    TvnRegistration* Registration() const { return m_registration; }
    TDBKind Kind() const { return m_registration ? m_registration->Kind : dkOther; }

    // Sessions of SQL Server and ODBC targets open through this (by default over ODBC).
    void SetSessionOpener(SessionOpener opener) { m_opener = std::move(opener); }

    // Opens the session from the registration as resolved (credentials typed at the prompt are
    // in the value). Runs DoAfterConnect; an error there propagates and leaves the session open
    // (the caller discards the connection). Raises the session's errors (login failed,
    // cancelled, unreachable server).
    void Open(const ResolvedConnection& resolved);
    // Closes the session (running DoAfterDisconnect); nothing when it is closed.
    void Close();
    bool Connected() const;

    // The session queries and stored procedures run through; nullptr while closed.
    Session* ADOConnection() const { return m_session.get(); }

    // The registration as resolved by the last Open: every session of the connection opens
    // from it.
    const ResolvedConnection& Resolved() const { return m_resolved; }

    // What opens another session on the same resolved registration, owned by the caller (an SQL
    // editor window's own, so windows never share a current database or block each other). It
    // holds copies, so it may run on any thread, also after the connection closed. It raises
    // the session's errors.
    // With a database named, the session opens in that database instead of the registration's
    // (Azure SQL Database switches databases by opening a session, never by USE).
    std::function<std::unique_ptr<Session>()>
    QuerySessionOpener(const QString& database = {}) const;

    // "DataSource (UserID)": the text of status bars and of the connection selector; the
    // registration's name when its string names neither (an ODBC data source of kind "Other").
    QString DisplayText() const;

signals:
    // A statement of the session has finished (ExecuteStatus as a number); emitted on the thread
    // that ran it.
    void executeComplete(int status);

protected:
    const SessionOpener& Opener() const { return m_opener; }
    virtual void DoAfterConnect();    // the registration's LastConnect := now
    virtual void DoAfterDisconnect(); // nothing beyond closing

private:
    TvnRegistration* m_registration = nullptr;
    SessionOpener m_opener;
    ResolvedConnection m_resolved;
    std::unique_ptr<Session> m_session;
};

class TssConnection;

// A database the login of a SQL Server connection may use.
struct TssDatabase {
    TssConnection* Connection = nullptr; // not owned
    QString Name;
};
using TssDatabases = std::vector<TssDatabase>;

// A connection to SQL Server: besides the session it holds a connected server object (the
// object model's SQLServer) and the databases the login may use, by name, filled at connect.
class TssConnection : public TvnConnection {
    Q_OBJECT
public:
    explicit TssConnection(QObject* owner = nullptr);
    ~TssConnection() override;

    const TssDatabases& Databases() const { return m_databases; }
    // The connected server object; null while disconnected.
    const std::shared_ptr<SQLServer>& Server() const { return m_server; }

protected:
    // LastConnect; then the server object connects with the registration's data source, user,
    // integrated security and password; then the database list is read through the session.
    void DoAfterConnect() override;
    // The server object disconnects and is released.
    void DoAfterDisconnect() override;

private:
    void RefreshDatabases();

    TssDatabases m_databases;
    std::shared_ptr<SQLServer> m_server;
};

// The open connections, in the order they were opened; owns them.
class TvnConnections {
public:
    TvnConnections() = default;
    TvnConnections(const TvnConnections&) = delete;
    TvnConnections& operator=(const TvnConnections&) = delete;

    int Count() const { return static_cast<int>(m_items.size()); }
    TvnConnection* Items(int index) const { return m_items.at(static_cast<size_t>(index)).get(); }
    int IndexOf(const TvnConnection* connection) const; // -1 when not in the list

    void Add(std::unique_ptr<TvnConnection> connection);
    // Removes and destroys a connection of the list.
    void Remove(TvnConnection* connection);
    void Clear(); // destroys every connection, last first

private:
    std::vector<std::unique_ptr<TvnConnection>> m_items;
};

// The databases of a SQL Server connection, in list order, replace the contents of strings; for
// any other connection (or none) strings stays as it is.
void GetDatabaseNames(const TvnConnection* connection, QStringList& strings);

} // namespace vorn
