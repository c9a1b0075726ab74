#pragma once

#include "data/ResolvedConnection.h"

#include <QStringList>

namespace vorn {

// The databases a login may open on the server of a connection string that is not connected
// yet (the registration dialog's database list): a provider of its own logs in with the login
// and password (or integrated security), reads its database list as a connected server's does
// (UsableDatabaseNames), and logs out. Raises what the provider raises: the server's message
// and number when it refuses the login or the list.
QStringList ListServerDatabases(const ResolvedConnection& connection, const QString& login,
                                const QString& password, bool loginSecure,
                                const SessionOpener& odbcOpener = {});

} // namespace vorn
