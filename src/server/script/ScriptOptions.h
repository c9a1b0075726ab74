#pragma once

#include "server/ProviderTypes.h"
#include "server/script/ScriptFlags.h"

#include <QString>

namespace vorn {

// Everything besides the object's definition that shapes its script.
struct ScriptOptions {
    int flags = ScriptFlag::Default;
    ScriptDialect dialect = ScriptDialect::Sql2005;
    bool excludeBrackets = false; // the finished text goes through RemoveBracketTokens
    QString newName;              // tables: the name the script creates instead of their own

    bool has(int flag) const { return (flags & flag) == flag; }
    bool any(int mask) const { return (flags & mask) != 0; }
    bool legacy() const { return dialect == ScriptDialect::Sql2000; }
    // The object's own creation: asked for with 4, and also implied when the flags ask for no
    // DROP either (a script of nothing helps nobody).
    bool creates() const { return has(ScriptFlag::PrimaryObject) || !has(ScriptFlag::Drops); }
    bool drops() const { return has(ScriptFlag::Drops); }
    bool checks() const { return has(ScriptFlag::ExistenceCheck); }
};

} // namespace vorn
