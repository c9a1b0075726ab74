#include "server/sandbox/SampleDatabase.h"
#include "server/sandbox/SandboxProvider.h"

namespace vorn::sandbox {

void AddSampleDatatypes(SandboxProvider&, const QString&) {}

void AddSampleCode(SandboxProvider&, const QString&) {}

} // namespace vorn::sandbox
