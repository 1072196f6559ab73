#pragma once

#include <stddef.h>
#include <stdint.h>

#include <cstdlib>
#include <cstring>

// What velomarin-typeset asks of its raster module (velomarin-typeset-raster.so), which
// draws the glyph font without Qt: opened when the ink file lacks a unit, before the
// drawing module, which is left only what this one can't draw as Qt does. The module
// carries a C++ library of its own; only C types cross, and no exception.
extern "C" {

// A unit's ink: its box from the drawing point (right is a blank's width) and, but for a
// blank, the box's grey pixels, row by row, which the module owns until freeInk (null
// when they could not be had: the picture then can't be made).
struct VelomarinUnitInk {
    int blank;
    int64_t left, right, top, bottom;
    uint8_t* grey;
};

struct VelomarinRaster {
    // What names its drawing in the ink file's conditions; empty when not even that can
    // be had. The module's own, for the process's life.
    const char* (*identity)(void);
    // The line height measuring falls back on, for a display of dpi device pixels per
    // inch and the picture's size; -1 when the font can't be had.
    int64_t (*referenceHeight)(double dpi, double size);
    // The unit (UTF-16, `length` units) drawn alone as measuring draws it: 1 with its
    // ink, 0 when it needs Qt, -1 out of memory.
    int (*drawUnit)(const uint16_t* unit, size_t length, double dpi, double size, int64_t referenceHeight,
                    VelomarinUnitInk* ink);
    void (*freeInk)(VelomarinUnitInk* ink);
};

typedef const VelomarinRaster* (*VelomarinRasterEntry)(void);
}

namespace app {
constexpr char typesetRasterEntry[] = "velomarinTypesetRaster";

// Both modules' side of a unit's ink: the box, and a blank's none or the pixels copied
// into memory the module frees again in freeInk. 1, or -1 when that memory can't be had.
inline int giveUnitInk(bool blank, int64_t left, int64_t right, int64_t top, int64_t bottom, const uint8_t* grey,
                       size_t bytes, VelomarinUnitInk* ink)
{
    *ink = {blank, left, right, top, bottom, nullptr};
    if (grey) {
        ink->grey = static_cast<uint8_t*>(std::malloc(bytes));
        if (!ink->grey)
            return -1;
        std::memcpy(ink->grey, grey, bytes);
    }
    return 1;
}

inline void freeUnitInk(VelomarinUnitInk* ink)
{
    std::free(ink->grey);
    ink->grey = nullptr;
}
} // namespace app
