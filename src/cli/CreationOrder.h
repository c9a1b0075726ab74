#pragma once

#include <QList>
#include <QSet>

namespace vorn::cli {

// The order objects are created in so that each comes after the objects it needs.
struct CreationOrder {
    QList<int> order;   // positions into the objects handed over, in creation order
    QSet<int> deferred; // objects created without their references, which are added after all
};

// Orders objects 0..count-1 so each comes after those it references (`references[i]` holds the
// positions object i needs; its own position and positions out of range are ignored). Among the
// objects ready at any step the lowest position goes first, so objects handed over in name order
// keep it wherever references allow, and the result is stable for a folder under version control.
// A cycle is broken at its lowest position: that object is created without its references and
// listed in `deferred`.
CreationOrder OrderByReferences(int count, const QList<QSet<int>>& references);

} // namespace vorn::cli
