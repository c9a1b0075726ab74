/*
 * Wraps another Provider and passes each call through unchanged, with the same arguments and
 * return value. Before forwarding, every method except isConnected adds one to a single counter. A
 * test calls reset, runs an operation through this wrapper, then reads calls to get the number of
 * provider round trips it made. The count goes up before the inner call, so a call that throws is
 * still counted.
 */
#pragma once

#include "server/Provider.h"

#include <memory>

namespace vorn {

// Forwards every call to another provider and counts them: the round trips the object model
// makes for an operation (the round-trip tests and the sandbox benchmark).
class CountingProvider final : public Provider {
public:
    // Takes shared ownership of the inner provider. It must not be null, because every forwarding
    // method dereferences it without a check.
    explicit CountingProvider(std::shared_ptr<Provider> inner)
        : m_inner(std::move(inner)) {}

    // The number of counted calls since construction or the last reset.
    qint64 calls() const { return m_calls; }
    void reset() { m_calls = 0; }

    // Connecting is itself one round trip, so a fresh session starts with at least one call
    // counted.
    ServerInfo connect(const QString& login, const QString& password, bool loginSecure) override {
        ++m_calls;
        return m_inner->connect(login, password, loginSecure);
    }
    void disconnect() override {
        ++m_calls;
        m_inner->disconnect();
    }
    // Not counted: as a const method it cannot change m_calls, which is not mutable.
    bool isConnected() const override { return m_inner->isConnected(); }
    QList<DatabaseDef> databases(const NameFilter& filter) override {
        ++m_calls;
        return m_inner->databases(filter);
    }
    QList<LoginDef> logins(const NameFilter& filter) override {
        ++m_calls;
        return m_inner->logins(filter);
    }
    QList<ServerRoleDef> serverRoles() override {
        ++m_calls;
        return m_inner->serverRoles();
    }
    QList<LanguageDef> languages() override {
        ++m_calls;
        return m_inner->languages();
    }
    DatabaseSpace databaseSpace(const QString& database) override {
        ++m_calls;
        return m_inner->databaseSpace(database);
    }
    // Each list call counts once, however many rows it returns.
    QList<TableDef> tables(const QString& database, const NameFilter& filter) override {
        ++m_calls;
        return m_inner->tables(database, filter);
    }
    QList<CodeObjectDef> views(const QString& database, const NameFilter& filter) override {
        ++m_calls;
        return m_inner->views(database, filter);
    }
    QList<CodeObjectDef> storedProcedures(const QString& database,
                                          const NameFilter& filter) override {
        ++m_calls;
        return m_inner->storedProcedures(database, filter);
    }
    QList<CodeObjectDef> defaults(const QString& database, const NameFilter& filter) override {
        ++m_calls;
        return m_inner->defaults(database, filter);
    }
    QList<CodeObjectDef> rules(const QString& database, const NameFilter& filter) override {
        ++m_calls;
        return m_inner->rules(database, filter);
    }
    QList<UserDatatypeDef> userDatatypes(const QString& database,
                                         const NameFilter& filter) override {
        ++m_calls;
        return m_inner->userDatatypes(database, filter);
    }
    QList<SystemDatatypeDef> systemDatatypes(const QString& database) override {
        ++m_calls;
        return m_inner->systemDatatypes(database);
    }
    QList<UserDef> users(const QString& database, const NameFilter& filter) override {
        ++m_calls;
        return m_inner->users(database, filter);
    }
    QList<DatabaseRoleDef> databaseRoles(const QString& database,
                                         const NameFilter& filter) override {
        ++m_calls;
        return m_inner->databaseRoles(database, filter);
    }
    QList<FileGroupDef> fileGroups(const QString& database) override {
        ++m_calls;
        return m_inner->fileGroups(database);
    }
    QList<DBFileDef> dataFiles(const QString& database, const QString& fileGroup) override {
        ++m_calls;
        return m_inner->dataFiles(database, fileGroup);
    }
    QList<DBFileDef> logFiles(const QString& database) override {
        ++m_calls;
        return m_inner->logFiles(database);
    }
    QList<FullTextCatalogDef> fullTextCatalogs(const QString& database) override {
        ++m_calls;
        return m_inner->fullTextCatalogs(database);
    }
    // The per-table child reads each count separately, so fetching columns, indexes, checks,
    // triggers and foreign keys one table at a time costs five calls per table.
    QList<ColumnDef> columns(const ObjectRef& table) override {
        ++m_calls;
        return m_inner->columns(table);
    }
    QList<IndexDef> indexes(const ObjectRef& table) override {
        ++m_calls;
        return m_inner->indexes(table);
    }
    QList<CheckDef> checks(const ObjectRef& table) override {
        ++m_calls;
        return m_inner->checks(table);
    }
    QList<TriggerDef> triggers(const ObjectRef& table) override {
        ++m_calls;
        return m_inner->triggers(table);
    }
    QList<ForeignKeyDef> foreignKeys(const ObjectRef& table) override {
        ++m_calls;
        return m_inner->foreignKeys(table);
    }
    // One batched call for any number of tables counts once, which lets the round-trip tests tell
    // batched loading from per-table loading.
    QList<TableChildrenDef> tableChildren(const QString& database,
                                          const QList<ObjectRef>& tables) override {
        ++m_calls;
        return m_inner->tableChildren(database, tables);
    }
    // Write methods count the same as reads: one per call, whatever they send.
    void createDatabase(const DatabaseDef& database, const QList<DBFileDef>& dataFiles,
                        const QList<DBFileDef>& logFiles) override {
        ++m_calls;
        m_inner->createDatabase(database, dataFiles, logFiles);
    }
    void createLogin(const LoginDef& login) override {
        ++m_calls;
        m_inner->createLogin(login);
    }
    void createTable(const QString& database, const TableDef& table,
                     const QList<ColumnDef>& columns) override {
        ++m_calls;
        m_inner->createTable(database, table, columns);
    }
    void addColumn(const ObjectRef& table, const ColumnDef& column) override {
        ++m_calls;
        m_inner->addColumn(table, column);
    }
    void createIndex(const ObjectRef& table, const IndexDef& index) override {
        ++m_calls;
        m_inner->createIndex(table, index);
    }
    void addCheck(const ObjectRef& table, const CheckDef& check) override {
        ++m_calls;
        m_inner->addCheck(table, check);
    }
    void addForeignKey(const ObjectRef& table, const ForeignKeyDef& foreignKey) override {
        ++m_calls;
        m_inner->addForeignKey(table, foreignKey);
    }
    void createCodeObject(ObjectKind kind, const ObjectRef& ref, const QString& text) override {
        ++m_calls;
        m_inner->createCodeObject(kind, ref, text);
    }
    void createUserDatatype(const QString& database, const UserDatatypeDef& type) override {
        ++m_calls;
        m_inner->createUserDatatype(database, type);
    }
    void createUser(const QString& database, const UserDef& user) override {
        ++m_calls;
        m_inner->createUser(database, user);
    }
    void createDatabaseRole(const QString& database, const DatabaseRoleDef& role) override {
        ++m_calls;
        m_inner->createDatabaseRole(database, role);
    }
    void createFileGroup(const QString& database, const FileGroupDef& fileGroup) override {
        ++m_calls;
        m_inner->createFileGroup(database, fileGroup);
    }
    void addDataFile(const QString& database, const DBFileDef& file) override {
        ++m_calls;
        m_inner->addDataFile(database, file);
    }
    void addLogFile(const QString& database, const DBFileDef& file) override {
        ++m_calls;
        m_inner->addLogFile(database, file);
    }
    // A drop, rename or property change counts as one call whatever the kind of object.
    void drop(ObjectKind kind, const ObjectRef& ref) override {
        ++m_calls;
        m_inner->drop(kind, ref);
    }
    void rename(ObjectKind kind, const ObjectRef& ref, const QString& newName) override {
        ++m_calls;
        m_inner->rename(kind, ref, newName);
    }
    void setProperty(ObjectKind kind, const ObjectRef& ref, Property property,
                     const QVariant& value) override {
        ++m_calls;
        m_inner->setProperty(kind, ref, property, value);
    }
    // One call whatever the enumeration or argument list; the results are returned as the inner
    // provider gives them.
    QueryResults enumerate(ObjectKind kind, const ObjectRef& ref, Enumeration what,
                           const QVariantList& args) override {
        ++m_calls;
        return m_inner->enumerate(kind, ref, what, args);
    }
    // Counted once per maintenance request, whatever the operation or arguments; the inner
    // provider's text is returned unchanged.
    QString maintain(ObjectKind kind, const ObjectRef& ref, Maintenance what,
                     const QVariantList& args) override {
        ++m_calls;
        return m_inner->maintain(kind, ref, what, args);
    }
    void addRoleMember(ObjectKind roleKind, const ObjectRef& role, const QString& member) override {
        ++m_calls;
        m_inner->addRoleMember(roleKind, role, member);
    }
    void dropRoleMember(ObjectKind roleKind, const ObjectRef& role,
                        const QString& member) override {
        ++m_calls;
        m_inner->dropRoleMember(roleKind, role, member);
    }
    void setLoginPassword(const QString& login, const QString& oldPassword,
                          const QString& newPassword) override {
        ++m_calls;
        m_inner->setLoginPassword(login, oldPassword, newPassword);
    }
    QString loginUserName(const QString& login, const QString& database) override {
        ++m_calls;
        return m_inner->loginUserName(login, database);
    }
    // Binding and unbinding, to columns or to datatypes, each count once per call.
    void bindToColumn(ObjectKind kind, const ObjectRef& object, const ObjectRef& table,
                      const QString& column) override {
        ++m_calls;
        m_inner->bindToColumn(kind, object, table, column);
    }
    void unbindFromColumn(ObjectKind kind, const ObjectRef& table, const QString& column) override {
        ++m_calls;
        m_inner->unbindFromColumn(kind, table, column);
    }
    void bindToDatatype(ObjectKind kind, const ObjectRef& object, const QString& datatype,
                        bool futureOnly) override {
        ++m_calls;
        m_inner->bindToDatatype(kind, object, datatype, futureOnly);
    }
    void unbindFromDatatype(ObjectKind kind, const QString& database, const QString& datatype,
                            bool futureOnly) override {
        ++m_calls;
        m_inner->unbindFromDatatype(kind, database, datatype, futureOnly);
    }
    void execStoredProc(const QString& database, const QString& procedure,
                        const QStringList& values) override {
        ++m_calls;
        m_inner->execStoredProc(database, procedure, values);
    }
    // The inner provider's return value is passed back unchanged.
    qint64 exportData(ObjectKind kind, const ObjectRef& ref, const BulkCopyDef& copy) override {
        ++m_calls;
        return m_inner->exportData(kind, ref, copy);
    }

private:
    // Shared, so the test can still hold the inner provider; calls made on it directly bypass the
    // counter.
    std::shared_ptr<Provider> m_inner;
    // Starts at zero and returns to zero on reset; nothing else lowers it.
    qint64 m_calls = 0;
};

} // namespace vorn
