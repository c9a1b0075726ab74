#include "server/BindableObject.h"

#include "server/Database.h"

namespace vorn {

void BindableObject::Create(Provider& provider, const Database& parent) {
    provider.createCodeObject(Kind(), RefIn(parent), Def().text);
}

QueryResults BindableObject::ListBoundColumns() {
    return Server().enumerate(Kind(), Ref(), Enumeration::BoundColumns);
}

QueryResults BindableObject::ListBoundDatatypes() {
    return Server().enumerate(Kind(), Ref(), Enumeration::BoundDatatypes);
}

void BindableObject::BindToColumn(const QString& tableOwner, const QString& table,
                                  const QString& column) {
    Server().bindToColumn(Kind(), Ref(), ObjectRef{Ref().database, tableOwner, table, {}, {}},
                          column);
}

void BindableObject::BindToDatatype(const QString& datatype, bool bindExistingColumns) {
    Server().bindToDatatype(Kind(), Ref(), datatype, !bindExistingColumns);
}

} // namespace vorn
