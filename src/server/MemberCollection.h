#pragma once

#include "server/Collection.h"
#include "server/Provider.h"

#include <memory>

namespace vorn {

// The collection of a parent's members of kind T: listed in one call by T::List, and, where T
// has an AddTo, added by it. The parent is held weakly so a collection never keeps its owner
// alive.
template <typename T, typename Parent>
Collection<T> MemberCollection(const std::shared_ptr<Provider>& provider,
                               const std::weak_ptr<Parent>& parent) {
    auto loader = [provider, parent] {
        const auto owner = parent.lock();
        return owner ? T::List(provider, owner) : QList<std::shared_ptr<T>>{};
    };
    typename Collection<T>::Adder adder;
    if constexpr (requires(T t) { t.AddTo(provider, std::shared_ptr<Parent>()); }) {
        adder = [provider, parent](const std::shared_ptr<T>& item) {
            item->AddTo(provider, parent.lock());
        };
    }
    return Collection<T>(std::move(loader), std::move(adder));
}

} // namespace vorn
