#include "typeset/glyphraster.h"

#include "text/glyphtext.h"
#include "text/units.h"
#include "text/utf16.h"
#include "files/files.h"
#include "font/place.h"
#include "typeset/kept.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_DRIVER_H
#include FT_MODULE_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <map>
#include <utility>

namespace typeset {

namespace {

// Qt draws glyphs from images up to this pixel size and fills larger ones as outlines.
constexpr int largestImagedGlyph = 64;
// Qt shapes a string in items of at most this many UTF-16 units.
constexpr std::size_t longestItem = 4096;
// Qt puts a glyph at a quarter pixel.
constexpr int subPixelSteps = 4;
// The font slot's size in points at the standard resolution, whose metrics the blanks'
// widths and the line height come from (the window's inImages font).
constexpr double pointsPerInch = 72;

// Qt's 26.6 fixed point from a double: cut toward zero.
std::int32_t fixedFromReal(double r) { return static_cast<std::int32_t>(r * 64.0); }
std::int32_t fixedFloor(std::int32_t v) { return v & -64; }
std::int32_t fixedRound(std::int32_t v) { return (v + 32) & -64; }

// QFixed's division: rounded, the sign apart.
std::int32_t fixedDivide(std::int32_t a, std::int32_t b)
{
    if (b == 0)
        return 0x7FFFFFFF;
    bool negative = false;
    std::int64_t x = a, y = b;
    if (x < 0) {
        x = -x;
        negative = true;
    }
    if (y < 0) {
        y = -y;
        negative = !negative;
    }
    const auto r = static_cast<std::int32_t>(((x << 6) + (y >> 1)) / y);
    return negative ? -r : r;
}

// The fraction of a pixel Qt renders a glyph at for its position, in 1/64 pixel: the
// fraction plus 1/64, cut to quarters (so 63/64 is a whole pixel on).
std::int32_t subPixelOf(std::int32_t position)
{
    if (position == 0)
        return 0;
    const std::int32_t v = position - fixedFloor(position) + 1;
    const std::int32_t quarters = fixedFloor(v * subPixelSteps);
    return fixedDivide(quarters, subPixelSteps * 64);
}

// Qt's 16-bit product of a channel and an alpha: (t + t / 65536 + 1/2) / 65536.
std::uint32_t multiplyAlpha(std::uint32_t value, std::uint32_t alpha)
{
    const std::uint32_t t = value * alpha;
    return (t + (t >> 16) + 0x8000) >> 16;
}

std::uint8_t div257(std::uint32_t x)
{
    x += 128;
    return static_cast<std::uint8_t>((x - (x >> 8)) >> 8);
}

// Black over a grey at this coverage, as Qt's generic alpha-map blit blends it into a
// greyscale image, in 16 bits a channel: Qt turns the CFF driver's stem darkening on and
// then blends in linear light, through its tables for the platform's font smoothing
// gamma (1.7 on every platform but Windows and macOS).
struct Blend {
    static constexpr double gamma = 1.7;
    static constexpr int steps = 255 * 16;
    std::array<std::uint16_t, 256> inverseAlpha{}, toLinearGrey{};
    // From linear light, filled as asked: a glyph's blending meets few of its 4081 steps.
    mutable std::array<std::uint16_t, steps + 1> fromLinear{};
    mutable std::array<bool, steps + 1> known{};
    Blend()
    {
        for (std::uint32_t c = 0; c < 256; ++c) {
            inverseAlpha[c] = static_cast<std::uint16_t>(65535 - multiplyAlpha(65535, c * 257));
            // QColorTrcLut's toLinear step for a grey g is g * 16.
            toLinearGrey[c] = widen(entry(c * 16, gamma));
        }
    }
    // QColorTrcLut's table entry at a step, and its widening to 16 bits.
    static std::uint16_t entry(std::uint32_t step, double exponent)
    {
        return static_cast<std::uint16_t>(std::floor(std::pow(step / double(steps), exponent) * 65280 + 0.5));
    }
    static std::uint16_t widen(std::uint32_t v) { return static_cast<std::uint16_t>(v + (v >> 8)); }
    std::uint32_t toGamma(std::uint32_t linear) const
    {
        const std::uint32_t step = (linear - (linear >> 8)) >> 4;
        if (!known[step]) {
            fromLinear[step] = entry(step, 1 / gamma);
            known[step] = true;
        }
        return widen(fromLinear[step]);
    }
    std::uint8_t over(std::uint8_t grey, std::uint8_t coverage) const
    {
        if (coverage == 255)
            return 0;
        return div257(toGamma(multiplyAlpha(toLinearGrey[grey], inverseAlpha[coverage])));
    }
};

const Blend& blend()
{
    static const Blend table;
    return table;
}

bool isLatinLetter(char32_t c) { return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z'); }

} // namespace

struct GlyphRaster::Face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    hb_font_t* font = nullptr;
    hb_font_funcs_t* funcs = nullptr;
    hb_buffer_t* buffer = nullptr;
    std::map<std::uint32_t, std::int32_t> advances;
    std::map<std::pair<std::uint32_t, std::int32_t>, GlyphImage> rendered;

