#include "server/sandbox/SandboxProvider.h"

#include "core/Errors.h"

namespace vorn::sandbox {

namespace {
[[noreturn]] void notYet(const char* what) {
    throw EOleException(
        QStringLiteral("The sandbox cannot do this yet: %1").arg(QLatin1String(what)),
        OleCode::Generic);
}
} // namespace

void SandboxProvider::createSampleDatabase() {
    notYet("createSampleDatabase");
}

} // namespace vorn::sandbox
