#include "core/Errors.h"
#include "support/PreparedSandbox.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>

// Builds the prepared sandbox into the folder given, once per build, so that test processes
// copy it instead of creating master and the sample database each time.
// It runs with a settings folder of its own, as the tests do, so the sandbox is made from
// default settings and never from the user's.
int main(int argc, char** argv) {
    QTemporaryDir home;
    qputenv("VORN_HOME", home.path().toUtf8());
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    try {
        vorn::test::PrepareSandbox(QString::fromLocal8Bit(argv[1]));
    } catch (const vorn::Exception& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
