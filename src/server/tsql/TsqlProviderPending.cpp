// The operations the T-SQL provider does not carry out yet: each raises the one error that says
// so, naming the operation.
#include "server/tsql/TsqlProvider.h"

namespace vorn::tsql {

DatabaseSpace TsqlProvider::databaseSpace(const QString&) {
    NotYet("Reading a database's space");
}

QList<TableDef> TsqlProvider::tables(const QString&, const NameFilter&) {
    NotYet("Listing tables");
}

QList<CodeObjectDef> TsqlProvider::views(const QString&, const NameFilter&) {
    NotYet("Listing views");
}

QList<CodeObjectDef> TsqlProvider::storedProcedures(const QString&, const NameFilter&) {
    NotYet("Listing stored procedures");
}

QList<CodeObjectDef> TsqlProvider::defaults(const QString&, const NameFilter&) {
    NotYet("Listing defaults");
}

QList<CodeObjectDef> TsqlProvider::rules(const QString&, const NameFilter&) {
    NotYet("Listing rules");
}

QList<UserDatatypeDef> TsqlProvider::userDatatypes(const QString&, const NameFilter&) {
    NotYet("Listing user-defined datatypes");
}

QList<SystemDatatypeDef> TsqlProvider::systemDatatypes(const QString&) {
    NotYet("Listing system datatypes");
}

QList<UserDef> TsqlProvider::users(const QString&, const NameFilter&) {
    NotYet("Listing users");
}

QList<DatabaseRoleDef> TsqlProvider::databaseRoles(const QString&, const NameFilter&) {
    NotYet("Listing database roles");
}

QList<FileGroupDef> TsqlProvider::fileGroups(const QString&) {
    NotYet("Listing file groups");
}

QList<DBFileDef> TsqlProvider::dataFiles(const QString&, const QString&) {
    NotYet("Listing data files");
}

QList<DBFileDef> TsqlProvider::logFiles(const QString&) {
    NotYet("Listing log files");
}

QList<FullTextCatalogDef> TsqlProvider::fullTextCatalogs(const QString&) {
    NotYet("Listing full-text catalogs");
}

QList<ColumnDef> TsqlProvider::columns(const ObjectRef&) {
    NotYet("Listing columns");
}

QList<IndexDef> TsqlProvider::indexes(const ObjectRef&) {
    NotYet("Listing indexes");
}

QList<CheckDef> TsqlProvider::checks(const ObjectRef&) {
    NotYet("Listing check constraints");
}

QList<TriggerDef> TsqlProvider::triggers(const ObjectRef&) {
    NotYet("Listing triggers");
}

void TsqlProvider::createDatabase(const DatabaseDef&, const QList<DBFileDef>&,
                                  const QList<DBFileDef>&) {
    NotYet("Creating a database");
}

void TsqlProvider::createLogin(const LoginDef&) {
    NotYet("Creating a login");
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

void TsqlProvider::createCodeObject(ObjectKind, const ObjectRef&, const QString&) {
    NotYet("Creating a view, procedure, trigger, default or rule");
}

void TsqlProvider::createUserDatatype(const QString&, const UserDatatypeDef&) {
    NotYet("Creating a user-defined datatype");
}

void TsqlProvider::createUser(const QString&, const UserDef&) {
    NotYet("Creating a user");
}

void TsqlProvider::createDatabaseRole(const QString&, const DatabaseRoleDef&) {
    NotYet("Creating a database role");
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

void TsqlProvider::drop(ObjectKind, const ObjectRef&) {
    NotYet("Dropping an object");
}

void TsqlProvider::setProperty(ObjectKind, const ObjectRef&, Property, const QVariant&) {
    NotYet("Changing a property");
}

QueryResults TsqlProvider::enumerate(ObjectKind, const ObjectRef&, Enumeration,
                                     const QVariantList&) {
    NotYet("Listing an object's details");
}

QString TsqlProvider::maintain(ObjectKind, const ObjectRef&, Maintenance, const QVariantList&) {
    NotYet("Maintenance");
}

void TsqlProvider::addRoleMember(ObjectKind, const ObjectRef&, const QString&) {
    NotYet("Adding a role member");
}

void TsqlProvider::dropRoleMember(ObjectKind, const ObjectRef&, const QString&) {
    NotYet("Dropping a role member");
}

void TsqlProvider::setLoginPassword(const QString&, const QString&, const QString&) {
    NotYet("Changing a login's password");
}

QString TsqlProvider::loginUserName(const QString&, const QString&) {
    NotYet("Reading a login's user name");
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

// Foreign keys and the many-tables read: they raise the not-implemented code, so the windows
// can disable what needs them and the object model falls back to reading table by table.
namespace {

[[noreturn]] void NotImplementedYet(const char* operation) {
    throw EOleException(QStringLiteral("%1: This operation is not available for SQL Server "
                                       "connections in this version.")
                            .arg(QLatin1String(operation)),
                        OleCode::NotImplemented);
}

} // namespace

QList<ForeignKeyDef> TsqlProvider::foreignKeys(const ObjectRef&) {
    NotImplementedYet("Listing foreign keys");
}

QList<TableChildrenDef> TsqlProvider::tableChildren(const QString&, const QList<ObjectRef>&) {
    NotImplementedYet("Reading the children of several tables");
}

void TsqlProvider::addForeignKey(const ObjectRef&, const ForeignKeyDef&) {
    NotImplementedYet("Adding a foreign key");
}

} // namespace vorn::tsql
