#include "typeset/measure.h"

#include "gui/gui.h"
#include "text/units.h"
#include "typeset/inkcache.h"
#include "typeset/kept.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace typeset {

namespace {

constexpr int probeSide = 10;
// The widest scratch image a unit of several characters is drawn on: a longer unit is
// drawn once for each stretch of this width, so its scratch stays small however long it is.
constexpr std::int64_t maxUnitScratchWidth = 4096;
const std::uint32_t white = gui::packRgb(255, 255, 255);
const std::uint32_t opaqueBlack = gui::packRgba(0, 0, 0, 255);

// An ink as drawing finds it: its box, and its pixels in an image of gui/ (0 when the
// image could not be made).
struct DrawnInk {
    bool blank = true;
    std::int64_t left = 0, right = 0, top = 0, bottom = 0;
    int image = 0;
};

// The scratch image: white but for the ink of the character drawn last, so that making
// it white again only needs that ink's box.
struct Scratch {
    int id;
    std::int64_t side, origin;
    double em; // the vector text size
    gui::FontHandle font;
    bool dirty = true; // white nowhere known
    DrawnInk lastInk;
    // Where any one glyph drawn at the origin can put ink (gui::glyphInkBounds), when the
    // font says: left, top, right, bottom.
    std::optional<std::array<int, 4>> glyphReach;
    bool plainGlyphs = false; // the font is the one font::glyphAlone knows
};

// The glyph the single character is alone, where font::glyphAlone knows it.
std::optional<std::uint16_t> alone(const text::GlyphText& ch)
{
    return ch.empty() ? std::nullopt : font::glyphAlone(text::codePointAt(ch, 0, ch.size()));
}

std::optional<std::array<int, 4>> glyphReach(const Scratch& scratch)
{
    std::array<int, 4> reach{};
    bool known = false;
    if (gui::beginVector(scratch.id)) {
        gui::setVectorFont(scratch.font, scratch.em);
        gui::moveTextCursor(static_cast<float>(scratch.origin), static_cast<float>(scratch.origin));
        known = gui::glyphInkBounds(reach.data());
        gui::endVector();
    }
    return known ? std::optional(reach) : std::nullopt;
}

std::int64_t scaled(std::int64_t pixels, double scale)
{
    return scale == 1.0 ? pixels : std::max<std::int64_t>(1, std::llround(static_cast<double>(pixels) * scale));
}

std::int64_t lineReferenceHeight(gui::FontHandle font, double scale)
{
    const int probe = gui::makeImage(gui::freshId, probeSide, probeSide);
    if (probe == 0)
        return scaled(minimumReferenceHeight, scale);
    std::int64_t height = 0;
    if (gui::beginRaster(probe)) {
        gui::useRasterFont(font);
        height = std::llround(gui::textLineHeight(u"Hg"));
        gui::endRaster();
    }
    gui::dropImage(probe);
    return scaled(std::max<std::int64_t>(height, minimumReferenceHeight), scale);
}

void whiten(Scratch& scratch)
{
    if (!gui::beginRaster(scratch.id))
        return;
    if (scratch.dirty) {
        gui::fillRect(0, 0, static_cast<int>(scratch.side), static_cast<int>(scratch.side), white);
    } else if (!scratch.lastInk.blank) {
        const DrawnInk& ink = scratch.lastInk;
        gui::fillRect(static_cast<int>(scratch.origin + ink.left), static_cast<int>(scratch.origin + ink.top),
                      static_cast<int>(ink.right - ink.left + 1), static_cast<int>(ink.bottom - ink.top + 1), white);
    }
    gui::endRaster();
    scratch.dirty = false;
}

// The smallest and largest ink column and row within the box (inclusive), as scans
// from its four edges would find them; nothing when the box holds no ink.
struct Found {
    std::int64_t left, right, top, bottom;
};

// Ink is found on grey images (a byte a pixel): drawn black on white, text has the
// pixels there that it has on 24-bit ones, drawn and scanned in much less time.
std::optional<Found> scanForInk(int image, std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1)
{
    std::optional<Found> f;
    const std::int64_t width = x1 - x0 + 1;
    for (std::int64_t y = y0; y <= y1; ++y) {
        const std::uint8_t* row = gui::imageRow(image, static_cast<int>(y));
        if (!row)
            continue;
        row += x0;
        if (rowIsWhite(row, width, 1))
            continue;
        const std::int64_t first = x0 + firstInkInRow(row, width, 1), last = x0 + lastInkInRow(row, width, 1);
        if (!f)
            f = Found{first, last, y, y};
        f->left = std::min(f->left, first);
        f->right = std::max(f->right, last);
        f->bottom = y;
    }
    return f;
}

// Draws the character alone at the scratch image's centre and finds its ink: the
// smallest and largest ink column and row, as scans from the four edges would. Only
// where the font says a glyph can reach is scanned, with a margin; ink at the margin's
// edge, or none, means the font's word is not to be trusted, and the whole square is
// scanned.
// The pixels of the box are kept: drawing the character anywhere else at whole-pixel
// coordinates makes the same pixels, so the line is put together from these copies.
constexpr int reachMargin = 2;

DrawnInk drawAlone(Scratch& scratch, const text::GlyphText& ch)
{
    whiten(scratch);
    DrawnInk box;
    int reach[4] = {0, 0, static_cast<int>(scratch.side) - 1, static_cast<int>(scratch.side) - 1};
    bool bounded = false;
    if (gui::beginVector(scratch.id)) {
        gui::setVectorFont(scratch.font, scratch.em);
        gui::setInkColour(opaqueBlack);
        gui::moveTextCursor(static_cast<float>(scratch.origin), static_cast<float>(scratch.origin));
        if (scratch.glyphReach)
            std::copy(scratch.glyphReach->begin(), scratch.glyphReach->end(), reach);
        bounded = scratch.glyphReach || gui::textInkBounds(ch, reach);
        // Most characters are their own glyph alone: drawn as it, without shaping, which
        // was most of the time a first run took to draw a character.
        if (const std::optional<std::uint16_t> glyph = scratch.plainGlyphs ? alone(ch) : std::nullopt)
            gui::drawGlyphAtCursor(*glyph);
        else
            gui::drawTextAtCursor(ch);
        gui::endVector();
    }
    const std::int64_t last = scratch.side - 1;
    const std::int64_t x0 = bounded ? std::clamp<std::int64_t>(reach[0] - reachMargin, 0, last) : 0;
    const std::int64_t y0 = bounded ? std::clamp<std::int64_t>(reach[1] - reachMargin, 0, last) : 0;
    const std::int64_t x1 = bounded ? std::clamp<std::int64_t>(reach[2] + reachMargin, x0, last) : last;
    const std::int64_t y1 = bounded ? std::clamp<std::int64_t>(reach[3] + reachMargin, y0, last) : last;
    std::optional<Found> f = scanForInk(scratch.id, x0, y0, x1, y1);
    const bool whole = x0 == 0 && y0 == 0 && x1 == last && y1 == last;
    // No ink at all is rare (the spaces): the whole square is looked at then too.
    if (!whole && (!f || f->left == x0 || f->right == x1 || f->top == y0 || f->bottom == y1))
        f = scanForInk(scratch.id, 0, 0, last, last);
    if (f) {
        const int image =
            gui::cutImage(scratch.id, gui::freshId, static_cast<int>(f->left), static_cast<int>(f->top),
                          static_cast<int>(f->right - f->left + 1), static_cast<int>(f->bottom - f->top + 1));
        box = {false,
               f->left - scratch.origin,
               f->right - scratch.origin,
               f->top - scratch.origin,
               f->bottom - scratch.origin,
               image};
    }
    scratch.lastInk = box;
    return box;
}

// A part of a unit's ink: its image and where it lies from the unit's drawing point.
struct InkPiece {
    int image;
    std::int64_t x, y, width, height;
};

// Draws a unit of several characters as one string, so that the font's layout shapes it
// as the line's display does, and finds its ink as drawAlone does: the scratch reaches
// as far left of the drawing point, and as far right of the text's advance, as the
// square scratch of one character reaches round it. The ink's pixels are put together
// in one image of its box.
// Only the square's rows from `top`, `rows` of them, are drawn and looked at: when they
// are fewer than the square's, ink on their first or last row, or none, may go on
// beyond them, and nothing is given.
std::optional<DrawnInk> drawUnit(const Scratch& square, const text::GlyphText& unit, std::int64_t top,
                                 std::int64_t rows)
{
    const std::int64_t side = square.side, origin = square.origin;
    const bool band = rows < side;
    double advance = 0;
    if (gui::beginVector(square.id)) {
        gui::setVectorFont(square.font, square.em);
        advance = gui::vectorTextAdvance(unit);
        gui::endVector();
    }
    const std::int64_t reach = static_cast<std::int64_t>(std::ceil(std::max(advance, 0.0))) + side;
    const std::int64_t tileWidth = std::min(reach, std::max(maxUnitScratchWidth, side));
    DrawnInk box;
    const int tile =
        gui::makeImage(gui::freshId, static_cast<int>(tileWidth), static_cast<int>(rows), gui::ImageKind::grey);
    if (tile == 0) {
        box.blank = false; // no image: the picture can't be made
        return box;
    }
    std::vector<InkPiece> pieces;
    bool whole = true, beyond = false;
    for (std::int64_t from = 0; whole && !beyond && from < reach; from += tileWidth) {
        whole = gui::beginRaster(tile);
        if (!whole)
            break;
        gui::fillRect(0, 0, static_cast<int>(tileWidth), static_cast<int>(rows), white);
        gui::endRaster();
        if (gui::beginVector(tile)) {
            gui::setVectorFont(square.font, square.em);
            gui::setInkColour(opaqueBlack);
            gui::moveTextCursor(static_cast<float>(origin - from), static_cast<float>(origin - top));
            gui::drawTextAtCursor(unit);
            gui::endVector();
        }
        const std::optional<Found> f = scanForInk(tile, 0, 0, tileWidth - 1, rows - 1);
        if (!f)
            continue;
        beyond = band && ((f->top == 0 && top > 0) || (f->bottom == rows - 1 && top + rows < side));
        const std::int64_t width = f->right - f->left + 1, height = f->bottom - f->top + 1;
        const InkPiece piece{gui::cutImage(tile, gui::freshId, static_cast<int>(f->left), static_cast<int>(f->top),
                                           static_cast<int>(width), static_cast<int>(height)),
                             f->left + from - origin, f->top + top - origin, width, height};
        whole = piece.image != 0;
        if (whole)
            pieces.push_back(piece);
        const DrawnInk seen{false, piece.x, piece.x + piece.width - 1, piece.y, piece.y + piece.height - 1, 0};
        box = box.blank ? seen
                        : DrawnInk{false,
                                   std::min(box.left, seen.left),
                                   std::max(box.right, seen.right),
                                   std::min(box.top, seen.top),
                                   std::max(box.bottom, seen.bottom),
                                   0};
    }
    gui::dropImage(tile);
    if (band && (beyond || box.blank)) {
        for (const InkPiece& p : pieces)
            gui::dropImage(p.image);
        return std::nullopt;
    }
    if (!whole) {
        box = {false, 0, 0, 0, 0, 0};
    } else if (pieces.size() == 1) {
        box.image = pieces.front().image;
        pieces.clear();
    } else if (!pieces.empty()) {
        box.image = gui::makeImage(gui::freshId, static_cast<int>(box.right - box.left + 1),
                                   static_cast<int>(box.bottom - box.top + 1), gui::ImageKind::grey);
    }
    if (box.image != 0 && !pieces.empty()) {
        // The box is white where no piece lies.
        const bool filled = gui::beginRaster(box.image);
        if (filled) {
            gui::fillRect(0, 0, static_cast<int>(box.right - box.left + 1), static_cast<int>(box.bottom - box.top + 1),
                          white);
            gui::endRaster();
        }
        bool copied = filled;
        for (const InkPiece& p : pieces)
            copied =
                copied && gui::copyPixels(p.image, 0, 0, static_cast<int>(p.width), static_cast<int>(p.height),
                                          box.image, static_cast<int>(p.x - box.left), static_cast<int>(p.y - box.top));
        if (!copied) {
            gui::dropImage(box.image);
            box.image = 0;
        }
    }
    for (const InkPiece& p : pieces)
        gui::dropImage(p.image);
    return box;
}

std::int64_t blankWidth(const Scratch& scratch, std::int64_t height, double scale, const text::GlyphText& ch)
{
    std::int64_t width = 0;
    if (gui::beginRaster(scratch.id)) {
        gui::useRasterFont(scratch.font);
        width = std::llround(gui::textAdvance(ch));
        gui::endRaster();
    }
    return width >= 1 ? scaled(width, scale) : height / 2;
}

} // namespace

