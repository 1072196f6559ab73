/*
 * Finds where ink starts and ends in rows of pixel bytes, and rebuilds a line's measure from inks
 * drawn earlier. keptMeasure readies the cache, looks up each distinct unit, turns what it finds
 * into a GlyphInk and lets setLineBox derive the line's height. It is all or nothing: one unit the
 * cache lacks gives no measure at all.
 */
#include "typeset/kept.h"

#include "base/limits.h"
#include "text/units.h"
#include "typeset/inkcache.h"

#include <cmath>
#include <cstring>
#include <map>

// What measuring needs that draws nothing: reading rows for ink, and measuring a line
// from the inks the ink file keeps.
namespace typeset {

// Gives a pixel index, or -1 for a row all white. With 3 bytes a pixel, a first byte other than
// 0xFF at 10 means pixel 10 / 3 = 3.
std::int64_t firstInkInRow(const std::uint8_t* row, std::int64_t width, int pixelBytes)
{
    const std::int64_t bytes = pixelBytes * width;
    std::int64_t i = 0;
    // Eight bytes at a time through the white.
    for (std::uint64_t word; i + 8 <= bytes; i += 8) {
        // Copied rather than read through a cast pointer, since a row may start at any alignment.
        std::memcpy(&word, row + i, 8);
        if (word != ~std::uint64_t{0})
            break;
    }
    // Finds the exact byte in the word that stopped the loop above, or goes through the last
    // bytes, fewer than eight.
    for (; i < bytes; ++i)
        if (row[i] != 0xFF)
            return i / pixelBytes;
    return -1;
}

bool rowIsWhite(const std::uint8_t* row, std::int64_t width, int pixelBytes)
{
    // Compared with a white row: memcmp goes through many bytes at once.
    static std::vector<std::uint8_t> white;
    const auto bytes = static_cast<std::size_t>(pixelBytes * width);
    if (white.size() < bytes)
        white.assign(bytes, 0xFF);
    return std::memcmp(row, white.data(), bytes) == 0;
}

std::int64_t lastInkInRow(const std::uint8_t* row, std::int64_t width, int pixelBytes)
{
    std::int64_t i = pixelBytes * width;
    for (std::uint64_t word; i >= 8; i -= 8) {
        std::memcpy(&word, row + i - 8, 8);
        if (word != ~std::uint64_t{0})
            break;
    }
    // Here i is one past the byte looked at, hence the i - 1 in both places.
    for (; i > 0; --i)
        if (row[i - 1] != 0xFF)
            return (i - 1) / pixelBytes;
    return -1;
}

double pictureEmPixels(double dpi, double size) { return std::round(size * dpi / base::standardDpi); }

GlyphInk fromCached(const CachedInk& ink)
{
    GlyphInk box{ink.blank, ink.left, ink.right, ink.top, ink.bottom, ink.rgb};
    // Pixels read from the file are only a view into the cache's bytes; the copy lets the box
    // outlive them.
    if (!ink.blank && !ink.rgb)
        box.pixels = std::make_shared<const std::vector<std::uint8_t>>(ink.read.begin(), ink.read.end());
    return box;
}

CachedInk toCached(const GlyphInk& box)
{
    CachedInk ink{box.blank, box.left, box.right, box.top, box.bottom, {}, {}};
    if (!box.blank)
        ink.rgb = box.pixels;
    return ink;
}

void setLineBox(LineMeasure& m, std::int64_t referenceHeight)
{
    std::optional<std::int64_t> top, bottom;
    for (const GlyphInk& ink : m.inks)
        if (!ink.blank) {
            top = std::min(top.value_or(ink.top), ink.top);
            bottom = std::max(bottom.value_or(ink.bottom), ink.bottom);
        }
    // Without ink, a reference height of 41 gives rows -20 to 20.
    m.lineTop = top.value_or(-(referenceHeight / 2));
    m.lineBottom = bottom.value_or(referenceHeight / 2);
}

std::optional<LineMeasure> keptMeasure(const text::GlyphText& text, InkCache& cache, double dpi, double size)
{
    // Must come before referenceHeight(), which belongs to the conditions set here.
    cache.begin(pictureEmPixels(dpi, size), dpi, size);
    const std::optional<std::int64_t> height = cache.referenceHeight();
    if (!height)
        return std::nullopt;
    LineMeasure m;
    std::map<text::GlyphText, std::uint32_t> seen;
    for (const text::Unit& unit : text::typesetUnits(text)) {
        text::GlyphText ch = text.substr(unit.offset, unit.length);
        auto found = seen.find(ch);
        if (found == seen.end()) {
            const CachedInk* cached = ch.size() <= maxKeptUnitLength ? cache.find(ch) : nullptr;
            if (!cached)
                return std::nullopt;
            m.inks.push_back(fromCached(*cached));
            m.inkText.push_back(ch);
            // Repeats share one ink: units A, B, A give two inks and inkOf 0, 1, 0.
            found = seen.emplace(std::move(ch), static_cast<std::uint32_t>(m.inks.size() - 1)).first;
        }
        m.inkOf.push_back(found->second);
    }
    setLineBox(m, *height);
    return m;
}

} // namespace typeset
