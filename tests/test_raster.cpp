// The glyph font drawn without Qt against Qt's own drawing of it: every glyph, the units
// the font shapes, and whole lines measured, at several sizes and fractions of a pixel.
#include "files/files.h"
#include "font/place.h"
#include "gui/gui.h"
#include "tempdir.h"
#include "text/units.h"
#include "typeset/glyphraster.h"
#include "typeset/install.h"
#include "typeset/measure.h"
#include "words/textinput.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <string>
#include <vector>

namespace {

using text::GlyphText;

constexpr int fontSlot = 61;
// Every QtDrawing draws on this one image id and its destructor drops it, so only one may be alive
// at a time; the tests make theirs inside the loop over sizes.
constexpr int scratchId = 62;

const typeset::GlyphFont& installed()
{
    // Both statics are set up on the first call and kept for the rest of the run, so the font is
    // installed once for all tests. The directory is declared before the font and so is destroyed
    // after it.
    static TempDir dir;
    static const std::optional<typeset::GlyphFont> font =
        typeset::installGlyphFontAt(dir / font::glyphFontFileName, {fontSlot});
    return *font;
}

// Counts the glyphs by opening the font data with FreeType directly. A failure to start the
// library or open the face leaves the count at 0, which the caller's check for more than 150 turns
// into a failed test.
int glyphCount()
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // FreeType reads a memory face in place and makes no copy, so the bytes have to stay valid
    // until FT_Done_Face.
    const auto bytes = font::glyphFontData();
    int count = 0;
    if (FT_Init_FreeType(&library) == 0 &&
        FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face) == 0)
        count = static_cast<int>(face->num_glyphs);
    // The face goes before the library, because closing the library frees the faces still open in
    // it and the handle would then dangle.
    if (face)
        FT_Done_Face(face);
    if (library)
        FT_Done_FreeType(library);
    return count;
}

// A white grey image of the side, what Qt's vector pass draws on it, read back.
struct QtDrawing {
    int side;
    explicit QtDrawing(int side)
        : side(side)
    {
        EXPECT_EQ(gui::makeImage(scratchId, side, side, gui::ImageKind::grey), scratchId);
    }
    ~QtDrawing() { gui::dropImage(scratchId); }

    // Fills the image white in a raster pass, sets font, ink and cursor in a vector pass, lets the
    // caller's function draw there, and copies the result out. The fill comes first each time
    // because one image serves many glyphs, and ink left from the last one would count as a
    // difference.
    template <typename Draw> typeset::GreyImage draw(double em, double x, double y, Draw&& what)
    {
        if (gui::beginRaster(scratchId)) {
            gui::fillRect(0, 0, side, side, gui::packRgb(255, 255, 255));
            gui::endRaster();
        }
        if (gui::beginVector(scratchId)) {
            gui::setVectorFont(gui::fontHandle(installed().slot), em);
            gui::setInkColour(gui::packRgba(0, 0, 0, 255));
            // Qt's side gets the point as floats, while the GlyphRaster calls in the tests get the
            // same point as doubles.
            gui::moveTextCursor(static_cast<float>(x), static_cast<float>(y));
            what();
            gui::endVector();
        }
        typeset::GreyImage image(side, side);
        // Copied a row at a time, so the two images need not lay out their rows alike in memory.
        for (int row = 0; row < side; ++row)
            std::copy_n(gui::imageRow(scratchId, row), side, image.row(row));
        return image;
    }
};

// The first pixel that differs, for the message; empty when none does.
std::string firstDifference(const typeset::GreyImage& qt, const typeset::GreyImage& ours)
{
    // Goes row by row, so the pixel named is the leftmost one of the topmost differing row. Only
    // Qt's size bounds the loops: both images must have the same sides, as the callers make them.
    for (std::int64_t y = 0; y < qt.height; ++y)
        for (std::int64_t x = 0; x < qt.width; ++x)
            if (qt.row(y)[x] != ours.row(y)[x])
                return "at " + std::to_string(x) + "," + std::to_string(y) + ": Qt " + std::to_string(qt.row(y)[x]) +
                       ", ours " + std::to_string(ours.row(y)[x]);
    return {};
}

