#pragma once

#include "data/ResolvedConnection.h"
#include "data/Session.h"

#include <QString>
#include <optional>

namespace vorn {

// The ODBC form of a registration's connection string.
struct OdbcConnectString {
    ConnectTarget target = ConnectTarget::Odbc;
    QString text;   // the ODBC connection string (may hold a password: never log or show it)
    QString server; // the server or data source to name in messages
    std::optional<int> loginTimeout; // "Connect Timeout" of the string, in seconds
};

// Translates an OLE DB connection string for SQL Server (Provider SQLOLEDB, SQLNCLI,
// MSOLEDBSQL) into an ODBC string for the driver named odbcDriver; FreeTDS gets its own keys
// and TDS version 7.4, any other driver the keys of Microsoft's driver. Strings without a
// provider, or with another one, are passed on unchanged (credentials still replace UID and
// PWD). Credentials replace the string's user name and password. Raises ESessionError for a
// malformed string.
OdbcConnectString TranslateConnectString(const QString& connectString, const QString& odbcDriver,
                                         const std::optional<Credentials>& credentials = {});
// The same for a resolved connection: its items, its driver setting and its credentials.
OdbcConnectString TranslateConnectString(const ResolvedConnection& connection);

// How a driver reads a '}' inside a braced value: doubled (the ODBC rule, Microsoft's drivers),
// or not at all (FreeTDS 1.3 ends the value at "};" or the end of the string).
enum class BraceEscape { Doubled, None };

// Quotes a value for an ODBC connection string: {value} when it holds ';', braces or surrounding
// blanks (with '}' doubled where the driver expects it); unchanged otherwise. Raises
// ESessionError for a value the driver cannot be given (one holding "};" under BraceEscape::None).
QString QuoteOdbcValue(const QString& value, BraceEscape escape = BraceEscape::Doubled);

} // namespace vorn
