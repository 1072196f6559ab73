#pragma once

#include "base/result.h"
#include "text/glyphtext.h"
#include "typeset/colours.h"
#include "typeset/measure.h"

#include <cstdint>
#include <optional>
#include <vector>

// Typesetting the line into a tightly cropped picture: the ink of all its units (its
// characters, and what the font shapes together as one: text/units.h),
// set one after the other, and a white margin around it.
namespace typeset {

constexpr std::int64_t letterGap = 5; // from one unit's last ink column to the next one's first
constexpr std::int64_t cropMargin = 6;
// The picture of a line without ink: all white.
constexpr int blankPictureWidth = 26;
constexpr int blankPictureHeight = 66;

// Between the line boxes of a text of several lines.
constexpr std::int64_t lineGap = 8;

enum class Align { left, center, right };

// How a text is set. The window's picture is the default: one line at the window's em.
// Above that em the margin, the white columns between glyphs, the gap between lines and
// the blank picture grow in proportion; below it they keep their pixels.
struct Setting {
    double em = glyphEmPixels; // at the standard dpi: the glyphs grow with the display's too

    Align align = Align::left;
    // The picture's greatest width in pixels, its lines broken into rows to fit it
    // (typeset/wrap.h); 0 for none: each line one row, however long.
    std::int64_t width = 0;
};

// Pixels at the window's em, as the setting's em makes them.
std::int64_t scaledSpacing(std::int64_t pixels, double em);

// Where each glyph stands: the picture position of the point it is drawn at.
struct PlacedGlyph {
    std::int64_t x, y;
    const GlyphInk* ink;
    const text::GlyphText* characters;
};

struct PageLayout {
    std::vector<PlacedGlyph> glyphs; // in text order, lines from the top
    std::int64_t width = 0, height = 0;
};

// The layout of the measured lines: each set as the window sets its one line, the lines
// one under the other with the same pitch (one line box, from the highest ink of all to
// the lowest), aligned within the widest; the whole cut to its ink plus the margin, as
// one line is. Empty lines between others keep their room, those above and below the
// ink leave no trace.
PageLayout layOut(const std::vector<LineMeasure>& lines, const Setting& setting);

// The layout's picture, black on white, a row at a time, put together from its inks'
// pixels (the same pixels drawLayout gives), for an encoder that takes its rows as it
// goes: the whole picture need never be in memory. It reads the layout, which must outlive it.
class RowComposer {
public:
    explicit RowComposer(const PageLayout& layout);
    // False when an ink has no pixels or the size is no picture's.
    bool ok() const { return ok_; }
    int width() const { return static_cast<int>(layout_.width); }
    int height() const { return static_cast<int>(layout_.height); }
    // Row y (0 <= y < height) as 3 x width bytes, black on white. Safe from several
    // threads at once.
    void row(int y, std::uint8_t* into) const { row(y, 0, width(), into); }
    // Pixels first to first + count - 1 of row y.
    void row(int y, int first, int count, std::uint8_t* into) const;

private:
    const PageLayout& layout_;
    // For each row, from rowStart_[y] to rowStart_[y + 1] in rowGlyphs_, the glyphs
    // whose ink crosses it.
    std::vector<std::uint32_t> rowStart_;
    std::vector<std::uint32_t> rowGlyphs_;
    bool ok_ = false;
};

// The PNG of the layout's picture in these colours (black on white by default), each row
// put together as it is deflated: the whole picture is never in memory. The same bytes
// as encoding drawLayout's picture. Empty when it can't be made.
std::vector<std::uint8_t> layoutPng(const PageLayout& layout, const Colours& colours = {});
// The same, or why there is none: wider or taller than an image can be
// (base::maximumImageWidth, base::maximumImageHeight), or short of memory; the detail is
// the size the picture has.
base::Result<std::vector<std::uint8_t>> picturePng(const PageLayout& layout, const Colours& colours = {});

// A text measured line by line and laid out. The layout's glyphs point into the
// measures' inks, whose storage moves with them.
struct SetText {
    std::vector<LineMeasure> measures;
    PageLayout layout;
};
// The failure for the first unit of the lines longer than text::longestUnit characters
// (badText, the detail saying which and the bound), if any.
std::optional<base::Failure> unitBeyondBound(const std::vector<text::GlyphText>& lines);
// Short of memory, the measuring fails; a unit beyond the bound is refused.
base::Result<SetText> setLines(const std::vector<text::GlyphText>& lines, const Setting& setting,
                               const typeset::GlyphFont& font, InkCache& inks);
// Whether an image can be that wide and that tall.
bool fitsAnImage(std::int64_t width, std::int64_t height);

} // namespace typeset
