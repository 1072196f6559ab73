#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The picture in other colours than the window's black on white. Typesetting draws black
// on white, so a pixel's darkness is how much of it the glyph covers: the coverage mixes
// the ink with the background, or becomes the alpha of the ink on nothing.
namespace typeset {

struct Colours {
    std::uint32_t ink = 0x000000; // packed as gui::packRgb
    std::uint32_t paper = 0xFFFFFF;
    bool transparent = false; // no paper: the ink's coverage is its alpha

    bool isBlackOnWhite() const { return ink == 0x000000 && paper == 0xFFFFFF && !transparent; }
    int channels() const { return transparent ? 4 : 3; }
};

// A colour by its CSS name (any of the 148, in any case: "navy", "RebeccaPurple") or as
// #rrggbb, packed as gui::packRgb; nothing for anything else (transparent included: a
// colour here is always opaque).
std::optional<std::uint32_t> colourByName(std::string_view name);

// One row of black-on-white pixels (red, green, blue bytes) as channels() bytes a pixel
// in these colours.
void paintRow(const std::uint8_t* blackOnWhite, int width, const Colours& colours, std::uint8_t* out);

} // namespace typeset
