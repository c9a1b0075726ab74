#include "connection/ServerDatabaseList.h"

#include "connection/ProviderFactory.h"
#include "server/UsableDatabases.h"

namespace vorn {

QStringList ListServerDatabases(const ResolvedConnection& connection, const QString& login,
                                const QString& password, bool loginSecure,
                                const SessionOpener& odbcOpener) {
    const std::shared_ptr<Provider> provider = MakeProvider(connection, odbcOpener);
    provider->connect(login, password, loginSecure);
    // Logged out whether the list is read or refused.
    struct LogOut {
        Provider& provider;
        ~LogOut() {
            try {
                provider.disconnect();
            } catch (...) {
                // the list (or its error) is what the caller asked for
            }
        }
    } logOut{*provider};
    return UsableDatabaseNames(*provider);
}

} // namespace vorn
