#include "app/vnQtApplication.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

// The shell's tests run inside the program's own application object on the offscreen platform,
// with a settings folder of their own.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    vorn::test::ScopedVornHome home;
    vorn::TvnQtApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