    ~Face()
    {
        if (buffer)
            hb_buffer_destroy(buffer);
        if (font)
            hb_font_destroy(font);
        if (funcs)
            hb_font_funcs_destroy(funcs);
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }

    // Loaded as Qt loads a glyph for its metrics and its image: unhinted, outlines only.
    bool load(std::uint32_t glyph, std::int32_t subPixel)
    {
        FT_Vector shift{subPixel, 0};
        FT_Set_Transform(face, nullptr, &shift);
        return FT_Load_Glyph(face, glyph,
                             FT_LOAD_DEFAULT | FT_LOAD_IGNORE_GLOBAL_ADVANCE_WIDTH | FT_LOAD_NO_HINTING |
                                 FT_LOAD_NO_BITMAP) == 0;
    }

    std::int32_t advance(std::uint32_t glyph)
    {
        const auto found = advances.find(glyph);
        if (found != advances.end())
            return found->second;
        const std::int32_t a = load(glyph, 0) ? static_cast<std::int32_t>(face->glyph->linearHoriAdvance >> 10) : 0;
        advances.emplace(glyph, a);
        return a;
    }

    const GlyphImage& render(std::uint32_t glyph, std::int32_t subPixel)
    {
        const auto key = std::make_pair(glyph, subPixel);
        if (const auto found = rendered.find(key); found != rendered.end())
            return found->second;
        GlyphImage r;
        if (load(glyph, subPixel) && FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0 &&
            face->glyph->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
            const FT_Bitmap& b = face->glyph->bitmap;
            r.left = face->glyph->bitmap_left;
            r.top = face->glyph->bitmap_top;
            r.width = static_cast<int>(b.width);
            r.rows = static_cast<int>(b.rows);
            r.coverage.resize(static_cast<std::size_t>(r.width) * static_cast<std::size_t>(r.rows));
            for (int y = 0; y < r.rows; ++y)
                std::copy_n(b.buffer + static_cast<std::ptrdiff_t>(y) * b.pitch, r.width,
                            r.coverage.begin() + static_cast<std::ptrdiff_t>(y) * r.width);
        }
        return rendered.emplace(key, std::move(r)).first->second;
    }
};

namespace {

// The font functions Qt gives HarfBuzz (src/gui/text/qharfbuzzng.cpp's): FreeType's
// character map, a variation selector taking the nominal glyph, the linear advance.
// FreeType's glyph for a character, or, as Qt has it, the space's for a no-break space or
// a tab the font lacks.
std::uint32_t glyphFor(FT_Face face, char32_t c)
{
    const std::uint32_t glyph = FT_Get_Char_Index(face, c);
    return glyph == 0 && (c == 0xA0 || c == 0x09) ? FT_Get_Char_Index(face, U' ') : glyph;
}

hb_bool_t nominalGlyph(hb_font_t*, void* data, hb_codepoint_t unicode, hb_codepoint_t* glyph, void*)
{
    *glyph = glyphFor(static_cast<GlyphRaster::Face*>(data)->face, unicode);
    return *glyph != 0;
}

hb_bool_t variationGlyph(hb_font_t* font, void* data, hb_codepoint_t unicode, hb_codepoint_t, hb_codepoint_t* glyph,
                         void* user)
{
    return nominalGlyph(font, data, unicode, glyph, user);
}

hb_position_t horizontalAdvance(hb_font_t*, void* data, hb_codepoint_t glyph, void*)
{
    return static_cast<GlyphRaster::Face*>(data)->advance(glyph);
}

hb_bool_t glyphExtents(hb_font_t*, void* data, hb_codepoint_t glyph, hb_glyph_extents_t* extents, void*)
{
    auto* f = static_cast<GlyphRaster::Face*>(data);
    *extents = {};
    if (!f->load(glyph, 0))
        return true;
    const FT_Glyph_Metrics& m = f->face->glyph->metrics;
    const FT_Pos left = m.horiBearingX & -64, right = (m.horiBearingX + m.width + 63) & -64;
    const FT_Pos top = (m.horiBearingY + 63) & -64, bottom = (m.horiBearingY - m.height) & -64;
    extents->x_bearing = static_cast<hb_position_t>(left);
    extents->y_bearing = static_cast<hb_position_t>(-top);
    extents->width = static_cast<hb_position_t>(right - left);
    extents->height = static_cast<hb_position_t>(top - bottom);
    return true;
}

// Qt's ascent and descent for a font of this pixel size: the OS/2 table's typographic
// ones when the font asks for them, else its Windows ones, else the hhea table's.
std::pair<std::int32_t, std::int32_t> heightMetrics(FT_Face face, int pixelSize)
{
    std::int32_t ascent = static_cast<std::int32_t>(face->size->metrics.ascender);
    std::int32_t descent = static_cast<std::int32_t>(-face->size->metrics.descender);
    const std::int32_t unitsPerEm = face->units_per_EM * 64;
    if (const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
        hhea && (hhea->Ascender != 0 || hhea->Descender != 0)) {
        ascent = fixedDivide(fixedFromReal(static_cast<double>(hhea->Ascender) * pixelSize), unitsPerEm);
        descent = -fixedDivide(fixedFromReal(static_cast<double>(hhea->Descender) * pixelSize), unitsPerEm);
    }
    if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        os2 && os2->version != 0xFFFF) {
        constexpr unsigned useTypoMetrics = 0x80;
        if (os2->fsSelection & useTypoMetrics) {
            if (os2->sTypoAscender != 0 || os2->sTypoDescender != 0) {
                ascent = fixedDivide(fixedFromReal(static_cast<double>(os2->sTypoAscender) * pixelSize), unitsPerEm);
                descent = -fixedDivide(fixedFromReal(static_cast<double>(os2->sTypoDescender) * pixelSize), unitsPerEm);
            }
        } else if (os2->usWinAscent != 0 || os2->usWinDescent != 0) {
            ascent = fixedDivide(fixedFromReal(static_cast<double>(os2->usWinAscent) * pixelSize), unitsPerEm);
            descent = fixedDivide(fixedFromReal(static_cast<double>(os2->usWinDescent) * pixelSize), unitsPerEm);
        }
    }
    return {ascent, descent};
}

bool darkenStems(FT_Library library)
{
    FT_Bool noDarkening = 0;
    FT_Property_Set(library, "cff", "no-stem-darkening", &noDarkening);
    return true;
}

} // namespace

