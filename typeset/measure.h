#pragma once

#include "text/glyphtext.h"

#include <cstdint>
#include <vector>

// Where the ink of every character of a line falls, relative to the point at which the
// character is drawn: found by drawing each one alone and reading the pixels back.
namespace typeset {

constexpr int glyphFontSlot = 3;
constexpr double glyphEmPixels = 25.0; // vector text size of the line picture at the standard dpi
// The vector text size for a display of this many device pixels per inch, to the nearest
// pixel: the glyphs keep their size on the screen, the picture's spacing rules (gaps,
// margins) stay in its own pixels.
double pictureEmPixels(double dpi);
constexpr int minimumReferenceHeight = 20;
constexpr std::int64_t noInkYet = 999999;

struct GlyphMetrics {
    // Entry k for character k (from 1); entry 0 is never used.
    std::vector<std::int64_t> inkLeft{0};
    std::vector<std::int64_t> inkRight{0};
    std::int64_t lineTop = 0;
    std::int64_t lineBottom = 0;
};

GlyphMetrics& glyphMetrics();
void resetMetrics();

// Fills glyphMetrics() for the text and returns the total advance: the sum over its
// characters of inkRight - inkLeft + 6.
std::int64_t measureGlyphs(const text::GlyphText& text);

// What measuring saw of one distinct character drawn alone: its ink box, from the point
// it is drawn at, and an image of the pixels in that box.
struct GlyphInk {
    bool blank = true; // no ink at all, and then no image
    std::int64_t left = 0, right = 0, top = 0, bottom = 0;
    int image = 0; // 0 when the copy could not be made
};

// The distinct characters of the text measured last, and for position k (from 1; entry 0
// is never used) the index of its character among them. Kept until the next measuring.
const std::vector<GlyphInk>& measuredInks();
const std::vector<std::uint32_t>& inkOfPosition();

// True when the 24-bit pixel (red, green, blue bytes) is anything but pure white.
inline bool isInk(const std::uint8_t* pixel) { return (pixel[0] & pixel[1] & pixel[2]) != 0xFF; }

// The column of the first or last ink pixel in a row of 24-bit pixels, or -1 when the
// row is all white. A pixel is ink when any of its bytes is below 255.
std::int64_t firstInkInRow(const std::uint8_t* row, std::int64_t width);
std::int64_t lastInkInRow(const std::uint8_t* row, std::int64_t width);
bool rowIsWhite(const std::uint8_t* row, std::int64_t width);

} // namespace typeset
