#pragma once

#include "server/ProviderTypes.h"

#include <QString>

namespace vorn {

class Provider;

// The one entry point every Script operation of the model goes through: the DDL of one object
// for the given script-type flags (4 = the plain creation script), read from the provider.
// When `filePath` is not empty the script is also written to that file. `newName` renames the
// object in the script (tables).
QString ScriptObject(Provider& provider, ObjectKind kind, const ObjectRef& ref, int scriptType,
                     const QString& filePath, const QString& newName, int scriptType2);

} // namespace vorn
