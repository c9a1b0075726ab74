#pragma once

#include <QApplication>

namespace vorn {

// The program's GUI application. Every event Qt delivers passes through notify(), so this is the
// guard of last resort: an exception that escapes an event handler, a slot or a timer is handed to
// the error handler (logged, then shown) instead of unwinding through Qt. It also installs the F1
// help key for every window, and names the application.
class TvnQtApplication : public QApplication {
    Q_OBJECT
public:
    TvnQtApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace vorn
