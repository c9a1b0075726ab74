#include "server/ProviderFactory.h"

#include "core/ConnectString.h"
#include "core/Errors.h"
#include "data/DataLink.h"
#include "server/sandbox/SandboxProvider.h"
#include "server/tsql/TsqlProvider.h"

namespace vorn {

namespace {

bool IsSqlServerProvider(const QString& provider) {
    const QString p = provider.toUpper();
    return p.isEmpty() || p.startsWith(QLatin1String("SQLOLEDB")) ||
           p.startsWith(QLatin1String("SQLNCLI")) || p.startsWith(QLatin1String("MSOLEDBSQL"));
}

} // namespace

std::shared_ptr<Provider> MakeProvider(const QString& connectString) {
    const ConnectStringItems items = ParseConnectString(ResolveDataLink(connectString));
    const QString provider = items.value(QStringLiteral("Provider")).value_or(QString()).trimmed();
    if (provider.compare(QLatin1String("VORN.Sandbox"), Qt::CaseInsensitive) == 0)
        return std::make_shared<sandbox::SandboxProvider>();
    if (IsSqlServerProvider(provider))
        return std::make_shared<tsql::TsqlProvider>(connectString);
    throw EOleException(QStringLiteral("The server object model cannot connect through the "
                                       "provider '%1'; it connects to SQL Server (providers "
                                       "SQLOLEDB, SQLNCLI and MSOLEDBSQL) and to the sandbox "
                                       "server (Provider=VORN.Sandbox).")
                            .arg(provider),
                        OleCode::Generic);
}

} // namespace vorn
