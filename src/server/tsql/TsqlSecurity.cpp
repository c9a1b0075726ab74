// Logins, users, roles and their membership.
#include "core/Errors.h"
#include "core/QuoteName.h"
#include "server/tsql/TsqlProvider.h"
#include "server/tsql/TsqlRows.h"
#include "server/tsql/TsqlStatements.h"

namespace vorn::tsql {

namespace {

const QString kMaster = QStringLiteral("master");

QString Value(const QString& text) {
    return text.isNull() ? QStringLiteral("") : text;
}

} // namespace

void TsqlProvider::createLogin(const LoginDef& login) {
    if (login.type != 2)
        require(Feature::WindowsLogins);
    const QString database =
        login.defaultDatabase.isEmpty() ? QStringLiteral("master") : login.defaultDatabase;
    changeIn(kMaster, Stmt::CreateLogin, {},
             {{"@name", login.name},
              {"@type", login.type == 2 ? 2 : login.type},
              {"@password", Value(login.password)},
              {"@database", database},
              {"@language", Value(login.language)}});
}

void TsqlProvider::setLoginPassword(const QString& login, const QString& oldPassword,
                                    const QString& newPassword) {
    // No old password: an administrator's reset (NULL to the server).
    changeIn(kMaster, Stmt::SetPassword, {},
             {{"@name", login},
              {"@old", oldPassword.isEmpty() ? QVariant() : QVariant(oldPassword)},
              {"@new", Value(newPassword)}});
}

QString TsqlProvider::loginUserName(const QString& login, const QString& database) {
    const QList<Row> found = rowsIn(database, Stmt::LoginUserName, {{"@name", login}});
    return found.isEmpty() ? QString() : rows::Text(found.first(), 0);
}

void TsqlProvider::createUser(const QString& database, const UserDef& user) {
    const QString name = user.name.isEmpty() ? user.login : user.name;
    changeIn(database, Stmt::CreateUser,
             {QuoteName(name), QuoteName(user.login), QuoteName(user.initialRole)},
             {{"@name", name}, {"@login", user.login}, {"@role", Value(user.initialRole)}});
}

void TsqlProvider::createDatabaseRole(const QString& database, const DatabaseRoleDef& role) {
    changeIn(database, Stmt::CreateDatabaseRole, {},
             {{"@name", role.name},
              {"@app", role.isAppRole ? 1 : 0},
              {"@password", Value(role.password)}});
}

void TsqlProvider::addRoleMember(ObjectKind roleKind, const ObjectRef& role,
                                 const QString& member) {
    const bool server = roleKind == ObjectKind::ServerRole;
    changeIn(
        server ? kMaster : role.database, server ? Stmt::AddServerRoleMember : Stmt::AddRoleMember,
        {QuoteName(role.name), QuoteName(member)}, {{"@role", role.name}, {"@member", member}});
}

void TsqlProvider::dropRoleMember(ObjectKind roleKind, const ObjectRef& role,
                                  const QString& member) {
    const bool server = roleKind == ObjectKind::ServerRole;
    changeIn(server ? kMaster : role.database,
             server ? Stmt::DropServerRoleMember : Stmt::DropRoleMember,
             {QuoteName(role.name), QuoteName(member)},
             {{"@role", role.name}, {"@member", member}});
}

} // namespace vorn::tsql
