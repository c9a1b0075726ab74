#include "server/BindableObject.h"

#include "server/Database.h"

namespace vorn {

void BindableObject::Create(Provider& provider, const Database& parent) {
    provider.createCodeObject(CodeKind(), RefIn(parent), Def().text);
}

QueryResults BindableObject::ListBoundColumns() {
    return Server().enumerate(CodeKind(), Ref(), Enumeration::BoundColumns);
}

QueryResults BindableObject::ListBoundDatatypes() {
    return Server().enumerate(CodeKind(), Ref(), Enumeration::BoundDatatypes);
}

void BindableObject::BindToColumn(const QString& tableOwner, const QString& table,
                                  const QString& column) {
    Server().bindToColumn(CodeKind(), Ref(), ObjectRef{Ref().database, tableOwner, table, {}, {}},
                          column);
}

void BindableObject::BindToDatatype(const QString& datatype, bool bindExistingColumns) {
    Server().bindToDatatype(CodeKind(), Ref(), datatype, !bindExistingColumns);
}

} // namespace vorn