std::unique_ptr<GlyphRaster> GlyphRaster::open(std::span<const std::uint8_t> font, double em)
{
    std::unique_ptr<GlyphRaster> raster(new GlyphRaster);
    raster->face_ = std::make_unique<Face>();
    Face& f = *raster->face_;
    raster->pixelSize_ = std::max(1, static_cast<int>(std::lround(em)));
    if (FT_Init_FreeType(&f.library) != 0 ||
        // As Qt's own FreeType library: CFF stems darkened.
        !darkenStems(f.library) ||
        FT_New_Memory_Face(f.library, font.data(), static_cast<FT_Long>(font.size()), 0, &f.face) != 0 ||
        FT_Set_Char_Size(f.face, raster->pixelSize_ * 64, raster->pixelSize_ * 64, 0, 0) != 0)
        return nullptr;
    std::tie(raster->ascent_, raster->descent_) = heightMetrics(f.face, raster->pixelSize_);
    hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(font.data()), static_cast<unsigned>(font.size()),
                                     HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* face = hb_face_create(blob, 0);
    hb_blob_destroy(blob);
    f.font = hb_font_create(face);
    hb_face_destroy(face);
    f.funcs = hb_font_funcs_create();
    hb_font_funcs_set_nominal_glyph_func(f.funcs, nominalGlyph, nullptr, nullptr);
    hb_font_funcs_set_variation_glyph_func(f.funcs, variationGlyph, nullptr, nullptr);
    hb_font_funcs_set_glyph_h_advance_func(f.funcs, horizontalAdvance, nullptr, nullptr);
    hb_font_funcs_set_glyph_extents_func(f.funcs, glyphExtents, nullptr, nullptr);
    hb_font_funcs_make_immutable(f.funcs);
    hb_font_set_funcs(f.font, f.funcs, &f, nullptr);
    hb_font_set_scale(f.font, raster->pixelSize_ * 64, -raster->pixelSize_ * 64);
    hb_font_set_ppem(f.font, static_cast<unsigned>(raster->pixelSize_), static_cast<unsigned>(raster->pixelSize_));
    f.buffer = hb_buffer_create();
    if (!hb_buffer_allocation_successful(f.buffer))
        return nullptr;
    return raster;
}

