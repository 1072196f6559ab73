// The platform's start-up, in a process of its own: with no display to go to, gui::start
// says why and returns, and the program decides how to end.
#include "gui/gui.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(Start, withoutADisplaySaysWhyAndReturns)
{
    const struct {
        const char* display; // null: none named
        const char* says;
    } cases[] = {
        {nullptr, "neither DISPLAY nor WAYLAND_DISPLAY"},
        {":4711", "could not connect to display :4711"},
    };
    ::unsetenv("WAYLAND_DISPLAY");
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    for (const auto& c : cases) {
        if (c.display)
            ::setenv("DISPLAY", c.display, 1);
        else
            ::unsetenv("DISPLAY");
        int argc = 1;
        char name[] = "velomarin";
        char* argv[] = {name, nullptr};
        gui::Runtime runtime;
        const base::Result<void> started = gui::start(argc, argv);
        ASSERT_FALSE(started) << (c.display ? c.display : "no display");
        EXPECT_EQ(started.failure().fault, base::Fault::noDisplay);
        EXPECT_NE(started.failure().detail.find(c.says), std::string::npos) << started.failure().detail;
    }
}

} // namespace
