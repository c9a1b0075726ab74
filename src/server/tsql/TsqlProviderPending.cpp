// The operations the T-SQL provider does not carry out yet: each raises the one error that says
// so, naming the operation.
#include "server/tsql/TsqlProvider.h"

namespace vorn::tsql {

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

} // namespace vorn::tsql
