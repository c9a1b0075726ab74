#include "server/sandbox/SampleDatabase.h"
#include "server/sandbox/SandboxProvider.h"

namespace vorn::sandbox {

void AddSampleSecurity(SandboxProvider&, const QString&) {}

} // namespace vorn::sandbox
