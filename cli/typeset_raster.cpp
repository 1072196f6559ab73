// velomarin-typeset's raster module: the glyph font drawn without Qt (HarfBuzz and
// FreeType, typeset/glyphraster.h), opened when the ink file lacks a unit. Its libraries
// are loaded only then: a run whose inks are kept needs none of them.
#include "cli/typesetraster.h"

#include "font/place.h"
#include "typeset/glyphraster.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// The C++ library linked in is this module's own: nothing of it crosses, and every
// entry catches running out of memory.

typeset::RasterFonts& fonts()
{
    static typeset::RasterFonts all(font::glyphFontData());
    return all;
}

const char* identity()
try {
    static const std::string name = typeset::rasterIdentity();
    return name.c_str();
} catch (const std::bad_alloc&) {
    return "";
}

int64_t referenceHeight(double dpi, double size)
try {
    return typeset::rasterReferenceHeight(fonts(), dpi, size).value_or(-1);
} catch (const std::bad_alloc&) {
    return -1;
}

int drawUnit(const uint16_t* unit, size_t length, double dpi, double size, int64_t height, VelomarinUnitInk* ink)
try {
    const text::GlyphText text(reinterpret_cast<const char16_t*>(unit), length);
    const std::optional<typeset::RasterInk> drawn = typeset::rasterUnit(fonts(), text, dpi, size, height);
    if (!drawn)
        return 0;
    const std::vector<std::uint8_t>& grey = drawn->pixels.pixels;
    return app::giveUnitInk(drawn->blank, drawn->left, drawn->right, drawn->top, drawn->bottom,
                            drawn->blank ? nullptr : grey.data(), grey.size(), ink);
} catch (const std::bad_alloc&) {
    return -1;
}

const VelomarinRaster raster{identity, referenceHeight, drawUnit, app::freeUnitInk};

} // namespace

extern "C" __attribute__((visibility("default"))) const VelomarinRaster* velomarinTypesetRaster() { return &raster; }