// The sizes drawn from glyph images (up to 64 pixels), and points at whole pixels and
// at fractions either side of each quarter.
const double sizes[] = {9, 25, 38, 50, 64};
const double fractions[] = {0, 0.2, 0.25, 0.49, 0.5, 0.74, 0.97, 0.999};

TEST(RasterDrawing, everyGlyphAsQtDrawsIt)
{
    const int glyphs = glyphCount();
    ASSERT_GT(glyphs, 150);
    for (const double em : sizes) {
        const auto raster = typeset::GlyphRaster::open(font::glyphFontData(), em);
        ASSERT_TRUE(raster);
        // The point lies one em from the left and top edges, which leaves nearly three ems to its
        // right and below. At 9 pixels the image is 36 a side and the point near 9,9.
        const int side = static_cast<int>(4 * em);
        QtDrawing qt(side);
        for (const double fraction : fractions) {
            // The two fractions differ on purpose of coverage: 0.999 across goes with 0.333 down,
            // so the axes do not land on the same part of a pixel together.
            const double x = em + fraction, y = em + fraction / 3;
            int drawn = 0;
            for (int glyph = 0; glyph < glyphs; ++glyph) {
                const auto qtImage =
                    qt.draw(em, x, y, [&] { gui::drawGlyphAtCursor(static_cast<std::uint16_t>(glyph)); });
                // A new GreyImage has to be as white as the filled Qt image, or the whole
                // background would differ.
                typeset::GreyImage ours(side, side);
                raster->drawGlyph(ours, static_cast<std::uint32_t>(glyph), x, y);
                const std::string difference = firstDifference(qtImage, ours);
                EXPECT_EQ(difference, "") << "glyph " << glyph << " at " << em << " px, point " << x << "," << y;
                // Counts the glyphs for which Qt left any ink. Without it the test would also pass
                // if both sides drew nothing at all.
                drawn += qtImage.pixels != typeset::GreyImage(side, side).pixels;
                // One differing glyph ends this fraction's run, so a general fault gives one
                // message a fraction and not one a glyph. The count below then stops early too and
                // may fail along with it.
                if (!difference.empty())
                    break;
            }
            EXPECT_GT(drawn, 150) << "the glyphs drew ink at " << em << " px";
        }
    }
}

// A word the parser does not take becomes a question mark, so the unit changes but building the
// list goes on.
GlyphText word(std::string_view w) { return app::parseWord(w).value_or(u"?"); }
GlyphText ch(char32_t c) { return text::fromCodePoint(c); }

// The units the font's layout shapes: a cartouche (with a space, Latin letters and
// syllable marks inside), joined pairs, long pi, long glyphs (one running its own
// stroke), a selector, a Latin name.
std::vector<GlyphText> shapedUnits()
{
    using namespace text;
    const GlyphText toki = word("toki"), pona = word("pona"), sona = word("sona"), jan = word("jan");
    return {
        ch(cartoucheStart) + jan + pona + ch(cartoucheEnd),
        ch(cartoucheStart) + toki + u" " + pona + ch(cartoucheEnd),
        ch(cartoucheStart) + toki + u"\u00A0" + pona + ch(cartoucheEnd), // the font has no U+00A0
        ch(cartoucheStart) + u"Sonja" + ch(cartoucheEnd),
        ch(cartoucheStart) + jan + ch(syllableMarkUnder) + sona + ch(syllableMarkOver) + ch(cartoucheEnd),
        toki + ch(stackingJoiner) + pona,
        toki + ch(scalingJoiner) + pona,
        toki + ch(zeroWidthJoiner) + pona,
        word("pi") + pona + ch(longPiExtension) + sona + ch(longPiExtension),
        ch(longGlyphStart) + pona + ch(longGlyphExtension) + sona + ch(longGlyphExtension) + ch(longGlyphEnd),
        word("lon") + ch(longGlyphStart) + pona + ch(longGlyphExtension) + ch(longGlyphEnd),
        ch(reverseLongGlyphStart) + pona + ch(longGlyphExtension) + ch(reverseLongGlyphEnd),
        word("ni") + ch(0xFE01),
        u"Sonja",
    };
}

