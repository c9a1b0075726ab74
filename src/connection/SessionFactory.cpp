#include "connection/SessionFactory.h"

#include "server/sandbox/SandboxProvider.h"
#include "server/sandbox/SandboxSession.h"

namespace vorn {

std::unique_ptr<Session> OpenServerSession(const ResolvedConnection& connection,
                                           const SessionOpener& odbcOpener) {
    if (connection.target == ConnectTarget::Sandbox)
        return sandbox::OpenSandboxSession(connection);
    return odbcOpener ? odbcOpener(connection) : OpenSession(connection);
}

QStringList SandboxLoginNames() {
    return sandbox::SandboxProvider().sqlLoginNames();
}

} // namespace vorn
