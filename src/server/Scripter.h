#pragma once

#include "server/ProviderTypes.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace vorn {

class Provider;
struct TableDefinition;

// The one entry point every Script operation of the model goes through: the DDL of one object
// for the given script-type flags (ScriptFlag, 4 = the plain creation script), read from the
// provider and written in the dialect of its server. When `filePath` is not empty the script is
// also written to that file: replacing it as a whole, or appended to it with the append flag.
// `newName` renames the object in the script (tables). The second script type carries no
// options of its own in this version; every value is accepted.
QString ScriptObject(Provider& provider, ObjectKind kind, const ObjectRef& ref, int scriptType,
                     const QString& filePath, const QString& newName, int scriptType2);

// The scripts of several tables of one database (each `ref` names owner and table), one entry
// each, in order.
QStringList ScriptTables(Provider& provider, const QString& database,
                         const QList<ObjectRef>& tables, int scriptType);

// Everything a table script with these flags needs, read for several tables of one database.
// This is the one place that reads table definitions: the several-tables reads of the provider
// plug in here, so that scripting N tables costs a fixed number of calls.
QList<TableDefinition> FetchTableDefinitions(Provider& provider, const QString& database,
                                             const QList<ObjectRef>& tables, int scriptType);

} // namespace vorn
