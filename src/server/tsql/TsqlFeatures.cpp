#include "core/Errors.h"
#include "server/tsql/TsqlProvider.h"

namespace vorn::tsql {

namespace {

// What a feature's message calls it.
QString FeatureWording(Feature feature) {
    switch (feature) {
    case Feature::DataFileChanges:
        return QStringLiteral("Adding, changing and removing data files");
    case Feature::LogFileChanges:
        return QStringLiteral("Adding, changing and removing log files");
    case Feature::FileGroupChanges:
        return QStringLiteral("Creating, changing and dropping file groups");
    case Feature::FullTextCatalogs:
        return QStringLiteral("Full-text catalogs");
    case Feature::DefaultsAndRules:
        return QStringLiteral("Defaults and rules");
    case Feature::CheckTable:
        return QStringLiteral("Checking tables and indexes");
    case Feature::CheckFileGroup:
        return QStringLiteral("Checking file groups");
    case Feature::ServerRoleChanges:
        return QStringLiteral("Changing server role membership");
    case Feature::WindowsLogins:
        return QStringLiteral("Windows logins");
    case Feature::DatabaseSwitch:
        return QStringLiteral("Switching databases with USE");
    }
    return QStringLiteral("This feature");
}

// Whether an engine has a feature. Azure SQL Database keeps one primary file group whose files
// it manages itself, binds a connection to one database and has no Windows logins; it does have
// defaults and rules, full-text catalogs, the table checks, shrinking files and server roles
// (managed from master). Managed Instance has all of them.
bool Has(ServerEngine engine, Feature feature) {
    if (engine != ServerEngine::SqlDatabase)
        return true;
    switch (feature) {
    case Feature::DataFileChanges:
    case Feature::LogFileChanges:
    case Feature::FileGroupChanges:
    case Feature::CheckFileGroup:
    case Feature::WindowsLogins:
    case Feature::DatabaseSwitch:
        return false;
    case Feature::FullTextCatalogs:
    case Feature::DefaultsAndRules:
    case Feature::CheckTable:
    case Feature::ServerRoleChanges:
        return true;
    }
    return true;
}

} // namespace

QString TsqlProvider::unavailable(Feature feature) const {
    if (Has(m_info.engine, feature))
        return {};
    return QStringLiteral("%1 is not available on %2.")
        .arg(FeatureWording(feature), EngineDisplayName(m_info.engine));
}

void TsqlProvider::require(Feature feature, const QString& what) const {
    if (Has(m_info.engine, feature))
        return;
    throw EOleException(what.isEmpty() ? unavailable(feature)
                                       : QStringLiteral("%1 is not available on %2.")
                                             .arg(what, EngineDisplayName(m_info.engine)),
                        OleCode::NotImplemented);
}

} // namespace vorn::tsql
