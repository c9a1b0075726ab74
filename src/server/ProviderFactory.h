#pragma once

#include "server/Provider.h"

#include <QString>
#include <memory>

namespace vorn {

// The provider a registration's connection string names (a "FILE NAME=" string is read from
// its data link file first): `Provider=VORN.Sandbox` opens the sandbox server in the settings
// folder; a SQL Server string (provider SQLOLEDB, SQLNCLI..., MSOLEDBSQL... or none) talks to
// the real server through a session of its own, opened with the same string when the server
// connects. Raises EOleException for a malformed string and for any other provider.
std::shared_ptr<Provider> MakeProvider(const QString& connectString);

} // namespace vorn
