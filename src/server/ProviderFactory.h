#pragma once

#include "server/Provider.h"

#include <QString>
#include <memory>

namespace vorn {

// The provider a registration's connection string names: `Provider=VORN.Sandbox` opens the
// sandbox server in the settings folder. Raises EOleException for a malformed string and for
// providers this build cannot talk to yet.
std::shared_ptr<Provider> MakeProvider(const QString& connectString);

} // namespace vorn
