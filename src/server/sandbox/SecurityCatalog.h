#pragma once

#include <QString>
#include <QStringList>

namespace vorn::sandbox {

class SqliteDb;

// Reading the catalog's principals, shared by the security area's files.
namespace security {

// Whether a login is a member of a server role ("sysadmin", ...).
bool IsServerRoleMember(SqliteDb& server, const QString& login, const QString& role);

// Every role a principal belongs to, directly or through other roles, "public" included
// (every principal is one of public's members without being listed).
QStringList RolesOf(SqliteDb& db, const QString& principal);

// Whether a principal is a member of the role, directly or through other roles.
bool IsRoleMember(SqliteDb& db, const QString& principal, const QString& role);

// The type code of a principal ('S', 'U', 'G' users, 'R' roles, 'A' application roles); empty
// when the database has none of that name.
QString PrincipalType(SqliteDb& db, const QString& name);

inline bool IsUserType(const QString& type) {
    return type == QLatin1String("S") || type == QLatin1String("U") || type == QLatin1String("G");
}

} // namespace security
} // namespace vorn::sandbox
