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
    Collection<Database>& databases = server->Databases();
    const int count = databases.Count();
    for (int i = 1; i <= count; ++i) {
        std::shared_ptr<Database> database = databases.Item(i);
        if (database->Name() == name)
            return database;
    }
    return nullptr;
}

void RenameObject(Provider& provider, const QString& database, const QString& objType,
                  const QString& owner, const QString& newName, const QString& oldName) {
    provider.execStoredProc(
        database, QStringLiteral("dbo.sp_rename"),
        {QuoteName(owner) + QLatin1Char('.') + QuoteName(oldName), newName, objType});
}

} // namespace vorn
