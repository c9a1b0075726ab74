#pragma once

#include <QString>
#include <memory>

namespace vorn {

class Database;
class Provider;
class SQLServer;

// The database of the server whose name equals `name` exactly (case-sensitive), found by name in
// the server's collection (never by a position in some filtered list); null when none matches or
// server is null.
std::shared_ptr<Database> FindDatabase(const std::shared_ptr<SQLServer>& server,
                                       const QString& name);

// Renames an object with "dbo.sp_rename" run in `database`: the old name goes as
// "[owner].[oldName]" (a ']' inside a name doubled, so the server reads the parts back as they
// are), then the new name and the object type (for example "userdatatype").
void RenameObject(Provider& provider, const QString& database, const QString& objType,
                  const QString& owner, const QString& newName, const QString& oldName);

} // namespace vorn
