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

QList<TableDef> SandboxProvider::tables(const QString&, const NameFilter&) {
    notYet("tables");
}

QList<ColumnDef> SandboxProvider::columns(const ObjectRef&) {
    notYet("columns");
}

QList<IndexDef> SandboxProvider::indexes(const ObjectRef&) {
    notYet("indexes");
}

QList<CheckDef> SandboxProvider::checks(const ObjectRef&) {
    notYet("checks");
}

QList<TriggerDef> SandboxProvider::triggers(const ObjectRef&) {
    notYet("triggers");
}

void SandboxProvider::createTable(const QString&, const TableDef&, const QList<ColumnDef>&) {
    notYet("createTable");
}

void SandboxProvider::addColumn(const ObjectRef&, const ColumnDef&) {
    notYet("addColumn");
}

void SandboxProvider::createIndex(const ObjectRef&, const IndexDef&) {
    notYet("createIndex");
}

void SandboxProvider::addCheck(const ObjectRef&, const CheckDef&) {
    notYet("addCheck");
}

void SandboxProvider::dropTableObject(ObjectKind, const ObjectRef&) {
    notYet("dropTableObject");
}

void SandboxProvider::setTableProperty(ObjectKind, const ObjectRef&, Property, const QVariant&) {
    notYet("setTableProperty");
}

QueryResults SandboxProvider::enumerateTable(ObjectKind, const ObjectRef&, Enumeration,
                                             const QVariantList&) {
    notYet("enumerateTable");
}

QString SandboxProvider::maintainTable(ObjectKind, const ObjectRef&, Maintenance,
                                       const QVariantList&) {
    notYet("maintainTable");
}

qint64 SandboxProvider::exportData(ObjectKind, const ObjectRef&, const BulkCopyDef&) {
    notYet("exportData");
}

} // namespace vorn::sandbox
