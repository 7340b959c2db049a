// Entry of the window tests: the program's own application object on the
// offscreen platform.
#include "platform/Application.h"
#include "tests/support/DesktopScreen.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    const auto screen = UseDesktopScreen();
    platform::Application app(argc, argv);
    // Tests close main windows without ending anything.
    app.setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
