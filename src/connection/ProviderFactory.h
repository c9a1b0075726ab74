#pragma once

#include "data/ResolvedConnection.h"
#include "server/Provider.h"

#include <memory>

namespace vorn {

// The provider of a resolved connection: the sandbox target opens the sandbox server in the
// settings folder; a SQL Server string (provider SQLOLEDB, SQLNCLI..., MSOLEDBSQL... or none)
// talks to the real server through a session of its own, opened from the same value with
// odbcOpener (by default OpenSession) when the server connects. Raises EOleException for any
// other provider.
std::shared_ptr<Provider> MakeProvider(const ResolvedConnection& connection,
                                       SessionOpener odbcOpener = {});

} // namespace vorn
