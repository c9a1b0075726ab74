#include "server/Scripter.h"

#include "core/Errors.h"

namespace vorn {

QString ScriptObject(Provider&, ObjectKind, const ObjectRef& ref, int, const QString&,
                     const QString&, int) {
    // The scripter that builds DDL from the provider's data is its own piece of work; until it
    // lands, asking for a script says so instead of returning an empty text.
    throw EOleException(
        QStringLiteral("Scripting '%1' is not available in this version.").arg(ref.name),
        OleCode::Generic);
}

} // namespace vorn