namespace {

// The drawn ink's grey pixels, read out of its image, which goes; none when they could
// not be had.
GreyInk readOut(const DrawnInk& drawn)
{
    GreyInk ink{drawn.blank, drawn.left, drawn.right, drawn.top, drawn.bottom, {}, false};
    if (drawn.blank || drawn.image == 0)
        return ink;
    const auto width = static_cast<std::size_t>(drawn.right - drawn.left + 1);
    const auto height = static_cast<std::size_t>(drawn.bottom - drawn.top + 1);
    ink.grey.resize(width * height);
    bool whole = true;
    for (std::size_t y = 0; whole && y < height; ++y) {
        const std::uint8_t* row = gui::imageRow(drawn.image, static_cast<int>(y));
        whole = row != nullptr;
        if (whole)
            std::copy_n(row, width, ink.grey.begin() + static_cast<std::ptrdiff_t>(y * width));
    }
    gui::dropImage(drawn.image);
    ink.hasPixels = whole;
    if (!whole)
        std::vector<std::uint8_t>().swap(ink.grey);
    return ink;
}

} // namespace

struct GlyphDrawer::State {
    std::optional<Scratch> scratch;
};

GlyphDrawer::GlyphDrawer(const typeset::GlyphFont& font, double size)
    : font_(font)
    , size_(size)
    , state_(std::make_unique<State>())
{
}

