#pragma once

#include "text/glyphtext.h"
#include "typeset/inkcache.h"
#include "typeset/measure.h"

#include <cstdint>
#include <optional>

// Measuring a line as measureGlyphs does, with what draws its units apart from it: the
// units the ink file keeps are taken from it, the others drawn and kept there.
namespace typeset {

class UnitDrawer {
public:
    virtual ~UnitDrawer() = default;
    // The line height the blanks and the line box fall back on; nothing when the font
    // can't be had.
    virtual std::optional<std::int64_t> referenceHeight() = 0;
    // The unit's ink as measureGlyphs's scratch finds it, for the reference height;
    // nothing when this drawer can't draw it as that would.
    virtual std::optional<GlyphInk> draw(const text::GlyphText& unit, std::int64_t referenceHeight) = 0;
};

// The line's measure at the picture's em for this display and size; nothing when a unit
// is left undrawn.
std::optional<LineMeasure> measureDrawn(const text::GlyphText& text, InkCache& inks, double dpi, double size,
                                        UnitDrawer& drawer);

// An ink found on grey pixels (the box's rows, top first), as measuring keeps it: each
// grey as the red, green and blue bytes it was drawn as.
GlyphInk inkFromGrey(std::int64_t left, std::int64_t right, std::int64_t top, std::int64_t bottom,
                     const std::uint8_t* grey);

} // namespace typeset
