#include "typeset/measure.h"

#include "gui/gui.h"

#include <cmath>
#include <map>

namespace typeset {

namespace {

constexpr int probeSide = 10;
constexpr std::int64_t advancePadding = 6;
const std::uint32_t white = gui::packRgb(255, 255, 255);
const std::uint32_t opaqueBlack = gui::packRgba(0, 0, 0, 255);

struct InkBox {
    bool blank = true;
    std::int64_t left = 0, right = 0, top = 0, bottom = 0; // offsets from the origin
};

std::int64_t referenceHeight()
{
    const int probe = gui::makeImage(gui::freshId, probeSide, probeSide);
    if (probe == 0)
        return minimumReferenceHeight;
    std::int64_t height = 0;
    if (gui::beginRaster(probe)) {
        gui::useRasterFont(gui::fontHandle(glyphFontSlot));
        height = std::llround(gui::textLineHeight(u"Hg"));
        gui::endRaster();
    }
    gui::dropImage(probe);
    return std::max<std::int64_t>(height, minimumReferenceHeight);
}

// Draws the character alone at the scratch image's centre and finds its ink: the
// smallest and largest ink column and row, as the four edge scans would.
InkBox inkOf(int scratch, std::int64_t side, std::int64_t origin, const text::GlyphText& ch)
{
    InkBox box;
    if (!gui::beginRaster(scratch))
        return box;
    gui::fillRect(0, 0, static_cast<int>(side), static_cast<int>(side), white);
    gui::endRaster();
    if (gui::beginVector(scratch)) {
        gui::setVectorFont(gui::fontHandle(glyphFontSlot), glyphEmPixels);
        gui::setInkColour(opaqueBlack);
        gui::moveTextCursor(static_cast<float>(origin), static_cast<float>(origin));
        gui::drawTextAtCursor(ch);
        gui::endVector();
    }
    std::int64_t left = -1, right = -1, top = -1, bottom = -1;
    for (std::int64_t y = 0; y < side; ++y) {
        const std::uint8_t* row = gui::imageRow(scratch, static_cast<int>(y));
        for (std::int64_t x = 0; x < side; ++x) {
            if (!isInk(row + 3 * x))
                continue;
            if (left == -1 || x < left)
                left = x;
            if (x > right)
                right = x;
            if (top == -1)
                top = y;
            bottom = y;
        }
    }
    if (left == -1)
        return box;
    return {false, left - origin, right - origin, top - origin, bottom - origin};
}

std::int64_t blankWidth(int scratch, std::int64_t height, const text::GlyphText& ch)
{
    std::int64_t width = 0;
    if (gui::beginRaster(scratch)) {
        gui::useRasterFont(gui::fontHandle(glyphFontSlot));
        width = std::llround(gui::textAdvance(ch));
        gui::endRaster();
    }
    return width >= 1 ? width : height / 2;
}

} // namespace

GlyphMetrics& glyphMetrics()
{
    static GlyphMetrics metrics;
    return metrics;
}

void resetMetrics() { glyphMetrics() = GlyphMetrics{}; }

std::int64_t measureGlyphs(const text::GlyphText& text)
{
    GlyphMetrics& m = glyphMetrics();
    const std::int64_t n = text::charCount(text);
    m.inkLeft.resize(static_cast<std::size_t>(n + 1), 0);
    m.inkRight.resize(static_cast<std::size_t>(n + 1), 0);
    m.lineTop = noInkYet;
    m.lineBottom = -noInkYet;

    const std::int64_t height = referenceHeight();
    const std::int64_t side = 10 * height;
    const std::int64_t origin = side / 2;
    std::int64_t total = 0;
    if (const int scratch = gui::makeImage(gui::freshId, static_cast<int>(side), static_cast<int>(side))) {
        // A line holds few distinct characters: each is drawn and scanned once.
        std::map<text::GlyphText, InkBox> seen;
        text::forEachChar(text, [&](std::int64_t k, std::size_t offset, std::size_t length) {
            const text::GlyphText ch = text.substr(offset, length);
            auto found = seen.find(ch);
            if (found == seen.end()) {
                InkBox box = inkOf(scratch, side, origin, ch);
                if (box.blank)
                    box.right = blankWidth(scratch, height, ch);
                found = seen.emplace(ch, box).first;
            }
            const InkBox& box = found->second;
            const auto at = static_cast<std::size_t>(k);
            m.inkLeft[at] = box.blank ? 0 : box.left;
            m.inkRight[at] = box.right;
            if (!box.blank) {
                m.lineTop = std::min(m.lineTop, box.top);
                m.lineBottom = std::max(m.lineBottom, box.bottom);
            }
            total += m.inkRight[at] - m.inkLeft[at] + advancePadding;
        });
        gui::dropImage(scratch);
    }
    if (m.lineTop == noInkYet) {
        m.lineTop = -(height / 2);
        m.lineBottom = height / 2;
    }
    return total;
}

} // namespace typeset
