// velomarin-typeset's raster module: the glyph font drawn without Qt (HarfBuzz and
// FreeType, typeset/glyphraster.h), opened when the ink file lacks a unit. Its libraries
// are loaded only then: a run whose inks are kept needs none of them.
#include "cli/typesetraster.h"

#include "font/place.h"
#include "text/units.h"
#include "typeset/glyphraster.h"

#include <memory>
#include <new>

namespace {

// No exception leaves the module: the program links a C++ library of its own. Short of
// memory, an entry says so by what it gives back.

std::string identity()
try {
    return typeset::rasterIdentity();
} catch (const std::bad_alloc&) {
    return {};
}

std::optional<std::vector<typeset::LineMeasure>> measure(const std::vector<text::GlyphText>& lines, double size,
                                                         double dpi, typeset::InkCache& inks)
try {
    static typeset::RasterFonts fonts(font::glyphFontData());
    std::vector<typeset::LineMeasure> measures;
    for (const text::GlyphText& line : lines) {
        std::optional<typeset::LineMeasure> m = typeset::rasterMeasure(line, fonts, inks, dpi, size);
        if (!m || m->size() != text::typesetUnits(line).size())
            return std::nullopt;
        measures.push_back(std::move(*m));
    }
    return measures;
} catch (const std::bad_alloc&) {
    return std::nullopt;
}

const app::TypesetRaster raster{identity, measure};

} // namespace

extern "C" __attribute__((visibility("default"))) const app::TypesetRaster* velomarinTypesetRaster() { return &raster; }
