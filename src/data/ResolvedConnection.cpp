#include "data/ResolvedConnection.h"

#include "data/DataLink.h"

namespace vorn {

namespace {

bool IsSqlServerProvider(const QString& provider) {
    const QString p = provider.toUpper();
    return p.startsWith(QLatin1String("SQLOLEDB")) || p.startsWith(QLatin1String("SQLNCLI")) ||
           p.startsWith(QLatin1String("MSOLEDBSQL"));
}

QString FirstValue(const ConnectStringItems& items, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        const QString value = items.value(QLatin1String(key)).value_or(QString()).trimmed();
        if (!value.isEmpty())
            return value;
    }
    return {};
}

} // namespace

ConnectTarget ClassifyConnectString(const ConnectStringItems& items) {
    const QString provider = items.value(QStringLiteral("Provider")).value_or(QString()).trimmed();
    if (provider.compare(QLatin1String("VORN.Sandbox"), Qt::CaseInsensitive) == 0)
        return ConnectTarget::Sandbox;
    if (IsSqlServerProvider(provider))
        return ConnectTarget::SqlServer;
    return ConnectTarget::Odbc;
}

ResolvedConnection ResolveConnection(const QString& connectString, const SessionOptions& options,
                                     const std::optional<Credentials>& credentials) {
    ResolvedConnection resolved;
    resolved.text = ResolveDataLink(connectString);
    resolved.items = ParseConnectString(resolved.text);
    resolved.target = ClassifyConnectString(resolved.items);
    resolved.provider =
        resolved.items.value(QStringLiteral("Provider")).value_or(QString()).trimmed();
    resolved.credentials = credentials;
    resolved.options = options;
    resolved.server = FirstValue(resolved.items, {"Data Source", "Server", "DSN", "Database"});
    return resolved;
}

ResolvedConnection ResolvedConnection::inDatabase(const QString& database) const {
    ResolvedConnection copy = *this;
    // ODBC strings know only "Database"; OLE DB strings may use either name.
    const bool usesDatabaseKey =
        target == ConnectTarget::Odbc || (!items.contains(QStringLiteral("Initial Catalog")) &&
                                          items.contains(QStringLiteral("Database")));
    copy.items.set(usesDatabaseKey ? QStringLiteral("Database") : QStringLiteral("Initial Catalog"),
                   database);
    copy.text = copy.items.toString();
    return copy;
}

} // namespace vorn
