#include "typeset/render.h"

#include "gui/gui.h"
#include "typeset/measure.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace typeset {

namespace {

constexpr std::int64_t firstInkColumn = 150;
constexpr std::int64_t highestInkRow = 30;
constexpr std::int64_t minimumCanvasWidth = 320;
constexpr std::int64_t minimumCanvasHeight = 40;
constexpr std::int64_t verticalRoom = 61;  // 30 white rows above and below the ink
constexpr std::int64_t horizontalRoom = 320;
// The ink box taken when nothing was drawn: the cropped picture is then a white 26 x 66.
constexpr std::int64_t blankInkWidth = 20;
constexpr std::int64_t blankInkHeight = 60;
const std::uint32_t white = gui::packRgb(255, 255, 255);

void clearSlots(int previewId)
{
    // The preview shows image slot 0, so it goes first.
    if (gui::controlExists(previewId))
        gui::removeControl(previewId);
    if (gui::imageExists(lineImageSlot))
        gui::dropImage(lineImageSlot);
}

// Where each character goes, as drawing them one after the other from the origin puts
// them, and the box of all their ink.
struct Placed {
    std::int64_t x, y;
    const GlyphInk* ink;
};

std::vector<Placed> placeLine(std::int64_t n, RenderState& s)
{
    const GlyphMetrics& m = glyphMetrics();
    const std::vector<GlyphInk>& inks = measuredInks();
    const std::vector<std::uint32_t>& inkOf = inkOfPosition();
    std::vector<Placed> placed;
    s.inkMinX = s.inkMaxX = s.inkMinY = s.inkMaxY = -1;
    if (n < 1)
        return placed;
    s.cursorX = s.originX - m.inkLeft[1];
    for (std::int64_t k = 1; k <= n; ++k) {
        const auto at = static_cast<std::size_t>(k);
        const GlyphInk& ink = inks[inkOf[at]];
        if (!ink.blank) {
            const std::int64_t left = s.cursorX + ink.left, right = s.cursorX + ink.right;
            s.inkMinX = s.inkMinX == -1 ? left : std::min(s.inkMinX, left);
            s.inkMaxX = std::max(s.inkMaxX, right);
            placed.push_back({left, s.originY + ink.top, &ink});
        }
        if (k < n)
            s.cursorX = s.cursorX + m.inkRight[at] + letterGap - m.inkLeft[at + 1];
    }
    if (s.inkMinX != -1) {
        s.inkMinY = s.originY + m.lineTop;
        s.inkMaxY = s.originY + m.lineBottom;
    }
    return placed;
}

void chooseCrop(RenderState& s)
{
    if (s.inkMinX == -1) {
        s.inkMinX = 0;
        s.inkMaxX = blankInkWidth - 1;
        s.inkMinY = 0;
        s.inkMaxY = blankInkHeight - 1;
    }
    s.cropX = std::max<std::int64_t>(s.inkMinX - cropMargin, 0);
    s.cropY = std::max<std::int64_t>(s.inkMinY - cropMargin, 0);
    s.cropWidth = s.inkMaxX + cropMargin + 1 > s.canvasWidth ? s.canvasWidth - s.cropX
                                                             : s.inkMaxX - s.cropX + cropMargin + 1;
    s.cropHeight = s.inkMaxY + cropMargin + 1 > s.canvasHeight ? s.canvasHeight - s.cropY
                                                               : s.inkMaxY - s.cropY + cropMargin + 1;
}

} // namespace

RenderState& renderState()
{
    static RenderState state;
    return state;
}

bool typesetLine(const text::GlyphText& line, int previewId)
{
    RenderState& s = renderState();
    const std::int64_t n = text::charCount(line);
    const std::int64_t total = measureGlyphs(line);
    const GlyphMetrics& m = glyphMetrics();
    s.originX = firstInkColumn;
    s.originY = highestInkRow - m.lineTop;
    s.canvasWidth = std::max(total + horizontalRoom, minimumCanvasWidth);
    s.canvasHeight = std::max(m.lineBottom - m.lineTop + verticalRoom, minimumCanvasHeight);
    clearSlots(previewId);
    const std::vector<Placed> placed = placeLine(n, s);
    chooseCrop(s);

    // Consecutive characters' ink lies letterGap columns apart, so no two boxes meet: the
    // picture is white with each character's own pixels put in, exactly what drawing the
    // line on a white canvas and cutting the crop out of it gives.
    static_assert(letterGap >= 1, "ink boxes that touch would need blending, not copying");
    const bool made = s.cropWidth <= INT32_MAX && s.cropHeight <= INT32_MAX &&
                      gui::makeImage(lineImageSlot, static_cast<int>(s.cropWidth), static_cast<int>(s.cropHeight));
    bool whole = made && gui::beginRaster(lineImageSlot);
    if (whole) {
        gui::fillRect(0, 0, static_cast<int>(s.cropWidth), static_cast<int>(s.cropHeight), white);
        gui::endRaster();
    }
    for (auto p = placed.begin(); whole && p != placed.end(); ++p) {
        const GlyphInk& ink = *p->ink;
        whole = ink.image != 0 &&
                gui::copyPixels(ink.image, 0, 0, static_cast<int>(ink.right - ink.left + 1),
                                static_cast<int>(ink.bottom - ink.top + 1), lineImageSlot,
                                static_cast<int>(p->x - s.cropX), static_cast<int>(p->y - s.cropY));
    }
    // Half a picture is no picture.
    if (made && !whole)
        gui::dropImage(lineImageSlot);
    s.canvasWidth = whole ? s.cropWidth : 0;
    s.canvasHeight = whole ? s.cropHeight : 0;
    return whole;
}

void renderLine(const text::GlyphText& line, int previewId)
{
    typesetLine(line, previewId);
    outputLineImage(previewId);
}

} // namespace typeset
