#pragma once

#include "data/ResolvedConnection.h"
#include "server/Provider.h"

#include <functional>
#include <memory>

namespace vorn {

// The provider of a resolved connection: the sandbox target opens the sandbox server in the
// settings folder; a SQL Server string (provider SQLOLEDB, SQLNCLI..., MSOLEDBSQL... or none)
// talks to the real server through a session of its own, opened from the same value with
// odbcOpener (by default OpenSession) when the server connects. Raises EOleException for any
// other provider.
std::shared_ptr<Provider> MakeProvider(const ResolvedConnection& connection,
                                       SessionOpener odbcOpener = {});

// What MakeProvider hands out instead, while set: the tests put a server of their own (an
// engine the sandbox is not) behind the application's connections with it. Returns the maker
// set before (empty when none), so a caller may put it back.
using ProviderMaker =
    std::function<std::shared_ptr<Provider>(const ResolvedConnection&, const SessionOpener&)>;
ProviderMaker SetProviderMaker(ProviderMaker maker);

} // namespace vorn
