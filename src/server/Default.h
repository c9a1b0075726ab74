#pragma once

#include "server/BindableObject.h"

namespace vorn {

// A default object of a database; bound to columns and user datatypes.
class Default : public BindableObject {
public:
    static constexpr ObjectKind ClassKind = ObjectKind::Default;

    Default()
        : BindableObject(ClassKind, {}) {}
    explicit Default(CodeObjectDef def)
        : BindableObject(ClassKind, std::move(def)) {}

    // The members of parent's collection, read in one call (a name filter reads one).
    static QList<std::shared_ptr<Default>> List(const std::shared_ptr<Provider>& provider,
                                                const std::shared_ptr<Database>& parent,
                                                const NameFilter& filter = {}) {
        return ListOf<Default>(provider, parent, filter);
    }
};

} // namespace vorn
