/*
 * Starts the GUI application, names it, shows an empty 1024 by 720 main window and runs the event
 * loop until the program quits.
 */
#include "app/vnQtApplication.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
    vorn::TvnQtApplication app(argc, argv); // errors of any event reach the error handler
    QApplication::setApplicationName(QStringLiteral("VORN for SQL Server"));
    QApplication::setApplicationDisplayName(QStringLiteral("VORN for SQL Server"));
    QApplication::setApplicationVersion(QStringLiteral("1.0"));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("VORN for SQL Server"));
    window.resize(1024, 720);
    window.show();
    // exec returns the event loop's exit code, which becomes the process's exit status.
    return QApplication::exec();
}
