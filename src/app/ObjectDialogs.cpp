#include "app/ObjectDialogs.h"

#include "app/FeatureGates.h"
#include "widgets/Dialogs.h"

#include <QCoreApplication>
#include <QHash>

namespace vorn {

namespace {

QHash<QString, ObjectDialogRoutine>& Routines() {
    static QHash<QString, ObjectDialogRoutine> routines;
    return routines;
}

} // namespace

ObjectDialogRoutine RegisterObjectDialog(const QString& name, ObjectDialogRoutine routine) {
    ObjectDialogRoutine previous = Routines().value(name);
    Routines().insert(name, std::move(routine));
    return previous;
}

bool ObjectDialogAvailable(const QString& name) {
    return Routines().contains(name);
}

bool OpenObjectDialog(const QString& name, const ObjectDialogRequest& request) {
    // A dialog of a feature the server lacks says so instead of opening.
    const QString missing = UnavailableOn(request.connection, FeatureOfDialog(name));
    if (!missing.isEmpty()) {
        ShowMessage(missing);
        return false;
    }
    const auto found = Routines().constFind(name);
    if (found == Routines().constEnd() || !*found) {
        ShowMessage(name + QCoreApplication::translate(
                               "vorn::ObjectDialogs", " dialog is not available in this version."));
        return false;
    }
    return (*found)(request);
}

} // namespace vorn
