// Permissions of the sandbox: who may do what in a database, the checks the other areas run
// before a change, and the enumerations of roles, members and permissions.
#include "core/Errors.h"
#include "server/Datatypes.h"
#include "server/sandbox/SandboxCodeCatalog.h"
#include "server/sandbox/SandboxErrors.h"
#include "server/sandbox/SandboxProvider.h"
#include "server/sandbox/SandboxSecurity.h"
#include "server/sandbox/SecurityCatalog.h"

#include <QSet>

namespace vorn::sandbox {

namespace {

struct PrivilegeEntry {
    int bit;
    const char* name;
};

constexpr PrivilegeEntry kPrivileges[] = {
    {Privilege::Select, "SELECT"},
    {Privilege::Insert, "INSERT"},
    {Privilege::Update, "UPDATE"},
    {Privilege::Delete, "DELETE"},
    {Privilege::Execute, "EXECUTE"},
    {Privilege::References, "REFERENCES"},
    {Privilege::CreateTable, "CREATE TABLE"},
    {Privilege::CreateDatabase, "CREATE DATABASE"},
    {Privilege::CreateView, "CREATE VIEW"},
    {Privilege::CreateProcedure, "CREATE PROCEDURE"},
    {Privilege::DumpDatabase, "BACKUP DATABASE"},
    {Privilege::CreateDefault, "CREATE DEFAULT"},
    {Privilege::DumpTransaction, "BACKUP LOG"},
    {Privilege::CreateRule, "CREATE RULE"},
    {Privilege::DumpTable, "DUMP TABLE"},
    {Privilege::CreateFunction, "CREATE FUNCTION"},
};

constexpr int kAllPrivileges = Privilege::AllObject | Privilege::AllStatement;
constexpr int kDdlAdmin = Privilege::CreateTable | Privilege::CreateView |
                          Privilege::CreateProcedure | Privilege::CreateDefault |
                          Privilege::CreateRule | Privilege::CreateFunction;
constexpr int kWrite = Privilege::Insert | Privilege::Update | Privilege::Delete;

// What each fixed database role may do, as its privilege statement lists it.
QString FixedRoleStatements(const QString& role) {
    static const QHash<QString, QString> statements = {
        {QStringLiteral("db_owner"),
         QStringLiteral("All permissions in the database: every statement of the other fixed "
                        "roles, GRANT, DENY and REVOKE on any object or statement, CHECKPOINT, "
                        "DBCC, SETUSER, sp_dboption, sp_changedbowner")},
        {QStringLiteral("db_accessadmin"),
         QStringLiteral("sp_grantdbaccess, sp_revokedbaccess, sp_addalias, sp_dropalias, "
                        "CREATE USER, DROP USER")},
        {QStringLiteral("db_securityadmin"),
         QStringLiteral("GRANT, DENY, REVOKE, sp_addrole, sp_droprole, sp_addapprole, "
                        "sp_dropapprole, sp_addrolemember, sp_droprolemember, "
                        "sp_changeobjectowner")},
        {QStringLiteral("db_ddladmin"),
         QStringLiteral("CREATE TABLE, CREATE VIEW, CREATE PROCEDURE, CREATE FUNCTION, CREATE "
                        "DEFAULT, CREATE RULE, CREATE TRIGGER, CREATE INDEX, ALTER and DROP of "
                        "any object, TRUNCATE TABLE, sp_rename, sp_recompile, sp_bindefault, "
                        "sp_bindrule, sp_unbindefault, sp_unbindrule")},
        {QStringLiteral("db_backupoperator"),
         QStringLiteral("BACKUP DATABASE, BACKUP LOG, CHECKPOINT, DBCC CHECKALLOC, DBCC "
                        "CHECKCATALOG, DBCC CHECKDB")},
        {QStringLiteral("db_datareader"), QStringLiteral("SELECT on any table or view")},
        {QStringLiteral("db_datawriter"),
         QStringLiteral("INSERT, UPDATE and DELETE on any table or view")},
        {QStringLiteral("db_denydatareader"),
         QStringLiteral("No SELECT on any table or view (DENY SELECT)")},
        {QStringLiteral("db_denydatawriter"),
         QStringLiteral("No INSERT, UPDATE or DELETE on any table or view (DENY INSERT, UPDATE, "
                        "DELETE)")},
    };
    return statements.value(role.toLower());
}

QString Placeholders(int count) {
    QStringList marks;
    for (int i = 0; i < count; ++i)
        marks.append(QStringLiteral("?"));
    return marks.join(QLatin1Char(','));
}

QVariantList ToValues(const QStringList& names) {
    QVariantList values;
    for (const QString& name : names)
        values.append(name);
    return values;
}

int ArgInt(const QVariantList& args, int index, int fallback) {
    return index < args.size() && !args.at(index).isNull() ? args.at(index).toInt() : fallback;
}

[[noreturn]] void RaiseNoAccess(const QString& login, const QString& database) {
    RaiseServerError(916, QStringLiteral("The server principal \"%1\" is not able to access the "
                                         "database \"%2\" under the current security context.")
                              .arg(login, database));
}

} // namespace

QString PrivilegeName(int bit) {
    for (const PrivilegeEntry& entry : kPrivileges)
        if (entry.bit == bit)
            return QLatin1String(entry.name);
    return {};
}

int PrivilegeBit(const QString& name) {
    const QString simplified = name.simplified();
    for (const PrivilegeEntry& entry : kPrivileges)
        if (simplified.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0)
            return entry.bit;
    if (simplified.compare(QLatin1String("EXEC"), Qt::CaseInsensitive) == 0)
        return Privilege::Execute;
    if (simplified.compare(QLatin1String("CREATE PROC"), Qt::CaseInsensitive) == 0)
        return Privilege::CreateProcedure;
    return 0;
}

namespace security {

bool IsServerRoleMember(SqliteDb& server, const QString& login, const QString& role) {
    return !server
                .scalar(QStringLiteral("SELECT 1 FROM sb_server_role_members "
                                       "WHERE login = ? AND role = ?"),
                        {login, role})
                .isNull();
}

QStringList RolesOf(SqliteDb& db, const QString& principal) {
    QStringList roles{QStringLiteral("public")};
    QSet<QString> seen{QStringLiteral("public")};
    QStringList pending{principal};
    while (!pending.isEmpty()) {
        const QString member = pending.takeFirst();
        for (const QVariantList& row : db.rows(
                 QStringLiteral("SELECT role FROM sb_role_members WHERE member = ?"), {member})) {
            const QString role = row.at(0).toString();
            if (seen.contains(role.toLower()))
                continue;
            seen.insert(role.toLower());
            roles.append(role);
            pending.append(role);
        }
    }
    return roles;
}

bool IsRoleMember(SqliteDb& db, const QString& principal, const QString& role) {
    for (const QString& each : RolesOf(db, principal))
        if (each.compare(role, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString PrincipalType(SqliteDb& db, const QString& name) {
    return db.scalar(QStringLiteral("SELECT type FROM sb_principals WHERE name = ?"), {name})
        .toString();
}

} // namespace security

QString SandboxProvider::userNameOf(const QString& database, const QString& login) {
    SqliteDb& db = databaseDb(database);
    if (login.isEmpty() ||
        security::IsServerRoleMember(serverDb(), login, QStringLiteral("sysadmin")))
        return QStringLiteral("dbo");
    const QVariant owner =
        serverDb().scalar(QStringLiteral("SELECT 1 FROM sb_databases WHERE name = ? AND owner = ?"),
                          {database, login});
    if (!owner.isNull())
        return QStringLiteral("dbo");
    const QVariantList user = db.rows(QStringLiteral("SELECT name, has_access FROM sb_principals "
                                                     "WHERE login = ? AND type IN ('S', 'U', 'G')"),
                                      {login})
                                  .value(0);
    if (!user.isEmpty() && user.at(1).toBool())
        return user.at(0).toString();
    if (db.scalar(QStringLiteral("SELECT has_access FROM sb_principals WHERE name = 'guest'"))
            .toBool())
        return QStringLiteral("guest");
    return {};
}

int SandboxProvider::fixedRoleMaskOf(const QString& database, const QString& login) {
    const QString user = userNameOf(database, login);
    if (user.isEmpty())
        return 0;
    const QStringList roles = security::RolesOf(databaseDb(database), user);
    const QStringList fixed = FixedDatabaseRoles();
    int mask = 0;
    for (int i = 0; i < fixed.size(); ++i)
        if (roles.contains(fixed.at(i), Qt::CaseInsensitive))
            mask |= 1 << i;
    return mask;
}

int SandboxProvider::privilegeMaskOf(const QString& database, const QString& login) {
    SqliteDb& server = serverDb();
    int serverBits = 0;
    if (!login.isEmpty() &&
        security::IsServerRoleMember(server, login, QStringLiteral("dbcreator")) &&
        database.compare(QLatin1String("master"), Qt::CaseInsensitive) == 0)
        serverBits = Privilege::CreateDatabase;
    const QString user = userNameOf(database, login);
    if (user.compare(QLatin1String("dbo"), Qt::CaseInsensitive) == 0)
        return kAllPrivileges;
    if (user.isEmpty())
        return serverBits;
    SqliteDb& db = databaseDb(database);
    const QStringList roles = security::RolesOf(db, user);
    auto inRole = [&roles](const char* role) {
        return roles.contains(QLatin1String(role), Qt::CaseInsensitive);
    };
    if (inRole("db_owner"))
        return kAllPrivileges;
    int granted = serverBits;
    if (inRole("db_ddladmin"))
        granted |= kDdlAdmin;
    if (inRole("db_backupoperator"))
        granted |= Privilege::DumpDatabase | Privilege::DumpTransaction;
    if (inRole("db_datareader"))
        granted |= Privilege::Select;
    if (inRole("db_datawriter"))
        granted |= kWrite;
    int denied = 0;
    const QStringList principals = QStringList{user} + roles;
    // Statement permissions count granted or denied as they stand; object permissions say the
    // principal holds that privilege somewhere in the database.
    for (const QVariantList& row :
         db.rows(QStringLiteral("SELECT privilege, state, object_id IS NULL FROM sb_permissions "
                                "WHERE grantee IN (%1)")
                     .arg(Placeholders(static_cast<int>(principals.size()))),
                 ToValues(principals))) {
        const int bit = PrivilegeBit(row.at(0).toString());
        const bool statement = row.at(2).toBool();
        if (row.at(1).toString() == QLatin1String("D")) {
            if (statement)
                denied |= bit;
        } else {
            granted |= bit;
        }
    }
    if (inRole("db_denydatareader"))
        denied |= Privilege::Select;
    if (inRole("db_denydatawriter"))
        denied |= kWrite;
    return granted & ~denied;
}

void SandboxProvider::requirePermission(const QString& database,
                                        const QString& statementPrivilege) {
    if (m_login.isEmpty())
        return;
    const int bit = PrivilegeBit(statementPrivilege);
    if (bit != 0 && (privilegeMaskOf(database, m_login) & bit) != 0)
        return;
    if (userNameOf(database, m_login).isEmpty())
        RaiseNoAccess(m_login, database);
    RaiseServerError(262, QStringLiteral("%1 permission denied in database '%2'.")
                              .arg(statementPrivilege.simplified().toUpper(), database));
}

void SandboxProvider::requireObjectPermission(const QString& database, const QString& owner,
                                              const QString& name, const QString& privilege) {
    if (m_login.isEmpty())
        return;
    const QString user = userNameOf(database, m_login);
    if (user.isEmpty())
        RaiseNoAccess(m_login, database);
    if (user.compare(QLatin1String("dbo"), Qt::CaseInsensitive) == 0)
        return;
    SqliteDb& db = databaseDb(database);
    const QVariantList object =
        db.rows(QStringLiteral("SELECT id, owner FROM sb_objects WHERE name = ? "
                               "AND (? = '' OR owner = ?) AND parent_id IS NULL"),
                {name, owner, owner})
            .value(0);
    if (object.isEmpty())
        RaiseServerError(208, QStringLiteral("Invalid object name '%1'.").arg(name));
    const QString objectOwner = object.at(1).toString();
    const QStringList roles = security::RolesOf(db, user);
    const bool isOwner = objectOwner.compare(user, Qt::CaseInsensitive) == 0;
    if (isOwner || roles.contains(QLatin1String("db_owner"), Qt::CaseInsensitive))
        return;
    const int bit = PrivilegeBit(privilege);
    const QStringList principals = QStringList{user} + roles;
    bool granted = false;
    bool denied = false;
    for (const QVariantList& row :
         db.rows(QStringLiteral("SELECT privilege, state, columns FROM sb_permissions "
                                "WHERE object_id = ? AND grantee IN (%1)")
                     .arg(Placeholders(static_cast<int>(principals.size()))),
                 QVariantList{object.at(0)} + ToValues(principals))) {
        if (PrivilegeBit(row.at(0).toString()) != bit)
            continue;
        if (row.at(1).toString() == QLatin1String("D"))
            denied = true;
        else if (row.at(2).toString().isEmpty())
            granted = true;
    }
    if (bit == Privilege::Select) {
        granted = granted || roles.contains(QLatin1String("db_datareader"), Qt::CaseInsensitive);
        denied = denied || roles.contains(QLatin1String("db_denydatareader"), Qt::CaseInsensitive);
    } else if ((bit & kWrite) != 0) {
        granted = granted || roles.contains(QLatin1String("db_datawriter"), Qt::CaseInsensitive);
        denied = denied || roles.contains(QLatin1String("db_denydatawriter"), Qt::CaseInsensitive);
    }
    if (granted && !denied)
        return;
    RaiseServerError(
        229, QStringLiteral("The %1 permission was denied on the object '%2', "
                            "database '%3', schema '%4'.")
                 .arg(PrivilegeName(bit).isEmpty() ? privilege.toUpper() : PrivilegeName(bit), name,
                      database, objectOwner));
}

void SandboxProvider::grantPermission(const QString& database, const QString& grantee,
                                      const QString& privilege, const QString& objectOwner,
                                      const QString& objectName, bool deny,
                                      const QStringList& columns) {
    changePermission(database, grantee, privilege, objectOwner, objectName, columns,
                     deny ? QStringLiteral("D") : QStringLiteral("G"));
}

void SandboxProvider::revokePermission(const QString& database, const QString& grantee,
                                       const QString& privilege, const QString& objectOwner,
                                       const QString& objectName, const QStringList& columns) {
    changePermission(database, grantee, privilege, objectOwner, objectName, columns, {});
}

void SandboxProvider::changePermission(const QString& database, const QString& grantee,
                                       const QString& privilege, const QString& objectOwner,
                                       const QString& objectName, const QStringList& columns,
                                       const QString& state) {
    SqliteDb& db = databaseDb(database);
    requireDatabaseRight(database, {QStringLiteral("db_securityadmin")});
    const int bit = PrivilegeBit(privilege);
    const bool onObject = !objectName.isEmpty();
    if (bit == 0 || ((bit & Privilege::AllObject) != 0) != onObject)
        RaiseServerError(102,
                         QStringLiteral("'%1' is not a privilege for this object.").arg(privilege));
    const QString type = security::PrincipalType(db, grantee);
    if (type.isEmpty() || grantee.compare(QLatin1String("dbo"), Qt::CaseInsensitive) == 0)
        RaiseServerError(15151, QStringLiteral("Cannot find the user '%1', because it does not "
                                               "exist or you do not have permission.")
                                    .arg(grantee));
    QVariant objectId;
    if (onObject) {
        objectId = db.scalar(QStringLiteral("SELECT id FROM sb_objects WHERE name = ? AND "
                                            "(? = '' OR owner = ?) AND parent_id IS NULL"),
                             {objectName, objectOwner, objectOwner});
        if (objectId.isNull())
            RaiseServerError(15151, QStringLiteral("Cannot find the object '%1', because it does "
                                                   "not exist or you do not have permission.")
                                        .arg(objectName));
    }
    Transaction transaction(db);
    // A new GRANT or DENY replaces what the grantee had for that privilege there; a REVOKE
    // without columns takes back the privilege on the whole object and on its columns.
    const bool wholeObject = state.isEmpty() && columns.isEmpty();
    db.run(QStringLiteral("DELETE FROM sb_permissions WHERE grantee = ? AND privilege = ? AND "
                          "object_id IS ? AND (? OR columns = ?)"),
           {grantee, PrivilegeName(bit), objectId, wholeObject, columns.join(QLatin1Char(','))});
    if (!state.isEmpty())
        db.run(QStringLiteral("INSERT INTO sb_permissions (grantee, object_id, privilege, state, "
                              "columns) VALUES (?, ?, ?, ?, ?)"),
               {grantee, objectId, PrivilegeName(bit), state, columns.join(QLatin1Char(','))});
    transaction.commit();
}

QueryResults SandboxProvider::enumerateSecurity(ObjectKind kind, const ObjectRef& ref,
                                                Enumeration what, const QVariantList& args) {
    using security::PrincipalType;
    switch (what) {
    case Enumeration::ServerRoleMembers: {
        SqliteDb& server = serverDb();
        if (server
                .scalar(QStringLiteral("SELECT 1 FROM sb_server_roles WHERE name = ?"), {ref.name})
                .isNull())
            RaiseServerError(15412,
                             QStringLiteral("'%1' is not a known fixed role.").arg(ref.name));
        return QueryResults(
            {QStringLiteral("login")},
            server.rows(QStringLiteral("SELECT login FROM sb_server_role_members WHERE role = ? "
                                       "ORDER BY login COLLATE NOCASE"),
                        {ref.name}));
    }
    case Enumeration::LoginServerRoles: {
        SqliteDb& server = serverDb();
        if (server.scalar(QStringLiteral("SELECT 1 FROM sb_logins WHERE name = ?"), {ref.name})
                .isNull())
            RaiseServerError(15007, QStringLiteral("'%1' is not a valid login or you do not "
                                                   "have permission.")
                                        .arg(ref.name));
        return QueryResults(
            {QStringLiteral("role")},
            server.rows(QStringLiteral("SELECT m.role FROM sb_server_role_members m "
                                       "JOIN sb_server_roles r ON r.name = m.role "
                                       "WHERE m.login = ? ORDER BY r.position"),
                        {ref.name}));
    }
    case Enumeration::LoginDatabaseRoles:
        return loginDatabaseRoles(kind == ObjectKind::Login ? ref.name : QString());
    default:
        break;
    }

    SqliteDb& db = databaseDb(ref.database);
    switch (what) {
    case Enumeration::UserRoles: {
        const QString type = PrincipalType(db, ref.name);
        if (type.isEmpty() || type == QLatin1String("A"))
            RaiseServerError(15410, QStringLiteral("User or role '%1' does not exist in this "
                                                   "database.")
                                        .arg(ref.name));
        QueryResults result({QStringLiteral("role")}, {});
        if (ref.name.compare(QLatin1String("public"), Qt::CaseInsensitive) != 0)
            result.appendRow({QStringLiteral("public")});
        for (QVariantList& row : db.rows(QStringLiteral("SELECT role FROM sb_role_members "
                                                        "WHERE member = ? "
                                                        "ORDER BY role COLLATE NOCASE"),
                                         {ref.name}))
            result.appendRow(std::move(row));
        return result;
    }
    case Enumeration::RoleMembers: {
        const QString type = PrincipalType(db, ref.name);
        if (type == QLatin1String("A"))
            throw EOleException(
                QStringLiteral("The application role '%1' has no members.").arg(ref.name),
                OleCode::ObjectModel);
        if (type != QLatin1String("R"))
            RaiseServerError(15014, QStringLiteral("The role '%1' does not exist in the current "
                                                   "database.")
                                        .arg(ref.name));
        // Every user with access belongs to public without being listed as a member.
        if (ref.name.compare(QLatin1String("public"), Qt::CaseInsensitive) == 0)
            return QueryResults({QStringLiteral("member")},
                                db.rows(QStringLiteral("SELECT name FROM sb_principals "
                                                       "WHERE type IN ('S','U','G') AND "
                                                       "has_access = 1 "
                                                       "ORDER BY name COLLATE NOCASE")));
        return QueryResults({QStringLiteral("member")},
                            db.rows(QStringLiteral("SELECT member FROM sb_role_members "
                                                   "WHERE role = ? "
                                                   "ORDER BY member COLLATE NOCASE"),
                                    {ref.name}));
    }
    case Enumeration::RolePrivilegeStatements: {
        const QVariantList role =
            db.rows(QStringLiteral("SELECT type, is_fixed FROM sb_principals WHERE name = ?"),
                    {ref.name})
                .value(0);
        if (role.isEmpty() || (role.at(0).toString() != QLatin1String("R") &&
                               role.at(0).toString() != QLatin1String("A")))
            RaiseServerError(15014, QStringLiteral("The role '%1' does not exist in the current "
                                                   "database.")
                                        .arg(ref.name));
        const QString statements = role.at(1).toBool() ? FixedRoleStatements(ref.name) : QString();
        if (statements.isEmpty())
            throw EOleException(
                QStringLiteral("Cannot enumerate privilege statements for this role type"),
                OleCode::NotApplicable);
        return QueryResults({QStringLiteral("statement")}, {{statements}});
    }
    case Enumeration::Permissions: {
        const int mask = ArgInt(args, 0, Privilege::AllObject);
        const QString grantee = args.value(1).toString();
        const QVariant id = db.scalar(
            QStringLiteral("SELECT id FROM sb_objects WHERE name = ? AND (? = '' OR owner = ?) "
                           "AND parent_id IS NULL"),
            {ref.name, ref.owner, ref.owner});
        if (id.isNull())
            RaiseServerError(15009, QStringLiteral("The object '%1' does not exist in database "
                                                   "'%2' or is invalid for this operation.")
                                        .arg(ref.name, ref.database));
        QueryResults result({QStringLiteral("grantee"), QStringLiteral("privilege"),
                             QStringLiteral("columns"), QStringLiteral("bit")},
                            {});
        for (const QVariantList& row :
             db.rows(QStringLiteral("SELECT grantee, privilege, columns FROM sb_permissions "
                                    "WHERE object_id = ? AND state = 'G' "
                                    "AND (? = '' OR grantee = ?) "
                                    "ORDER BY grantee COLLATE NOCASE, rowid"),
                     {id, grantee, grantee})) {
            const int bit = PrivilegeBit(row.at(1).toString());
            if ((bit & mask) != 0)
                result.appendRow({row.at(0), PrivilegeName(bit), row.at(2), bit});
        }
        return result;
    }
    case Enumeration::DatabasePermissions: {
        const int mask = ArgInt(args, 0, Privilege::AllStatement);
        if (PrincipalType(db, ref.name).isEmpty())
            RaiseServerError(15410, QStringLiteral("User or role '%1' does not exist in this "
                                                   "database.")
                                        .arg(ref.name));
        QueryResults result(
            {QStringLiteral("grantee"), QStringLiteral("privilege"), QStringLiteral("bit")}, {});
        for (const QVariantList& row :
             db.rows(QStringLiteral("SELECT grantee, privilege FROM sb_permissions "
                                    "WHERE grantee = ? AND object_id IS NULL AND state = 'G' "
                                    "ORDER BY rowid"),
                     {ref.name})) {
            const int bit = PrivilegeBit(row.at(1).toString());
            if ((bit & mask) != 0)
                result.appendRow({row.at(0), PrivilegeName(bit), bit});
        }
        return result;
    }
    case Enumeration::ObjectPermissions: {
        const int mask = ArgInt(args, 0, Privilege::AllObject);
        if (PrincipalType(db, ref.name).isEmpty())
            RaiseServerError(15410, QStringLiteral("User or role '%1' does not exist in this "
                                                   "database.")
                                        .arg(ref.name));
        QueryResults result({QStringLiteral("owner"), QStringLiteral("name"),
                             QStringLiteral("type"), QStringLiteral("privilege"),
                             QStringLiteral("bit")},
                            {});
        for (const QVariantList& row :
             db.rows(QStringLiteral("SELECT o.owner, o.name, o.type, p.privilege "
                                    "FROM sb_permissions p JOIN sb_objects o ON o.id = p.object_id "
                                    "WHERE p.grantee = ? AND p.state = 'G' "
                                    "ORDER BY o.owner COLLATE NOCASE, o.name COLLATE NOCASE, "
                                    "p.rowid"),
                     {ref.name})) {
            const int bit = PrivilegeBit(row.at(3).toString());
            // An object kind without a code of its own shows as "DB Object".
            const int typeCode = code::ObjectTypeCode(row.at(2).toString());
            if ((bit & mask) != 0)
                result.appendRow({row.at(0), row.at(1),
                                  ObjectTypeName(typeCode ? typeCode : 0x7000), PrivilegeName(bit),
                                  bit});
        }
        return result;
    }
    default:
        break;
    }
    Q_UNUSED(kind);
    throw EOleException(QStringLiteral("This enumeration is not available for this object."),
                        OleCode::NotImplemented);
}

// Every database in one pass: each login's user there is the one mapped to it (the database's
// owner is dbo), and that user's direct memberships of standard roles are the login's.
QueryResults SandboxProvider::loginDatabaseRoles(const QString& login) {
    SqliteDb& server = serverDb();
    if (!login.isEmpty() &&
        server.scalar(QStringLiteral("SELECT 1 FROM sb_logins WHERE name = ?"), {login}).isNull())
        RaiseServerError(15007, QStringLiteral("'%1' is not a valid login or you do not have "
                                               "permission.")
                                    .arg(login));
    QList<QVariantList> rows;
    for (const QVariantList& database :
         server.rows(QStringLiteral("SELECT name, owner FROM sb_databases ORDER BY name"))) {
        const QString name = database.at(0).toString();
        for (QVariantList row : databaseDb(name).rows(
                 QStringLiteral("SELECT mapped_login, member, role FROM (SELECT CASE WHEN "
                                "u.name = 'dbo' THEN ?1 ELSE u.login END AS mapped_login, u.name "
                                "AS member, m.role AS role FROM sb_role_members m JOIN "
                                "sb_principals u ON u.name = m.member JOIN sb_principals r ON "
                                "r.name = m.role WHERE u.type IN ('S', 'U', 'G') AND r.type = "
                                "'R' AND (u.name = 'dbo' OR coalesce(u.login, '') <> '')) WHERE "
                                "?2 = '' OR mapped_login = ?2 COLLATE NOCASE ORDER BY role "
                                "COLLATE NOCASE, mapped_login COLLATE NOCASE"),
                 {database.at(1), login})) {
            row.insert(1, name);
            rows.append(row);
        }
    }
    return QueryResults({QStringLiteral("login"), QStringLiteral("database"),
                         QStringLiteral("user"), QStringLiteral("role")},
                        rows);
}

} // namespace vorn::sandbox
