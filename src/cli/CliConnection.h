#pragma once

#include "connection/ConnectionManager.h"
#include "core/vnRegistration.h"
#include "core/vnStorage.h"

#include <QCommandLineParser>
#include <memory>

namespace vorn {
class Database;
class Session;
class TssConnection;
} // namespace vorn

namespace vorn::cli {

// The options every subcommand that talks to a server takes: -r <registration>, -S <connection
// string>, -d <database>.
void AddConnectionOptions(QCommandLineParser& parser);

// One connection opened the way the program opens it, from a saved registration (-r) or a
// connection string given in its place (-S). A password never comes from the command line: a
// string that holds one is refused; it comes from VORN_PASSWORD, else the secret store, else a
// prompt without echo when stdin is a terminal. Failures raise CliError with ExitUsage.
class CliConnection {
public:
    explicit CliConnection(const QCommandLineParser& parser);
    ~CliConnection();

    Session& session();
    // The database named with -d (else the string's initial catalog), the session switched to it.
    QString database() const { return m_database; }
    // The server object of a SQL Server connection and the database of -d in it; a usage error
    // for a connection without one (an ODBC data source).
    Database& serverDatabase();

private:
    TvnStorage m_settings;
    TvnRegistrations m_registrations;
    std::unique_ptr<ConnectionManager> m_manager;
    TvnConnection* m_connection = nullptr;
    QString m_database;
};

// The saved registrations, one line each: name, kind and connection string without password.
QString ListRegistrations();

} // namespace vorn::cli
