#include "typeset/typeset.h"

#include "gui/gui.h"
#include "text/units.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

namespace typeset {

namespace {

const std::uint32_t white = gui::packRgb(255, 255, 255);

// Where a character's ink goes in the picture.
struct Placed {
    std::int64_t x, y;
    const GlyphInk* ink;
};

struct Layout {
    std::vector<Placed> glyphs; // the units with ink, in line order
    std::int64_t width = 0, height = 0;
};

// Each unit is drawn where drawing them one after the other puts them: the next one's
// first ink column letterGap after this one's last, a blank taking its width.
// Leading and trailing blanks leave no trace: the picture is cut to the ink.
Layout layOut(const LineMeasure& m)
{
    Layout layout;
    std::int64_t cursor = m.size() > 0 ? -m.inkLeft(0) : 0;
    std::optional<std::int64_t> left, right;
    for (std::size_t k = 0; k < m.size(); ++k) {
        const GlyphInk& ink = m.ink(k);
        if (!ink.blank) {
            left = std::min(left.value_or(cursor + ink.left), cursor + ink.left);
            right = std::max(right.value_or(cursor + ink.right), cursor + ink.right);
            layout.glyphs.push_back({cursor + ink.left, ink.top - m.lineTop, &ink});
        }
        if (k + 1 < m.size())
            cursor += m.inkRight(k) + letterGap - m.inkLeft(k + 1);
    }
    if (!left) {
        layout.width = blankPictureWidth;
        layout.height = blankPictureHeight;
        return layout;
    }
    for (Placed& p : layout.glyphs) {
        p.x += cropMargin - *left;
        p.y += cropMargin;
    }
    layout.width = *right - *left + 1 + 2 * cropMargin;
    layout.height = m.lineBottom - m.lineTop + 1 + 2 * cropMargin;
    return layout;
}

} // namespace

std::optional<Picture> typesetLine(const text::GlyphText& line, int imageSlot)
{
    gui::dropImage(imageSlot);
    const LineMeasure m = measureGlyphs(line);
    if (m.size() != text::typesetUnits(line).size())
        return std::nullopt;
    const Layout layout = layOut(m);
    if (layout.width > INT_MAX || layout.height > INT_MAX)
        return std::nullopt;
    const Picture picture{imageSlot, static_cast<int>(layout.width), static_cast<int>(layout.height)};

    // Consecutive units' ink lies letterGap columns apart, so no two boxes meet: the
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
                                                  static_cast<int>(p->x), static_cast<int>(p->y));
    }
    // Half a picture is no picture.
    if (!whole) {
        gui::dropImage(imageSlot);
        return std::nullopt;
    }
    return picture;
}

std::optional<PictureSize> pictureSize(const text::GlyphText& line)
{
    const LineMeasure m = measureGlyphs(line);
    if (m.size() != static_cast<std::size_t>(text::charCount(line)))
        return std::nullopt;
    const Layout layout = layOut(m);
    return PictureSize{layout.width, layout.height};
}

} // namespace typeset
