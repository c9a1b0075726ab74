#pragma once

#include "server/CodeObject.h"

namespace vorn {

// A stored procedure of a database: standard (type 1, its text the whole CREATE PROCEDURE
// statement) or extended (type 2, its text the library that implements it).
class StoredProcedure : public CodeObject {
public:
    static constexpr ObjectKind ClassKind = ObjectKind::StoredProcedure;

    StoredProcedure()
        : CodeObject(ClassKind, {}) {}
    explicit StoredProcedure(CodeObjectDef def)
        : CodeObject(ClassKind, std::move(def)) {}

    // 1 standard, 2 extended.
    int Type() const { return Def().procedureType; }
    void SetType(int type) { SetClientSide("Type", MutableDef().procedureType, type); }

    // Replaces the definition on the server with an ALTER PROCEDURE (or CREATE) statement.
    void Alter(const QString& text) { AlterText(text); }
    // Parameters: 1 name, 2 type, 3 length, 4 position, 5 output "1"/"0".
    QueryResults EnumParameters();

    // The members of parent's collection, read in one call (a name filter reads one).
    static QList<std::shared_ptr<StoredProcedure>> List(const std::shared_ptr<Provider>& provider,
                                                        const std::shared_ptr<Database>& parent,
                                                        const NameFilter& filter = {}) {
        return ListOf<StoredProcedure>(provider, parent, filter);
    }

protected:
    void Create(Provider& provider, const Database& parent) override;
};

} // namespace vorn
