#include "typeset/measure.h"

#include "gui/gui.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

namespace typeset {

namespace {

constexpr int probeSide = 10;
constexpr std::int64_t advancePadding = 6;
const std::uint32_t white = gui::packRgb(255, 255, 255);
const std::uint32_t opaqueBlack = gui::packRgba(0, 0, 0, 255);

struct Measured {
    std::vector<GlyphInk> inks;
    std::vector<std::uint32_t> inkOf{0};
};

Measured& measured()
{
    static Measured all;
    return all;
}

void dropInkImages()
{
    for (const GlyphInk& ink : measured().inks)
        if (!ink.blank && ink.image != 0)
            gui::dropImage(ink.image);
    measured().inks.clear();
}

// The scratch image: white but for the ink of the character drawn last, so that making
// it white again only needs that ink's box.
struct Scratch {
    int id;
    std::int64_t side, origin;
    bool dirty = true; // white nowhere known
    GlyphInk lastInk;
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

void whiten(Scratch& scratch)
{
    if (!gui::beginRaster(scratch.id))
        return;
    if (scratch.dirty) {
        gui::fillRect(0, 0, static_cast<int>(scratch.side), static_cast<int>(scratch.side), white);
    } else if (!scratch.lastInk.blank) {
        const GlyphInk& ink = scratch.lastInk;
        gui::fillRect(static_cast<int>(scratch.origin + ink.left), static_cast<int>(scratch.origin + ink.top),
                      static_cast<int>(ink.right - ink.left + 1), static_cast<int>(ink.bottom - ink.top + 1), white);
    }
    gui::endRaster();
    scratch.dirty = false;
}

// The smallest and largest ink column and row within the box (inclusive), as scans
// from its four edges would find them; left is -1 when the box holds no ink.
struct Found {
    std::int64_t left = -1, right = -1, top = -1, bottom = -1;
};

Found scanForInk(const Scratch& scratch, std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1)
{
    Found f;
    const std::int64_t width = x1 - x0 + 1;
    for (std::int64_t y = y0; y <= y1; ++y) {
        const std::uint8_t* row = gui::imageRow(scratch.id, static_cast<int>(y));
        if (!row)
            continue;
        row += 3 * x0;
        if (rowIsWhite(row, width))
            continue;
        const std::int64_t first = x0 + firstInkInRow(row, width);
        if (f.left == -1 || first < f.left)
            f.left = first;
        f.right = std::max(f.right, x0 + lastInkInRow(row, width));
        if (f.top == -1)
            f.top = y;
        f.bottom = y;
    }
    return f;
}

// Draws the character alone at the scratch image's centre and finds its ink: the
// smallest and largest ink column and row, as scans from the four edges would. Only
// where the font says the glyph can reach is scanned, with a margin; ink at the margin's
// edge, or none, means the font's word is not to be trusted, and the whole square is
// scanned.
// The pixels of the box are kept: drawing the character anywhere else at whole-pixel
// coordinates makes the same pixels, so the line is put together from these copies.
GlyphInk drawAlone(Scratch& scratch, const text::GlyphText& ch)
{
    constexpr int margin = 2;
    whiten(scratch);
    GlyphInk box;
    int reach[4] = {0, 0, static_cast<int>(scratch.side) - 1, static_cast<int>(scratch.side) - 1};
    bool bounded = false;
    if (gui::beginVector(scratch.id)) {
        gui::setVectorFont(gui::fontHandle(glyphFontSlot), glyphEmPixels);
        gui::setInkColour(opaqueBlack);
        gui::moveTextCursor(static_cast<float>(scratch.origin), static_cast<float>(scratch.origin));
        bounded = gui::textInkBounds(ch, reach);
        gui::drawTextAtCursor(ch);
        gui::endVector();
    }
    const std::int64_t last = scratch.side - 1;
    const std::int64_t x0 = bounded ? std::clamp<std::int64_t>(reach[0] - margin, 0, last) : 0;
    const std::int64_t y0 = bounded ? std::clamp<std::int64_t>(reach[1] - margin, 0, last) : 0;
    const std::int64_t x1 = bounded ? std::clamp<std::int64_t>(reach[2] + margin, x0, last) : last;
    const std::int64_t y1 = bounded ? std::clamp<std::int64_t>(reach[3] + margin, y0, last) : last;
    Found f = scanForInk(scratch, x0, y0, x1, y1);
    const bool whole = x0 == 0 && y0 == 0 && x1 == last && y1 == last;
    // No ink at all is rare (the spaces): the whole square is looked at then too.
    if (!whole && (f.left == -1 || f.left == x0 || f.right == x1 || f.top == y0 || f.bottom == y1))
        f = scanForInk(scratch, 0, 0, last, last);
    if (f.left != -1) {
        const int image = gui::cutImage(scratch.id, gui::freshId, static_cast<int>(f.left), static_cast<int>(f.top),
                                        static_cast<int>(f.right - f.left + 1), static_cast<int>(f.bottom - f.top + 1));
        box = {false, f.left - scratch.origin, f.right - scratch.origin, f.top - scratch.origin,
               f.bottom - scratch.origin, image};
    }
    scratch.lastInk = box;
    return box;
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

std::int64_t firstInkInRow(const std::uint8_t* row, std::int64_t width)
{
    const std::int64_t bytes = 3 * width;
    std::int64_t i = 0;
    // Eight bytes at a time through the white.
    for (std::uint64_t word; i + 8 <= bytes; i += 8) {
        std::memcpy(&word, row + i, 8);
        if (word != ~std::uint64_t{0})
            break;
    }
    for (; i < bytes; ++i)
        if (row[i] != 0xFF)
            return i / 3;
    return -1;
}

bool rowIsWhite(const std::uint8_t* row, std::int64_t width)
{
    // Compared with a white row: memcmp goes through many bytes at once.
    static std::vector<std::uint8_t> white;
    const auto bytes = static_cast<std::size_t>(3 * width);
    if (white.size() < bytes)
        white.assign(bytes, 0xFF);
    return std::memcmp(row, white.data(), bytes) == 0;
}

std::int64_t lastInkInRow(const std::uint8_t* row, std::int64_t width)
{
    std::int64_t i = 3 * width;
    for (std::uint64_t word; i >= 8; i -= 8) {
        std::memcpy(&word, row + i - 8, 8);
        if (word != ~std::uint64_t{0})
            break;
    }
    for (; i > 0; --i)
        if (row[i - 1] != 0xFF)
            return (i - 1) / 3;
    return -1;
}

GlyphMetrics& glyphMetrics()
{
    static GlyphMetrics metrics;
    return metrics;
}

void resetMetrics()
{
    glyphMetrics() = GlyphMetrics{};
    dropInkImages();
    measured().inkOf.assign(1, 0);
}

const std::vector<GlyphInk>& measuredInks() { return measured().inks; }

const std::vector<std::uint32_t>& inkOfPosition() { return measured().inkOf; }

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
    dropInkImages();
    std::vector<GlyphInk>& inks = measured().inks;
    std::vector<std::uint32_t>& positions = measured().inkOf;
    positions.assign(static_cast<std::size_t>(n + 1), 0);
    if (const int id = gui::makeImage(gui::freshId, static_cast<int>(side), static_cast<int>(side))) {
        Scratch scratch{id, side, origin, true, {}};
        // A line holds few distinct characters: each is drawn and scanned once.
        std::map<text::GlyphText, std::uint32_t> seen;
        text::forEachChar(text, [&](std::int64_t k, std::size_t offset, std::size_t length) {
            const text::GlyphText ch = text.substr(offset, length);
            auto found = seen.find(ch);
            if (found == seen.end()) {
                GlyphInk box = drawAlone(scratch, ch);
                if (box.blank)
                    box.right = blankWidth(id, height, ch);
                inks.push_back(box);
                found = seen.emplace(ch, static_cast<std::uint32_t>(inks.size() - 1)).first;
            }
            const auto at = static_cast<std::size_t>(k);
            positions[at] = found->second;
            const GlyphInk& box = inks[found->second];
            m.inkLeft[at] = box.blank ? 0 : box.left;
            m.inkRight[at] = box.right;
            if (!box.blank) {
                m.lineTop = std::min(m.lineTop, box.top);
                m.lineBottom = std::max(m.lineBottom, box.bottom);
            }
            total += m.inkRight[at] - m.inkLeft[at] + advancePadding;
        });
        gui::dropImage(id);
    }
    if (m.lineTop == noInkYet) {
        m.lineTop = -(height / 2);
        m.lineBottom = height / 2;
    }
    return total;
}

} // namespace typeset
