#pragma once

#include "typeset/typeset.h"

#include <optional>
#include <vector>

// The typesetter's picture drawn whole into an image slot of gui/, black on white, as
// the tests compare it with what the programs put together row by row; in the
// test-support library (velomarin_typeset_testsupport), which the programs do not link.
namespace typeset {

// A picture in an image slot of gui/, with its size.
struct Picture {
    int image;
    int width;
    int height;
};

// Typesets the line into the image slot (replacing whatever it held): the ink box of all
// its characters plus cropMargin white pixels on every side. Nothing when the picture
// can't be made, and then the slot is empty. Measuring draws in the font and keeps its
// inks in the cache, as measureGlyphs does.
std::optional<Picture> typesetLine(const text::GlyphText& line, int imageSlot, const typeset::GlyphFont& font,
                                   InkCache& inks);
// The same for lines one under the other, black on white: the setting's layout, drawn.
std::optional<Picture> typesetLines(const std::vector<text::GlyphText>& lines, int imageSlot, const Setting& setting,
                                    const typeset::GlyphFont& font, InkCache& inks);

// The layout drawn black on white into the image slot, as typesetLines draws it.
std::optional<Picture> drawLayout(const PageLayout& layout, int imageSlot);

// The size typesetLines' picture of the lines has, or would have: for telling why a
// picture could not be made. Nothing when the line can't even be measured.
struct PictureSize {
    std::int64_t width;
    std::int64_t height;
};
std::optional<PictureSize> pictureSize(const std::vector<text::GlyphText>& lines, const Setting& setting,
                                       const typeset::GlyphFont& font, InkCache& inks);

} // namespace typeset
