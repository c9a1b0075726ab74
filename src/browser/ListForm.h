#pragma once

#include "browser/BrowserPanes.h"
#include "server/ProviderTypes.h"
#include "server/ServerObject.h"

#include <QString>
#include <functional>

class QAction;
class QStatusBar;
class QToolBar;

namespace vorn {

struct ObjectDialogRequest;

// What every list pane is made of: a toolbar, the object list of its kind filling the rest, the
// same actions in the list's pop-up menu, and a status bar shown only in a detached window. The
// kinds' panes add their actions with the builders below, so the common patterns (copy scripts,
// create, alter, drop, detach) are written once.
class TDMOListForm : public TBrowserLSParentForm {
    Q_OBJECT
public:
    TDMOListForm(TDBNodeType kind, const QString& caption, QWidget* owner, bool asMDIChild);
    ~TDMOListForm() override;

    TDBNodeType Kind() const override { return m_kind; }

    QToolBar* ToolBar = nullptr;     // owned by the pane
    QStatusBar* StatusBar = nullptr; // owned by the pane; hidden while embedded
    QAction* actDetach = nullptr;    // "Detach as &Window"

    // The pane's action with the caption ("&Drop table"); null when it has none.
    QAction* ActionByCaption(const QString& caption) const;

    void SetDatabase(std::shared_ptr<vorn::Database> database) override;
    void ConnectionChanged() override;

protected:
    // How a create or alter action opens its dialog.
    enum class DialogUse {
        CreateWithOwner,        // owner: the first selected object's, else "dbo"
        CreateWithDefaultOwner, // owner: DefaultOwner(); needs a current database
        CreateInDatabase,       // the connection and the current database
        CreateOnServer,         // the connection only (logins, databases)
        Alter,                  // the first selected object; the property pane is reloaded
        Selection,              // the whole selection (export); nothing to refresh
    };

    // An action in the toolbar and the pop-up menu; the body runs under the error guard.
    QAction* AddAction(const QString& caption, const QString& hint, std::function<void()> body);
    void AddSeparator();
    // "Copy &scripts to clipboard": the scripts of the selection as `scriptKind`.
    QAction* AddCopyScripts(const QString& caption = {});
    // A drop action: `asksFirst` asks even with nothing selected (and then does nothing).
    QAction* AddDrop(const QString& caption, const QString& hint, const QString& prompt,
                     bool asksFirst);
    // An action that opens the dialog registered under `dialogName`.
    QAction* AddDialog(const QString& caption, const QString& hint, const QString& dialogName,
                       DialogUse use);
    // "Detach as &Window"; enabled while the pane is embedded and has a current database.
    QAction* AddDetach(const QString& hint = tr("Detach as window"));

    // Fills SelectedObjects from the tree and returns it.
    const ServerObjectList& CollectSelection();
    // Runs the dialog of a create or alter action.
    void RunDialog(const QString& dialogName, DialogUse use);
    // Marks an action as one that needs a focused row and a current database.
    void NeedsFocusedRow(QAction* action);
    // A selected object as its own class, once its kind is checked.
    template <typename T>
    static T& As(const std::shared_ptr<ServerObject>& object, ObjectKind kind) {
        RequireKind(*object, kind);
        return static_cast<T&>(*object);
    }

private:
    static void RequireKind(const ServerObject& object, ObjectKind kind);
    void UpdateActions();

    TDBNodeType m_kind;
};

// The text the clipboard gets for scripts built with "\n": the platform's own line ending.
QString ClipboardText(const QStringList& entries);

} // namespace vorn
