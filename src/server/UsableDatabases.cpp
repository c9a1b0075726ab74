#include "server/UsableDatabases.h"

#include "server/Provider.h"

namespace vorn {

bool IsUsableDatabase(const Provider& provider, const QString& name, const QString& userName) {
    if (!provider.unavailable(Feature::DatabaseSwitch).isEmpty())
        return name.compare(QLatin1String("tempdb"), Qt::CaseInsensitive) != 0;
    return !userName.isEmpty();
}

QStringList UsableDatabaseNames(Provider& provider) {
    QStringList names;
    for (const DatabaseDef& database : provider.databases())
        if (IsUsableDatabase(provider, database.name, database.userName))
            names << database.name;
    return names;
}

} // namespace vorn