TEST(RasterDrawing, shapedUnitsAsQtDrawsThem)
{
    const std::vector<GlyphText> units = shapedUnits();
    ASSERT_GE(units.size(), 10u);
    for (const double em : {13.0, 25.0, 38.0, 50.0}) {
        const auto raster = typeset::GlyphRaster::open(font::glyphFontData(), em);
        ASSERT_TRUE(raster);
        // Units are several glyphs wide, so the image is 14 ems a side, with the point one em in
        // and two ems down: at 13 pixels, 182 a side and the point at 13,26 plus the fraction.
        const int side = static_cast<int>(14 * em);
        QtDrawing qt(side);
        for (const GlyphText& unit : units)
            for (const double fraction : {0.0, 0.3, 0.8}) {
                SCOPED_TRACE(std::to_string(unit.size()) + " units long, " + std::to_string(em) + " px, fraction " +
                             std::to_string(fraction));
                EXPECT_TRUE(raster->sets(unit));
                const double x = em + fraction, y = 2 * em + fraction;
                double qtAdvance = 0;
                const auto qtImage = qt.draw(em, x, y, [&] {
                    // Asked inside the vector pass, after draw has set the font and em that the
                    // advance depends on.
                    qtAdvance = gui::vectorTextAdvance(unit);
                    gui::drawTextAtCursor(unit);
                });
                typeset::GreyImage ours(side, side);
                raster->draw(ours, unit, x, y);
                EXPECT_EQ(firstDifference(qtImage, ours), "");
                // The raster gives its advance in 64ths of a pixel, so 1600 means 25 pixels.
                // Dividing by 64 is exact in a double, which lets the two be compared without a
                // tolerance.
                EXPECT_EQ(static_cast<double>(raster->advance(unit)) / 64, qtAdvance);
            }
    }
}

TEST(RasterDrawing, leavesToQtWhatItCannotDrawAsQt)
{
    const auto at25 = typeset::GlyphRaster::open(font::glyphFontData(), 25);
    // The first whole size past the 64 pixels up to which glyph images are used.
    const auto at65 = typeset::GlyphRaster::open(font::glyphFontData(), 65);
    ASSERT_TRUE(at25 && at65);
    const GlyphText pona = text::fromCodePoint(0xF1947);
    EXPECT_TRUE(at25->sets(pona));
    EXPECT_FALSE(at65->sets(pona)) << "Qt fills glyphs above 64 pixels as outlines";
    EXPECT_FALSE(at25->sets(u"\u0436")) << "not in the font";
    // U+F1947 is the pair DB86 DD47 in UTF-16, so this is the glyph followed by the first half of
    // the same pair.
    EXPECT_FALSE(at25->sets(pona + u"\xDB86")) << "a lone surrogate";
}

