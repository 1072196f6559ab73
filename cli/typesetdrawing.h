#pragma once

#include "cli/typesetraster.h"

#include <stddef.h>
#include <stdint.h>

// What velomarin-typeset asks of its drawing module (velomarin-typeset-drawing.so, the
// only part of it that links Qt), which it opens only when the raster module can't draw
// as Qt does, and for the SVG's outlines. The module has the shared C++ library Qt uses,
// the program a copy of its own: only C types cross, and no exception.
extern "C" {

// A step of a unit's outline in pixels from its drawing point: kind 0 a move, 1 a line
// (both to the first point), 2 a cubic (two controls, then the end).
struct VelomarinOutlineStep {
    int kind;
    double x[3], y[3];
};

// The module's until freeOutline.
struct VelomarinOutline {
    VelomarinOutlineStep* steps;
    size_t count;
};

struct VelomarinDrawing {
    // Starts drawing off-screen for a display of dpi device pixels per inch and installs
    // the glyph font: 1, or 0 when it could not be.
    int (*start)(const char* program, double dpi);
    // What draws text and its version (gui::rasterizerVersion), which the inks drawn are
    // kept for; the module's own, for the process's life.
    const char* (*rasterizer)(void);
    // The line height measuring falls back on, for the picture's size; -1 when the font
    // can't be had.
    int64_t (*referenceHeight)(double size);
    // The unit (UTF-16, `length` units) drawn alone as measuring draws it: 1 with its
    // ink, 0 when no scratch image could be made, -1 out of memory.
    int (*drawUnit)(const uint16_t* unit, size_t length, double size, int64_t referenceHeight, VelomarinUnitInk* ink);
    void (*freeInk)(VelomarinUnitInk* ink);
    // The unit's outline at the picture's em: 1, or -1 out of memory.
    int (*outline)(const uint16_t* unit, size_t length, double size, VelomarinOutline* outline);
    void (*freeOutline)(VelomarinOutline* outline);
    void (*shutdown)(void);
};

typedef const VelomarinDrawing* (*VelomarinDrawingEntry)(void);
}

namespace app {
// The module's one exported function, which gives its table.
constexpr char typesetDrawingEntry[] = "velomarinTypesetDrawing";
} // namespace app
