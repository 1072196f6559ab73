#pragma once

#include "font/place.h"
#include "typeset/install.h"
#include "text/glyphtext.h"
#include "typeset/inkcache.h"
#include "typeset/colours.h"
#include "typeset/measure.h"
#include "typeset/typeset.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What velomarin-typeset asks of its drawing module (velomarin-typeset-drawing.so, the
// only part of it that links Qt), which it opens only when it needs to draw: a unit the
// ink file lacks, the SVG's outlines. Both sides are built together, so they share these
// types as they are.
namespace app {

struct TypesetDrawing {
    // Starts drawing off-screen for a display of this many device pixels per inch and
    // installs the glyph font in the font slot; nothing when the font could not be.
    std::optional<typeset::GlyphFont> (*start)(const char* program, double dpi, int fontSlot);
    // What draws text and its version (gui::rasterizerVersion), which the inks drawn
    // are kept for.
    std::string (*rasterizer)();
    // The lines measured as the window measures its line, drawing what the cache lacks
    // and keeping it there; nothing when a line could not be measured.
    std::optional<std::vector<typeset::LineMeasure>> (*measure)(const std::vector<text::GlyphText>& lines, double size,
                                                                const typeset::GlyphFont& font,
                                                                typeset::InkCache& inks);
    std::string (*svg)(const typeset::PageLayout& layout, double size, const typeset::Colours& colours,
                       const typeset::GlyphFont& font);
    void (*shutdown)();
};

// The module's one exported function, which gives its table.
constexpr char typesetDrawingEntry[] = "velomarinTypesetDrawing";
using TypesetDrawingEntry = const TypesetDrawing* (*)();

} // namespace app
