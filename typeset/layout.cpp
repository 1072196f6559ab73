#include "typeset/typeset.h"

#include "gui/gui.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

// Laying out measured lines and putting the picture together from the inks' pixels: no
// drawing, so no drawing library.
namespace typeset {

namespace {

// A line of the layout that has ink: its glyphs in the layout and its ink columns.
struct InkedLine {
    std::size_t firstGlyph, endGlyph;
    std::int64_t left, right;
    std::int64_t row;
};

} // namespace

std::int64_t scaledSpacing(std::int64_t pixels, double em)
{
    return em <= glyphEmPixels ? pixels : std::llround(static_cast<double>(pixels) * em / glyphEmPixels);
}

// Each unit is drawn where drawing them one after the other puts them: the next one's
// first ink column a gap after this one's last, a blank taking its width.
// Leading and trailing blanks leave no trace: the picture is cut to the ink.
PageLayout layOut(const std::vector<LineMeasure>& lines, const Setting& setting)
{
    const std::int64_t gap = scaledSpacing(letterGap - 1, setting.em) + 1; // the white columns scale
    const std::int64_t margin = scaledSpacing(cropMargin, setting.em);
    // One line box for all: from the highest ink of any line to the lowest.
    std::optional<std::int64_t> boxTop, boxBottom;
    for (const LineMeasure& m : lines)
        for (std::size_t k = 0; k < m.size(); ++k)
            if (!m.ink(k).blank) {
                boxTop = std::min(boxTop.value_or(m.lineTop), m.lineTop);
                boxBottom = std::max(boxBottom.value_or(m.lineBottom), m.lineBottom);
                break;
            }
    const std::int64_t lineTop = boxTop.value_or(0);
    const std::int64_t lineHeight = boxBottom.value_or(0) - lineTop + 1;
    const std::int64_t pitch = lineHeight + scaledSpacing(lineGap, setting.em);
    PageLayout layout;
    std::vector<InkedLine> inked;
    for (std::size_t row = 0; row < lines.size(); ++row) {
        const LineMeasure& m = lines[row];
        std::int64_t cursor = m.size() > 0 ? -m.inkLeft(0) : 0;
        std::optional<std::int64_t> left, right;
        const std::size_t firstGlyph = layout.glyphs.size();
        for (std::size_t k = 0; k < m.size(); ++k) {
            const GlyphInk& ink = m.ink(k);
            if (!ink.blank) {
                left = std::min(left.value_or(cursor + ink.left), cursor + ink.left);
                right = std::max(right.value_or(cursor + ink.right), cursor + ink.right);
                layout.glyphs.push_back({cursor, static_cast<std::int64_t>(row) * pitch - lineTop, &ink, &m.text(k)});
            }
            if (k + 1 < m.size())
                cursor += m.inkRight(k) + gap - m.inkLeft(k + 1);
        }
        if (left)
            inked.push_back({firstGlyph, layout.glyphs.size(), *left, *right, static_cast<std::int64_t>(row)});
    }
    if (inked.empty()) {
        layout.width = scaledSpacing(blankPictureWidth, setting.em);
        layout.height = scaledSpacing(blankPictureHeight, setting.em);
        return layout;
    }
    std::int64_t inkWidth = 0;
    for (const InkedLine& line : inked)
        inkWidth = std::max(inkWidth, line.right - line.left + 1);
    for (const InkedLine& line : inked) {
        const std::int64_t room = inkWidth - (line.right - line.left + 1);
        const std::int64_t shift = setting.align == Align::left     ? 0
                                   : setting.align == Align::center ? room / 2
                                                                    : room;
        for (std::size_t g = line.firstGlyph; g < line.endGlyph; ++g) {
            layout.glyphs[g].x += margin + shift - line.left;
            layout.glyphs[g].y += margin - inked.front().row * pitch;
        }
    }
    layout.width = inkWidth + 2 * margin;
    layout.height = (inked.back().row - inked.front().row) * pitch + lineHeight + 2 * margin;
    return layout;
}

std::optional<PictureRows> composeRows(const PageLayout& layout)
{
    if (layout.width > INT_MAX || layout.height > INT_MAX || layout.width < 1 || layout.height < 1)
        return std::nullopt;
    for (const PlacedGlyph& p : layout.glyphs)
        if (!p.ink->pixels)
            return std::nullopt;
    std::optional<PictureRows> rows;
    try {
        rows = PictureRows{static_cast<int>(layout.width), static_cast<int>(layout.height), {}};
        // White, with each unit's own pixels put in: consecutive units' ink lies a gap of
        // columns apart, so no two boxes meet, and this is exactly what drawing the line
        // on a white canvas and cutting the picture out of it gives.
        rows->rgb.assign(3 * static_cast<std::size_t>(layout.width) * static_cast<std::size_t>(layout.height), 0xFF);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    const std::size_t stride = 3 * static_cast<std::size_t>(layout.width);
    for (const PlacedGlyph& p : layout.glyphs) {
        const GlyphInk& ink = *p.ink;
        const auto rowBytes = static_cast<std::size_t>(3 * ink.width());
        const std::uint8_t* from = ink.pixels->data();
        std::uint8_t* into = rows->rgb.data() + stride * static_cast<std::size_t>(p.y + ink.top) +
                             3 * static_cast<std::size_t>(p.x + ink.left);
        for (std::int64_t y = 0; y < ink.height(); ++y, from += rowBytes, into += stride)
            std::memcpy(into, from, rowBytes);
    }
    return rows;
}

bool fitsAnImage(std::int64_t width, std::int64_t height)
{
    return width <= gui::maximumImageWidth && height <= gui::maximumImageHeight;
}

} // namespace typeset
