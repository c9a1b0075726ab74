#pragma once

#include <QString>

namespace vorn::test {

// A sandbox made once per test executable (its first use builds master and the sample
// database) and copied into the current settings folder's "sandbox" folder for each test that
// asks, so every test starts from a fresh sandbox without paying for its creation again.
// Returns the folder.
QString CopyPreparedSandbox();

} // namespace vorn::test