GlyphRaster::~GlyphRaster() = default;

const GlyphImage& GlyphRaster::image(std::uint32_t glyph, std::int32_t x)
{
    return face_->render(glyph, subPixelOf(x));
}

std::int32_t GlyphRaster::linearAdvance(std::uint32_t glyph) { return face_->advance(glyph); }

std::uint32_t GlyphRaster::glyphOf(char32_t character) const { return glyphFor(face_->face, character); }

bool GlyphRaster::sets(std::u16string_view text) const
{
    if (pixelSize_ > largestImagedGlyph || text.empty())
        return false;
    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
    for (std::size_t at = 0; at < text.size();) {
        const auto [c, length] = text::decodeAt(text, at);
        if (text::isSurrogate(c))
            return false; // a lone surrogate
        if (glyphOf(c) == 0)
            return false;
        const hb_script_t script = hb_unicode_script(unicode, c);
        if (!isLatinLetter(c) && script != HB_SCRIPT_COMMON && script != HB_SCRIPT_INHERITED &&
            script != HB_SCRIPT_UNKNOWN)
            return false;
        at += length;
    }
    return true;
}

std::vector<ShapedGlyph> GlyphRaster::shape(std::u16string_view text, std::int64_t* advance) const
{
    std::vector<ShapedGlyph> placed;
    // Qt turns off kerning alone; HarfBuzz's other default features stay on.
    const hb_feature_t noKerning{HB_TAG('k', 'e', 'r', 'n'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END};
    static const char* const shapers[] = {"ot", "fallback", nullptr};
    hb_buffer_t* buffer = face_->buffer;
    std::int32_t x = 0;
    // Qt gives the whole run the script of its first letter of a script (the font's other
    // characters have none), and every item of it that script.
    const bool latin = std::any_of(text.begin(), text.end(), [](char16_t c) { return isLatinLetter(c); });
    for (std::size_t from = 0; from < text.size(); from += longestItem) {
        const std::size_t length = std::min(longestItem, text.size() - from);
        hb_buffer_clear_contents(buffer);
        hb_buffer_add_utf16(buffer, reinterpret_cast<const std::uint16_t*>(text.data() + from),
                            static_cast<int>(length), 0, static_cast<int>(length));
        hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
        hb_buffer_set_script(buffer, latin ? HB_SCRIPT_LATIN : HB_SCRIPT_COMMON);
        hb_buffer_set_language(buffer, hb_language_get_default());
        if (!hb_shape_full(face_->font, buffer, &noKerning, 1, shapers))
            return {};
        unsigned count = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, nullptr);
        for (unsigned i = 0; i < count; ++i) {
            placed.push_back({infos[i].codepoint, x + positions[i].x_offset, positions[i].y_offset});
            x += positions[i].x_advance;
        }
    }
    if (advance)
        *advance = x;
    return placed;
}

std::int64_t GlyphRaster::advance(std::u16string_view text) const
{
    std::int64_t total = 0;
    shape(text, &total);
    return total;
}

void GlyphRaster::drawPlaced(GreyImage& canvas, const std::vector<ShapedGlyph>& glyphs, std::int32_t x, std::int32_t y)
{
    const Blend& b = blend();
    for (const ShapedGlyph& g : glyphs) {
        const std::int32_t px = x + g.x, py = y + g.y;
        const GlyphImage& r = image(g.glyph, px);
        if (r.width == 0 || r.rows == 0)
            continue;
        const std::int64_t left = (fixedFloor(px) >> 6) + r.left;
        const std::int64_t top = (fixedRound(py) >> 6) - r.top;
        const std::int64_t x0 = std::max<std::int64_t>(0, left),
                           x1 = std::min<std::int64_t>(canvas.width, left + r.width);
        const std::int64_t y0 = std::max<std::int64_t>(0, top),
                           y1 = std::min<std::int64_t>(canvas.height, top + r.rows);
        for (std::int64_t row = y0; row < y1; ++row) {
            const std::uint8_t* from = r.coverage.data() + (row - top) * r.width - left;
            std::uint8_t* to = canvas.row(row);
            for (std::int64_t col = x0; col < x1; ++col)
                if (const std::uint8_t c = from[col])
                    to[col] = b.over(to[col], c);
        }
    }
}

