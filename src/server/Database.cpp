/*
 * Database objects are built either from a definition the provider lists or client-side and then
 * created with AddTo, and both paths end in Wire. Wire attaches the object to the provider and
 * gives it one collection per kind of child, each given a weak pointer back to the database. Both
 * setters change the server first when the object is live and the local definition after. Space
 * figures are read once and cached until Refresh, and the enumerations go straight to the server
 * under the database's ref.
 */
#include "server/Database.h"

#include "server/DatabaseRole.h"
#include "server/Default.h"
#include "server/FileGroup.h"
#include "server/FullTextCatalog.h"
#include "server/LogFile.h"
#include "server/MemberCollection.h"
#include "server/Rule.h"
#include "server/SQLServer.h"
#include "server/StoredProcedure.h"
#include "server/SystemDatatype.h"
#include "server/Table.h"
#include "server/User.h"
#include "server/UserDefinedDatatype.h"
#include "server/View.h"

namespace vorn {

// Needs the database to be owned by a shared_ptr already, because weak_from_this is otherwise
// empty and every collection would be given an empty parent pointer. Calling it again replaces all
// collections, dropping any members they had read.
void Database::Wire(const std::shared_ptr<Provider>& provider,
                    const std::shared_ptr<SQLServer>& parent) {
    m_parent = parent;
    // The database's name fills both the database slot and the object-name slot of its ref.
    Attach(provider, ObjectRef{m_def.name, {}, m_def.name, {}, {}});
    const std::weak_ptr<Database> self = weak_from_this();
    m_tables = MemberCollection<Table>(provider, self);
    m_views = MemberCollection<View>(provider, self);
    m_storedProcedures = MemberCollection<StoredProcedure>(provider, self);
    m_defaults = MemberCollection<Default>(provider, self);
    m_rules = MemberCollection<Rule>(provider, self);
    m_userDatatypes = MemberCollection<UserDefinedDatatype>(provider, self);
    m_systemDatatypes = MemberCollection<SystemDatatype>(provider, self);
    m_users = MemberCollection<User>(provider, self);
    m_databaseRoles = MemberCollection<DatabaseRole>(provider, self);
    m_fileGroups = MemberCollection<FileGroup>(provider, self);
    m_transactionLog.SetLogFiles(MemberCollection<LogFile>(provider, self));
    m_fullTextCatalogs = MemberCollection<FullTextCatalog>(provider, self);
}

QList<std::shared_ptr<Database>> Database::List(const std::shared_ptr<Provider>& provider,
                                                const std::shared_ptr<SQLServer>& parent,
                                                const NameFilter& filter) {
    QList<std::shared_ptr<Database>> list;
    for (const DatabaseDef& def : provider->databases(filter)) {
        auto database = std::make_shared<Database>(def);
        database->Wire(provider, parent);
        list.append(database);
    }
    return list;
}

void Database::AddTo(const std::shared_ptr<Provider>& provider,
                     const std::shared_ptr<SQLServer>& parent) {
    provider->createDatabase(m_def, m_newDataFiles, m_newLogFiles);
    // Reads the new database back by name so fields the server fills in replace the client-side
    // ones; when nothing comes back the client definition is kept.
    const auto created = provider->databases(NameFilter{{}, m_def.name});
    if (!created.isEmpty())
        m_def = created.first();
    Wire(provider, parent);
}

void Database::SetCompatibilityLevel(int level) {
    // The server is changed first, so if that call raises the local level keeps its old value.
    if (IsLive())
        Server().setProperty(ObjectKind::Database, Ref(), Property::CompatibilityLevel, level);
    m_def.compatibilityLevel = level;
}

DatabaseSpace Database::Space() {
    // Kept until Refresh resets it, so Size, DataSpaceUsage, IndexSpaceUsage and
    // SpaceAvailableInMB share one read.
    if (!m_space)
        m_space = Server().databaseSpace(m_def.name);
    return *m_space;
}

void Database::Refresh() {
    const auto current = Server().databases(NameFilter{{}, m_def.name});
    if (!current.isEmpty())
        m_def = current.first();
    // Cleared even when the database was not found again.
    m_space.reset();
}

QHash<QString, QString> Database::LoginUsers() {
    QHash<QString, QString> users;
    const QueryResults mappings = EnumLoginMappings();
    // Rows are 1-based; column 3 becomes the key and column 4 the value, and a repeated key keeps
    // the last row's value.
    for (int row = 1; row <= mappings.Rows(); ++row)
        users.insert(mappings.GetColumnString(row, 3), mappings.GetColumnString(row, 4));
    return users;
}

QueryResults Database::EnumFileGroups() {
    return Server().enumerate(ObjectKind::Database, Ref(), Enumeration::DatabaseFileGroups);
}

QueryResults Database::EnumFiles() {
    return Server().enumerate(ObjectKind::Database, Ref(), Enumeration::DatabaseFiles);
}

QueryResults Database::EnumLocks(int processId) {
    return Server().enumerate(ObjectKind::Database, Ref(), Enumeration::DatabaseLocks, {processId});
}

QueryResults Database::EnumLoginMappings() {
    return Server().enumerate(ObjectKind::Database, Ref(), Enumeration::DatabaseLogins);
}

QueryResults Database::EnumNTGroups(const QString& group) {
    return Server().enumerate(ObjectKind::Database, Ref(), Enumeration::DatabaseNTGroups, {group});
}

void Database::SetName(const QString& name) {
    if (IsLive()) {
        RenameOnServer(name);
        // Every object below names its database: read them again under the new name.
        m_def.name = name;
        MutableRef().database = name;
        // If the server object no longer exists, the collections stay as they were.
        if (const auto server = m_parent.lock())
            Wire(ProviderPtr(), server);
        NotifyRenamed();
        return;
    }
    m_def.name = name;
}

} // namespace vorn
