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

QList<CodeObjectDef> SandboxProvider::views(const QString&, const NameFilter&) {
    notYet("views");
}

QList<CodeObjectDef> SandboxProvider::storedProcedures(const QString&, const NameFilter&) {
    notYet("storedProcedures");
}

QList<CodeObjectDef> SandboxProvider::defaults(const QString&, const NameFilter&) {
    notYet("defaults");
}

QList<CodeObjectDef> SandboxProvider::rules(const QString&, const NameFilter&) {
    notYet("rules");
}

QList<UserDatatypeDef> SandboxProvider::userDatatypes(const QString&, const NameFilter&) {
    notYet("userDatatypes");
}

QList<SystemDatatypeDef> SandboxProvider::systemDatatypes(const QString&) {
    notYet("systemDatatypes");
}

void SandboxProvider::createCodeObject(ObjectKind, const ObjectRef&, const QString&) {
    notYet("createCodeObject");
}

void SandboxProvider::createUserDatatype(const QString&, const UserDatatypeDef&) {
    notYet("createUserDatatype");
}

void SandboxProvider::dropCodeObject(ObjectKind, const ObjectRef&) {
    notYet("dropCodeObject");
}

void SandboxProvider::setCodeProperty(ObjectKind, const ObjectRef&, Property, const QVariant&) {
    notYet("setCodeProperty");
}

QueryResults SandboxProvider::enumerateCode(ObjectKind, const ObjectRef&, Enumeration,
                                            const QVariantList&) {
    notYet("enumerateCode");
}

void SandboxProvider::bindToColumn(ObjectKind, const ObjectRef&, const ObjectRef&, const QString&) {
    notYet("bindToColumn");
}

void SandboxProvider::unbindFromColumn(ObjectKind, const ObjectRef&, const QString&) {
    notYet("unbindFromColumn");
}

void SandboxProvider::bindToDatatype(ObjectKind, const ObjectRef&, const QString&, bool) {
    notYet("bindToDatatype");
}

void SandboxProvider::unbindFromDatatype(ObjectKind, const QString&, const QString&, bool) {
    notYet("unbindFromDatatype");
}

void SandboxProvider::execStoredProc(const QString&, const QString&, const QStringList&) {
    notYet("execStoredProc");
}

} // namespace vorn::sandbox
