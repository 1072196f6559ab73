#pragma once

#include "typeset/inkcache.h"
#include "typeset/measure.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The glyph font shaped with HarfBuzz and drawn with FreeType, without Qt, to the very
// pixels Qt's raster engine draws for it: measuring a unit the ink file lacks needs no Qt.
// What Qt does, and this repeats, for the vector text of gui/images.cpp (an unhinted font
// of a whole pixel size, greyscale coverage, black on a grey image):
// - the text is shaped in items of at most 4096 UTF-16 units, with HarfBuzz's own
//   layout, Qt's font functions (an advance is FreeType's linear advance cut to 1/64
//   pixel, the y scale negative) and no kerning;
// - each glyph is rendered by FreeType at its position's fraction of a pixel, in
//   quarters, and put at the whole pixel below it (the baseline rounded);
// - FreeType darkens the CFF stems, as Qt asks of it, and the coverage blends the ink
//   over what is there in linear light, in 16 bits a channel, through Qt's tables for
//   a gamma of 1.7.
// Sizes above 64 pixels Qt fills as outlines, which this does not repeat.
namespace typeset {

// Grey pixels, a byte each, white where nothing was drawn.
struct GreyImage {
    std::int64_t width = 0, height = 0;
    std::vector<std::uint8_t> pixels;

    GreyImage() = default;
    GreyImage(std::int64_t w, std::int64_t h)
        : width(w)
        , height(h)
        , pixels(static_cast<std::size_t>(w * h), 0xFF)
    {
    }
    std::uint8_t* row(std::int64_t y) { return pixels.data() + y * width; }
    const std::uint8_t* row(std::int64_t y) const { return pixels.data() + y * width; }
};

// A glyph placed by shaping: its index and its point, in 1/64 pixel from the drawing
// point on the baseline (y downwards). Named apart from the layout's PlacedGlyph: two
// types of one name in one namespace break the program wherever their templates meet.
struct ShapedGlyph {
    std::uint32_t glyph;
    std::int32_t x, y;
};

// A glyph as FreeType renders it at a fraction of a pixel: its coverage, and where it
// lies from the whole pixel at and below its point.
struct GlyphImage {
    int left = 0, top = 0, width = 0, rows = 0;
    std::vector<std::uint8_t> coverage;
};

class GlyphRaster {
public:
    // The font of these bytes (kept by the caller for the raster's life) at the pixel
    // size Qt gives a vector text size; nothing when FreeType or HarfBuzz can't take it.
    static std::unique_ptr<GlyphRaster> open(std::span<const std::uint8_t> font, double em);
    ~GlyphRaster();
    GlyphRaster(const GlyphRaster&) = delete;
    GlyphRaster& operator=(const GlyphRaster&) = delete;

    int pixelSize() const { return pixelSize_; }
    // Whether the text is drawn here as Qt draws it: a size Qt draws from glyph images,
    // and every character one the font has, of the Latin script or of none.
    bool sets(std::u16string_view text) const;
    // The font's ascent, in 1/64 pixel, as Qt's font metrics give it.
    std::int32_t ascent() const { return ascent_; }
    std::int32_t descent() const { return descent_; }
    // The glyphs and, when asked, the pen after them.
    std::vector<ShapedGlyph> shape(std::u16string_view text, std::int64_t* advance = nullptr) const;
    // The text's advance in 1/64 pixel.
    std::int64_t advance(std::u16string_view text) const;
    // The nominal glyph of a character (0 for none).
    std::uint32_t glyphOf(char32_t character) const;
    // Draws the text black, shaped, with the top left of its line at (x, y) as the
    // vector pass's cursor puts it; or the one glyph so, unshaped.
    void draw(GreyImage& image, std::u16string_view text, double x, double y);
    void drawGlyph(GreyImage& image, std::uint32_t glyph, double x, double y);
    // The glyphs placed from the point (x, y), in 1/64 pixel, its y on the baseline.
    void drawPlaced(GreyImage& image, const std::vector<ShapedGlyph>& glyphs, std::int32_t x, std::int32_t y);
    // The glyph's image for a point at this x, in 1/64 pixel.
    const GlyphImage& image(std::uint32_t glyph, std::int32_t x);
    // Its linear advance, in 1/64 pixel.
    std::int32_t linearAdvance(std::uint32_t glyph);

    struct Face;

private:
    GlyphRaster() = default;

    std::unique_ptr<Face> face_;
    int pixelSize_ = 0;
    std::int32_t ascent_ = 0, descent_ = 0;
};

// What names this drawing in the ink file's conditions: FreeType's and HarfBuzz's
// versions and the files they were loaded from.
std::string rasterIdentity();

// The font's rasters at every size a run asks for, each kept with its rendered glyphs.
class RasterFonts {
public:
    explicit RasterFonts(std::span<const std::uint8_t> font)
        : font_(font)
    {
    }
    // Nothing when FreeType or HarfBuzz can't take the font.
    GlyphRaster* at(double em);

private:
    std::span<const std::uint8_t> font_;
    std::map<int, std::unique_ptr<GlyphRaster>> rasters_;
};

// A unit's ink as measureGlyphs's scratch finds it: its box from the drawing point and
// its grey pixels (a blank's right is the width it takes).
struct RasterInk {
    bool blank = true;
    std::int64_t left = 0, right = 0, top = 0, bottom = 0;
    GreyImage pixels;
};

// What measuring by drawing (measureDrawn, typeset/measure.h) asks, answered without Qt: the line
// height, for a display of this many device pixels per inch and the picture's size; a
// unit's ink, nothing when it needs Qt (a size drawn as outlines, a character the font
// lacks or of another script, a blank whose width would depend on the font's hinting).
std::optional<std::int64_t> rasterReferenceHeight(RasterFonts& fonts, double dpi, double size);
std::optional<RasterInk> rasterUnit(RasterFonts& fonts, const text::GlyphText& unit, double dpi, double size,
                                    std::int64_t referenceHeight);
// The line measured so, as measureGlyphs measures it in the glyph font, with what the
// cache keeps and adding what it draws; nothing when a unit needs Qt.
std::optional<LineMeasure> rasterMeasure(const text::GlyphText& text, RasterFonts& fonts, InkCache& inks, double dpi,
                                         double size = glyphEmPixels);

} // namespace typeset
