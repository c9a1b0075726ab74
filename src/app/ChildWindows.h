#pragma once

#include "app/MDIParentForm.h"

#include <QMdiSubWindow>
#include <functional>

namespace vorn {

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

// Registers the factory of a window class T(owner, asMDIChild): a new window is created, bound,
// put into the main window and shown, its frame carrying the window's own picture.
template <typename T> void RegisterChildForm(ChildWindowKind kind) {
    RegisterChildWindow(kind, [] {
        T* form = CreateForm<T>(nullptr, true);
        form->ShowAsChild();
        if (form->SubWindow())
            form->SubWindow()->setWindowIcon(form->windowIcon());
        return static_cast<TMDIParentForm*>(form);
    });
}

} // namespace vorn
