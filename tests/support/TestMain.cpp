#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Every test executable runs inside a QCoreApplication and, unless a test sets its own, with a
// settings folder of its own so nothing touches the user's files.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QTemporaryDir home;
    qputenv("VORN_HOME", home.path().toUtf8());
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
