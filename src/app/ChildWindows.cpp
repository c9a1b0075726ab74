/*
 * Keeps a process-wide table from window kind to factory, which the layers above fill and the
 * shell calls to open windows.
 */
#include "app/ChildWindows.h"

#include "core/Errors.h"

#include <QHash>

namespace vorn {

namespace {
QHash<int, ChildWindowFactory>& Factories() {
    static QHash<int, ChildWindowFactory> factories;
    return factories;
}
} // namespace

void RegisterChildWindow(ChildWindowKind kind, ChildWindowFactory factory) {
    // Registering a kind again replaces its earlier factory.
    Factories().insert(static_cast<int>(kind), std::move(factory));
}

TMDIParentForm* OpenChildWindow(ChildWindowKind kind) {
    const auto found = Factories().constFind(static_cast<int>(kind));
    // A registered but empty std::function counts as missing and raises the same error.
    if (found == Factories().constEnd() || !*found)
        throw Exception(QStringLiteral("This window is not available in this build."));
    return (*found)();
}

} // namespace vorn
