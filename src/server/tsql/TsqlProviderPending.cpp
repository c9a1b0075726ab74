// The operations the T-SQL provider does not carry out yet: each raises the one error that says
// so, naming the operation.
#include "server/tsql/TsqlProvider.h"

namespace vorn::tsql {

DatabaseSpace TsqlProvider::databaseSpace(const QString&) {
    NotYet("Reading a database's space");
}

void TsqlProvider::createDatabase(const DatabaseDef&, const QList<DBFileDef>&,
                                  const QList<DBFileDef>&) {
    NotYet("Creating a database");
}

void TsqlProvider::createTable(const QString&, const TableDef&, const QList<ColumnDef>&) {
    NotYet("Creating a table");
}

void TsqlProvider::addColumn(const ObjectRef&, const ColumnDef&) {
    NotYet("Adding a column");
}

void TsqlProvider::createIndex(const ObjectRef&, const IndexDef&) {
    NotYet("Creating an index");
}

void TsqlProvider::addCheck(const ObjectRef&, const CheckDef&) {
    NotYet("Adding a check constraint");
}

void TsqlProvider::createUserDatatype(const QString&, const UserDatatypeDef&) {
    NotYet("Creating a user-defined datatype");
}

void TsqlProvider::createFileGroup(const QString&, const FileGroupDef&) {
    NotYet("Creating a file group");
}

void TsqlProvider::addDataFile(const QString&, const DBFileDef&) {
    NotYet("Adding a data file");
}

void TsqlProvider::addLogFile(const QString&, const DBFileDef&) {
    NotYet("Adding a log file");
}

QString TsqlProvider::maintain(ObjectKind, const ObjectRef&, Maintenance, const QVariantList&) {
    NotYet("Maintenance");
}

void TsqlProvider::bindToColumn(ObjectKind, const ObjectRef&, const ObjectRef&, const QString&) {
    NotYet("Binding to a column");
}

void TsqlProvider::unbindFromColumn(ObjectKind, const ObjectRef&, const QString&) {
    NotYet("Unbinding from a column");
}

void TsqlProvider::bindToDatatype(ObjectKind, const ObjectRef&, const QString&, bool) {
    NotYet("Binding to a datatype");
}

void TsqlProvider::unbindFromDatatype(ObjectKind, const QString&, const QString&, bool) {
    NotYet("Unbinding from a datatype");
}

void TsqlProvider::execStoredProc(const QString&, const QString&, const QStringList&) {
    NotYet("Running a system procedure");
}

qint64 TsqlProvider::exportData(ObjectKind, const ObjectRef&, const BulkCopyDef&) {
    NotYet("Exporting data");
}

} // namespace vorn::tsql
