/*
 * Writes a page layout as SVG text in one pass over its placed glyphs. The first time an ink turns
 * up, its outline is requested and becomes a numbered path among the definitions; each placement
 * adds a reference to that path at the glyph's drawing point. The two lists grow side by side and
 * are joined after the loop, so one outline that can't be had abandons the whole picture.
 */
#include "typeset/svg.h"

#include "typeset/decimal.h"

#include <cstdio>
#include <map>

namespace typeset {

namespace {

// Thousandths of a pixel, no trailing zeros: exact enough for any renderer, and short.
std::string number(double value) { return decimal(value, 3); }

std::string hexColour(std::uint32_t packed)
{
    // Seven characters and the terminating zero fill this exactly. Red is the lowest byte:
    // 0x0000FF gives #ff0000.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", packed & 0xFF, (packed >> 8) & 0xFF, (packed >> 16) & 0xFF);
    return text;
}

std::string pathData(const std::vector<OutlineStep>& steps)
{
    std::string d;
    bool open = false;
    for (const OutlineStep& step : steps) {
        const auto point = [&](int i) { return number(step.x[i]) + " " + number(step.y[i]); };
        switch (step.kind) {
        case OutlineStep::move:
            // A move begins a new contour, so the one before is closed first: two triangles give M
            // L L Z M L L Z, the last Z coming from the return.
            d += (open ? "Z" : "") + std::string("M") + point(0);
            open = true;
            break;
        case OutlineStep::line: d += "L" + point(0); break;
        case OutlineStep::cubic: d += "C" + point(0) + " " + point(1) + " " + point(2); break;
        }
    }
    return open ? d + "Z" : d;
}

} // namespace

std::string svgPicture(const PageLayout& layout, const Colours& colours, const UnitOutline& outline)
{
    const std::string width = std::to_string(layout.width), height = std::to_string(layout.height);
    std::string svg =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"" +
        width + "\" height=\"" + height + "\" viewBox=\"0 0 " + width + " " + height + "\">\n";
    if (!colours.transparent)
        svg += "<rect width=\"" + width + "\" height=\"" + height + "\" fill=\"" + hexColour(colours.paper) + "\"/>\n";
    std::map<const GlyphInk*, std::size_t> ids;
    std::string defs, uses;
    for (const PlacedGlyph& glyph : layout.glyphs) {
        auto found = ids.find(glyph.ink);
        if (found == ids.end()) {
            // The number is the map's size before the insertion, so inks count 0, 1, 2 as they are
            // first met and the map's ordering by address never shows.
            found = ids.emplace(glyph.ink, ids.size()).first;
            const std::optional<std::vector<OutlineStep>> steps = outline(*glyph.characters);
            if (!steps)
                return {};
            defs += "<path id=\"g" + std::to_string(found->second) + "\" d=\"" + pathData(*steps) + "\"/>\n";
        }
        uses += "<use xlink:href=\"#g" + std::to_string(found->second) + "\" x=\"" + std::to_string(glyph.x) +
                "\" y=\"" + std::to_string(glyph.y) + "\"/>\n";
    }
    // The references have no fill of their own and inherit the group's.
    if (!defs.empty())
        svg += "<defs>\n" + defs + "</defs>\n<g fill=\"" + hexColour(colours.ink) + "\" fill-rule=\"nonzero\">\n" +
               uses + "</g>\n";
    return svg + "</svg>\n";
}

} // namespace typeset
