#include "connection/ProviderFactory.h"

#include "core/Errors.h"
#include "server/sandbox/SandboxProvider.h"
#include "server/tsql/TsqlProvider.h"

#include <utility>

namespace vorn {

namespace {

ProviderMaker& Maker() {
    static ProviderMaker maker;
    return maker;
}

} // namespace

ProviderMaker SetProviderMaker(ProviderMaker maker) {
    return std::exchange(Maker(), std::move(maker));
}

std::shared_ptr<Provider> MakeProvider(const ResolvedConnection& connection,
                                       SessionOpener odbcOpener) {
    if (Maker())
        return Maker()(connection, odbcOpener);
    if (connection.target == ConnectTarget::Sandbox)
        return std::make_shared<sandbox::SandboxProvider>();
    // A string without a provider is a SQL Server string to the object model, as it is to the
    // registrations of kind SQL Server that hold one.
    if (connection.target == ConnectTarget::SqlServer || connection.provider.isEmpty())
        return std::make_shared<tsql::TsqlProvider>(
            connection, odbcOpener ? std::move(odbcOpener) : tsql::DefaultSessionOpener());
    throw EOleException(QStringLiteral("The server object model cannot connect through the "
                                       "provider '%1'; it connects to SQL Server (providers "
                                       "SQLOLEDB, SQLNCLI and MSOLEDBSQL) and to the sandbox "
                                       "server (Provider=VORN.Sandbox).")
                            .arg(connection.provider),
                        OleCode::Generic);
}

} // namespace vorn
