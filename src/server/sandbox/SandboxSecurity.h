#pragma once

#include <QString>

namespace vorn::sandbox {

class SqliteDb;

// The principals every new database starts with: the users dbo (mapped to the owner's login),
// guest (without access), INFORMATION_SCHEMA and sys, the role public and the fixed database
// roles, dbo a member of db_owner. Safe to run again on a database that has them.
void CreateDefaultPrincipals(SqliteDb& db, const QString& ownerLogin);

// Statement and object privileges by bit (Privilege::) and by the name permission lists show
// ("SELECT", "CREATE TABLE", ...); 0 / empty for what is not a privilege.
QString PrivilegeName(int bit);
int PrivilegeBit(const QString& name);

// A salted hash of a password for the catalog (hex SHA-256 of salt + password) and its check.
struct PasswordHash {
    QString hash;
    QString salt;
};
PasswordHash HashPassword(const QString& password);
bool PasswordMatches(const QString& password, const QString& hash, const QString& salt);

} // namespace vorn::sandbox
