#include "app/vnQtApplication.h"

#include "app/ErrorHandler.h"
#include "app/Help.h"
#include "core/ProgramInfo.h"

namespace vorn {

TvnQtApplication::TvnQtApplication(int& argc, char** argv)
    : QApplication(argc, argv) {
    // Only the name, never a display name: Qt appends a display name to every top-level caption
    // (" — VORN for SQL Server"), and the windows' captions are exactly their own texts.
    setApplicationName(ProgramName());
    setApplicationVersion(ProgramVersion());
    InstallHelpKey(this);
}

bool TvnQtApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleCurrentException();
        return false;
    }
}

} // namespace vorn
