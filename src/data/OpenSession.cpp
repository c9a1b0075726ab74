#include "data/OdbcConnectString.h"
#include "data/OdbcSession.h"
#include "data/ResolvedConnection.h"
#include "data/Session.h"

namespace vorn {

std::unique_ptr<Session> OpenSession(const ResolvedConnection& connection) {
    if (connection.target == ConnectTarget::Sandbox)
        throw ESessionError(QStringLiteral("The sandbox server is not available in this build"),
                            OleCode::Generic);
    const OdbcConnectString odbc = TranslateConnectString(connection);
    return std::make_unique<OdbcSession>(
        odbc.text, odbc.server, odbc.loginTimeout.value_or(connection.options.loginTimeout),
        connection.options.queryTimeout);
}

std::unique_ptr<Session> OpenSession(const QString& connectString, const SessionOptions& options,
                                     const std::optional<Credentials>& credentials) {
    return OpenSession(ResolveConnection(connectString, options, credentials));
}

} // namespace vorn
