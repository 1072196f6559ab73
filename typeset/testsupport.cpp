/*
 * Draws text into an image slot in two stages: setLines measures the lines and lays them out, then
 * drawLayout paints the slot white and copies each glyph's stored pixels onto it. The slot is
 * emptied before the work and again after a failed step, so it never keeps an old or partial
 * picture. pictureSize runs the first stage alone.
 */
#include "typeset/testsupport.h"

#include "gui/gui.h"

namespace typeset {

namespace {

const std::uint32_t white = gui::packRgb(255, 255, 255);

} // namespace

std::optional<Picture> typesetLine(const text::GlyphText& line, int imageSlot, const typeset::GlyphFont& font,
                                   InkCache& inks)
{
    return typesetLines({line}, imageSlot, Setting{}, font, inks);
}

std::optional<Picture> typesetLines(const std::vector<text::GlyphText>& lines, int imageSlot, const Setting& setting,
                                    const typeset::GlyphFont& font, InkCache& inks)
{
    // Emptied here as well as in drawLayout, which is not reached when the setting fails.
    gui::dropImage(imageSlot);
    const base::Result<SetText> set = setLines(lines, setting, font, inks);
    // The layout points into the inks that set holds, so set has to live until the drawing is
    // done.
    return set ? drawLayout(set->layout, imageSlot) : std::nullopt;
}

std::optional<Picture> drawLayout(const PageLayout& layout, int imageSlot)
{
    gui::dropImage(imageSlot);
    // The sizes are 64-bit; they are checked before being narrowed to int below.
    if (!fitsAnImage(layout.width, layout.height))
        return std::nullopt;
    const Picture picture{imageSlot, static_cast<int>(layout.width), static_cast<int>(layout.height)};

    // As RowComposer puts it together: white, with each unit's own pixels put in.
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
        // The ink's offsets count from the drawing point: a glyph at x 10 with left -2 starts in
        // column 8. The first failure ends the loop through whole.
        whole = ink.pixels &&
                gui::putPixels(imageSlot, static_cast<int>(p->x + ink.left), static_cast<int>(p->y + ink.top),
                               static_cast<int>(ink.width()), static_cast<int>(ink.height()), ink.pixels->data());
    }
    // Half a picture is no picture.
    if (!whole) {
        gui::dropImage(imageSlot);
        return std::nullopt;
    }
    return picture;
}

std::optional<PictureSize> pictureSize(const std::vector<text::GlyphText>& lines, const Setting& setting,
                                       const typeset::GlyphFont& font, InkCache& inks)
{
    // No slot is touched, and a size too large for an image is still reported.
    const base::Result<SetText> set = setLines(lines, setting, font, inks);
    if (!set)
        return std::nullopt;
    return PictureSize{set->layout.width, set->layout.height};
}

} // namespace typeset
