#include "server/sandbox/SampleDatabase.h"
#include "server/sandbox/SandboxProvider.h"

namespace vorn::sandbox {

void AddSampleTables(SandboxProvider&, const QString&) {}

} // namespace vorn::sandbox
