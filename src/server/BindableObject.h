#pragma once

#include "server/CodeObject.h"

namespace vorn {

// What defaults and rules share: code objects bound to columns and user datatypes. A
// client-side one takes its expression as text ("'USA'", "@value >= 0"); the server reports the
// CREATE DEFAULT / CREATE RULE statement.
class BindableObject : public CodeObject {
public:
    // Columns bound to it: 1 table, 2 column, 3 table owner, 4 datatype, 5 length,
    // 6 precision, 7 scale.
    QueryResults ListBoundColumns();
    // User datatypes bound to it: 1 name, 2 owner.
    QueryResults ListBoundDatatypes();
    // Binds it to a column of a table.
    void BindToColumn(const QString& tableOwner, const QString& table, const QString& column);
    // Binds it to a user datatype; with bindExistingColumns the columns of that type that have
    // no binding of their own take it too, otherwise only columns made from now on.
    void BindToDatatype(const QString& datatype, bool bindExistingColumns = false);

protected:
    using CodeObject::CodeObject;

    // The text is the expression, not a statement: the object keeps the name it was given.
    void Create(Provider& provider, const Database& parent) override;
};

} // namespace vorn
