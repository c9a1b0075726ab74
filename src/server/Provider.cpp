#include "server/Provider.h"

#include "core/Errors.h"

namespace vorn {

// Providers that have not learnt foreign keys yet say so with the code the windows use to
// disable an action, rather than answering an empty list that would read as "none".
QList<ForeignKeyDef> Provider::foreignKeys(const ObjectRef& table) {
    throw EOleException(
        QStringLiteral("Foreign keys of %1.%2 are not available from this server yet.")
            .arg(table.owner, table.name),
        OleCode::NotImplemented);
}

} // namespace vorn
