// The operations the T-SQL provider does not carry out yet: each raises the one error that says
// so, naming the operation.
#include "server/tsql/TsqlProvider.h"

namespace vorn::tsql {

void TsqlProvider::rename(ObjectKind, const ObjectRef&, const QString&) {
    NotYet("Renaming an object");
}

} // namespace vorn::tsql
