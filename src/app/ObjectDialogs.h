#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <memory>

namespace vorn {

class Database;
class ServerObject;
class TvnConnection;

// What a create, alter or export dialog is opened with; each dialog takes what it needs.
struct ObjectDialogRequest {
    TvnConnection* connection = nullptr;
    std::shared_ptr<vorn::Database> database;
    QString owner;                                // the proposed owner of a new object
    std::shared_ptr<ServerObject> object;         // the object to alter; null to create
    QList<std::shared_ptr<ServerObject>> objects; // the selection (export, constraints)
};

// Opens the dialog and returns whether it changed something on the server (the caller then
// refreshes its list or pane).
using ObjectDialogRoutine = std::function<bool(const ObjectDialogRequest& request)>;

// The one registry of the object dialogs that the main window's Create menu and the browser's
// list panes open, keyed by the dialog's name ("Table", "View", "Export Parameters"). A later
// version registers its dialog here and every place that opens it gets it at once.
// Returns the routine registered before (empty when none), so a caller may put it back.
ObjectDialogRoutine RegisterObjectDialog(const QString& name, ObjectDialogRoutine routine);
bool ObjectDialogAvailable(const QString& name);
// Opens the registered dialog; one of a feature the request's server lacks says so (the
// message naming the engine) and does not open; one not registered yet says "<name> dialog is not
// available in this version." and reports no change.
bool OpenObjectDialog(const QString& name, const ObjectDialogRequest& request = {});

} // namespace vorn
