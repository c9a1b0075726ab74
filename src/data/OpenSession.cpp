#include "data/DataLink.h"
#include "data/OdbcConnectString.h"
#include "data/OdbcSession.h"
#include "data/Session.h"

namespace vorn {

std::unique_ptr<Session> OpenSession(const QString& connectString, const SessionOptions& options,
                                     const std::optional<Credentials>& credentials) {
    const OdbcConnectString odbc =
        TranslateConnectString(ResolveDataLink(connectString), options.odbcDriver, credentials);
    if (odbc.target == ConnectTarget::Sandbox)
        throw ESessionError(QStringLiteral("The sandbox server is not available in this build"),
                            OleCode::Generic);
    return std::make_unique<OdbcSession>(odbc.text, odbc.server,
                                         odbc.loginTimeout.value_or(options.loginTimeout),
                                         options.queryTimeout);
}

} // namespace vorn
