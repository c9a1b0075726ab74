#pragma once

#include <functional>

namespace vorn {

class TMDIParentForm;

// The child windows the application shell opens by itself (from the main window's actions and
// after a connect). Their classes live in the layers above the shell, which register a factory
// for each at start-up, so the shell never includes them.
enum class ChildWindowKind { DataBrowser, Editor };

// Creates a new window of the kind as a child window of the main window and returns it (already
// shown, bound to the current connection).
using ChildWindowFactory = std::function<TMDIParentForm*()>;

void RegisterChildWindow(ChildWindowKind kind, ChildWindowFactory factory);
// Opens a new window of the kind; raises when no factory is registered for it.
TMDIParentForm* OpenChildWindow(ChildWindowKind kind);

} // namespace vorn
