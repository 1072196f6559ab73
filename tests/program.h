#pragma once

// The real program, started once per test binary on the offscreen platform, driven by
// clicks at the places of its keys, as a user drives it.
#include "app/app.h"
#include "app/keytable.h"
#include "gui/gui.h"
#include "gui/inspect.h"
#include "tempdir.h"

#include <gtest/gtest.h>

namespace program {

// The program's window, as app::run holds it.
inline app::Shell& shell()
{
    static app::Shell window;
    return window;
}

// What the window keeps: the line, the pending word, the status line.
inline const app::WindowState& state() { return shell().state(); }

inline void start()
{
    static TempDir cache;
    static TempDir config; // no settings of the user's
    static bool started = false;
    if (started)
        return;
    ::setenv("XDG_CACHE_HOME", cache.path().c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    int argc = 1;
    static char name[] = "velomarin";
    static char* argv[] = {name, nullptr};
    ASSERT_TRUE(shell().startUp(argc, argv));
    started = true;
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

inline text::GlyphText glyph(int glyphId) { return text::fromCodePoint(app::glyphKeys[glyphId].codePoint); }

} // namespace program
