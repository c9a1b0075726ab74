#include "server/sandbox/SandboxSecurity.h"

#include "core/Errors.h"
#include "server/sandbox/SandboxErrors.h"
#include "server/sandbox/SandboxProvider.h"
#include "server/sandbox/SecurityCatalog.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace vorn::sandbox {

using security::IsUserType;
using security::PrincipalType;

namespace {

const QString kPublic = QStringLiteral("public");

bool IsSystemUserName(const QString& name) {
    for (const char* system : {"dbo", "guest", "INFORMATION_SCHEMA", "sys"})
        if (name.compare(QLatin1String(system), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool Same(const QString& a, const char* b) {
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

[[noreturn]] void RaiseNoRight() {
    RaiseServerError(15247,
                     QStringLiteral("User does not have permission to perform this action."));
}

[[noreturn]] void RaiseReservedName(const QString& name) {
    RaiseServerError(15405,
                     QStringLiteral("Cannot use the reserved user or role name '%1'.").arg(name));
}

[[noreturn]] void RaiseRoleMissing(const QString& role) {
    RaiseServerError(
        15014, QStringLiteral("The role '%1' does not exist in the current database.").arg(role));
}

[[noreturn]] void RaiseMemberMissing(const QString& member) {
    RaiseServerError(
        15410, QStringLiteral("User or role '%1' does not exist in this database.").arg(member));
}

[[noreturn]] void RaiseLoginMissing(const QString& login) {
    RaiseServerError(
        15007,
        QStringLiteral("'%1' is not a valid login or you do not have permission.").arg(login));
}

// The user type that matches a login's type (0 Windows user, 1 Windows group, 2 standard).
QString UserTypeOfLogin(int loginType) {
    switch (loginType) {
    case 0:
        return QStringLiteral("U");
    case 1:
        return QStringLiteral("G");
    default:
        return QStringLiteral("S");
    }
}

} // namespace

PasswordHash HashPassword(const QString& password) {
    QByteArray salt(16, Qt::Uninitialized);
    for (char& byte : salt)
        byte = static_cast<char>(QRandomGenerator::system()->bounded(256));
    PasswordHash result;
    result.salt = QString::fromLatin1(salt.toHex());
    result.hash = QString::fromLatin1(
        QCryptographicHash::hash(salt + password.toUtf8(), QCryptographicHash::Sha256).toHex());
    return result;
}

bool PasswordMatches(const QString& password, const QString& hash, const QString& salt) {
    const QByteArray saltBytes = QByteArray::fromHex(salt.toLatin1());
    const QByteArray computed =
        QCryptographicHash::hash(saltBytes + password.toUtf8(), QCryptographicHash::Sha256).toHex();
    return computed == hash.toLatin1();
}

void CreateDefaultPrincipals(SqliteDb& db, const QString& ownerLogin) {
    const QString user = QStringLiteral(
        "INSERT OR IGNORE INTO sb_principals (name, type, login, has_access, is_system) "
        "VALUES (?, 'S', ?, ?, 1)");
    db.run(user, {QStringLiteral("dbo"), ownerLogin, 1});
    db.run(user, {QStringLiteral("guest"), QVariant(), 0});
    db.run(user, {QStringLiteral("INFORMATION_SCHEMA"), QVariant(), 0});
    db.run(user, {QStringLiteral("sys"), QVariant(), 0});
    const QString role = QStringLiteral(
        "INSERT OR IGNORE INTO sb_principals (name, type, has_access, is_system, is_fixed) "
        "VALUES (?, 'R', 0, 1, 1)");
    db.run(role, {kPublic});
    for (const QString& fixed : FixedDatabaseRoles())
        db.run(role, {fixed});
    db.run(QStringLiteral("INSERT OR IGNORE INTO sb_role_members (role, member) VALUES (?, ?)"),
           {QStringLiteral("db_owner"), QStringLiteral("dbo")});
}

// Rights to change principals: the database owner, sysadmins and db_owner members always, else
// membership of one of the given fixed roles.
void SandboxProvider::requireDatabaseRight(const QString& database, const QStringList& roles) {
    if (m_login.isEmpty())
        return;
    const QString user = userNameOf(database, m_login);
    if (user.compare(QLatin1String("dbo"), Qt::CaseInsensitive) == 0)
        return;
    if (!user.isEmpty()) {
        SqliteDb& db = databaseDb(database);
        for (const QString& role : QStringList{QStringLiteral("db_owner")} + roles)
            if (security::IsRoleMember(db, user, role))
                return;
    }
    RaiseNoRight();
}

QList<UserDef> SandboxProvider::users(const QString& database, const NameFilter& filter) {
    QList<UserDef> list;
    const auto rows = databaseDb(database).rows(
        QStringLiteral("SELECT name, login, has_access, is_system FROM sb_principals "
                       "WHERE type IN ('S', 'U', 'G') AND (? = '' OR name = ?) "
                       "ORDER BY name COLLATE NOCASE"),
        {filter.name, filter.name});
    for (const QVariantList& row : rows) {
        UserDef user;
        user.name = row.at(0).toString();
        user.login = row.at(1).toString();
        user.hasDbAccess = row.at(2).toBool();
        user.isSystem = row.at(3).toBool();
        list.append(user);
    }
    return list;
}

QList<DatabaseRoleDef> SandboxProvider::databaseRoles(const QString& database,
                                                      const NameFilter& filter) {
    QList<DatabaseRoleDef> list;
    // public first, then the fixed roles, then the database's own roles, as the server lists
    // them by their ids.
    const auto rows = databaseDb(database).rows(
        QStringLiteral("SELECT name, type, is_fixed FROM sb_principals "
                       "WHERE type IN ('R', 'A') AND (? = '' OR name = ?) "
                       "ORDER BY name <> 'public', is_fixed DESC, name COLLATE NOCASE"),
        {filter.name, filter.name});
    for (const QVariantList& row : rows) {
        DatabaseRoleDef role;
        role.name = row.at(0).toString();
        role.isAppRole = row.at(1).toString() == QLatin1String("A");
        role.isFixed = row.at(2).toBool();
        list.append(role);
    }
    return list;
}

void SandboxProvider::createUser(const QString& database, const UserDef& def) {
    SqliteDb& db = databaseDb(database);
    requireDatabaseRight(database, {QStringLiteral("db_accessadmin")});
    const QString name = def.name.isEmpty() ? def.login : def.name;
    const QVariantList login = serverDb()
                                   .rows(QStringLiteral("SELECT name, type FROM sb_logins "
                                                        "WHERE name = ?"),
                                         {def.login})
                                   .value(0);
    if (def.login.isEmpty() || login.isEmpty())
        RaiseLoginMissing(def.login);
    if (!PrincipalType(db, name).isEmpty())
        RaisePrincipalExists(name);
    const QVariant mapped = db.scalar(
        QStringLiteral("SELECT name FROM sb_principals WHERE login = ? AND type IN ('S','U','G')"),
        {def.login});
    if (!mapped.isNull())
        RaiseServerError(15063, QStringLiteral("The login already has an account under a "
                                               "different user name."));
    Transaction transaction(db);
    db.run(QStringLiteral("INSERT INTO sb_principals (name, type, login, has_access) "
                          "VALUES (?, ?, ?, 1)"),
           {name, UserTypeOfLogin(login.at(1).toInt()), login.at(0).toString()});
    if (!def.initialRole.isEmpty()) {
        if (PrincipalType(db, def.initialRole) != QLatin1String("R"))
            RaiseRoleMissing(def.initialRole);
        if (def.initialRole.compare(kPublic, Qt::CaseInsensitive) != 0)
            db.run(QStringLiteral("INSERT INTO sb_role_members (role, member) VALUES (?, ?)"),
                   {def.initialRole, name});
    }
    transaction.commit();
}

void SandboxProvider::createDatabaseRole(const QString& database, const DatabaseRoleDef& def) {
    SqliteDb& db = databaseDb(database);
    requireDatabaseRight(database, {QStringLiteral("db_securityadmin")});
    if (def.name.trimmed().isEmpty())
        RaiseServerError(15004, QStringLiteral("Name cannot be NULL."));
    if (!PrincipalType(db, def.name).isEmpty())
        RaisePrincipalExists(def.name);
    Transaction transaction(db);
    if (def.isAppRole) {
        const PasswordHash hash = HashPassword(def.password);
        db.run(QStringLiteral("INSERT INTO sb_principals (name, type, has_access, password_hash, "
                              "password_salt) VALUES (?, 'A', 1, ?, ?)"),
               {def.name, hash.hash, hash.salt});
    } else {
        db.run(QStringLiteral("INSERT INTO sb_principals (name, type, has_access) "
                              "VALUES (?, 'R', 0)"),
               {def.name});
    }
    transaction.commit();
}

void SandboxProvider::dropSecurityObject(ObjectKind kind, const ObjectRef& ref) {
    SqliteDb& db = databaseDb(ref.database);
    const QString type = PrincipalType(db, ref.name);
    if (kind == ObjectKind::User) {
        if (!IsUserType(type))
            RaisePrincipalMissing(QStringLiteral("user"), ref.name);
        requireDatabaseRight(ref.database, {QStringLiteral("db_accessadmin")});
        if (IsSystemUserName(ref.name))
            RaiseServerError(15150, QStringLiteral("Cannot drop the user '%1'.").arg(ref.name));
        const bool ownsObjects =
            !db.scalar(QStringLiteral("SELECT 1 FROM sb_objects WHERE owner = ? UNION ALL "
                                      "SELECT 1 FROM sb_types WHERE owner = ? LIMIT 1"),
                       {ref.name, ref.name})
                 .isNull();
        if (ownsObjects)
            RaiseServerError(15138, QStringLiteral("The database principal owns objects in the "
                                                   "database and cannot be dropped."));
    } else if (kind == ObjectKind::DatabaseRole) {
        if (type != QLatin1String("R") && type != QLatin1String("A"))
            RaisePrincipalMissing(QStringLiteral("role"), ref.name);
        requireDatabaseRight(ref.database, {QStringLiteral("db_securityadmin")});
        if (db.scalar(QStringLiteral("SELECT is_fixed FROM sb_principals WHERE name = ?"),
                      {ref.name})
                .toBool())
            RaiseServerError(15142, QStringLiteral("Cannot drop the role '%1'.").arg(ref.name));
        if (!db.scalar(QStringLiteral("SELECT 1 FROM sb_role_members WHERE role = ? LIMIT 1"),
                       {ref.name})
                 .isNull())
            RaiseServerError(15144, QStringLiteral("The role has members. It must be empty "
                                                   "before it can be dropped."));
    } else {
        throw EOleException(QStringLiteral("This kind of object cannot be dropped here."),
                            OleCode::WrongKind);
    }
    Transaction transaction(db);
    // Memberships and permissions of the principal go with it (the catalog's cascades).
    db.run(QStringLiteral("DELETE FROM sb_principals WHERE name = ?"), {ref.name});
    transaction.commit();
}

SqliteDb& SandboxProvider::requireMembershipChange(const ObjectRef& role) {
    SqliteDb& db = databaseDb(role.database);
    // An application role is no role to change members of: the server looks the role up among
    // the standard roles only and does not find it.
    if (PrincipalType(db, role.name) != QLatin1String("R"))
        RaiseRoleMissing(role.name);
    if (role.name.compare(kPublic, Qt::CaseInsensitive) == 0)
        RaiseReservedName(role.name);
    const bool fixedRole =
        db.scalar(QStringLiteral("SELECT is_fixed FROM sb_principals WHERE name = ?"), {role.name})
            .toBool();
    requireDatabaseRight(
        role.database, fixedRole ? QStringList{} : QStringList{QStringLiteral("db_securityadmin")});
    return db;
}

SqliteDb& SandboxProvider::requireServerMembershipChange(const ObjectRef& role,
                                                         const QString& member) {
    SqliteDb& server = serverDb();
    if (server.scalar(QStringLiteral("SELECT 1 FROM sb_server_roles WHERE name = ?"), {role.name})
            .isNull())
        RaiseServerError(15412, QStringLiteral("'%1' is not a known fixed role.").arg(role.name));
    requireServerRoleRight(role.name);
    if (server.scalar(QStringLiteral("SELECT 1 FROM sb_logins WHERE name = ?"), {member}).isNull())
        RaiseLoginMissing(member);
    return server;
}

void SandboxProvider::addRoleMember(ObjectKind roleKind, const ObjectRef& role,
                                    const QString& member) {
    if (roleKind == ObjectKind::ServerRole) {
        SqliteDb& server = requireServerMembershipChange(role, member);
        Transaction transaction(server);
        server.run(QStringLiteral("INSERT OR IGNORE INTO sb_server_role_members (role, login) "
                                  "SELECT name, ? FROM sb_server_roles WHERE name = ?"),
                   {member, role.name});
        transaction.commit();
        return;
    }
    if (roleKind != ObjectKind::DatabaseRole)
        throw EOleException(QStringLiteral("Only roles have members."), OleCode::WrongKind);
    SqliteDb& db = requireMembershipChange(role);
    const QString memberType = PrincipalType(db, member);
    if (!IsUserType(memberType) && memberType != QLatin1String("R"))
        RaiseMemberMissing(member);
    if (Same(member, "dbo") || Same(member, "public") ||
        (memberType == QLatin1String("R") &&
         db.scalar(QStringLiteral("SELECT is_fixed FROM sb_principals WHERE name = ?"), {member})
             .toBool()))
        RaiseReservedName(member);
    if (member.compare(role.name, Qt::CaseInsensitive) == 0 ||
        security::IsRoleMember(db, role.name, member))
        RaiseServerError(15413, QStringLiteral("Cannot make a role a member of itself."));
    Transaction transaction(db);
    db.run(QStringLiteral("INSERT OR IGNORE INTO sb_role_members (role, member) VALUES (?, ?)"),
           {role.name, member});
    transaction.commit();
}

void SandboxProvider::dropRoleMember(ObjectKind roleKind, const ObjectRef& role,
                                     const QString& member) {
    if (roleKind == ObjectKind::ServerRole) {
        SqliteDb& server = requireServerMembershipChange(role, member);
        // sa stays a system administrator: the server would lose its last way in.
        if (Same(member, "sa") && Same(role.name, "sysadmin"))
            RaiseReservedName(member);
        Transaction transaction(server);
        server.run(
            QStringLiteral("DELETE FROM sb_server_role_members WHERE role = ? AND login = ?"),
            {role.name, member});
        transaction.commit();
        return;
    }
    if (roleKind != ObjectKind::DatabaseRole)
        throw EOleException(QStringLiteral("Only roles have members."), OleCode::WrongKind);
    SqliteDb& db = requireMembershipChange(role);
    if (PrincipalType(db, member).isEmpty())
        RaiseMemberMissing(member);
    if (Same(member, "dbo"))
        RaiseReservedName(member);
    Transaction transaction(db);
    db.run(QStringLiteral("DELETE FROM sb_role_members WHERE role = ? AND member = ?"),
           {role.name, member});
    transaction.commit();
}

// Server role membership: sysadmins change every role, members of a role may add others to it,
// securityadmin members every role but sysadmin.
void SandboxProvider::requireServerRoleRight(const QString& role) {
    if (m_login.isEmpty())
        return;
    SqliteDb& server = serverDb();
    if (security::IsServerRoleMember(server, m_login, QStringLiteral("sysadmin")) ||
        security::IsServerRoleMember(server, m_login, role))
        return;
    if (!Same(role, "sysadmin") &&
        security::IsServerRoleMember(server, m_login, QStringLiteral("securityadmin")))
        return;
    RaiseNoRight();
}

} // namespace vorn::sandbox
