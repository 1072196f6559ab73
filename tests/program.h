#pragma once

// The real program, started once per test binary on the offscreen platform, driven by
// clicks at the places of its keys, as a user drives it.
#include "app/app.h"
#include "app/keyplaces.h"
#include "font/place.h"
#include "typeset/install.h"
#include "gui/gui.h"
#include "gui/inspect.h"
#include "gui/testsupport.h"
#include "tempdir.h"
#include "typeset/inkcache.h"
#include "typeset/measure.h"
#include "typeset/testsupport.h"
#include "typeset/typeset.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace program {

// One run of the program's window, as app::run holds it, for one test: each test that
// starts it gets a window of its own, with a fresh state and settings of its own, as a
// user's new start would. The runtime (gui_main.cpp) and the cache are the binary's.
struct Run {
    TempDir config; // no settings of the user's, nor of another test's
    app::Shell shell;
    const testing::TestInfo* test = nullptr; // whose run this is
    bool started = false;
};

inline std::unique_ptr<Run>& currentRun()
{
    static std::unique_ptr<Run> run;
    return run;
}

inline const testing::TestInfo* currentTest() { return testing::UnitTest::GetInstance()->current_test_info(); }

// The window of the test under way; made (not yet started) when it has none.
inline app::Shell& shell()
{
    std::unique_ptr<Run>& run = currentRun();
    if (!run || run->test != currentTest()) {
        run.reset(); // the last test's window goes before the next is made
        run = std::make_unique<Run>();
        run->test = currentTest();
    }
    return run->shell;
}

// What the window keeps: the line, the pending word, the status line.
inline const app::WindowState& state() { return shell().state(); }

inline void start()
{
    static TempDir cache;
    app::Shell& window = shell();
    Run& run = *currentRun();
    if (run.started)
        return;
    ::setenv("XDG_CACHE_HOME", cache.path().c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", run.config.path().c_str(), 1);
    // A settings file there for the one test that ctest starts with it.
    if (const char* settings = std::getenv("VELOMARIN_TEST_SETTINGS")) {
        std::filesystem::create_directory(run.config / "velomarin");
        std::ofstream(run.config / "velomarin/settings.conf") << settings;
    }
    int argc = 1;
    static char name[] = "velomarin";
    static char* argv[] = {name, nullptr};
    ASSERT_TRUE(window.startUp(argc, argv));
    run.started = true;
}

// Runs what the main loop would for every event that has arrived.
inline void handleEvents()
{
    while (const int event = gui::inspect::pollEvent())
        shell().handleEvent(event);
}

inline bool clickControl(int id)
{
    const auto g = gui::inspect::controlGeometry(id);
    if (!g)
        return false;
    gui::inspect::clickAt(g->x + g->width / 2, g->y + g->height / 2);
    handleEvents();
    return true;
}

inline void clearLine() { clickControl(app::clearKey); }

// The typesetter's inputs as the tests make them, as each program makes its own: the
// glyph font from a file of the tests' own, in a slot no program uses, and an ink cache
// kept beside that file.
struct Typesetter {
    typeset::GlyphFont font;
    typeset::InkCache inks;
};
constexpr int testFontSlot = 41;

inline Typesetter& typesetter()
{
    start();
    static TempDir folder;
    static Typesetter tools = [] {
        const auto font = typeset::installGlyphFontAt(folder / font::glyphFontFileName, {testFontSlot});
        EXPECT_TRUE(font) << "the glyph font must be installed";
        if (!font)
            return Typesetter{{testFontSlot, {}}, {}};
        return Typesetter{*font, typeset::inksBeside(font->file, font::glyphFontData(), gui::rasterizerVersion())};
    }();
    return tools;
}

inline typeset::LineMeasure measure(const text::GlyphText& line, double size = typeset::glyphEmPixels)
{
    return typeset::measureGlyphs(line, typesetter().font, typesetter().inks, size);
}

inline std::optional<typeset::Picture> typesetLine(const text::GlyphText& line, int imageSlot = app::pictureSlot)
{
    return typeset::typesetLine(line, imageSlot, typesetter().font, typesetter().inks);
}

// The controls the window's layer makes itself, by the ids it gave them; -1, which names
// no control, while they are not shown.
inline int statusLineId() { return gui::inspect::statusLineControl().value_or(-1); }
inline int helpId() { return gui::inspect::helpControl().value_or(-1); }

inline text::GlyphText glyph(int glyphId) { return text::fromCodePoint(app::glyphKeys[glyphId].codePoint); }

} // namespace program
