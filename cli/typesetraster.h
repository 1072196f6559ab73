#pragma once

#include "text/glyphtext.h"
#include "typeset/inkcache.h"
#include "typeset/measure.h"

#include <optional>
#include <string>
#include <vector>

// What velomarin-typeset asks of its raster module (velomarin-typeset-raster.so), which
// draws the glyph font without Qt: opened when the ink file lacks a unit, before the
// drawing module, which is left only what this one can't draw as Qt does.
namespace app {

struct TypesetRaster {
    // What names its drawing in the ink file (typeset::rasterIdentity).
    std::string (*identity)();
    // The lines measured as the drawing module measures them, drawing what the cache
    // lacks and keeping it there; nothing when a line needs Qt or could not be measured.
    std::optional<std::vector<typeset::LineMeasure>> (*measure)(const std::vector<text::GlyphText>& lines, double size,
                                                                double dpi, typeset::InkCache& inks);
};

constexpr char typesetRasterEntry[] = "velomarinTypesetRaster";
using TypesetRasterEntry = const TypesetRaster* (*)();

} // namespace app
