#include "app/vnQtApplication.h"

#include "app/ErrorHandler.h"
#include "app/Help.h"

namespace vorn {

TvnQtApplication::TvnQtApplication(int& argc, char** argv)
    : QApplication(argc, argv) {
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
