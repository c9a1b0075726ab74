#include "server/sandbox/SandboxProvider.h"

#include "core/Errors.h"

namespace vorn::sandbox {

namespace {
[[noreturn]] void notYet(const char* what) {
    throw EOleException(
        QStringLiteral("The sandbox cannot do this yet: %1").arg(QLatin1String(what)),
        OleCode::Generic);
}
} // namespace

QList<UserDef> SandboxProvider::users(const QString&, const NameFilter&) {
    notYet("users");
}

QList<DatabaseRoleDef> SandboxProvider::databaseRoles(const QString&, const NameFilter&) {
    notYet("databaseRoles");
}

void SandboxProvider::createUser(const QString&, const UserDef&) {
    notYet("createUser");
}

void SandboxProvider::createDatabaseRole(const QString&, const DatabaseRoleDef&) {
    notYet("createDatabaseRole");
}

void SandboxProvider::dropSecurityObject(ObjectKind, const ObjectRef&) {
    notYet("dropSecurityObject");
}

QueryResults SandboxProvider::enumerateSecurity(ObjectKind, const ObjectRef&, Enumeration,
                                                const QVariantList&) {
    notYet("enumerateSecurity");
}

void SandboxProvider::addRoleMember(ObjectKind, const ObjectRef&, const QString&) {
    notYet("addRoleMember");
}

void SandboxProvider::dropRoleMember(ObjectKind, const ObjectRef&, const QString&) {
    notYet("dropRoleMember");
}

} // namespace vorn::sandbox
