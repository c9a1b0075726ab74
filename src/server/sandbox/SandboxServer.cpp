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

ServerInfo SandboxProvider::connect(const QString&, const QString&, bool) {
    notYet("connect");
}

void SandboxProvider::disconnect() {
    notYet("disconnect");
}

QList<DatabaseDef> SandboxProvider::databases(const NameFilter&) {
    notYet("databases");
}

QList<LoginDef> SandboxProvider::logins(const NameFilter&) {
    notYet("logins");
}

QList<ServerRoleDef> SandboxProvider::serverRoles() {
    notYet("serverRoles");
}

QList<LanguageDef> SandboxProvider::languages() {
    notYet("languages");
}

DatabaseSpace SandboxProvider::databaseSpace(const QString&) {
    notYet("databaseSpace");
}

QList<FileGroupDef> SandboxProvider::fileGroups(const QString&) {
    notYet("fileGroups");
}

QList<DBFileDef> SandboxProvider::dataFiles(const QString&, const QString&) {
    notYet("dataFiles");
}

QList<DBFileDef> SandboxProvider::logFiles(const QString&) {
    notYet("logFiles");
}

QList<FullTextCatalogDef> SandboxProvider::fullTextCatalogs(const QString&) {
    notYet("fullTextCatalogs");
}

void SandboxProvider::createDatabase(const DatabaseDef&, const QList<DBFileDef>&,
                                     const QList<DBFileDef>&) {
    notYet("createDatabase");
}

void SandboxProvider::createLogin(const LoginDef&) {
    notYet("createLogin");
}

void SandboxProvider::createFileGroup(const QString&, const FileGroupDef&) {
    notYet("createFileGroup");
}

void SandboxProvider::addDataFile(const QString&, const DBFileDef&) {
    notYet("addDataFile");
}

void SandboxProvider::addLogFile(const QString&, const DBFileDef&) {
    notYet("addLogFile");
}

void SandboxProvider::setLoginPassword(const QString&, const QString&, const QString&) {
    notYet("setLoginPassword");
}

QString SandboxProvider::loginUserName(const QString&, const QString&) {
    notYet("loginUserName");
}

void SandboxProvider::dropServerObject(ObjectKind, const ObjectRef&) {
    notYet("dropServerObject");
}

void SandboxProvider::setServerProperty(ObjectKind, const ObjectRef&, Property, const QVariant&) {
    notYet("setServerProperty");
}

QueryResults SandboxProvider::enumerateServer(ObjectKind, const ObjectRef&, Enumeration,
                                              const QVariantList&) {
    notYet("enumerateServer");
}

QString SandboxProvider::maintainServer(ObjectKind, const ObjectRef&, Maintenance,
                                        const QVariantList&) {
    notYet("maintainServer");
}

void SandboxProvider::ensureCreated() {
    notYet("ensureCreated");
}

void SandboxProvider::createMaster() {
    notYet("createMaster");
}

} // namespace vorn::sandbox
