#pragma once

#include "server/Provider.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace vorn::test {

// A server kept in memory behind the provider interface, for testing the object model without
// the sandbox. It keeps databases, logins, the fixed server roles, tables with their columns,
// and file groups and files to list; it refuses every other kind with an error naming what it
// lacks. Lists honour name filters; creating what exists fails with the server's number. Every call
// is logged as "method" or "method:subject" (e.g. "databases", "databases:Sales",
// "createTable:Sales.dbo.t"), so a test can tell how often the model asked.
class FakeProvider final : public Provider {
public:
    FakeProvider();

    // What the server holds; a test may change it behind the model's back.
    QList<DatabaseDef> databaseDefs;
    QList<LoginDef> loginDefs;
    struct TableEntry {
        QString database;
        TableDef def;
        QList<ColumnDef> columns;
    };
    QList<TableEntry> tableEntries;
    // File groups and files of a database, by its name; a file group's files and objects are
    // enumerated from them (no objects), and shrinking a log file logs "shrinkLogFile:db.file".
    QMap<QString, QList<FileGroupDef>> fileGroupDefs;
    QMap<QString, QList<DBFileDef>> dataFileDefs;
    QMap<QString, QList<DBFileDef>> logFileDefs;
    // Passwords logins were created with, by login name.
    QMap<QString, QString> passwords;
    // Every call, in order.
    QStringList log;
    // The engine connect reports, and the features the server lacks with the message each
    // gives (unavailable answers them).
    ServerEngine engine = ServerEngine::SqlServer;
    QMap<Feature, QString> missingFeatures;
    // Acts as Azure SQL Database: engine and the features it lacks, each with a message naming
    // the engine.
    void actAsSqlDatabase();
    QString unavailable(Feature feature) const override { return missingFeatures.value(feature); }

    // Calls of one method ("databases" counts "databases" and "databases:x").
    int callCount(const QString& method) const;

    ServerInfo connect(const QString& login, const QString& password, bool loginSecure) override;
    void disconnect() override;
    bool isConnected() const override { return m_connected; }

    QList<DatabaseDef> databases(const NameFilter& filter) override;
    QList<LoginDef> logins(const NameFilter& filter) override;
    QList<ServerRoleDef> serverRoles() override;
    QList<LanguageDef> languages() override;
    DatabaseSpace databaseSpace(const QString& database) override;

    QList<TableDef> tables(const QString& database, const NameFilter& filter) override;
    QList<CodeObjectDef> views(const QString&, const NameFilter&) override;
    QList<CodeObjectDef> storedProcedures(const QString&, const NameFilter&) override;
    QList<CodeObjectDef> defaults(const QString&, const NameFilter&) override;
    QList<CodeObjectDef> rules(const QString&, const NameFilter&) override;
    QList<UserDatatypeDef> userDatatypes(const QString&, const NameFilter&) override;
    QList<SystemDatatypeDef> systemDatatypes(const QString&) override;
    QList<UserDef> users(const QString&, const NameFilter&) override;
    QList<DatabaseRoleDef> databaseRoles(const QString&, const NameFilter&) override;
    QList<FileGroupDef> fileGroups(const QString&) override;
    QList<DBFileDef> dataFiles(const QString&, const QString&) override;
    QList<DBFileDef> logFiles(const QString&) override;
    QList<FullTextCatalogDef> fullTextCatalogs(const QString&) override;

    QList<ColumnDef> columns(const ObjectRef& table) override;
    QList<IndexDef> indexes(const ObjectRef&) override;
    QList<CheckDef> checks(const ObjectRef&) override;
    QList<TriggerDef> triggers(const ObjectRef&) override;

    void createDatabase(const DatabaseDef& database, const QList<DBFileDef>& dataFiles,
                        const QList<DBFileDef>& logFiles) override;
    void createLogin(const LoginDef& login) override;
    void createTable(const QString& database, const TableDef& table,
                     const QList<ColumnDef>& columns) override;
    void addColumn(const ObjectRef& table, const ColumnDef& column) override;
    void createIndex(const ObjectRef&, const IndexDef&) override;
    void addCheck(const ObjectRef&, const CheckDef&) override;
    void createCodeObject(ObjectKind, const ObjectRef&, const QString&) override;
    void createUserDatatype(const QString&, const UserDatatypeDef&) override;
    void createUser(const QString&, const UserDef&) override;
    void createDatabaseRole(const QString&, const DatabaseRoleDef&) override;
    void createFileGroup(const QString&, const FileGroupDef&) override;
    void addDataFile(const QString&, const DBFileDef&) override;
    void addLogFile(const QString&, const DBFileDef&) override;

    void drop(ObjectKind kind, const ObjectRef& ref) override;
    void rename(ObjectKind kind, const ObjectRef& ref, const QString& newName) override;
    void setProperty(ObjectKind kind, const ObjectRef& ref, Property property,
                     const QVariant& value) override;
    QueryResults enumerate(ObjectKind, const ObjectRef&, Enumeration, const QVariantList&) override;
    QString maintain(ObjectKind, const ObjectRef&, Maintenance, const QVariantList&) override;

    void addRoleMember(ObjectKind, const ObjectRef&, const QString&) override;
    void dropRoleMember(ObjectKind, const ObjectRef&, const QString&) override;

    void setLoginPassword(const QString& login, const QString& oldPassword,
                          const QString& newPassword) override;
    QString loginUserName(const QString&, const QString&) override;

    void bindToColumn(ObjectKind, const ObjectRef&, const ObjectRef&, const QString&) override;
    void unbindFromColumn(ObjectKind, const ObjectRef&, const QString&) override;
    void bindToDatatype(ObjectKind, const ObjectRef&, const QString&, bool) override;
    void unbindFromDatatype(ObjectKind, const QString&, const QString&, bool) override;

    void execStoredProc(const QString&, const QString&, const QStringList&) override;
    qint64 exportData(ObjectKind, const ObjectRef&, const BulkCopyDef&) override;

private:
    void requireConnection() const;
    DatabaseDef* findDatabase(const QString& name);
    TableEntry* findTable(const ObjectRef& ref);

    bool m_connected = false;
    QString m_login;
};

} // namespace vorn::test