GlyphDrawer::~GlyphDrawer()
{
    if (state_->scratch)
        gui::dropImage(state_->scratch->id);
}

std::optional<std::int64_t> GlyphDrawer::referenceHeight()
{
    return lineReferenceHeight(gui::fontHandle(font_.slot), size_ / glyphEmPixels);
}

std::optional<GreyInk> GlyphDrawer::drawGrey(const text::GlyphText& ch, std::int64_t height)
{
    const double scale = size_ / glyphEmPixels;
    const std::int64_t side = 10 * height;
    std::optional<Scratch>& scratch = state_->scratch;
    // The scratch square is made at the first unit drawn, and kept for the next.
    if (!scratch || scratch->side != side) {
        if (scratch)
            gui::dropImage(scratch->id);
        scratch.reset();
        const int id =
            gui::makeImage(gui::freshId, static_cast<int>(side), static_cast<int>(side), gui::ImageKind::grey);
        if (id == 0)
            return std::nullopt;
        const double em = pictureEmPixels(gui::displayDpi(), size_);
        scratch = Scratch{id, side, side / 2, em, gui::fontHandle(font_.slot), true, {}, {}, font_.carried};
        scratch->glyphReach = glyphReach(*scratch);
    }
    // A character alone is drawn on the square; a unit of several, on its own: first only
    // in the rows its glyphs can reach, which are a small part of the square's, and in
    // the whole square's when its ink may go beyond them.
    DrawnInk drawn;
    if (text::charCount(ch) == 1) {
        drawn = drawAlone(*scratch, ch);
    } else {
        std::optional<DrawnInk> unitInk;
        if (const auto& reach = scratch->glyphReach) {
            const std::int64_t top = std::clamp<std::int64_t>((*reach)[1] - reachMargin, 0, side - 1);
            const std::int64_t bottom = std::clamp<std::int64_t>((*reach)[3] + reachMargin, top, side - 1);
            unitInk = drawUnit(*scratch, ch, top, bottom - top + 1);
        }
        drawn = unitInk ? *unitInk : *drawUnit(*scratch, ch, 0, side);
    }
    if (drawn.blank)
        drawn.right = blankWidth(*scratch, height, scale, ch);
    return readOut(drawn);
}

std::optional<GlyphInk> GlyphDrawer::draw(const text::GlyphText& unit, std::int64_t height)
{
    const std::optional<GreyInk> drawn = drawGrey(unit, height);
    if (!drawn)
        return std::nullopt;
    if (drawn->blank || !drawn->hasPixels)
        return GlyphInk{drawn->blank, drawn->left, drawn->right, drawn->top, drawn->bottom, nullptr};
    return inkFromGrey(drawn->left, drawn->right, drawn->top, drawn->bottom, drawn->grey.data());
}

LineMeasure measureGlyphs(const text::GlyphText& text, const typeset::GlyphFont& font, InkCache& cache, double size)
{
    GlyphDrawer drawer(font, size);
    if (std::optional<LineMeasure> m = measureDrawn(text, cache, gui::displayDpi(), size, drawer))
        return std::move(*m);
    // No scratch image could be made: nothing is measured.
    LineMeasure none;
    setLineBox(none, cache.referenceHeight().value_or(0));
    return none;
}

} // namespace typeset
