#include "typeset/typeset.h"

#include "base/limits.h"
#include "encode/picture.h"
#include "text/units.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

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
        const std::int64_t shift = setting.align == Align::left ? 0 : setting.align == Align::center ? room / 2 : room;
        for (std::size_t g = line.firstGlyph; g < line.endGlyph; ++g) {
            layout.glyphs[g].x += margin + shift - line.left;
            layout.glyphs[g].y += margin - inked.front().row * pitch;
        }
    }
    layout.width = inkWidth + 2 * margin;
    layout.height = (inked.back().row - inked.front().row) * pitch + lineHeight + 2 * margin;
    return layout;
}

RowComposer::RowComposer(const PageLayout& layout)
    : layout_(layout)
{
    if (layout.width > INT_MAX || layout.height > INT_MAX || layout.width < 1 || layout.height < 1)
        return;
    for (const PlacedGlyph& p : layout.glyphs)
        if (!p.ink->pixels || p.x + p.ink->left < 0 || p.x + p.ink->right >= layout.width || p.y + p.ink->top < 0 ||
            p.y + p.ink->bottom >= layout.height)
            return;
    // For each row, the glyphs whose ink box crosses it, in text order.
    const auto height = static_cast<std::size_t>(layout.height);
    rowStart_.assign(height + 1, 0);
    for (const PlacedGlyph& p : layout.glyphs)
        for (std::int64_t y = p.y + p.ink->top; y <= p.y + p.ink->bottom; ++y)
            ++rowStart_[static_cast<std::size_t>(y) + 1];
    for (std::size_t y = 0; y < height; ++y)
        rowStart_[y + 1] += rowStart_[y];
    rowGlyphs_.resize(rowStart_[height]);
    std::vector<std::uint32_t> filled(rowStart_.begin(), rowStart_.end() - 1);
    for (std::size_t g = 0; g < layout.glyphs.size(); ++g) {
        const PlacedGlyph& p = layout.glyphs[g];
        for (std::int64_t y = p.y + p.ink->top; y <= p.y + p.ink->bottom; ++y)
            rowGlyphs_[filled[static_cast<std::size_t>(y)]++] = static_cast<std::uint32_t>(g);
    }
    ok_ = true;
}

// White, with each unit's own pixels put in: consecutive units' ink lies a gap of
// columns apart, so no two boxes meet, and this is exactly what drawing the line on a
// white canvas and cutting the picture out of it gives. A row's glyphs are those of one
// line, in text order, so from left to right.
void RowComposer::row(int y, int first, int count, std::uint8_t* into) const
{
    std::memset(into, 0xFF, 3 * static_cast<std::size_t>(count));
    const auto at = static_cast<std::size_t>(y);
    const std::uint32_t* const begin = rowGlyphs_.data() + rowStart_[at];
    const std::uint32_t* const end = rowGlyphs_.data() + rowStart_[at + 1];
    const auto right = [&](std::uint32_t g) { return layout_.glyphs[g].x + layout_.glyphs[g].ink->right; };
    const std::int64_t last = std::int64_t{first} + count - 1;
    for (const std::uint32_t* g = std::partition_point(begin, end, [&](std::uint32_t i) { return right(i) < first; });
         g != end; ++g) {
        const PlacedGlyph& p = layout_.glyphs[*g];
        const GlyphInk& ink = *p.ink;
        const std::int64_t from = std::max<std::int64_t>(p.x + ink.left, first), to = std::min(p.x + ink.right, last);
        if (from > last)
            break;
        const auto rowBytes = static_cast<std::size_t>(3 * ink.width());
        std::memcpy(into + 3 * static_cast<std::size_t>(from - first),
                    ink.pixels->data() + rowBytes * static_cast<std::size_t>(y - p.y - ink.top) +
                        3 * static_cast<std::size_t>(from - p.x - ink.left),
                    3 * static_cast<std::size_t>(to - from + 1));
    }
}

std::vector<std::uint8_t> layoutPng(const PageLayout& layout, const Colours& colours)
{
    const RowComposer composer(layout);
    if (!composer.ok())
        return {};
    const int width = composer.width();
    const encode::RowMaker blackOnWhite = [&](int y, int first, int count, std::uint8_t* into) {
        composer.row(y, first, count, into);
        return true;
    };
    const encode::RowMaker painted = [&](int y, int first, int count, std::uint8_t* into) {
        thread_local std::vector<std::uint8_t> piece;
        piece.resize(3 * static_cast<std::size_t>(count));
        composer.row(y, first, count, piece.data());
        paintRow(piece.data(), count, colours, into);
        return true;
    };
    return encode::encodePng({nullptr, 0, width, composer.height(), colours.channels(),
                              colours.isBlackOnWhite() ? &blackOnWhite : &painted});
}

base::Result<std::vector<std::uint8_t>> picturePng(const PageLayout& layout, const Colours& colours)
{
    const std::string size = base::sizeDetail(layout.width, layout.height);
    if (layout.width > base::maximumImageWidth)
        return base::Failure{base::Fault::tooWide, size};
    if (layout.height > base::maximumImageHeight)
        return base::Failure{base::Fault::tooTall, size};
    std::vector<std::uint8_t> png = layoutPng(layout, colours);
    if (png.empty())
        return base::Failure{base::Fault::noMemory, size};
    return png;
}

std::optional<base::Failure> unitBeyondBound(const std::vector<text::GlyphText>& lines)
{
    for (std::size_t line = 0; line < lines.size(); ++line)
        for (const text::Unit& unit : text::typesetUnits(lines[line])) {
            // A unit has at least as many code units as characters: most are far shorter.
            if (unit.length <= static_cast<std::size_t>(text::longestUnit))
                continue;
            const std::int64_t characters = text::charCount(lines[line].substr(unit.offset, unit.length));
            if (characters <= text::longestUnit)
                continue;
            const std::string where = lines.size() > 1 ? " on line " + std::to_string(line + 1) : "";
            return base::Failure{base::Fault::badText, "a name, cartouche or chain of joined glyphs of " +
                                                           std::to_string(characters) + " characters" + where +
                                                           ": at most " + std::to_string(text::longestUnit) +
                                                           " are set as one"};
        }
    return std::nullopt;
}

bool fitsAnImage(std::int64_t width, std::int64_t height)
{
    return width <= base::maximumImageWidth && height <= base::maximumImageHeight;
}

} // namespace typeset
