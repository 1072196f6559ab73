#include "typeset/render.h"

#include "gui/gui.h"
#include "typeset/measure.h"

#include <algorithm>
#include <cstdint>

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
const std::uint32_t opaqueBlack = gui::packRgba(0, 0, 0, 255);

void clearSlots(int previewId)
{
    // The preview shows image slot 0, so it goes first.
    if (gui::controlExists(previewId))
        gui::removeControl(previewId);
    if (gui::imageExists(lineImageSlot))
        gui::dropImage(lineImageSlot);
    if (gui::imageExists(cropSlot))
        gui::dropImage(cropSlot);
}

void drawLine(const text::GlyphText& line, std::int64_t n, RenderState& s)
{
    if (!gui::beginVector(lineImageSlot))
        return;
    gui::setVectorFont(gui::fontHandle(glyphFontSlot), glyphEmPixels);
    gui::setInkColour(opaqueBlack);
    const GlyphMetrics& m = glyphMetrics();
    if (n >= 1) {
        s.cursorX = s.originX - m.inkLeft[1];
        text::forEachChar(line, [&](std::int64_t k, std::size_t offset, std::size_t length) {
            gui::moveTextCursor(static_cast<float>(s.cursorX), static_cast<float>(s.originY));
            gui::drawTextAtCursor(std::u16string_view(line).substr(offset, length));
            if (k < n) {
                const auto at = static_cast<std::size_t>(k);
                s.cursorX = s.cursorX + m.inkRight[at] + letterGap - m.inkLeft[at + 1];
            }
        });
    }
    gui::endVector();
}

void findInk(RenderState& s)
{
    s.inkMinX = s.inkMaxX = s.inkMinY = s.inkMaxY = -1;
    for (std::int64_t y = 0; y < s.canvasHeight; ++y) {
        const std::uint8_t* row = gui::imageRow(lineImageSlot, static_cast<int>(y));
        if (!row)
            return;
        if (rowIsWhite(row, s.canvasWidth))
            continue;
        const std::int64_t first = firstInkInRow(row, s.canvasWidth);
        const std::int64_t last = lastInkInRow(row, s.canvasWidth);
        if (s.inkMinX == -1 || first < s.inkMinX)
            s.inkMinX = first;
        s.inkMaxX = std::max(s.inkMaxX, last);
        if (s.inkMinY == -1)
            s.inkMinY = y;
        s.inkMaxY = y;
    }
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

    // A canvas the image layer can't make (a line too long for it) gives no picture.
    if (s.canvasWidth > INT32_MAX || s.canvasHeight > INT32_MAX ||
        !gui::makeImage(lineImageSlot, static_cast<int>(s.canvasWidth), static_cast<int>(s.canvasHeight))) {
        s.canvasWidth = s.canvasHeight = 0;
        return false;
    }
    if (gui::beginRaster(lineImageSlot)) {
        gui::fillRect(0, 0, static_cast<int>(s.canvasWidth), static_cast<int>(s.canvasHeight), white);
        gui::endRaster();
    }
    drawLine(line, n, s);
    findInk(s);
    chooseCrop(s);

    const int cut = gui::cutImage(lineImageSlot, cropSlot, static_cast<int>(s.cropX), static_cast<int>(s.cropY),
                                  static_cast<int>(s.cropWidth), static_cast<int>(s.cropHeight));
    gui::dropImage(lineImageSlot);
    if (cut)
        gui::duplicateImage(cropSlot, lineImageSlot);
    gui::dropImage(cropSlot);
    s.canvasWidth = s.cropWidth;
    s.canvasHeight = s.cropHeight;
    return gui::imageExists(lineImageSlot);
}

void renderLine(const text::GlyphText& line, int previewId)
{
    gui::emptyClipboard();
    typesetLine(line, previewId);
    outputLineImage(previewId);
}

} // namespace typeset
