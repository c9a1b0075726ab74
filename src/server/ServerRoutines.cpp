#include "server/ServerRoutines.h"

#include "core/QuoteName.h"
#include "server/Database.h"
#include "server/Provider.h"
#include "server/SQLServer.h"

namespace vorn {

std::shared_ptr<Database> FindDatabase(const std::shared_ptr<SQLServer>& server,
                                       const QString& name) {
    if (!server)
        return nullptr;
    // The collection's index finds the name ignoring case; the match must be exact, and two
    // databases may differ in case only on a case-sensitive server.
    Collection<Database>& databases = server->Databases();
    if (auto database = databases.Find(name); database && database->Name() == name)
        return database;
    for (const auto& database : databases)
        if (database->Name() == name)
            return database;
    return nullptr;
}

void RenameObject(Provider& provider, const QString& database, const QString& objType,
                  const QString& owner, const QString& newName, const QString& oldName) {
    provider.execStoredProc(
        database, QStringLiteral("dbo.sp_rename"),
        {QuoteName(owner) + QLatin1Char('.') + QuoteName(oldName), newName, objType});
}

} // namespace vorn
