#include "typeset/typeset.h"

#include <new>

#include "gui/gui.h"
#include "text/units.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

namespace typeset {

namespace {

const std::uint32_t white = gui::packRgb(255, 255, 255);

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

std::optional<Picture> typesetLine(const text::GlyphText& line, int imageSlot)
{
    return typesetLines({line}, imageSlot, Setting{});
}

std::optional<SetText> setLines(const std::vector<text::GlyphText>& lines, const Setting& setting)
{
    // Each line is measured alone: the font's layout shapes no unit across a line's end.
    std::optional<SetText> set{std::in_place};
    for (const text::GlyphText& line : lines) {
        set->measures.push_back(measureGlyphs(line, setting.em));
        if (set->measures.back().size() != text::typesetUnits(line).size())
            return std::nullopt;
    }
    set->layout = layOut(set->measures, setting);
    return set;
}

std::optional<Picture> typesetLines(const std::vector<text::GlyphText>& lines, int imageSlot, const Setting& setting)
{
    gui::dropImage(imageSlot);
    const std::optional<SetText> set = setLines(lines, setting);
    return set ? drawLayout(set->layout, imageSlot) : std::nullopt;
}

std::optional<Picture> drawLayout(const PageLayout& layout, int imageSlot)
{
    gui::dropImage(imageSlot);
    if (layout.width > gui::maximumImageWidth || layout.height > gui::maximumImageHeight)
        return std::nullopt;
    const Picture picture{imageSlot, static_cast<int>(layout.width), static_cast<int>(layout.height)};

    // Consecutive characters' ink lies a gap of columns apart, so no two boxes meet: the
    // picture is white with each character's own pixels put in, exactly what drawing the
    // line on a white canvas and cutting the picture out of it gives.
    static_assert(letterGap >= 1, "ink boxes that touch would need blending, not copying");
    if (!gui::makeImage(imageSlot, picture.width, picture.height))
        return std::nullopt;
    bool whole = gui::beginRaster(imageSlot);
    if (whole) {
        gui::fillRect(0, 0, picture.width, picture.height, white);
        gui::endRaster();
    }
    for (auto p = layout.glyphs.begin(); whole && p != layout.glyphs.end(); ++p) {
        const GlyphInk& ink = *p->ink;
        whole = ink.image != 0 && gui::copyPixels(ink.image, 0, 0, static_cast<int>(ink.right - ink.left + 1),
                                                  static_cast<int>(ink.bottom - ink.top + 1), imageSlot,
                                                  static_cast<int>(p->x + ink.left), static_cast<int>(p->y + ink.top));
    }
    // Half a picture is no picture.
    if (!whole) {
        gui::dropImage(imageSlot);
        return std::nullopt;
    }
    return picture;
}

std::optional<PictureSize> pictureSize(const std::vector<text::GlyphText>& lines, const Setting& setting)
{
    const std::optional<SetText> set = setLines(lines, setting);
    if (!set)
        return std::nullopt;
    return PictureSize{set->layout.width, set->layout.height};
}

NoPicture whyNoPicture(const std::vector<text::GlyphText>& lines, const Setting& setting)
{
    std::optional<PictureSize> size;
    try {
        size = pictureSize(lines, setting);
    } catch (const std::bad_alloc&) {
    }
    if (size && size->width > gui::maximumImageWidth)
        return {NoPicture::tooWide, size};
    if (size && size->height > gui::maximumImageHeight)
        return {NoPicture::tooTall, size};
    return {NoPicture::noMemory, size};
}

} // namespace typeset
