/*
 * Routes the provider's generic operations (drop, rename, setProperty, enumerate, maintain) to
 * area handlers after checking that a login is connected. Each handler is chosen from the object
 * kind, or for enumerations from the enumeration itself. It also keeps the SQLite storage.
 * server.db is opened on first use with its catalog schema. Each database's file is found through
 * sb_databases, cached by lower-cased name and given T-SQL functions through a per-database host.
 * A process-wide count of dropped databases makes every provider set aside its cached files when
 * the count moves, so the next databaseDb call opens them again.
 */
#include "server/sandbox/SandboxProvider.h"

#include "core/CodeText.h"
#include "core/Errors.h"
#include "core/FirstStartRegistration.h"
#include "core/QuoteName.h"
#include "core/SettingsFolder.h"
#include "server/EnumerationColumns.h"
#include "server/sandbox/SandboxErrors.h"
#include "server/sandbox/SandboxSchema.h"
#include "server/sandbox/SandboxSqlFunctions.h"

#include <QDir>
#include <atomic>

namespace vorn::sandbox {

namespace {

// The area whose handlers serve a kind; drop, setProperty, enumerate and maintain each switch on
// it.
enum class Area { Server, Table, Code, Security };

// Any kind not listed here, such as Database or Login, falls to the server area.
Area AreaOf(ObjectKind kind) {
    switch (kind) {
    case ObjectKind::Table:
    case ObjectKind::Column:
    case ObjectKind::Index:
    case ObjectKind::Check:
    case ObjectKind::Trigger:
    case ObjectKind::ForeignKey:
        return Area::Table;
    case ObjectKind::View:
    case ObjectKind::StoredProcedure:
    case ObjectKind::Default:
    case ObjectKind::Rule:
    case ObjectKind::UserDatatype:
    case ObjectKind::SystemDatatype:
        return Area::Code;
    case ObjectKind::User:
    case ObjectKind::DatabaseRole:
        return Area::Security;
    default:
        return Area::Server;
    }
}

// Enumerations about principals and permissions belong to the security area whatever object
// they are asked of; dependencies to the code area.
std::optional<Area> AreaOf(Enumeration what) {
    // Returning nullopt lets enumerate fall back to the area of the object kind.
    switch (what) {
    case Enumeration::Permissions:
    case Enumeration::UserRoles:
    case Enumeration::DatabasePermissions:
    case Enumeration::ObjectPermissions:
    case Enumeration::RoleMembers:
    case Enumeration::RolePrivilegeStatements:
    case Enumeration::ServerRoleMembers:
    case Enumeration::LoginServerRoles:
    case Enumeration::LoginDatabaseRoles:
        return Area::Security;
    case Enumeration::Dependencies:
    case Enumeration::BoundColumns:
    case Enumeration::BoundDatatypes:
    case Enumeration::ViewColumns:
    case Enumeration::ProcedureParameters:
        return Area::Code;
    default:
        return std::nullopt;
    }
}

// The T-SQL functions on the provider's own file of a database (a column default that a
// rebuild of the data table fills rows with): the connected login and its user there.
class ProviderFunctionHost final : public SqlFunctionHost {
public:
    // The provider keeps each host in m_functionHosts, so this reference lives as long as the
    // object that owns the host.
    ProviderFunctionHost(SandboxProvider& provider, QString database)
        : m_provider(provider)
        , m_database(std::move(database)) {}

