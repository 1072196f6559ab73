// velomarin-typeset's drawing module: the Qt-linked part, opened only when something must
// be drawn. A run whose inks are all kept never loads Qt, which is most of a short run's time.
#include "cli/typesetdrawing.h"
#include "font/place.h"
#include "typeset/install.h"
#include "gui/gui.h"
#include "text/units.h"
#include "typeset/inkcache.h"
#include "typeset/svg.h"

#include <new>

namespace {

// No exception leaves the module: the program links a C++ library of its own, and one
// thrown here would be caught by the other library than the one that threw it. Short of
// memory, each entry says so by what it gives back.

std::optional<typeset::GlyphFont> start(const char* program, double dpi, int fontSlot)
try {
    // Qt keeps the arguments for the application's life.
    static int argc = 1;
    static std::string name;
    static char* argv[] = {nullptr, nullptr};
    name = program;
    argv[0] = name.data();
    // Every character accepted is in the glyph font, so no system font is needed: the
    // headless runtime takes the font configuration beside the program, which names none.
    if (!gui::start(argc, argv, gui::Mode::headless, dpi))
        return std::nullopt;
    return typeset::installGlyphFont({fontSlot});
} catch (const std::bad_alloc&) {
    return std::nullopt;
}

std::string rasterizer()
try {
    return gui::rasterizerVersion();
} catch (const std::bad_alloc&) {
    return {}; // no inks are kept for it
}

std::optional<std::vector<typeset::LineMeasure>> measure(const std::vector<text::GlyphText>& lines, double size,
                                                         const typeset::GlyphFont& font, typeset::InkCache& inks)
try {
    std::vector<typeset::LineMeasure> measures;
    for (const text::GlyphText& line : lines) {
        measures.push_back(typeset::measureGlyphs(line, font, inks, size));
        if (measures.back().size() != text::typesetUnits(line).size())
            return std::nullopt;
    }
    return measures;
} catch (const std::bad_alloc&) {
    return std::nullopt;
}

std::string svg(const typeset::PageLayout& layout, double size, const typeset::Colours& colours,
                const typeset::GlyphFont& font)
try {
    return typeset::svgPicture(layout, size, colours, font);
} catch (const std::bad_alloc&) {
    return {};
}

void shutdown() { gui::shutdown(); }

const app::TypesetDrawing drawing{start, rasterizer, measure, svg, shutdown};

} // namespace

extern "C" __attribute__((visibility("default"))) const app::TypesetDrawing* velomarinTypesetDrawing()
{
    return &drawing;
}
