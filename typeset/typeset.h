#pragma once

#include "text/glyphtext.h"
#include "typeset/measure.h"

#include <cstdint>
#include <optional>

// Typesetting the line into a tightly cropped picture: the ink of all its units (its
// characters, and what the font shapes together as one: text/units.h),
// set one after the other, and a white margin around it.
namespace typeset {

constexpr std::int64_t letterGap = 5; // from one unit's last ink column to the next one's first
constexpr std::int64_t cropMargin = 6;
// The picture of a line without ink: all white.
constexpr int blankPictureWidth = 26;
constexpr int blankPictureHeight = 66;

// A picture in an image slot of gui/, with its size.
struct Picture {
    int image;
    int width;
    int height;
};

// Typesets the line into the image slot (replacing whatever it held): the ink box of all
// its characters plus cropMargin white pixels on every side. Nothing when the picture
// can't be made, and then the slot is empty.
std::optional<Picture> typesetLine(const text::GlyphText& line, int imageSlot);

// The size typesetLine's picture of the line has, or would have: for telling why a
// picture could not be made. Nothing when the line can't even be measured.
struct PictureSize {
    std::int64_t width;
    std::int64_t height;
};
std::optional<PictureSize> pictureSize(const text::GlyphText& line);

} // namespace typeset
