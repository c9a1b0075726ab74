#pragma once

#include "server/ProviderTypes.h"

#include <QString>

namespace vorn::tsql {

// What a registered statement does, in the words of the program's users: "Renaming a login"
// for RenameLogin. Empty for a name the table does not know.
QString OperationText(const char* statementName);

// A server's major version as users know the release: 8 is "SQL Server 2000 (8.0)".
QString ServerVersionText(int majorVersion);

// The message for a statement the connected version lacks: "Renaming a login is not available
// on SQL Server 2000 (8.0)."; on an Azure engine, whose versions mean nothing to users, the
// engine alone: "... is not available on Azure SQL Database."
QString NotAvailableMessage(const char* statementName, int majorVersion,
                            ServerEngine engine = ServerEngine::SqlServer);

} // namespace vorn::tsql
