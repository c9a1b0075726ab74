#pragma once

#include <QStringList>

namespace vorn {

class Provider;

// Whether the connected login may open a database of the provider's own database list (its
// statement per engine and version), given the login's user name there. Where a connection
// belongs to one database (Azure SQL Database) that list comes from master, which shows only
// the databases the login may see; tempdb is left out there, as it takes no connection of its
// own. Elsewhere a database is usable when the login has a user in it.
bool IsUsableDatabase(const Provider& provider, const QString& name, const QString& userName);

// The usable databases of the provider's list, by name, in its order. Raises what the provider
// raises.
QStringList UsableDatabaseNames(Provider& provider);

} // namespace vorn
