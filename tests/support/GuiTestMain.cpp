#include "support/TestEnv.h"
#include <QApplication>
#include <gtest/gtest.h>

// GUI test executables run inside a QApplication on the offscreen platform, with a settings
// folder of their own.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    vorn::test::ScopedVornHome home;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VORN for SQL Server"));
    return RUN_ALL_TESTS();
}