    // Looked up on every call, so the answer follows whatever login the provider is connected as
    // at that moment.
    QString sqlUserName() override {
        return m_provider.userNameOf(m_database, m_provider.currentLogin());
    }
    QString sqlLoginName() override { return m_provider.currentLogin(); }
    // For "dbo.Orders" the owner is "dbo" and the name is "Orders". A bare "Orders" passes an
    // empty owner, which matches any owner, and the ORDER BY puts dbo's object first. Empty names
    // and names of three or more parts give a null QVariant.
    QVariant sqlObjectId(const QString& name) override {
        const QStringList parts = SplitObjectName(name);
        if (parts.isEmpty() || parts.size() > 2)
            return {};
        const QString owner = parts.size() == 2 ? parts.first() : QString();
        return m_provider.databaseDb(m_database)
            .scalar(QStringLiteral("SELECT id FROM sb_objects WHERE name = ? AND (? = '' OR "
                                   "owner = ?) ORDER BY owner = 'dbo' DESC LIMIT 1"),
                    {parts.last(), owner, owner});
    }
    // A null QVariant comes back when no object has that id.
    QVariant sqlObjectName(qint64 id) override {
        return m_provider.databaseDb(m_database)
            .scalar(QStringLiteral("SELECT name FROM sb_objects WHERE id = ?"), {id});
    }

private:
    SandboxProvider& m_provider;
    QString m_database;
};

} // namespace

// An empty folder means the sandbox folder under the settings path; mkpath also creates missing
// parent folders.
SandboxProvider::SandboxProvider(QString folder)
    : m_folder(std::move(folder)) {
    if (m_folder.isEmpty())
        m_folder = SettingsFilePath(QStringLiteral("sandbox"));
    QDir().mkpath(m_folder);
}

SandboxProvider::~SandboxProvider() = default;

QString SandboxProvider::SampleDatabaseName() {
    return vorn::SampleDatabaseName();
}

// Opened lazily; the server catalog schema is executed each time this provider first opens the
// file.
SqliteDb& SandboxProvider::serverDb() {
    if (!m_serverDb) {
        m_serverDb = std::make_unique<SqliteDb>(m_folder + QStringLiteral("/server.db"));
        m_serverDb->exec(ServerCatalogSchema());
    }
    return *m_serverDb;
}

namespace {

// Counts the databases dropped in this process: another provider's files of a dropped database
// are stale, and a database made again under the same name is another file.
std::atomic<int> g_databasesDropped = 0;

} // namespace

// The counter is atomic, so providers on other threads see the increment on their next databaseDb
// call.
void SandboxProvider::NoteDatabaseDropped() {
    ++g_databasesDropped;
}

int SandboxProvider::DatabasesDropped() {
    return g_databasesDropped;
}

// For example, if another provider drops a database, the counter goes from 0 to 1. Here it no
// longer equals m_droppedSeen, so every cached file moves to m_retiredDbs and the cache is
// emptied. The lookup below then reopens from sb_databases, and a name that was dropped raises
// 911.
SqliteDb& SandboxProvider::databaseDb(const QString& database) {
    if (const int dropped = g_databasesDropped; dropped != m_droppedSeen) {
        // Opened again on their next use; the old ones stay open until the provider goes, as a
        // caller may still hold one.
        for (const auto& db : std::as_const(m_databaseDbs))
            m_retiredDbs.append(db);
        m_databaseDbs.clear();
        m_droppedSeen = dropped;
    }
    // Lower-casing makes "Sales" and "sales" share one cached file and one function host.
    const QString key = database.toLower();
    if (const auto it = m_databaseDbs.constFind(key); it != m_databaseDbs.constEnd())
        return **it;
    const QVariant file = serverDb().scalar(
        QStringLiteral("SELECT file FROM sb_databases WHERE name = ?"), {database});
    if (file.isNull())
        RaiseServerError(911, QStringLiteral("Database '%1' does not exist. Make sure that the "
                                             "name is entered correctly.")
                                  .arg(database));
    auto db = std::make_shared<SqliteDb>(m_folder + QLatin1Char('/') + file.toString());
    // The host is created once per name and reused across reopenings, so files set aside earlier
    // still call into a living host.
    std::shared_ptr<SqlFunctionHost>& host = m_functionHosts[key];
    if (!host)
        host = std::make_shared<ProviderFunctionHost>(*this, database);
    // Registers the functions on the new handle before the database catalog schema is executed on
    // it.
    RegisterSqlFunctions(db->handle(), host.get());
    db->exec(DatabaseCatalogSchema());
    m_databaseDbs.insert(key, db);
    return *db;
}

// Throws an EOleException with the generic code, not a server error with a number.
void SandboxProvider::requireConnected() const {
    if (!m_connected)
        throw EOleException(QStringLiteral("The sandbox server is not connected."),
                            OleCode::Generic);
}

// Every Area value is handled, and each case returns the handler's result directly.
void SandboxProvider::drop(ObjectKind kind, const ObjectRef& ref) {
    requireConnected();
    switch (AreaOf(kind)) {
    case Area::Table:
        return dropTableObject(kind, ref);
    case Area::Code:
        return dropCodeObject(kind, ref);
    case Area::Security:
        return dropSecurityObject(kind, ref);
    case Area::Server:
        return dropServerObject(kind, ref);
    }
}

// Renames go through sp_rename, so a rename from the object model and one typed in the editor
// are checked alike and fail with the same numbers.
void SandboxProvider::rename(ObjectKind kind, const ObjectRef& ref, const QString& newName) {
    requireConnected();
    QString objectType;
    // Only these six kinds can be renamed; any other kind throws NotImplemented before sp_rename
    // is reached.
    switch (kind) {
    case ObjectKind::Table:
    case ObjectKind::View:
    case ObjectKind::StoredProcedure:
    case ObjectKind::Default:
    case ObjectKind::Rule:
        objectType = QStringLiteral("object");
        break;
    case ObjectKind::UserDatatype:
        objectType = QStringLiteral("userdatatype");
        break;
    default:
        throw EOleException(
            QStringLiteral("Renaming '%1' is not available on the sandbox server.").arg(ref.name),
            OleCode::NotImplemented);
    }
    // The old name is quoted part by part, owner-qualified only when the reference has an owner.
    const QString oldName = ref.owner.isEmpty()
                                ? QuoteName(ref.name)
                                : QuoteName(ref.owner) + QLatin1Char('.') + QuoteName(ref.name);
    execStoredProc(ref.database, QStringLiteral("sp_rename"), {oldName, newName, objectType});
}

void SandboxProvider::setProperty(ObjectKind kind, const ObjectRef& ref, Property property,
                                  const QVariant& value) {
    requireConnected();
    // Security kinds share the server handler for properties; there is no separate security
    // setter.
    switch (AreaOf(kind)) {
    case Area::Table:
        return setTableProperty(kind, ref, property, value);
    case Area::Code:
        return setCodeProperty(kind, ref, property, value);
    case Area::Security:
    case Area::Server:
        return setServerProperty(kind, ref, property, value);
    }
}

QueryResults SandboxProvider::enumerate(ObjectKind kind, const ObjectRef& ref, Enumeration what,
                                        const QVariantList& args) {
    requireConnected();
    const QueryResults result = [&] {
        // For example, Permissions asked of a Table maps to Security, so enumerateSecurity serves
        // it rather than enumerateTable.
        switch (AreaOf(what).value_or(AreaOf(kind))) {
        case Area::Table:
            return enumerateTable(kind, ref, what, args);
        case Area::Code:
            return enumerateCode(kind, ref, what, args);
        case Area::Security:
            return enumerateSecurity(kind, ref, what, args);
        case Area::Server:
            break;
        }
        // The Server case breaks out to here.
        return enumerateServer(kind, ref, what, args);
    }();
    // Every result leaves in the layout the panes read by position.
    RequireEnumerationLayout(what, result);
    return result;
}

QString SandboxProvider::maintain(ObjectKind kind, const ObjectRef& ref, Maintenance what,
                                  const QVariantList& args) {
    requireConnected();
    // Only table-area kinds reach maintainTable; code, security and server kinds all go to
    // maintainServer.
    if (AreaOf(kind) == Area::Table)
        return maintainTable(kind, ref, what, args);
    return maintainServer(kind, ref, what, args);
}

} // namespace vorn::sandbox
