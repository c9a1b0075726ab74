#include "server/sandbox/SandboxProvider.h"

#include "core/Errors.h"
#include "core/SettingsKeys.h"
#include "data/Session.h"
#include "server/sandbox/SandboxErrors.h"
#include "server/sandbox/SandboxSecurity.h"
#include "server/sandbox/SandboxServerUtil.h"
#include "server/sandbox/SandboxSessionList.h"

#include <QDateTime>
#include <QFile>

namespace vorn::sandbox {

namespace {

const QString kSa = QStringLiteral("sa");

[[noreturn]] void RaiseLoginFailed(const QString& login) {
    const QString message = QStringLiteral("Login failed for user '%1'.").arg(login);
    throw ESessionError(message, OleCode::LoginFailed,
                        {Diagnostic{QStringLiteral("28000"), 18456, message}});
}

[[noreturn]] void RaiseNoPermission() {
    RaiseServerError(15247,
                     QStringLiteral("User does not have permission to perform this action."));
}

LoginDef LoginFromRow(const QVariantList& row) {
    LoginDef def;
    def.name = row.value(0).toString();
    def.type = row.value(1).toInt();
    def.denyNTLogin = row.value(2).toBool();
    def.defaultDatabase = row.value(3).toString();
    def.language = row.value(4).toString();
    def.isSystem = row.value(5).toBool();
    return def;
}

} // namespace

QString NowText() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

bool IsServerRoleMember(SqliteDb& server, const QString& login, const QString& role) {
    return server
        .scalar(QStringLiteral("SELECT 1 FROM sb_server_role_members WHERE login = ? "
                               "AND (role = ? OR role = 'sysadmin')"),
                {login, role})
        .isValid();
}

void RequireDatabase(SandboxProvider& sandbox, const QString& database) {
    sandbox.databaseDb(database);
}

void RequireDatabaseOwner(SandboxProvider& sandbox, const QString& database, int number,
                          const QString& message) {
    RequireDatabase(sandbox, database);
    const QString login = sandbox.currentLogin();
    if (IsServerRoleMember(sandbox.serverDb(), login, QStringLiteral("sysadmin")))
        return;
    const int ownerBit = 1 << FixedDatabaseRoles().indexOf(QStringLiteral("db_owner"));
    if (sandbox.userNameOf(database, login).compare(QStringLiteral("dbo"), Qt::CaseInsensitive) ==
            0 ||
        (sandbox.fixedRoleMaskOf(database, login) & ownerBit) != 0)
        return;
    RaiseServerError(number, message);
}

bool IsValidCompatibilityLevel(int level) {
    static const int levels[] = {60, 65, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160};
    for (const int valid : levels)
        if (valid == level)
            return true;
    return false;
}

ServerInfo SandboxProvider::connect(const QString& login, const QString& password,
                                    bool loginSecure) {
    ensureCreated();
    SqliteDb& server = serverDb();
    QString name;
    if (loginSecure) {
        // A Windows-authenticated connection is the desktop user, an administrator of the
        // machine the sandbox runs on.
        name = QStringLiteral("BUILTIN\\Administrators");
        const QVariant denied =
            server.scalar(QStringLiteral("SELECT deny_nt FROM sb_logins WHERE name = ?"), {name});
        if (!denied.isValid() || denied.toBool())
            RaiseLoginFailed(name);
    } else {
        const auto rows = server.rows(QStringLiteral("SELECT name, type, password_hash, "
                                                     "password_salt FROM sb_logins WHERE name = ?"),
                                      {login});
        if (rows.isEmpty() || rows.first().value(1).toInt() != 2)
            RaiseLoginFailed(login);
        const QVariantList& row = rows.first();
        const QString hash = row.value(2).toString();
        bool matches = false;
        if (hash.isEmpty() && row.value(0).toString().compare(kSa, Qt::CaseInsensitive) == 0)
            matches = password == TvnStorage().Read(Settings::SandboxSaPassword);
        else
            matches = PasswordMatches(password, hash, row.value(3).toString());
        if (!matches)
            RaiseLoginFailed(login);
        name = row.value(0).toString();
    }
    m_login = name;
    m_connected = true;
    ServerInfo info;
    info.name = QStringLiteral("SANDBOX");
    info.productVersion = QStringLiteral("8.00.2039");
    info.majorVersion = 8;
    info.loginName = name;
    info.loginSecure = loginSecure;
    return info;
}

QStringList SandboxProvider::sqlLoginNames() {
    ensureCreated();
    QStringList names;
    for (const QVariantList& row :
         serverDb().rows(QStringLiteral("SELECT name FROM sb_logins WHERE type = 2 "
                                        "ORDER BY lower(name) <> 'sa', name")))
        names << row.value(0).toString();
    return names;
}

void SandboxProvider::disconnect() {
    m_connected = false;
    m_login.clear();
    m_databaseDbs.clear();
    m_retiredDbs.clear();
}

QList<DatabaseDef> SandboxProvider::databases(const NameFilter& filter) {
    requireConnected();
    QString sql = QStringLiteral("SELECT name, owner, is_system, status, compatibility_level, "
                                 "created, fulltext_enabled, file FROM sb_databases");
    QVariantList values;
    if (!filter.name.isEmpty()) {
        sql += QStringLiteral(" WHERE name = ?");
        values << filter.name;
    }
    sql += QStringLiteral(" ORDER BY name");
    QList<DatabaseDef> list;
    for (const QVariantList& row : serverDb().rows(sql, values)) {
        DatabaseDef def;
        def.name = row.value(0).toString();
        def.owner = row.value(1).toString();
        def.isSystem = row.value(2).toBool();
        def.status = row.value(3).toInt();
        def.compatibilityLevel = row.value(4).toInt();
        def.createDate = row.value(5).toString();
        def.fullTextEnabled = row.value(6).toBool();
        def.primaryFilePath = m_folder + QLatin1Char('/') + row.value(7).toString();
        def.collation =
            databaseDb(def.name)
                .scalar(QStringLiteral("SELECT value FROM sb_database WHERE key = 'collation'"))
                .toString();
        def.userName = userNameOf(def.name, m_login);
        def.isOwner = def.userName.compare(QStringLiteral("dbo"), Qt::CaseInsensitive) == 0;
        def.fixedRoleMask = fixedRoleMaskOf(def.name, m_login);
        def.privilegeMask = privilegeMaskOf(def.name, m_login);
        list.append(def);
    }
    return list;
}

QList<LoginDef> SandboxProvider::logins(const NameFilter& filter) {
    requireConnected();
    QString sql = QStringLiteral("SELECT name, type, deny_nt, default_database, language, "
                                 "is_system FROM sb_logins");
    QVariantList values;
    if (!filter.name.isEmpty()) {
        sql += QStringLiteral(" WHERE name = ?");
        values << filter.name;
    }
    sql += QStringLiteral(" ORDER BY name");
    QList<LoginDef> list;
    for (const QVariantList& row : serverDb().rows(sql, values))
        list.append(LoginFromRow(row));
    return list;
}

QList<ServerRoleDef> SandboxProvider::serverRoles() {
    requireConnected();
    QList<ServerRoleDef> list;
    for (const QVariantList& row : serverDb().rows(QStringLiteral(
             "SELECT name, full_name, description FROM sb_server_roles ORDER BY position")))
        list.append({row.value(0).toString(), row.value(1).toString(), row.value(2).toString()});
    return list;
}

QList<LanguageDef> SandboxProvider::languages() {
    requireConnected();
    QList<LanguageDef> list;
    for (const QVariantList& row :
         serverDb().rows(QStringLiteral("SELECT name, alias FROM sb_languages ORDER BY position")))
        list.append({row.value(0).toString(), row.value(1).toString()});
    return list;
}

void SandboxProvider::createDatabase(const DatabaseDef& database, const QList<DBFileDef>& dataFiles,
                                     const QList<DBFileDef>& logFiles) {
    requireConnected();
    if (!IsServerRoleMember(serverDb(), m_login, QStringLiteral("dbcreator")))
        RaiseServerError(262, QStringLiteral("CREATE DATABASE permission denied in database "
                                             "'master'."));
    const QString name = database.name.trimmed();
    if (name.isEmpty() || name.size() > 128)
        RaiseServerError(102, QStringLiteral("Incorrect syntax near 'DATABASE'."));
    if (serverDb()
            .scalar(QStringLiteral("SELECT 1 FROM sb_databases WHERE name = ?"), {name})
            .isValid())
        RaiseServerError(1801, QStringLiteral("Database '%1' already exists. Choose a different "
                                              "database name.")
                                   .arg(name));
    DatabaseDef def = database;
    def.name = name;
    def.owner = m_login;
    def.isSystem = false;
    if (def.compatibilityLevel == 0)
        def.compatibilityLevel = 80;
    else if (!IsValidCompatibilityLevel(def.compatibilityLevel))
        RaiseServerError(15048, QStringLiteral("Valid values of the database compatibility level "
                                               "are 60, 65, 70, 80, 90, 100, 110, 120, 130, 140, "
                                               "150 or 160."));
    BuildDatabase(*this, def, dataFiles, logFiles);
}

void SandboxProvider::createLogin(const LoginDef& login) {
    requireConnected();
    SqliteDb& server = serverDb();
    if (!IsServerRoleMember(server, m_login, QStringLiteral("securityadmin")))
        RaiseNoPermission();
    const QString name = login.name.trimmed();
    if (name.isEmpty() || name.size() > 128)
        RaiseServerError(15007, QStringLiteral("'%1' is not a valid login or you do not have "
                                               "permission.")
                                    .arg(name));
    if (server.scalar(QStringLiteral("SELECT 1 FROM sb_logins WHERE name = ?"), {name}).isValid())
        RaiseServerError(15025,
                         QStringLiteral("The server principal '%1' already exists.").arg(name));
    if (login.type < 0 || login.type > 2)
        RaiseServerError(15007, QStringLiteral("'%1' is not a valid login or you do not have "
                                               "permission.")
                                    .arg(name));
    const QString defaultDatabase =
        login.defaultDatabase.isEmpty() ? QStringLiteral("master") : login.defaultDatabase;
    if (!server
             .scalar(QStringLiteral("SELECT 1 FROM sb_databases WHERE name = ?"), {defaultDatabase})
             .isValid())
        RaiseServerError(15010, QStringLiteral("The database '%1' does not exist. Supply a valid "
                                               "database name.")
                                    .arg(defaultDatabase));
    QString language = QStringLiteral("us_english");
    if (!login.language.isEmpty()) {
        const QVariant found = server.scalar(
            QStringLiteral("SELECT name FROM sb_languages WHERE name = ? OR alias = ?"),
            {login.language, login.language});
        if (!found.isValid())
            RaiseServerError(
                15033,
                QStringLiteral("'%1' is not a valid official language name.").arg(login.language));
        language = found.toString();
    }
    QVariant hash, salt;
    if (login.type == 2 && !login.password.isEmpty()) {
        const PasswordHash hashed = HashPassword(login.password);
        hash = hashed.hash;
        salt = hashed.salt;
    }
    Transaction transaction(server);
    server.run(QStringLiteral("INSERT INTO sb_logins (name, type, password_hash, password_salt, "
                              "deny_nt, default_database, language, is_system) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, 0)"),
               {name, login.type, hash, salt, login.type != 2 && login.denyNTLogin, defaultDatabase,
                language});
    transaction.commit();
}

void SandboxProvider::setLoginPassword(const QString& login, const QString& oldPassword,
                                       const QString& newPassword) {
    requireConnected();
    SqliteDb& server = serverDb();
    const bool admin = IsServerRoleMember(server, m_login, QStringLiteral("securityadmin"));
    const auto rows =
        server.rows(QStringLiteral("SELECT name, type, password_hash, password_salt FROM sb_logins "
                                   "WHERE name = ?"),
                    {login});
    if (rows.isEmpty() || (!admin && login.compare(m_login, Qt::CaseInsensitive) != 0))
        RaiseServerError(15151, QStringLiteral("Cannot alter the login '%1', because it does not "
                                               "exist or you do not have permission.")
                                    .arg(login));
    const QVariantList& row = rows.first();
    if (row.value(1).toInt() != 2)
        RaiseServerError(15007, QStringLiteral("'%1' is not a valid login or you do not have "
                                               "permission.")
                                    .arg(login));
    // Only a sysadmin may set a password without knowing the old one (securityadmin members
    // still have to give it for a sysadmin's login).
    const bool sysadmin = IsServerRoleMember(server, m_login, QStringLiteral("sysadmin"));
    if (!sysadmin) {
        const QString hash = row.value(2).toString();
        bool matches = false;
        if (hash.isEmpty() && row.value(0).toString().compare(kSa, Qt::CaseInsensitive) == 0)
            matches = oldPassword == TvnStorage().Read(Settings::SandboxSaPassword);
        else
            matches = PasswordMatches(oldPassword, hash, row.value(3).toString());
        if (!matches)
            RaiseServerError(15211, QStringLiteral("Old (current) password incorrect for user. "
                                                   "The password was not changed."));
    }
    const PasswordHash hashed = HashPassword(newPassword);
    Transaction transaction(server);
    server.run(QStringLiteral("UPDATE sb_logins SET password_hash = ?, password_salt = ? "
                              "WHERE name = ?"),
               {newPassword.isEmpty() ? QVariant() : QVariant(hashed.hash),
                newPassword.isEmpty() ? QVariant() : QVariant(hashed.salt), login});
    transaction.commit();
}

QString SandboxProvider::loginUserName(const QString& login, const QString& database) {
    requireConnected();
    if (!serverDb()
             .scalar(QStringLiteral("SELECT 1 FROM sb_logins WHERE name = ?"), {login})
             .isValid())
        RaiseServerError(15007, QStringLiteral("'%1' is not a valid login or you do not have "
                                               "permission.")
                                    .arg(login));
    RequireDatabase(*this, database);
    return userNameOf(database, login);
}

void SandboxProvider::setServerProperty(ObjectKind kind, const ObjectRef& ref, Property property,
                                        const QVariant& value) {
    SqliteDb& server = serverDb();
    if (kind == ObjectKind::Database && property == Property::CompatibilityLevel) {
        RequireDatabaseOwner(*this, ref.name, 15247,
                             QStringLiteral("User does not have permission to perform this "
                                            "action."));
        const int level = value.toInt();
        if (!IsValidCompatibilityLevel(level))
            RaiseServerError(15048,
                             QStringLiteral("Valid values of the database compatibility level are "
                                            "60, 65, 70, 80, 90, 100, 110, 120, 130, 140, 150 or "
                                            "160."));
        Transaction transaction(server);
        server.run(QStringLiteral("UPDATE sb_databases SET compatibility_level = ? WHERE name = ?"),
                   {level, ref.name});
        transaction.commit();
        return;
    }
    if (kind == ObjectKind::FileGroup &&
        (property == Property::FileGroupDefault || property == Property::FileGroupReadOnly))
        return SetFileGroupProperty(*this, ref, property, value.toBool());
    if (kind == ObjectKind::Login &&
        (property == Property::DefaultDatabase || property == Property::Language ||
         property == Property::DenyNTLogin)) {
        const auto rows = server.rows(
            QStringLiteral("SELECT name, type FROM sb_logins WHERE name = ?"), {ref.name});
        const bool self = ref.name.compare(m_login, Qt::CaseInsensitive) == 0;
        const bool admin = IsServerRoleMember(server, m_login, QStringLiteral("securityadmin"));
        if (rows.isEmpty() || (!admin && !(self && property != Property::DenyNTLogin)))
            RaiseServerError(15151, QStringLiteral("Cannot alter the login '%1', because it does "
                                                   "not exist or you do not have permission.")
                                        .arg(ref.name));
        QString column;
        QVariant stored;
        if (property == Property::DefaultDatabase) {
            const QVariant found = server.scalar(
                QStringLiteral("SELECT name FROM sb_databases WHERE name = ?"), {value.toString()});
            if (!found.isValid())
                RaiseServerError(15010, QStringLiteral("The database '%1' does not exist. Supply "
                                                       "a valid database name.")
                                            .arg(value.toString()));
            column = QStringLiteral("default_database");
            stored = found;
        } else if (property == Property::Language) {
            // An empty language is the server's default one.
            const QVariant found =
                value.toString().isEmpty()
                    ? QVariant(QStringLiteral("us_english"))
                    : server.scalar(
                          QStringLiteral(
                              "SELECT name FROM sb_languages WHERE name = ? OR alias = ?"),
                          {value.toString(), value.toString()});
            if (!found.isValid())
                RaiseServerError(15033, QStringLiteral("'%1' is not a valid official language "
                                                       "name.")
                                            .arg(value.toString()));
            column = QStringLiteral("language");
            stored = found;
        } else {
            if (rows.first().value(1).toInt() == 2)
                RaiseServerError(15407, QStringLiteral("'%1' is not a valid Windows NT name. "
                                                       "Give the complete name: "
                                                       "<domain\\username>.")
                                            .arg(ref.name));
            column = QStringLiteral("deny_nt");
            stored = value.toBool() ? 1 : 0;
        }
        Transaction transaction(server);
        server.run(QStringLiteral("UPDATE sb_logins SET %1 = ? WHERE name = ?").arg(column),
                   {stored, ref.name});
        transaction.commit();
        return;
    }
    throw EOleException(QStringLiteral("This property cannot be changed on this object."),
                        OleCode::PropertyReadOnly);
}

void SandboxProvider::dropServerObject(ObjectKind kind, const ObjectRef& ref) {
    SqliteDb& server = serverDb();
    switch (kind) {
    case ObjectKind::Database: {
        const auto rows = server.rows(
            QStringLiteral("SELECT name, owner, is_system, file FROM sb_databases WHERE name = ?"),
            {ref.name});
        const bool allowed =
            !rows.isEmpty() &&
            (IsServerRoleMember(server, m_login, QStringLiteral("dbcreator")) ||
             rows.first().value(1).toString().compare(m_login, Qt::CaseInsensitive) == 0);
        if (!allowed)
            RaiseCannotDrop(QStringLiteral("database"), ref.name);
        if (rows.first().value(2).toBool())
            RaiseServerError(3708, QStringLiteral("Cannot drop the database '%1' because it is a "
                                                  "system database.")
                                       .arg(ref.name));
        const QString name = rows.first().value(0).toString();
        // A session in the database (the dropping one too) holds it open, as on a server.
        if (IsDatabaseInUse(m_folder, name))
            RaiseServerError(3702, QStringLiteral("Cannot drop database \"%1\" because it is "
                                                  "currently in use.")
                                       .arg(name));
        const QString file = m_folder + QLatin1Char('/') + rows.first().value(3).toString();
        {
            Transaction transaction(server);
            server.run(QStringLiteral("DELETE FROM sb_databases WHERE name = ?"), {name});
            transaction.commit();
        }
        m_databaseDbs.remove(name.toLower());
        NoteDatabaseDropped();
        for (const QString& suffix : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"),
                                      QStringLiteral("-shm")})
            QFile::remove(file + suffix);
        return;
    }
    case ObjectKind::Login: {
        const auto rows = server.rows(
            QStringLiteral("SELECT name, is_system FROM sb_logins WHERE name = ?"), {ref.name});
        if (rows.isEmpty() || rows.first().value(1).toBool() ||
            !IsServerRoleMember(server, m_login, QStringLiteral("securityadmin")))
            RaisePrincipalMissing(QStringLiteral("login"), ref.name);
        const QString name = rows.first().value(0).toString();
        if (name.compare(m_login, Qt::CaseInsensitive) == 0)
            RaiseServerError(15434, QStringLiteral("Could not drop login '%1' as the user is "
                                                   "currently logged in.")
                                        .arg(name));
        if (server.scalar(QStringLiteral("SELECT 1 FROM sb_databases WHERE owner = ?"), {name})
                .isValid())
            RaiseServerError(15174, QStringLiteral("Login '%1' owns one or more database(s). "
                                                   "Change the owner of the database(s) before "
                                                   "dropping the login.")
                                        .arg(name));
        for (const QVariantList& database :
             server.rows(QStringLiteral("SELECT name FROM sb_databases ORDER BY name"))) {
            SqliteDb& db = databaseDb(database.value(0).toString());
            if (db.scalar(QStringLiteral("SELECT 1 FROM sb_principals WHERE login = ?"), {name})
                    .isValid())
                RaiseServerError(15175, QStringLiteral("Login '%1' is aliased or mapped to a user "
                                                       "in one or more database(s). Drop the user "
                                                       "or alias before dropping the login.")
                                            .arg(name));
        }
        Transaction transaction(server);
        server.run(QStringLiteral("DELETE FROM sb_server_role_members WHERE login = ?"), {name});
        server.run(QStringLiteral("DELETE FROM sb_logins WHERE name = ?"), {name});
        transaction.commit();
        return;
    }
    case ObjectKind::ServerRole:
        // The eight fixed server roles are all there is; none can be dropped.
        RaisePrincipalMissing(QStringLiteral("server role"), ref.name);
    case ObjectKind::FileGroup:
    case ObjectKind::DBFile:
    case ObjectKind::LogFile:
    case ObjectKind::FullTextCatalog:
        return DropFileObject(*this, kind, ref);
    default:
        throw EOleException(QStringLiteral("This object cannot be dropped."),
                            OleCode::NotImplemented);
    }
}

} // namespace vorn::sandbox
