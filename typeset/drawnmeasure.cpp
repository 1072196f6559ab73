/*
 * Measures a line by finding the ink of each distinct unit once: from the cache if it is there,
 * else from the drawer, whose result is then cached where it may be. Repeats in the line share
 * that ink through an index. The line box is set last, from the gathered measure and the reference
 * height.
 */
#include "typeset/measure.h"

#include "text/units.h"
#include "typeset/kept.h"

#include <map>
#include <memory>

namespace typeset {

std::optional<LineMeasure> measureDrawn(const text::GlyphText& text, InkCache& cache, double dpi, double size,
                                        UnitDrawer& drawer)
{
    cache.begin(pictureEmPixels(dpi, size), dpi, size);
    // Settled before any unit, because each draw takes it.
    std::optional<std::int64_t> height = cache.referenceHeight();
    if (!height) {
        height = drawer.referenceHeight();
        if (!height)
            return std::nullopt;
        cache.setReferenceHeight(*height);
    }
    LineMeasure m;
    // A unit holds at least one character, so this is room enough.
    m.inkOf.reserve(static_cast<std::size_t>(text::charCount(text)));
    std::map<text::GlyphText, std::uint32_t> seen;
    for (const text::Unit& unit : text::typesetUnits(text)) {
        const text::GlyphText ch = text.substr(unit.offset, unit.length);
        auto found = seen.find(ch);
        if (found == seen.end()) {
            // A longer unit is neither looked up nor added, so each call draws it anew, though
            // once however often it recurs in the line.
            const bool keepable = ch.size() <= maxKeptUnitLength;
            std::optional<GlyphInk> box;
            if (const CachedInk* cached = keepable ? cache.find(ch) : nullptr) {
                box = fromCached(*cached);
            } else {
                box = drawer.draw(ch, *height);
                if (!box) {
                    cache.end(); // what was drawn before stays kept
                    return std::nullopt;
                }
                // An ink whose pixels could not be had is not kept (its picture fails).
                if (keepable && (box->blank || box->pixels))
                    cache.add(ch, toCached(*box));
            }
            m.inks.push_back(std::move(*box));
            m.inkText.push_back(ch);
            // The index of the ink just pushed: units A, B, A give two inks and inkOf 0, 1, 0.
            found = seen.emplace(ch, static_cast<std::uint32_t>(m.inks.size() - 1)).first;
        }
        m.inkOf.push_back(found->second);
    }
    cache.end();
    setLineBox(m, *height);
    return m;
}

GlyphInk inkFromGrey(std::int64_t left, std::int64_t right, std::int64_t top, std::int64_t bottom,
                     const std::uint8_t* grey)
{
    // The grey bytes must fill the box with no padding between rows, since one index runs through
    // them all. They are copied, so the caller's buffer need not outlive the call.
    GlyphInk ink{false, left, right, top, bottom, nullptr};
    const auto count = static_cast<std::size_t>(ink.width() * ink.height());
    auto rgb = std::make_shared<std::vector<std::uint8_t>>(3 * count);
    std::uint8_t* into = rgb->data();
    for (std::size_t i = 0; i < count; ++i, into += 3)
        into[0] = into[1] = into[2] = grey[i];
    ink.pixels = std::move(rgb);
    return ink;
}

} // namespace typeset
