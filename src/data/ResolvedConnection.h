#pragma once

#include "core/ConnectString.h"
#include "data/Session.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace vorn {

// Where a registration's connection string leads.
enum class ConnectTarget {
    SqlServer, // an OLE DB string for SQL Server, translated for the configured ODBC driver
    Odbc,      // any other string: handed to ODBC as it is (kind "Other")
    Sandbox,   // the embedded stand-in server
};

// A registration's connection string resolved once, for every session of one connection: the
// query session and the object model's own session are both opened from this value, so they
// read the same data link text and the same settings.
struct ResolvedConnection {
    ConnectTarget target = ConnectTarget::Odbc;
    // The connection string with any "FILE NAME=" data link read (may hold a password: never
    // log or show it), and its items.
    QString text;
    ConnectStringItems items;
    // The string's "Provider" (trimmed); empty when it names none.
    QString provider;
    // Typed at a prompt; they replace the string's user name and password.
    std::optional<Credentials> credentials;
    // Taken from the settings in memory when the value was made.
    SessionOptions options;
    // The server or data source to name in messages.
    QString server;

    // The same connection opening in `database`: the string's catalog ("Initial Catalog" or
    // "Database", whichever it uses; "Initial Catalog" when none) names it.
    ResolvedConnection inDatabase(const QString& database) const;
};

// The target a connection string's items lead to. The one place where providers are told apart:
// "VORN.Sandbox" is the sandbox; SQLOLEDB, SQLNCLI... and MSOLEDBSQL... are SQL Server; anything
// else (no provider at all included) goes to ODBC as it is.
ConnectTarget ClassifyConnectString(const ConnectStringItems& items);

// Resolves a connection string: a "FILE NAME=" string is read from its data link file here and
// nowhere else. Raises EOleException for a malformed string, EInOutError or ESessionError for a
// data link file that cannot be read or holds nothing.
ResolvedConnection ResolveConnection(const QString& connectString, const SessionOptions& options,
                                     const std::optional<Credentials>& credentials = {});

// Opens a session for a resolved connection (the object model's providers take one, so a test
// can script the server).
using SessionOpener = std::function<std::unique_ptr<Session>(const ResolvedConnection&)>;

// Opens an ODBC session for a resolved SQL Server or ODBC connection. Raises ESessionError (login
// failed: OleCode::LoginFailed; a server that cannot be reached: a message naming the server;
// a sandbox target: the sandbox is opened by the connection layer, not here).
std::unique_ptr<Session> OpenSession(const ResolvedConnection& connection);

} // namespace vorn
