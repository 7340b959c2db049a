// Test entry: one QApplication on the offscreen platform for every test
// program, so window tests and plain tests run the same way.
#include "tests/support/DesktopScreen.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    const auto screen = UseDesktopScreen();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
