// The operations the T-SQL provider does not carry out yet: each raises the not-implemented code
// naming the operation, so the windows can disable what needs them and the object model falls
// back to reading table by table.
#include "server/tsql/TsqlProvider.h"

namespace vorn::tsql {

void TsqlProvider::rename(ObjectKind, const ObjectRef&, const QString&) {
    NotYet("Renaming an object");
}

QList<TableChildrenDef> TsqlProvider::tableChildren(const QString&, const QList<ObjectRef>&) {
    NotYet("Reading the children of several tables");
}

void TsqlProvider::addForeignKey(const ObjectRef&, const ForeignKeyDef&) {
    NotYet("Adding a foreign key");
}

} // namespace vorn::tsql
