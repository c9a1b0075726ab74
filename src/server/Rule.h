#pragma once

#include "server/BindableObject.h"

namespace vorn {

// A rule of a database; bound to columns and user datatypes.
class Rule : public BindableObject {
public:
    static constexpr ObjectKind ClassKind = ObjectKind::Rule;

    Rule()
        : BindableObject(ClassKind, {}) {}
    explicit Rule(CodeObjectDef def)
        : BindableObject(ClassKind, std::move(def)) {}

    // The members of parent's collection, read in one call (a name filter reads one).
    static QList<std::shared_ptr<Rule>> List(const std::shared_ptr<Provider>& provider,
                                             const std::shared_ptr<Database>& parent,
                                             const NameFilter& filter = {}) {
        return ListOf<Rule>(provider, parent, filter);
    }
};

} // namespace vorn
