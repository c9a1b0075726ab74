/*
 * Chooses how a connection string is opened. A data link is resolved and the string is parsed; a
 * sandbox provider gets a SandboxSession built from the string's login fields or the given
 * credentials, and anything else goes to OpenSession.
 */
#include "server/SessionFactory.h"

#include "core/ConnectString.h"
#include "data/DataLink.h"
#include "server/sandbox/SandboxSession.h"

namespace vorn {

namespace {

QString FirstValue(const ConnectStringItems& items, std::initializer_list<const char*> keys) {
    // Keys are tried in the order given and the first one present wins, so "User ID" is preferred
    // to "UID"; when none is present the result is an empty string.
    for (const char* key : keys)
        if (const auto value = items.value(QLatin1String(key)))
            return *value;
    return {};
}

bool IsTrue(const QString& value) {
    // Case and surrounding spaces are ignored: " SSPI " and "Yes" count as true, while "false" and
    // "" do not.
    const QString v = value.trimmed().toLower();
    return v == QLatin1String("sspi") || v == QLatin1String("true") || v == QLatin1String("yes") ||
           v == QLatin1String("1");
}

} // namespace

std::unique_ptr<Session> OpenServerSession(const QString& connectString,
                                           const SessionOptions& options,
                                           const std::optional<Credentials>& credentials) {
    const QString resolved = ResolveDataLink(connectString);
    const ConnectStringItems items = ParseConnectString(resolved);
    const QString provider = FirstValue(items, {"Provider"}).trimmed();
    if (provider.compare(QLatin1String("VORN.Sandbox"), Qt::CaseInsensitive) != 0)
        return OpenSession(connectString, options, credentials);
    sandbox::SandboxLogin login;
    login.userName = credentials ? credentials->userName : FirstValue(items, {"User ID", "UID"});
    login.password = credentials ? credentials->password : FirstValue(items, {"Password", "PWD"});
    login.integratedSecurity = IsTrue(FirstValue(items, {"Integrated Security"})) ||
                               IsTrue(FirstValue(items, {"Trusted_Connection"}));
    login.initialCatalog = FirstValue(items, {"Initial Catalog", "Database"}).trimmed();
    return std::make_unique<sandbox::SandboxSession>(login, options.queryTimeout);
}

} // namespace vorn