// Whole lines measured both ways: the boxes and pixels the ink file keeps.
TEST(RasterDrawing, measuresLinesAsMeasureGlyphsDoes)
{
    const auto read = app::parseTokiPona("toki pona. mi moku ala jan Sonja", app::UnknownWords::latin);
    ASSERT_TRUE(std::holds_alternative<GlyphText>(read));
    // U+3000 is the ideographic space, so the line also has a blank that is not the plain space.
    GlyphText text = std::get<GlyphText>(read) + ch(0x3000);
    for (const GlyphText& unit : shapedUnits())
        text += u" " + unit;
    // A name longer than the items Qt shapes at once, Latin letters at its end.
    text += ch(text::cartoucheStart);
    // Runs through the 120 code points from U+F1900 to U+F1977 over and over. Each takes two
    // UTF-16 units, so the cartouche holds 4200 of them before the Latin letters.
    for (int i = 0; i < 2100; ++i)
        text += ch(0xF1900 + static_cast<char32_t>(i % 120));
    text += u"Sonja" + ch(text::cartoucheEnd);
    typeset::RasterFonts fonts(font::glyphFontData());
    for (const double size : {25.0, 38.0, 50.0, 12.0}) {
        SCOPED_TRACE("size " + std::to_string(size));
        // Two caches, new for each size, so neither measurement can take its inks from the other
        // or from an earlier size.
        typeset::InkCache none, alsoNone;
        const typeset::LineMeasure qt = typeset::measureGlyphs(text, installed(), none, size);
        const std::optional<typeset::LineMeasure> ours =
            typeset::rasterMeasure(text, fonts, alsoNone, gui::displayDpi(), size);
        ASSERT_TRUE(ours);
        // Asserted, not just expected, because the loop below indexes both lists by Qt's count.
        ASSERT_EQ(ours->inks.size(), qt.inks.size());
        EXPECT_EQ(ours->inkOf, qt.inkOf);
        EXPECT_EQ(ours->inkText, qt.inkText);
        EXPECT_EQ(ours->lineTop, qt.lineTop);
        EXPECT_EQ(ours->lineBottom, qt.lineBottom);
        for (std::size_t i = 0; i < qt.inks.size(); ++i) {
            const typeset::GlyphInk &a = qt.inks[i], &b = ours->inks[i];
            SCOPED_TRACE("unit " + std::to_string(i));
            EXPECT_EQ(b.blank, a.blank);
            EXPECT_EQ(std::vector<std::int64_t>({b.left, b.right, b.top, b.bottom}),
                      std::vector<std::int64_t>({a.left, a.right, a.top, a.bottom}));
            // Either both inks hold pixels or neither does; stopping here otherwise keeps the
            // comparison below from following an empty pointer.
            ASSERT_EQ(bool(b.pixels), bool(a.pixels));
            if (a.pixels) {
                EXPECT_TRUE(*a.pixels == *b.pixels);
            }
        }
    }
}

// Drawing without Qt adds to the ink file the window's Qt drawing wrote, under its
// conditions, and the window takes it back: the two keep one file, not each its own.
TEST(RasterInkFile, isSharedWithQtsDrawing)
{
    TempDir dir;
    const std::string file = dir / "font.inks";
    const auto font = font::glyphFontData();
    // Rasterizers named by files that are there and unchanged.
    const std::string qt = "Qt; " + files::fileStamp(BUILT_FONT), ours = "FreeType; " + files::fileStamp(TYPESETTER);
    const GlyphText a = ch(0xF1900), b = ch(0xF1901);
    const typeset::CachedInk blank{true, 0, 12, 0, 0, {}, {}};
    // Gives every cache the same three values to begin with, so a unit that is not found cannot be
    // put down to a different size or resolution.
    const auto begun = [](typeset::InkCache cache) {
        cache.begin(25, 96, 25);
        return cache;
    };
    {
        typeset::InkCache window = begun(typeset::InkCache(file, font, qt));
        // Set by the first cache alone and read back at the end, which shows that the shared
        // cache's writing kept it.
        window.setReferenceHeight(33);
        window.add(a, blank);
        window.end();
    }
    EXPECT_FALSE(begun(typeset::InkCache(file, font, ours)).find(a)) << "a cache of its own takes only its own file";
    {
        typeset::InkCache shared = begun(typeset::InkCache::sharing(file, font, ours));
        EXPECT_TRUE(shared.find(a));
        shared.add(b, blank);
        shared.end();
    }
    // Opened again under the first name: it finds both units only if the shared cache added to the
    // file without putting its own conditions on it.
    typeset::InkCache window = begun(typeset::InkCache(file, font, qt));
    EXPECT_TRUE(window.find(a));
    EXPECT_TRUE(window.find(b)) << "written under the window's conditions";
    EXPECT_EQ(window.referenceHeight(), 33);
}

} // namespace
