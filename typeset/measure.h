#pragma once

#include "font/place.h"
#include "typeset/install.h"
#include "text/glyphtext.h"
#include "typeset/inkcache.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// Where the ink of every unit of a line falls, relative to the point at which the unit is
// drawn: found by drawing each one alone and reading the pixels back. A unit is one
// character, or the characters the font's layout shapes together (text/units.h).
namespace typeset {

constexpr double glyphEmPixels = 25.0; // vector text size of the line picture at the standard dpi
// The vector text size for a display of this many device pixels per inch, to the nearest
// pixel: the glyphs keep their size on the screen, the picture's spacing rules (gaps,
// margins) stay in its own pixels.
// A size other than glyphEmPixels is the em at the standard dpi and grows with the dpi too.
double pictureEmPixels(double dpi, double size = glyphEmPixels);
constexpr int minimumReferenceHeight = 20;

// What measuring saw of one distinct unit drawn alone: its ink box, from the point
// it is drawn at, and the pixels in that box. A blank has no ink and no pixels; its right
// is the width it takes on the line.
struct GlyphInk {
    bool blank = true;
    std::int64_t left = 0, right = 0, top = 0, bottom = 0;
    // The box's rows of red, green, blue bytes, top row first; null when they could not
    // be had (the picture then can't be made). Shared with the lines that use them.
    std::shared_ptr<const std::vector<std::uint8_t>> pixels;

    std::int64_t width() const { return right - left + 1; }
    std::int64_t height() const { return bottom - top + 1; }
};

// A measured line.
struct LineMeasure {
    // The distinct units, in the order they first appear, and their characters.
    std::vector<GlyphInk> inks;
    std::vector<text::GlyphText> inkText;
    // For each unit of the line, from 0, its index in inks.
    std::vector<std::uint32_t> inkOf;
    // The rows of the line box, from the drawing point: the highest and lowest ink row
    // of all the glyphs, or half the font's line height either way when there are none.
    std::int64_t lineTop = 0;
    std::int64_t lineBottom = 0;

    std::size_t size() const { return inkOf.size(); }
    const GlyphInk& ink(std::size_t k) const { return inks[inkOf[k]]; }
    const text::GlyphText& text(std::size_t k) const { return inkText[inkOf[k]]; }
    // The unit's first ink column (0 for a blank) and last (a blank's width).
    std::int64_t inkLeft(std::size_t k) const { return ink(k).blank ? 0 : ink(k).left; }
    std::int64_t inkRight(std::size_t k) const { return ink(k).right; }
};

// Measuring a line as measureGlyphs does, with what draws its units apart from it
// (typeset/drawnmeasure.cpp): the units the ink file keeps are taken from it, the others
// drawn and kept there.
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

// A unit's ink with its pixels grey, a byte each; none when they could not be had (the
// picture then can't be made).
struct GreyInk {
    bool blank = true;
    std::int64_t left = 0, right = 0, top = 0, bottom = 0;
    std::vector<std::uint8_t> grey;
    bool hasPixels = false;
};

// Draws units alone in the font, on Qt, as measureGlyphs measures them at
// pictureEmPixels (display dpi, size): each on a scratch image made at the first and kept
// for the others.
class GlyphDrawer : public UnitDrawer {
public:
    GlyphDrawer(const typeset::GlyphFont& font, double size);
    ~GlyphDrawer() override;
    GlyphDrawer(const GlyphDrawer&) = delete;
    GlyphDrawer& operator=(const GlyphDrawer&) = delete;
    std::optional<std::int64_t> referenceHeight() override;
    // Nothing when no scratch image can be made.
    std::optional<GlyphInk> draw(const text::GlyphText& unit, std::int64_t referenceHeight) override;
    std::optional<GreyInk> drawGrey(const text::GlyphText& unit, std::int64_t referenceHeight);

private:
    struct State;
    typeset::GlyphFont font_;
    double size_;
    std::unique_ptr<State> state_;
};

// The glyphs drawn in the font at pictureEmPixels (display dpi, size), with what the
// cache knows of them and adding what it does not. At another size than the window's,
// the raster measures that stand in for missing ink (a blank's width, the line box of a
// line without ink) grow or shrink with it.
LineMeasure measureGlyphs(const text::GlyphText& text, const typeset::GlyphFont& font, InkCache& inks,
                          double size = glyphEmPixels);

// The line measured from the inks kept in the ink file alone (typeset/inkcache.h), for a
// display of this many device pixels per inch, exactly as measureGlyphs measures it
// there; nothing when a unit is not kept. Draws nothing: this needs no drawing library.
std::optional<LineMeasure> keptMeasure(const text::GlyphText& text, InkCache& inks, double dpi,
                                       double size = glyphEmPixels);

// True when the 24-bit pixel (red, green, blue bytes) is anything but pure white.
inline bool isInk(const std::uint8_t* pixel) { return (pixel[0] & pixel[1] & pixel[2]) != 0xFF; }

// The column of the first or last ink pixel in a row of 24-bit pixels (or of grey ones,
// a byte each, for pixelBytes 1), or -1 when the row is all white. A pixel is ink when
// any of its bytes is below 255.
std::int64_t firstInkInRow(const std::uint8_t* row, std::int64_t width, int pixelBytes = 3);
std::int64_t lastInkInRow(const std::uint8_t* row, std::int64_t width, int pixelBytes = 3);
bool rowIsWhite(const std::uint8_t* row, std::int64_t width, int pixelBytes = 3);

} // namespace typeset
