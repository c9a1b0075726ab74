#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace vorn::tsql {

// The names statements are registered under. Each name has one text per dialect: the text
// registered with the highest minimum major version not above the server's.
namespace Stmt {
// Any version, run before the version is known: product version, server name, login.
inline constexpr const char* ServerProperties = "ServerProperties";
// One parameter (a database name, '' for all): name, owner, is_system, status, compatibility
// level, create date, full-text flag, primary file, and for the connected login its user name,
// fixed database role bits and statement privilege bits.
inline constexpr const char* Databases = "Databases";
// One parameter (a login name, '' for all): name, type, deny flag, default database, language,
// is_system.
inline constexpr const char* Logins = "Logins";
// The fixed server roles: name, full name.
inline constexpr const char* ServerRoles = "ServerRoles";
// The server's languages: name, alias.
inline constexpr const char* Languages = "Languages";
} // namespace Stmt

// Major versions this program talks to: 8 (2000) to 16 (2022). Newer servers get the newest
// statements.
inline constexpr int OldestMajorVersion = 8;
QList<int> SupportedMajorVersions();

// Every statement the T-SQL provider sends, keyed by name and the minimum server major version
// it needs, so a dialect is chosen by looking a statement up rather than by branching on the
// version where it is sent.
class StatementRegistry {
public:
    struct Entry {
        const char* name;
        int minimumVersion;
        const char* text;
    };

    static const StatementRegistry& instance();

    // The text of `name` for a server of the given major version. Raises EOleException when the
    // name is unknown or has no text for that version.
    QString resolve(const char* name, int majorVersion) const;
    // Every registered name, each once, in registration order.
    QStringList names() const;

private:
    StatementRegistry() = default;
};

} // namespace vorn::tsql
