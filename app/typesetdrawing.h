#pragma once

#include "text/glyphtext.h"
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
// ink file lacks, the SVG's outlines, a colour by its name. Both sides are built together,
// so they share these types as they are.
namespace app {

struct TypesetDrawing {
    // Starts drawing off-screen for a display of this many device pixels per inch and
    // installs the glyph font; why it could not, or empty.
    std::string (*start)(const char* program, double dpi);
    // The lines measured as the window measures its line, drawing what the ink file lacks
    // and keeping it there; nothing when a line could not be measured.
    std::optional<std::vector<typeset::LineMeasure>> (*measure)(const std::vector<text::GlyphText>& lines,
                                                                double size);
    std::string (*svg)(const typeset::PageLayout& layout, double size, const typeset::Colours& colours);
    std::optional<std::uint32_t> (*colour)(std::string_view name);
    void (*shutdown)();
};

// The module's one exported function, which gives its table.
constexpr char typesetDrawingEntry[] = "velomarinTypesetDrawing";
using TypesetDrawingEntry = const TypesetDrawing* (*)();

} // namespace app
