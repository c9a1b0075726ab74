#include "cli/CreationOrder.h"

#include <algorithm>
#include <set>

namespace vorn::cli {

CreationOrder OrderByReferences(int count, const QList<QSet<int>>& references) {
    QList<int> waitingOn(count, 0);
    QList<QList<int>> dependents(count);
    for (int i = 0; i < count && i < references.size(); ++i)
        for (const int needed : references.at(i))
            if (needed != i && needed >= 0 && needed < count) {
                ++waitingOn[i];
                dependents[needed].append(i);
            }
    std::set<int> ready;
    std::set<int> remaining;
    for (int i = 0; i < count; ++i) {
        remaining.insert(i);
        if (waitingOn.at(i) == 0)
            ready.insert(i);
    }
    CreationOrder result;
    while (!remaining.empty()) {
        int next;
        if (!ready.empty()) {
            next = *ready.begin();
            ready.erase(ready.begin());
        } else {
            // Everything left waits on something left. Following the lowest unmet reference
            // from the lowest object left must come round to a cycle: it is broken at its
            // lowest member, so an object that only waits on the cycle keeps its references.
            QList<int> path;
            int at = *remaining.begin();
            while (!path.contains(at)) {
                path.append(at);
                int lowest = count;
                for (const int needed : references.value(at))
                    if (needed != at && remaining.count(needed) && needed < lowest)
                        lowest = needed;
                at = lowest;
            }
            next = at;
            for (qsizetype i = path.indexOf(at); i < path.size(); ++i)
                next = std::min(next, path.at(i));
            result.deferred.insert(next);
        }
        remaining.erase(next);
        result.order.append(next);
        for (const int dependent : dependents.at(next))
            if (remaining.count(dependent) && --waitingOn[dependent] == 0)
                ready.insert(dependent);
    }
    return result;
}

} // namespace vorn::cli
