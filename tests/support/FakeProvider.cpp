/*
 * Keeps a pretend server in the public lists declared in the header and answers the provider calls
 * from them, so a test can drive the object model and then inspect or alter what the server holds.
 * Most calls first append an entry to log, then require the connection opened by connect, then
 * read or edit databaseDefs, loginDefs, tableEntries, the file maps or passwords. Name lookups go
 * through Same, so case never matters to them. Refusals mimic the server through ServerError with
 * its number, and kinds the fake does not hold fail through NotKept.
 */
#include "support/FakeProvider.h"

#include "data/Session.h"

namespace vorn::test {

namespace {

// A failure as the server reports it: its text and number.
[[noreturn]] void ServerError(int number, const QString& message) {
    // The one error record carries a fixed state text, the server number and the same message, so
    // a test can compare the number its action raised.
    throw ESessionError(message, OleCode::Generic, {{QStringLiteral("42000"), number, message}});
}

// Because it never returns, the stubs below can end with this call and need no return statement.
[[noreturn]] void NotKept(const char* what) {
    throw EOleException(QStringLiteral("The fake server keeps no %1.").arg(QLatin1String(what)),
                        OleCode::NotImplemented);
}

// Every name comparison in this file goes through here, so "Sales" and "SALES" name the same
// database, login or table.
bool Same(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// An empty part of the filter matches anything; for example, owner "" and name "t" matches both
// dbo.t and x.T, while owner "x" and name "" matches every table owned by x.
bool Matches(const NameFilter& filter, const QString& owner, const QString& name) {
    return (filter.owner.isEmpty() || Same(filter.owner, owner)) &&
           (filter.name.isEmpty() || Same(filter.name, name));
}

// An empty subject gives the bare method name, and a subject of "Sales.dbo.t" gives
// "createTable:Sales.dbo.t"; callCount counts both forms under the method name.
QString Logged(const char* method, const QString& subject) {
    const QString name = QLatin1String(method);
    return subject.isEmpty() ? name : name + QLatin1Char(':') + subject;
}

// A fixed creation date keeps created objects the same from run to run, so tests can compare them.
const QString kCreated = QStringLiteral("2024-01-02 03:04:05");

} // namespace

// Seeds the server with a system database owned by sa and a system sa login. sa has no entry in
// passwords, so passwords.value yields an empty string and a non-secure connect as sa succeeds
// only with an empty password.
FakeProvider::FakeProvider() {
    DatabaseDef master;
    master.name = QStringLiteral("master");
    master.owner = QStringLiteral("sa");
    master.isSystem = true;
    databaseDefs.append(master);
    LoginDef sa;
    sa.name = QStringLiteral("sa");
    sa.isSystem = true;
    loginDefs.append(sa);
}

// Sets the engine and adds one message per lacking feature, for example "Windows logins is not
// available on " followed by the engine's display name. Entries already in missingFeatures stay,
// and calling this twice only replaces the same keys. A feature absent from the map gives an empty
// message from unavailable.
void FakeProvider::actAsSqlDatabase() {
    engine = ServerEngine::SqlDatabase;
    const QString engineName = EngineDisplayName(engine);
    const QList<std::pair<Feature, const char*>> missing = {
        {Feature::DataFileChanges, "Changing data files"},
        {Feature::LogFileChanges, "Changing log files"},
        {Feature::FileGroupChanges, "Changing file groups"},
        {Feature::CheckFileGroup, "DBCC CHECKFILEGROUP"},
        {Feature::ServerRoleChanges, "Membership of the fixed server roles"},
        {Feature::WindowsLogins, "Windows logins"},
        {Feature::DatabaseSwitch, "USE of another database"},
    };
    // insert replaces any message a test set for the same feature beforehand.
    for (const auto& [feature, what] : missing)
        missingFeatures.insert(
            feature,
            QStringLiteral("%1 is not available on %2.").arg(QLatin1String(what), engineName));
}

// The colon is part of the prefix, so a method name never counts the calls of a longer name that
// starts with it, such as "tables" against "tablesX".
int FakeProvider::callCount(const QString& method) const {
    int count = 0;
    for (const QString& call : log)
        if (call == method || call.startsWith(method + QLatin1Char(':')))
            ++count;
    return count;
}

// Thrown without a server error record, unlike ServerError.
void FakeProvider::requireConnection() const {
    if (!m_connected)
        throw ESessionError(QStringLiteral("The connection is closed."), OleCode::Generic);
}

// The pointer points into databaseDefs, so it must be used before anything is appended to or
// removed from that list.
DatabaseDef* FakeProvider::findDatabase(const QString& name) {
    for (DatabaseDef& def : databaseDefs)
        if (Same(def.name, name))
            return &def;
    return nullptr;
}

// A match needs all three parts: the database, the owner and the name, each without regard to
// case.
FakeProvider::TableEntry* FakeProvider::findTable(const ObjectRef& ref) {
    for (TableEntry& entry : tableEntries)
        if (Same(entry.database, ref.database) && Same(entry.def.owner, ref.owner) &&
            Same(entry.def.name, ref.name))
            return &entry;
    return nullptr;
}

// The attempt is logged before it is checked, so failed logins are counted too.
ServerInfo FakeProvider::connect(const QString& login, const QString& password, bool loginSecure) {
    log << Logged("connect", login);
    const bool known = std::any_of(loginDefs.cbegin(), loginDefs.cend(),
                                   [&](const LoginDef& def) { return Same(def.name, login); });
    // A secure login skips every check. Otherwise the login must exist (in any case) and its
    // stored password must equal the one given; the stored password is looked up by the exact
    // name.
    if (!loginSecure && (!known || passwords.value(login) != password))
        throw ESessionError(QStringLiteral("Login failed for user '%1'.").arg(login),
                            OleCode::LoginFailed,
                            {{QStringLiteral("28000"), 18456,
                              QStringLiteral("Login failed for user '%1'.").arg(login)}});
    m_connected = true;
    // The login reported for a secure connection is fixed, and it also becomes the owner of
    // databases created later.
    m_login = loginSecure ? QStringLiteral("BUILTIN\\Administrators") : login;
    return ServerInfo{
        QStringLiteral("FAKE"), QStringLiteral("16.0.1000.6"), 16, m_login, loginSecure, engine};
}

void FakeProvider::disconnect() {
    log << QStringLiteral("disconnect");
    m_connected = false;
}

// Only the filter's name is used; databases are never filtered by owner.
QList<DatabaseDef> FakeProvider::databases(const NameFilter& filter) {
    log << Logged("databases", filter.name);
    requireConnection();
    QList<DatabaseDef> found;
    for (const DatabaseDef& def : databaseDefs)
        if (Matches({{}, filter.name}, {}, def.name))
            found.append(def);
    return found;
}

QList<LoginDef> FakeProvider::logins(const NameFilter& filter) {
    log << Logged("logins", filter.name);
    requireConnection();
    QList<LoginDef> found;
    for (const LoginDef& def : loginDefs)
        if (Matches({{}, filter.name}, {}, def.name))
            found.append(def);
    return found;
}

// A fixed pair of roles, whatever the test has changed.
QList<ServerRoleDef> FakeProvider::serverRoles() {
    log << QStringLiteral("serverRoles");
    requireConnection();
    return {{QStringLiteral("sysadmin"), QStringLiteral("System Administrators"),
             QStringLiteral("Can perform any activity.")},
            {QStringLiteral("dbcreator"), QStringLiteral("Database Creators"),
             QStringLiteral("Can create, alter and drop databases.")}};
}

QList<LanguageDef> FakeProvider::languages() {
    log << QStringLiteral("languages");
    requireConnection();
    return {{QStringLiteral("us_english"), QStringLiteral("English")}};
}

DatabaseSpace FakeProvider::databaseSpace(const QString&) {
    NotKept("database space");
}

QList<TableDef> FakeProvider::tables(const QString& database, const NameFilter& filter) {
    // The log subject is the database, plus ".name" when a name filter is given; the owner filter
    // is not logged but still applies.
    log << Logged("tables", database + (filter.name.isEmpty() ? QString() : '.' + filter.name));
    requireConnection();
    // An unknown database is an error here, while fileGroups, dataFiles and logFiles give an empty
    // list for it.
    if (!findDatabase(database))
        ServerError(911, QStringLiteral("Database '%1' does not exist.").arg(database));
    QList<TableDef> found;
    for (const TableEntry& entry : tableEntries)
        if (Same(entry.database, database) && Matches(filter, entry.def.owner, entry.def.name))
            found.append(entry.def);
    return found;
}

QList<CodeObjectDef> FakeProvider::views(const QString&, const NameFilter&) {
    NotKept("views");
}
QList<CodeObjectDef> FakeProvider::storedProcedures(const QString&, const NameFilter&) {
    NotKept("stored procedures");
}
QList<CodeObjectDef> FakeProvider::defaults(const QString&, const NameFilter&) {
    NotKept("defaults");
}
QList<CodeObjectDef> FakeProvider::rules(const QString&, const NameFilter&) {
    NotKept("rules");
}
QList<UserDatatypeDef> FakeProvider::userDatatypes(const QString&, const NameFilter&) {
    NotKept("user datatypes");
}
QList<SystemDatatypeDef> FakeProvider::systemDatatypes(const QString&) {
    NotKept("system datatypes");
}
QList<UserDef> FakeProvider::users(const QString&, const NameFilter&) {
    NotKept("users");
}
QList<DatabaseRoleDef> FakeProvider::databaseRoles(const QString&, const NameFilter&) {
    NotKept("database roles");
}
QList<FileGroupDef> FakeProvider::fileGroups(const QString& database) {
    log << Logged("fileGroups", database);
    requireConnection();
    // The maps are keyed by the exact database name, so these lookups do not ignore case.
    return fileGroupDefs.value(database);
}
QList<DBFileDef> FakeProvider::dataFiles(const QString& database, const QString& fileGroup) {
    log << Logged("dataFiles", database);
    requireConnection();
    QList<DBFileDef> found;
    // An empty file group name returns every data file of the database.
    for (const DBFileDef& def : dataFileDefs.value(database))
        if (fileGroup.isEmpty() || Same(def.fileGroup, fileGroup))
            found.append(def);
    return found;
}
QList<DBFileDef> FakeProvider::logFiles(const QString& database) {
    log << Logged("logFiles", database);
    requireConnection();
    return logFileDefs.value(database);
}
QList<FullTextCatalogDef> FakeProvider::fullTextCatalogs(const QString&) {
    NotKept("full-text catalogs");
}

QList<ColumnDef> FakeProvider::columns(const ObjectRef& table) {
    log << Logged("columns", table.database + '.' + table.owner + '.' + table.name);
    requireConnection();
    const TableEntry* entry = findTable(table);
    // An unknown table yields no columns rather than an error.
    return entry ? entry->columns : QList<ColumnDef>{};
}

QList<IndexDef> FakeProvider::indexes(const ObjectRef&) {
    NotKept("indexes");
}
QList<CheckDef> FakeProvider::checks(const ObjectRef&) {
    NotKept("checks");
}
QList<TriggerDef> FakeProvider::triggers(const ObjectRef&) {
    NotKept("triggers");
}

void FakeProvider::createDatabase(const DatabaseDef& database, const QList<DBFileDef>&,
                                  const QList<DBFileDef>&) {
    log << Logged("createDatabase", database.name);
    requireConnection();
    if (findDatabase(database.name))
        ServerError(1801, QStringLiteral("Database '%1' already exists. Choose a different "
                                         "database name.")
                              .arg(database.name));
    // What the server decides itself: the owner and the creation date.
    DatabaseDef created = database;
    // The owner is the logged-in name, whatever the caller put in the definition.
    created.owner = m_login;
    created.createDate = kCreated;
    databaseDefs.append(created);
}

void FakeProvider::createLogin(const LoginDef& login) {
    log << Logged("createLogin", login.name);
    requireConnection();
    // A duplicate is found without regard to case, so "Bob" exists once "bob" does.
    for (const LoginDef& def : loginDefs)
        if (Same(def.name, login.name))
            ServerError(
                15025, QStringLiteral("The server principal '%1' already exists.").arg(login.name));
    LoginDef created = login;
    created.password.clear(); // the server keeps a hash, and never reports it
    loginDefs.append(created);
    // The password is stored under the name as given, which connect then compares exactly.
    passwords.insert(login.name, login.password);
}

void FakeProvider::createTable(const QString& database, const TableDef& table,
                               const QList<ColumnDef>& columns) {
    // A table created without an owner goes to dbo, and that owner is used for the log, the
    // duplicate check and the stored entry.
    const QString owner = table.owner.isEmpty() ? QStringLiteral("dbo") : table.owner;
    log << Logged("createTable", database + '.' + owner + '.' + table.name);
    requireConnection();
    // Checks run in this order, so with an unknown database and no columns the database error
    // wins.
    if (!findDatabase(database))
        ServerError(911, QStringLiteral("Database '%1' does not exist.").arg(database));
    if (findTable(ObjectRef{database, owner, table.name, {}, {}}))
        ServerError(2714, QStringLiteral("There is already an object named '%1' in the database.")
                              .arg(table.name));
    if (columns.isEmpty())
        ServerError(102, QStringLiteral("Incorrect syntax near ')'."));
    TableEntry entry{database, table, columns};
    entry.def.owner = owner;
    entry.def.createDate = kCreated;
    // Ids count from 1000 by the number of tables held, so the first table gets 1000 and the
    // second 1001.
    entry.def.id = static_cast<qint64>(tableEntries.size()) + 1000;
    // Positions are renumbered 1, 2, 3 in list order, whatever the caller gave.
    for (int i = 0; i < entry.columns.size(); ++i)
        entry.columns[i].position = i + 1;
    tableEntries.append(entry);
}

void FakeProvider::addColumn(const ObjectRef& table, const ColumnDef& column) {
    log << Logged("addColumn", table.database + '.' + table.owner + '.' + table.name);
    requireConnection();
    TableEntry* entry = findTable(table);
    if (!entry)
        ServerError(4902, QStringLiteral("Cannot find the object \"%1\".").arg(table.name));
    ColumnDef added = column;
    // A table with two columns gives the new one position 3.
    added.position = static_cast<int>(entry->columns.size()) + 1;
    entry->columns.append(added);
}

void FakeProvider::createIndex(const ObjectRef&, const IndexDef&) {
    NotKept("indexes");
}
void FakeProvider::addCheck(const ObjectRef&, const CheckDef&) {
    NotKept("checks");
}
void FakeProvider::createCodeObject(ObjectKind, const ObjectRef&, const QString&) {
    NotKept("code objects");
}
void FakeProvider::createUserDatatype(const QString&, const UserDatatypeDef&) {
    NotKept("user datatypes");
}
void FakeProvider::createUser(const QString&, const UserDef&) {
    NotKept("users");
}
void FakeProvider::createDatabaseRole(const QString&, const DatabaseRoleDef&) {
    NotKept("database roles");
}
void FakeProvider::createFileGroup(const QString&, const FileGroupDef&) {
    NotKept("file groups");
}
void FakeProvider::addDataFile(const QString&, const DBFileDef&) {
    NotKept("data files");
}
void FakeProvider::addLogFile(const QString&, const DBFileDef&) {
    NotKept("log files");
}

void FakeProvider::rename(ObjectKind kind, const ObjectRef& ref, const QString& newName) {
    // The log subject leaves out the owner, although matching needs it.
    log << Logged("rename", ref.database + '.' + ref.name);
    requireConnection();
    if (kind != ObjectKind::Table)
        NotKept("renames of this kind");
    // Only the first matching table is renamed, and the new name is stored as given.
    for (TableEntry& t : tableEntries)
        if (Same(t.database, ref.database) && Same(t.def.owner, ref.owner) &&
            Same(t.def.name, ref.name)) {
            t.def.name = newName;
            return;
        }
    ServerError(15248, QStringLiteral("Either the parameter @objname is ambiguous or the claimed "
                                      "@objtype (object) is wrong."));
}

void FakeProvider::drop(ObjectKind kind, const ObjectRef& ref) {
    log << Logged("drop", ref.database + '.' + ref.name);
    requireConnection();
    // Every kind shares the same error for a name that is not found.
    const auto missing = [&] {
        ServerError(3701,
                    QStringLiteral("Cannot drop '%1', because it does not exist or you do not "
                                   "have permission.")
                        .arg(ref.name));
    };
    switch (kind) {
    case ObjectKind::Database:
        // removeIf returns how many entries went, so zero means nothing by that name existed.
        if (databaseDefs.removeIf([&](const DatabaseDef& d) { return Same(d.name, ref.name); }) ==
            0)
            missing();
        // Dropping a database also drops its tables, but leaves its entries in the file maps.
        tableEntries.removeIf([&](const TableEntry& t) { return Same(t.database, ref.name); });
        return;
    case ObjectKind::Login:
        if (loginDefs.removeIf([&](const LoginDef& l) { return Same(l.name, ref.name); }) == 0)
            missing();
        return;
    case ObjectKind::Table:
        if (tableEntries.removeIf([&](const TableEntry& t) {
                return Same(t.database, ref.database) && Same(t.def.owner, ref.owner) &&
                       Same(t.def.name, ref.name);
            }) == 0)
            missing();
        return;
    default:
        NotKept("objects of that kind");
    }
}

void FakeProvider::setProperty(ObjectKind kind, const ObjectRef& ref, Property property,
                               const QVariant& value) {
    log << Logged("setProperty", ref.database + '.' + ref.name);
    requireConnection();
    // Only two pairs of kind and property are held; every other pair fails through NotKept.
    if (kind == ObjectKind::Database && property == Property::CompatibilityLevel) {
        DatabaseDef* def = findDatabase(ref.name);
        if (!def)
            ServerError(911, QStringLiteral("Database '%1' does not exist.").arg(ref.name));
        // QVariant::toInt gives 0 for a value that cannot be read as a number.
        def->compatibilityLevel = value.toInt();
        return;
    }
    if (kind == ObjectKind::Login && property == Property::DefaultDatabase) {
        // The database is checked before the login, so an unknown database fails even for an
        // unknown login.
        if (!findDatabase(value.toString()))
            ServerError(15010, QStringLiteral("The database '%1' does not exist. Supply a valid "
                                              "database name.")
                                   .arg(value.toString()));
        // An unknown login name changes nothing and raises no error.
        for (LoginDef& def : loginDefs)
            if (Same(def.name, ref.name))
                def.defaultDatabase = value.toString();
        return;
    }
    NotKept("such properties");
}

QueryResults FakeProvider::enumerate(ObjectKind kind, const ObjectRef& ref, Enumeration enumeration,
                                     const QVariantList&) {
    // Here the connection is checked before logging, so a call on a closed connection is not
    // logged.
    requireConnection();
    // A file group's files (name, physical name, size) and the objects in it (none kept).
    if (kind == ObjectKind::FileGroup && enumeration == Enumeration::FileGroupFiles) {
        // Logged under "fileGroupFiles" rather than under the method name, so a test counts it
        // with that name.
        log << Logged("fileGroupFiles", ref.database + QLatin1Char('.') + ref.name);
        QList<QVariantList> rows;
        for (const DBFileDef& def : dataFileDefs.value(ref.database))
            if (Same(def.fileGroup, ref.name))
                rows.append({def.name, def.physicalName, def.sizeMB});
        return QueryResults(
            {QStringLiteral("name"), QStringLiteral("filename"), QStringLiteral("size")}, rows);
    }
    if (kind == ObjectKind::FileGroup && enumeration == Enumeration::FileGroupObjects) {
        log << Logged("fileGroupObjects", ref.database + QLatin1Char('.') + ref.name);
        // The column names are given even though there are no rows, so readers of the result still
        // find its shape.
        return QueryResults({QStringLiteral("object"), QStringLiteral("owner"),
                             QStringLiteral("type"), QStringLiteral("index_name")},
                            {});
    }
    NotKept("enumerations");
}
QString FakeProvider::maintain(ObjectKind kind, const ObjectRef& ref, Maintenance maintenance,
                               const QVariantList&) {
    requireConnection();
    // Shrinking only leaves a log entry and changes no file sizes; the empty string is the message
    // returned.
    if (kind == ObjectKind::LogFile && maintenance == Maintenance::ShrinkLogFile) {
        log << Logged("shrinkLogFile", ref.database + QLatin1Char('.') + ref.name);
        return QString();
    }
    NotKept("maintenance");
}
void FakeProvider::addRoleMember(ObjectKind, const ObjectRef&, const QString&) {
    NotKept("role members");
}
void FakeProvider::dropRoleMember(ObjectKind, const ObjectRef&, const QString&) {
    NotKept("role members");
}

void FakeProvider::setLoginPassword(const QString& login, const QString&,
                                    const QString& newPassword) {
    log << Logged("setLoginPassword", login);
    requireConnection();
    // The old password is not checked, and a login that does not exist still gets a stored
    // password.
    passwords.insert(login, newPassword);
}

QString FakeProvider::loginUserName(const QString&, const QString&) {
    NotKept("users");
}
void FakeProvider::bindToColumn(ObjectKind, const ObjectRef&, const ObjectRef&, const QString&) {
    NotKept("bindings");
}
void FakeProvider::unbindFromColumn(ObjectKind, const ObjectRef&, const QString&) {
    NotKept("bindings");
}
void FakeProvider::bindToDatatype(ObjectKind, const ObjectRef&, const QString&, bool) {
    NotKept("bindings");
}
void FakeProvider::unbindFromDatatype(ObjectKind, const QString&, const QString&, bool) {
    NotKept("bindings");
}
void FakeProvider::execStoredProc(const QString&, const QString&, const QStringList&) {
    NotKept("stored procedures");
}
qint64 FakeProvider::exportData(ObjectKind, const ObjectRef&, const BulkCopyDef&) {
    NotKept("data to export");
}

} // namespace vorn::test
