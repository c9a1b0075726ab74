#include "server/ProviderFactory.h"

#include "core/ConnectString.h"
#include "core/Errors.h"
#include "server/sandbox/SandboxProvider.h"

namespace vorn {

std::shared_ptr<Provider> MakeProvider(const QString& connectString) {
    const ConnectStringItems items = ParseConnectString(connectString);
    const QString provider = items.value(QStringLiteral("Provider")).value_or(QString()).trimmed();
    if (provider.compare(QLatin1String("VORN.Sandbox"), Qt::CaseInsensitive) == 0)
        return std::make_shared<sandbox::SandboxProvider>();
    throw EOleException(
        QStringLiteral("The server object model cannot connect through the provider '%1' yet; "
                       "only the sandbox server (Provider=VORN.Sandbox) is available.")
            .arg(provider.isEmpty() ? QStringLiteral("(none)") : provider),
        OleCode::Generic);
}

} // namespace vorn