void GlyphRaster::draw(GreyImage& image, std::u16string_view text, double x, double y)
{
    // As QPainter::drawText: the point cut to 1/64 pixel, the baseline at the ascent.
    drawPlaced(image, shape(text), fixedFromReal(fixedFromReal(x) / 64.0), fixedFromReal(y + ascent_ / 64.0));
}

void GlyphRaster::drawGlyph(GreyImage& image, std::uint32_t glyph, double x, double y)
{
    drawPlaced(image, {{glyph, 0, 0}}, fixedFromReal(x), fixedFromReal(y + ascent_ / 64.0));
}

std::string rasterIdentity()
{
    FT_Int major = 0, minor = 0, patch = 0;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) == 0) {
        FT_Library_Version(library, &major, &minor, &patch);
        FT_Done_FreeType(library);
    }
    const std::string stamps = files::loadedLibraryStamps({"libfreetype.so", "libharfbuzz.so"});
    return "FreeType " + std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch) +
           ", HarfBuzz " + hb_version_string() + ", blended as Qt 6.4's raster engine;" + stamps;
}

} // namespace typeset

namespace typeset {

GlyphRaster* RasterFonts::at(double em)
{
    const int pixels = std::max(1, static_cast<int>(std::lround(em)));
    auto found = rasters_.find(pixels);
    if (found == rasters_.end())
        found = rasters_.emplace(pixels, GlyphRaster::open(font_, pixels)).first;
    return found->second.get();
}

namespace {

std::int64_t scaled(std::int64_t pixels, double scale)
{
    return scale == 1.0 ? pixels : std::max<std::int64_t>(1, std::llround(static_cast<double>(pixels) * scale));
}

// The font of the window's line at the display's resolution (gui::makeFont's inImages),
// whose line height and blanks' widths measuring takes.
double linePixels(double dpi) { return static_cast<double>(std::lround(font::largePoints * dpi / pointsPerInch)); }

// Draws the glyphs at (x, y) in 1/64 pixel, in an image of the region (width x height
// from 0, 0) that Qt's scratch image is, and finds their ink there.
RasterInk drawInRegion(GlyphRaster& raster, const std::vector<ShapedGlyph>& glyphs, std::int32_t x, std::int32_t y,
                       std::int64_t width, std::int64_t height, std::int64_t origin)
{
    // Only the box the glyphs' images cover is drawn: a long unit's region is mostly white.
    std::int64_t left = width, top = height, right = 0, bottom = 0;
    for (const ShapedGlyph& g : glyphs) {
        const GlyphImage& r = raster.image(g.glyph, x + g.x);
        if (r.width == 0 || r.rows == 0)
            continue;
        const std::int64_t gx = (fixedFloor(x + g.x) >> 6) + r.left, gy = (fixedRound(y + g.y) >> 6) - r.top;
        left = std::min(left, std::max<std::int64_t>(0, gx));
        top = std::min(top, std::max<std::int64_t>(0, gy));
        right = std::max(right, std::min(width, gx + r.width));
        bottom = std::max(bottom, std::min(height, gy + r.rows));
    }
    RasterInk ink;
    if (left >= right || top >= bottom)
        return ink;
    GreyImage image(right - left, bottom - top);
    raster.drawPlaced(image, glyphs, x - static_cast<std::int32_t>(left * 64), y - static_cast<std::int32_t>(top * 64));
    std::optional<std::array<std::int64_t, 4>> box;
    for (std::int64_t row = 0; row < image.height; ++row) {
        const std::uint8_t* line = image.row(row);
        if (rowIsWhite(line, image.width, 1))
            continue;
        const std::int64_t first = firstInkInRow(line, image.width, 1), last = lastInkInRow(line, image.width, 1);
        if (!box)
            box = std::array<std::int64_t, 4>{first, last, row, row};
        (*box)[0] = std::min((*box)[0], first);
        (*box)[1] = std::max((*box)[1], last);
        (*box)[3] = row;
    }
    if (!box)
        return ink;
    const auto [l, r, t, b] = *box;
    ink = {false,
           left + l - origin,
           left + r - origin,
           top + t - origin,
           top + b - origin,
           GreyImage(r - l + 1, b - t + 1)};
    for (std::int64_t row = t; row <= b; ++row)
        std::copy_n(image.row(row) + l, r - l + 1, ink.pixels.row(row - t));
    return ink;
}

// A blank's width as the window's line font advances it, rounded; nothing when the
// unhinted and the hinted advances round apart (which the font's hinting then decides).
std::optional<std::int64_t> blankAdvance(GlyphRaster& lineFont, const text::GlyphText& ch)
{
    std::int64_t linear = 0;
    const std::vector<ShapedGlyph> glyphs = lineFont.shape(ch, &linear);
    std::int64_t rounded = 0;
    for (const ShapedGlyph& g : glyphs)
        rounded += fixedRound(lineFont.linearAdvance(g.glyph)) >> 6;
    const auto width = static_cast<std::int64_t>(std::round(static_cast<double>(linear) / 64.0));
    if (width != rounded)
        return std::nullopt;
    return width;
}

} // namespace

std::optional<std::int64_t> rasterReferenceHeight(RasterFonts& fonts, double dpi, double size)
{
    GlyphRaster* lineFont = fonts.at(linePixels(dpi));
    if (!lineFont)
        return std::nullopt;
    const double lineHeight = std::round((lineFont->ascent() + lineFont->descent()) / 64.0);
    return scaled(std::max<std::int64_t>(std::llround(lineHeight), minimumReferenceHeight), size / glyphEmPixels);
}

std::optional<RasterInk> rasterUnit(RasterFonts& fonts, const text::GlyphText& unit, double dpi, double size,
                                    std::int64_t referenceHeight)
{
    GlyphRaster* raster = fonts.at(pictureEmPixels(dpi, size));
    GlyphRaster* lineFont = fonts.at(linePixels(dpi));
    if (!raster || !lineFont || !raster->sets(unit))
        return std::nullopt;
    const std::int64_t side = 10 * referenceHeight, origin = side / 2;
    const auto at = static_cast<std::int32_t>(origin * 64);
    // As measureGlyphs draws it: a character alone on a square scratch, as its glyph
    // where it is that alone; a unit of several as a string, on a scratch reaching a
    // square's half beyond the drawing point and its advance.
    RasterInk drawn;
    if (text::charCount(unit) == 1) {
        const std::optional<std::uint16_t> alone = font::glyphAlone(text::codePointAt(unit, 0, unit.size()));
        drawn = drawInRegion(*raster, alone ? std::vector<ShapedGlyph>{{*alone, 0, 0}} : raster->shape(unit), at,
                             at + raster->ascent(), side, side, origin);
    } else {
        std::int64_t advance = 0;
        const std::vector<ShapedGlyph> glyphs = raster->shape(unit, &advance);
        const auto reach =
            static_cast<std::int64_t>(std::ceil(std::max(static_cast<double>(advance) / 64.0, 0.0))) + side;
        drawn = drawInRegion(*raster, glyphs, at, at + raster->ascent(), reach, side, origin);
    }
    if (drawn.blank) {
        const std::optional<std::int64_t> width = blankAdvance(*lineFont, unit);
        if (!width)
            return std::nullopt;
        drawn.right = *width >= 1 ? scaled(*width, size / glyphEmPixels) : referenceHeight / 2;
    }
    return drawn;
}

namespace {

class RasterDrawer : public UnitDrawer {
public:
    RasterDrawer(RasterFonts& fonts, double dpi, double size)
        : fonts_(fonts)
        , dpi_(dpi)
        , size_(size)
    {
    }
    std::optional<std::int64_t> referenceHeight() override { return rasterReferenceHeight(fonts_, dpi_, size_); }
    std::optional<GlyphInk> draw(const text::GlyphText& unit, std::int64_t referenceHeight) override
    {
        const std::optional<RasterInk> drawn = rasterUnit(fonts_, unit, dpi_, size_, referenceHeight);
        if (!drawn)
            return std::nullopt;
        if (drawn->blank)
            return GlyphInk{true, drawn->left, drawn->right, drawn->top, drawn->bottom, nullptr};
        return inkFromGrey(drawn->left, drawn->right, drawn->top, drawn->bottom, drawn->pixels.pixels.data());
    }

private:
    RasterFonts& fonts_;
    double dpi_, size_;
};

} // namespace

std::optional<LineMeasure> rasterMeasure(const text::GlyphText& text, RasterFonts& fonts, InkCache& cache, double dpi,
                                         double size)
{
    RasterDrawer drawer(fonts, dpi, size);
    return measureDrawn(text, cache, dpi, size, drawer);
}

} // namespace typeset
