#pragma once

#include "server/Collection.h"
#include "server/ServerObject.h"
#include "server/TransactionLog.h"

#include <QHash>
#include <QString>
#include <memory>
#include <optional>

namespace vorn {

class SQLServer;
class Table;
class View;
class StoredProcedure;
class Default;
class Rule;
class UserDefinedDatatype;
class SystemDatatype;
class User;
class DatabaseRole;
class FileGroup;
class FullTextCatalog;

// A database of the server, with its collections of objects.
class Database : public ServerObject, public std::enable_shared_from_this<Database> {
public:
    Database() = default;
    explicit Database(DatabaseDef def)
        : m_def(std::move(def)) {}

    QString Name() const override { return m_def.name; }
    // On a live database the server renames it (where the server can).
    void SetName(const QString& name);
    QString Owner() const override { return m_def.owner; }
    ObjectKind Kind() const override { return ObjectKind::Database; }
    bool SystemObject() const override { return m_def.isSystem; }
    int Status() const { return m_def.status; }
    int CompatibilityLevel() const { return m_def.compatibilityLevel; }
    // On a live database the level changes on the server at once.
    void SetCompatibilityLevel(int level);
    QString CreateDate() const { return m_def.createDate; }
    bool IsFullTextEnabled() const { return m_def.fullTextEnabled; }
    QString PrimaryFilePath() const { return m_def.primaryFilePath; }
    // For the connected login.
    QString UserName() const { return m_def.userName; }
    bool IsOwner() const { return m_def.isOwner; }
    int FixedRoleMask() const { return m_def.fixedRoleMask; }
    int Privileges() const { return m_def.privilegeMask; }
    const DatabaseDef& Def() const { return m_def; }

    // Space figures: the size of all files in MB, the data and index space used in KB, the free
    // space of the data files in MB. Read from the server in one call when first asked and kept
    // until Refresh, so a properties pane reading all four costs one round trip.
    DatabaseSpace Space();
    double Size() { return Space().sizeMB; }
    double DataSpaceUsage() { return Space().dataSpaceUsedKB; }
    double IndexSpaceUsage() { return Space().indexSpaceUsedKB; }
    double SpaceAvailableInMB() { return Space().spaceAvailableMB; }

    std::shared_ptr<SQLServer> Parent() const { return m_parent.lock(); }

    Collection<Table>& Tables() { return m_tables; }
    Collection<View>& Views() { return m_views; }
    Collection<StoredProcedure>& StoredProcedures() { return m_storedProcedures; }
    Collection<Default>& Defaults() { return m_defaults; }
    Collection<Rule>& Rules() { return m_rules; }
    Collection<UserDefinedDatatype>& UserDefinedDatatypes() { return m_userDatatypes; }
    Collection<SystemDatatype>& SystemDatatypes() { return m_systemDatatypes; }
    Collection<User>& Users() { return m_users; }
    Collection<DatabaseRole>& DatabaseRoles() { return m_databaseRoles; }
    Collection<FileGroup>& FileGroups() { return m_fileGroups; }
    TransactionLog& GetTransactionLog() { return m_transactionLog; }
    Collection<FullTextCatalog>& FullTextCatalogs() { return m_fullTextCatalogs; }

    // Enumerations (column layouts in Provider.h).
    QueryResults EnumFileGroups();
    QueryResults EnumFiles();
    QueryResults EnumLocks(int processId = -1);
    QueryResults EnumLoginMappings();
    // The user of every login that has one here, by login name, from one EnumLoginMappings
    // call (a login pane's "DB User" column for any number of logins).
    QHash<QString, QString> LoginUsers();
    QueryResults EnumNTGroups(const QString& group = {});

    // Reads the database's own properties again and forgets its space figures.
    void Refresh();

    // The members of the server's collection, read in one call.
    static QList<std::shared_ptr<Database>> List(const std::shared_ptr<Provider>& provider,
                                                 const std::shared_ptr<SQLServer>& parent,
                                                 const NameFilter& filter = {});
    // Creates this client-side database on the server with its data and log files.
    void AddTo(const std::shared_ptr<Provider>& provider, const std::shared_ptr<SQLServer>& parent);
    // Data and log files given to a client-side database before it is added.
    QList<DBFileDef>& NewDataFiles() { return m_newDataFiles; }
    QList<DBFileDef>& NewLogFiles() { return m_newLogFiles; }

private:
    void Wire(const std::shared_ptr<Provider>& provider, const std::shared_ptr<SQLServer>& parent);

    DatabaseDef m_def;
    std::weak_ptr<SQLServer> m_parent;
    QList<DBFileDef> m_newDataFiles;
    QList<DBFileDef> m_newLogFiles;
    std::optional<DatabaseSpace> m_space;
    Collection<Table> m_tables;
    Collection<View> m_views;
    Collection<StoredProcedure> m_storedProcedures;
    Collection<Default> m_defaults;
    Collection<Rule> m_rules;
    Collection<UserDefinedDatatype> m_userDatatypes;
    Collection<SystemDatatype> m_systemDatatypes;
    Collection<User> m_users;
    Collection<DatabaseRole> m_databaseRoles;
    Collection<FileGroup> m_fileGroups;
    TransactionLog m_transactionLog;
    Collection<FullTextCatalog> m_fullTextCatalogs;
};

} // namespace vorn
