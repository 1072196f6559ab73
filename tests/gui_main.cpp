// One GUI runtime for the whole test binary, on Qt's offscreen platform.
#include "gui/gui.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    testing::InitGoogleTest(&argc, argv);
    gui::start(argc, argv);
    const int result = RUN_ALL_TESTS();
    gui::shutdown();
    return result;
}
