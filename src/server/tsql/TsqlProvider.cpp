#include "server/tsql/TsqlProvider.h"

#include "core/Errors.h"
#include "core/QuoteName.h"
#include "server/tsql/TsqlStatements.h"

namespace vorn::tsql {

namespace {

// What members of each fixed server role may do; the server reports only the roles' full
// names.
QString FixedServerRoleDescription(const QString& role) {
    static const char* const descriptions[][2] = {
        {"sysadmin", "Can perform any activity in the server."},
        {"securityadmin",
         "Can manage logins and their passwords, grant database creation and read the error log."},
        {"serveradmin", "Can change server-wide configuration options and shut down the server."},
        {"setupadmin", "Can add and remove linked servers and run some system procedures."},
        {"processadmin", "Can end processes running on the server."},
        {"diskadmin", "Can manage disk files."},
        {"dbcreator", "Can create, alter, drop and restore any database."},
        {"bulkadmin", "Can run bulk insert statements."},
    };
    for (const auto& entry : descriptions)
        if (role.compare(QLatin1String(entry[0]), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(entry[1]);
    return {};
}

// A name filter's value as the statements take it: '' lists everything.
QVariant FilterValue(const NameFilter& filter) {
    return filter.name.isNull() ? QStringLiteral("") : filter.name;
}

QString Text(const Row& row, int column) {
    return row.value(column).toString();
}

} // namespace

SessionOpener DefaultSessionOpener() {
    return [](const ResolvedConnection& connection) { return OpenSession(connection); };
}

TsqlProvider::TsqlProvider(ResolvedConnection connection, SessionOpener opener)
    : m_connection(std::move(connection))
    , m_opener(std::move(opener)) {}

TsqlProvider::~TsqlProvider() = default;

int TsqlProvider::MajorVersionOf(const QString& productVersion) {
    const QString major = productVersion.trimmed().section(QLatin1Char('.'), 0, 0);
    bool ok = false;
    const int version = major.toInt(&ok);
    return ok && version > 0 ? version : 0;
}

std::optional<ServerEngine> TsqlProvider::EngineOfEdition(const QVariant& engineEdition) {
    // Servers before 2005 may answer NULL for properties they do not know: SQL Server.
    if (engineEdition.isNull() || !engineEdition.isValid() ||
        engineEdition.toString().trimmed().isEmpty())
        return ServerEngine::SqlServer;
    switch (engineEdition.toInt()) {
    case 5:
        return ServerEngine::SqlDatabase;
    case 8:
        return ServerEngine::ManagedInstance;
    case 6:  // Synapse dedicated SQL pool
    case 7:  // Stretch Database
    case 11: // Synapse serverless SQL pool
        return std::nullopt;
    default: // 1-4 editions of SQL Server, 9 SQL Edge, 10 Arc-managed instances
        return ServerEngine::SqlServer;
    }
}

ServerInfo TsqlProvider::connect(const QString& login, const QString& password, bool loginSecure) {
    disconnect();
    ResolvedConnection connection = m_connection;
    connection.credentials.reset();
    if (!loginSecure)
        connection.credentials = Credentials{login, password};
    std::unique_ptr<Session> session = m_opener(connection);
    // The properties are read the same way on every version and engine; the engine and version
    // read decide the dialect of everything after.
    const ExecuteResult result =
        session->execute(StatementRegistry::instance().resolve(Stmt::ServerProperties, 0));
    Row row;
    for (const ResultSet& set : result.resultSets)
        if (!set.rows.isEmpty()) {
            row = set.rows.first();
            break;
        }
    ServerInfo info;
    info.productVersion = Text(row, 0).trimmed();
    info.majorVersion = MajorVersionOf(info.productVersion);
    info.name = Text(row, 1);
    info.loginName = Text(row, 2);
    info.loginSecure = loginSecure;
    const std::optional<ServerEngine> engine = EngineOfEdition(row.value(3));
    if (!engine) {
        session->close();
        throw EOleException(
            QStringLiteral("This server is an Azure Synapse Analytics pool or another engine "
                           "(engine edition %1) that this program does not support; connect to "
                           "SQL Server, Azure SQL Database or Azure SQL Managed Instance.")
                .arg(row.value(3).toInt()),
            OleCode::Generic);
    }
    info.engine = *engine;
    // Azure version numbers are not comparable with SQL Server's (12 there is newer than 16
    // here): only SQL Server's are checked.
    if (info.engine == ServerEngine::SqlServer && info.majorVersion < OldestMajorVersion) {
        session->close();
        throw EOleException(
            QStringLiteral("SQL Server version %1 is not supported; SQL Server 2000 (version 8) "
                           "or later is needed.")
                .arg(info.productVersion.isEmpty() ? QStringLiteral("(unknown)")
                                                   : info.productVersion),
            OleCode::Generic);
    }
    m_info = info;
    if (!unavailable(Feature::DatabaseSwitch).isEmpty())
        session = openServerSession(connection, std::move(session), Text(row, 4));
    m_session = std::move(session);
    return info;
}

std::unique_ptr<Session> TsqlProvider::openServerSession(const ResolvedConnection& connection,
                                                         std::unique_ptr<Session> first,
                                                         const QString& firstDatabase) {
    // Server-level objects live in master; the session connect opened serves its own database.
    m_databaseSessions = std::make_unique<DatabaseSessions>(connection, m_opener);
    const QString master = QStringLiteral("master");
    m_serverDatabase = master;
    if (firstDatabase.isEmpty() || firstDatabase.compare(master, Qt::CaseInsensitive) == 0)
        return first;
    std::unique_ptr<Session> inMaster;
    try {
        inMaster = m_opener(connection.inDatabase(master));
    } catch (const ESessionError&) {
        // A contained user exists only in its own database: that database is the whole server.
        m_serverDatabase = firstDatabase;
        m_onlyDatabase = firstDatabase;
        return first;
    }
    m_databaseSessions->adopt(firstDatabase, std::move(first));
    return inMaster;
}

void TsqlProvider::disconnect() {
    if (m_databaseSessions)
        m_databaseSessions->closeAll();
    m_databaseSessions.reset();
    m_serverDatabase.clear();
    m_onlyDatabase.clear();
    if (m_session)
        m_session->close();
    m_session.reset();
    m_info = {};
}

bool TsqlProvider::isConnected() const {
    return m_session && m_session->isOpen();
}

Session& TsqlProvider::session() {
    if (!m_session)
        throw EOleException(QStringLiteral("The server is not connected."), OleCode::Generic);
    return *m_session;
}

Session& TsqlProvider::sessionIn(const QString& database) {
    Session& server = session();
    if (!m_databaseSessions || database.compare(m_serverDatabase, Qt::CaseInsensitive) == 0)
        return server;
    return m_databaseSessions->session(database);
}

QString TsqlProvider::statement(const char* name) const {
    return StatementRegistry::instance().resolve(name, dialectVersion(), m_info.engine);
}

QList<Row> TsqlProvider::rows(const char* name, const QVariantList& parameters) {
    Session& link = session();
    const ExecuteResult result = link.execute(statement(name), parameters);
    for (const ResultSet& set : result.resultSets)
        if (!set.columns.isEmpty())
            return set.rows;
    return {};
}

ExecuteResult TsqlProvider::executeIn(const QString& database, const char* name,
                                      const Values& values) {
    return executeTextIn(database, statement(name), values);
}

ExecuteResult TsqlProvider::changeIn(const QString& database, const char* name,
                                     const QStringList& names, const Values& values) {
    return executeTextIn(database, FillNames(statement(name), names), values);
}

ExecuteResult TsqlProvider::executeTextIn(const QString& database, const QString& statementText,
                                          const Values& values) {
    Session& link = sessionIn(database);
    QVariantList parameters;
    const QString text = callIn(database, statementText, values, parameters);
    return link.execute(text, parameters);
}

QString TsqlProvider::callIn(const QString& database, const QString& statementText,
                             const Values& values, QVariantList& parameters) const {
    QString text = FillNames(statement(Stmt::InDatabase), {QuoteName(database)});
    text += QStringLiteral(" N'%1'").arg(
        QString(statementText).replace(QLatin1Char('\''), QStringLiteral("''")));
    QStringList declarations;
    QStringList markers;
    for (const auto& [valueName, value] : values) {
        const bool number = value.typeId() == QMetaType::Int || value.typeId() == QMetaType::Bool;
        // Texts past 4000 characters (a procedure's body, a long list of tables) need
        // nvarchar(max); 2000 has ntext for them.
        const bool longText = !number && value.toString().size() > 4000;
        declarations.append(QLatin1String(valueName) +
                            (number     ? QStringLiteral(" int")
                             : longText ? (dialectVersion() >= 9 ? QStringLiteral(" nvarchar(max)")
                                                                 : QStringLiteral(" ntext"))
                                        : QStringLiteral(" nvarchar(4000)")));
        markers.append(QStringLiteral("?"));
        parameters.append(value.typeId() == QMetaType::Bool ? QVariant(value.toBool() ? 1 : 0)
                                                            : value);
    }
    if (!declarations.isEmpty())
        text +=
            QStringLiteral(", N'%1', %2")
                .arg(declarations.join(QStringLiteral(", ")), markers.join(QStringLiteral(", ")));
    text += QLatin1Char(';');
    return text;
}

QList<Row> TsqlProvider::rowsIn(const QString& database, const char* name, const Values& values) {
    for (const ResultSet& set : executeIn(database, name, values).resultSets)
        if (!set.columns.isEmpty())
            return set.rows;
    return {};
}

QList<DatabaseDef> TsqlProvider::databases(const NameFilter& filter) {
    // Columns: name, owner, is_system, status, compatibility level, create date, full-text
    // flag, primary file, user name, role bits, privilege bits.
    QList<DatabaseDef> list;
    for (const Row& row : rows(Stmt::Databases, {FilterValue(filter)})) {
        DatabaseDef def;
        def.name = Text(row, 0);
        def.owner = Text(row, 1);
        def.isSystem = row.value(2).toInt() != 0;
        def.status = row.value(3).toInt();
        def.compatibilityLevel = row.value(4).toInt();
        def.createDate = Text(row, 5);
        def.fullTextEnabled = row.value(6).toInt() != 0;
        def.primaryFilePath = Text(row, 7).trimmed();
        def.userName = Text(row, 8);
        def.isOwner = def.userName.compare(QLatin1String("dbo"), Qt::CaseInsensitive) == 0;
        def.fixedRoleMask = row.value(9).toInt();
        def.privilegeMask = row.value(10).toInt();
        // A contained user's database lists master too, which that user cannot open.
        if (m_onlyDatabase.isEmpty() || def.name.compare(m_onlyDatabase, Qt::CaseInsensitive) == 0)
            list.append(def);
    }
    return list;
}

QList<LoginDef> TsqlProvider::logins(const NameFilter& filter) {
    // Columns: name, type, deny flag, default database, language, is_system.
    QList<LoginDef> list;
    for (const Row& row : rows(Stmt::Logins, {FilterValue(filter)})) {
        LoginDef def;
        def.name = Text(row, 0);
        def.type = row.value(1).toInt();
        def.denyNTLogin = def.type != 2 && row.value(2).toInt() != 0;
        def.defaultDatabase = Text(row, 3);
        def.language = Text(row, 4);
        def.isSystem = row.value(5).toInt() != 0;
        list.append(def);
    }
    return list;
}

QList<ServerRoleDef> TsqlProvider::serverRoles() {
    // Columns: name, full name.
    QList<ServerRoleDef> list;
    for (const Row& row : rows(Stmt::ServerRoles)) {
        const QString name = Text(row, 0).trimmed();
        list.append({name, Text(row, 1).trimmed(), FixedServerRoleDescription(name)});
    }
    return list;
}

QList<LanguageDef> TsqlProvider::languages() {
    QList<LanguageDef> list;
    for (const Row& row : rows(Stmt::Languages))
        list.append({Text(row, 0), Text(row, 1)});
    return list;
}

} // namespace vorn::tsql
