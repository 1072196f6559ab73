// The typesetter against a plain, literal rendition of its algorithms: characters found
// by charAt from the first unit every time, every character drawn on a freshly filled
// scratch square and scanned from its four edges with one pixelAt call a pixel, the
// line's ink found pixel by pixel. The fast path must give exactly the same metrics,
// pixels and PNG bytes: drawing the line, and again from the ink file alone, as the
// typesetter does without a drawing library.
#include "encode/picture.h"
#include "font/place.h"
#include "typeset/install.h"
#include "program.h"
#include "tempdir.h"
#include "text/units.h"
#include "typeset/inkcache.h"
#include "typeset/testsupport.h"
#include "typeset/typeset.h"

#include <cmath>
#include <random>

namespace {

using text::GlyphText;

const std::uint32_t white = gui::packRgb(255, 255, 255);
const std::uint32_t black = gui::packRgba(0, 0, 0, 255);

// The ink entries are relative to the point each character is drawn at, lineTop and lineBottom to
// the baseline. The ink and crop bounds are canvas pixels, filled in by referenceRender only.
struct ReferenceMetrics {
    std::vector<std::int64_t> inkLeft, inkRight;
    std::int64_t lineTop = 0, lineBottom = 0, total = 0;
    // Of the line: the ink found on the canvas and the crop taken.
    std::int64_t minX = -1, maxX = -1, minY = -1, maxY = -1;
    std::int64_t cropX = 0, cropY = 0, cropWidth = 0, cropHeight = 0;
};

// Walks columns or rows inwards from one edge and returns the first that holds a pixel other than
// white, or -1 when the square is blank. Descending starts at the far edge: with a side of 330 the
// first line looked at is 329. A raster pass must be open on the square, since pixelAt names no
// image.
std::int64_t scan(int side, bool columnsOuter, bool descending)
{
    for (int outer = 0; outer < side; ++outer) {
        const int o = descending ? side - 1 - outer : outer;
        for (int inner = 0; inner < side; ++inner) {
            const std::uint32_t pixel = columnsOuter ? gui::pixelAt(o, inner) : gui::pixelAt(inner, o);
            if (pixel != white)
                return o;
        }
    }
    return -1;
}

ReferenceMetrics referenceMeasure(const GlyphText& text, std::vector<std::int64_t> left,
                                  std::vector<std::int64_t> right)
{
    ReferenceMetrics m;
    const std::int64_t n = text::charCount(text);
    // The caller may hand in entries from another text. A longer list is cut, a shorter one filled
    // with zeros, and the loop below overwrites entries 1 to n, so nothing old remains but the
    // unused entry 0.
    left.resize(static_cast<std::size_t>(n + 1), 0);
    right.resize(static_cast<std::size_t>(n + 1), 0);
    // Start values beyond any real ink, so the first inked character replaces both. If lineTop
    // still has its value after the loop, no character had ink.
    m.lineTop = 999999;
    m.lineBottom = -999999;
    std::int64_t height = 20;
    // With -1 the image goes by the id that makeImage returns. Should that be 0, the height stays
    // at 20.
    if (const int probe = gui::makeImage(-1, 10, 10)) {
        gui::beginRaster(probe);
        gui::useRasterFont(gui::fontHandle(app::glyphsLargeFont));
        height = std::llround(gui::textLineHeight(u"Hg"));
        gui::endRaster();
        gui::dropImage(probe);
        height = std::max<std::int64_t>(height, 20);
    }
    // Each character is drawn from the middle, which gives its ink five line heights in every
    // direction. A height of 33 makes a side of 330 and an origin of 165.
    const int side = static_cast<int>(10 * height);
    const int origin = side / 2;
    const int scratch = gui::makeImage(-1, side, side);
    for (std::int64_t k = 1; k <= n; ++k) {
        const GlyphText ch = text::charAt(text, k);
        gui::beginRaster(scratch);
        gui::fillRect(0, 0, side, side, white);
        gui::endRaster();
        gui::beginVector(scratch);
        gui::setVectorFont(gui::fontHandle(app::glyphsLargeFont), 25.0);
        gui::setInkColour(black);
        gui::moveTextCursor(static_cast<float>(origin), static_cast<float>(origin));
        gui::drawTextAtCursor(ch);
        gui::endVector();
        // The drawing needs a vector pass, the reading of pixels and the raster font's advance a
        // raster pass, so each character opens the square three times: to fill, to draw, to scan.
        gui::beginRaster(scratch);
        const std::int64_t l = scan(side, true, false), r = scan(side, true, true);
        const std::int64_t t = scan(side, false, false), b = scan(side, false, true);
        const auto at = static_cast<std::size_t>(k);
        // The four scans read the same square, so when one finds no ink none does, and testing the
        // left is enough.
        if (l == -1) {
            left[at] = 0;
            gui::useRasterFont(gui::fontHandle(app::glyphsLargeFont));
            // A blank takes its width from the raster font's advance, not the vector font's. An
            // advance that rounds below 1 becomes half the line height, 16 for a height of 33, so
            // a blank has some width.
            const std::int64_t w = std::llround(gui::textAdvance(ch));
            right[at] = w >= 1 ? w : height / 2;
        } else {
            // With the origin at 165, ink in columns 167 to 180 gives 2 and 15. Ink that starts
            // before the drawing point gives a negative left.
            left[at] = l - origin;
            right[at] = r - origin;
            m.lineTop = std::min(m.lineTop, t - origin);
            m.lineBottom = std::max(m.lineBottom, b - origin);
        }
        gui::endRaster();
        // The right entry is the last inked column, so 2 and 15 are 14 columns, and with 5 for the
        // gap that makes 19. referenceRender steps one less for each character, so the total is
        // slightly generous as a canvas width.
        m.total += right[at] - left[at] + 6;
    }
    gui::dropImage(scratch);
    // A line without ink still needs a height for its canvas: half a line height either side of
    // the baseline.
    if (m.lineTop == 999999) {
        m.lineTop = -(height / 2);
        m.lineBottom = height / 2;
    }
    m.inkLeft = left;
    m.inkRight = right;
    return m;
}

// Typesets into image slot 0 as the window does, the literal way; returns the metrics.
ReferenceMetrics referenceRender(const GlyphText& line)
{
    const std::int64_t n = text::charCount(line);
    ReferenceMetrics m = referenceMeasure(line, {0}, {0});
    // Puts the line's highest ink at row 30: a lineTop of -20 gives a baseline at row 50.
    const std::int64_t originX = 150, originY = 30 - m.lineTop;
    const std::int64_t width = std::max<std::int64_t>(m.total + 320, 320);
    // The ink takes lineBottom - lineTop + 1 rows, and 30 rows stay free above and below it.
    const std::int64_t height = std::max<std::int64_t>(m.lineBottom - m.lineTop + 61, 40);
    gui::dropImage(0);
    gui::dropImage(9);
    gui::makeImage(0, static_cast<int>(width), static_cast<int>(height));
    gui::beginRaster(0);
    gui::fillRect(0, 0, static_cast<int>(width), static_cast<int>(height), white);
    gui::endRaster();
    gui::beginVector(0);
    gui::setVectorFont(gui::fontHandle(app::glyphsLargeFont), 25);
    gui::setInkColour(black);
    // An empty line has no entry 1 to place the first character by; only the unused entry 0
    // exists.
    if (n >= 1) {
        // Taking off the left entry puts the first character's ink, not its drawing point, at
        // column 150.
        std::int64_t cursorX = originX - m.inkLeft[1];
        for (std::int64_t k = 1; k <= n; ++k) {
            gui::moveTextCursor(static_cast<float>(cursorX), static_cast<float>(originY));
            gui::drawTextAtCursor(text::charAt(line, k));
            // The next ink starts 5 columns after this one's last: ink ending at column 200 is
            // followed by ink from 205, with four white columns between.
            if (k < n)
                cursorX += m.inkRight[k] + 5 - m.inkLeft[k + 1];
        }
    }
    gui::endVector();
    std::int64_t minX = -1, maxX = -1, minY = -1, maxY = -1;
    gui::beginRaster(0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (gui::pixelAt(x, y) != white) {
                if (minX == -1 || x < minX)
                    minX = x;
                if (x > maxX)
                    maxX = x;
                if (minY == -1 || y < minY)
                    minY = y;
                if (y > maxY)
                    maxY = y;
            }
    gui::endRaster();
    // A canvas without ink is treated as if ink filled its top left 20 by 60 pixels. The crop
    // below then comes out 26 by 66, as there is no room for a margin on the left and top.
    if (minX == -1)
        minX = 0, maxX = 19, minY = 0, maxY = 59;
    const std::int64_t cropX = std::max<std::int64_t>(minX - 6, 0), cropY = std::max<std::int64_t>(minY - 6, 0);
    // Six white pixels each side, stopped at the canvas edge. Ink from column 150 to 200 gives a
    // cropX of 144 and a width of 63, which is 6 + 51 + 6.
    const std::int64_t cropW = maxX + 7 > width ? width - cropX : maxX - cropX + 7;
    const std::int64_t cropH = maxY + 7 > height ? height - cropY : maxY - cropY + 7;
    // Slot 9 holds the crop only until slot 0 is free to take it; expectTheLiteralResult encodes
    // its PNG from slot 0.
    gui::cutImage(0, 9, static_cast<int>(cropX), static_cast<int>(cropY), static_cast<int>(cropW),
                  static_cast<int>(cropH));
    gui::dropImage(0);
    gui::duplicateImage(9, 0);
    gui::dropImage(9);
    m.minX = minX, m.maxX = maxX, m.minY = minY, m.maxY = maxY;
    m.cropX = cropX, m.cropY = cropY, m.cropWidth = cropW, m.cropHeight = cropH;
    return m;
}

// The literal algorithms set every character alone, so the lines compared hold nothing
// that is set as one unit: no cartouche start is drawn (ends, alone, are set as characters).
const GlyphText cartoucheStart = text::fromCodePoint(text::cartoucheStart);

GlyphText randomLine(std::mt19937& random, std::size_t characters)
{
    GlyphText line;
    while (text::charCount(line) < static_cast<std::int64_t>(characters)) {
        // Both random numbers are drawn on every turn that adds a glyph, a blank or nothing, so
        // the line depends on the seed alone. A cartouche start adds nothing and the loop tries
        // again until the count is reached.
        const GlyphText glyph = program::glyph(static_cast<int>(random() % app::glyphKeyCount));
        if (random() % 8 == 0)
            line += u" ";
        else if (glyph != cartoucheStart)
            line += glyph;
    }
    return line;
}

class AgainstTheLiteralAlgorithms : public testing::TestWithParam<std::size_t> {
protected:
    void SetUp() override { program::start(); }
};

// The literal metrics count characters from 1, with an unused entry 0.
std::vector<std::int64_t> fromOne(const std::vector<std::int64_t>& entries)
{
    // For an empty line the list holds just entry 0, and the result is empty.
    return {entries.begin() + 1, entries.end()};
}

std::vector<std::int64_t> inkLefts(const typeset::LineMeasure& m)
{
    std::vector<std::int64_t> lefts;
    for (std::size_t k = 0; k < m.size(); ++k)
        lefts.push_back(m.inkLeft(k));
    return lefts;
}

std::vector<std::int64_t> inkRights(const typeset::LineMeasure& m)
{
    std::vector<std::int64_t> rights;
    for (std::size_t k = 0; k < m.size(); ++k)
        rights.push_back(m.inkRight(k));
    return rights;
}

// The PNG of the line from the inks an ink file keeps, read back as a reader that draws
// nothing reads it: no drawing call on the way. Empty when the file lacks a unit.
std::vector<std::uint8_t> pngFromKeptInks(const GlyphText& line, const std::string& inkFile)
{
    typeset::InkCache kept(inkFile, font::glyphFontData(), {});
    const auto m = typeset::keptMeasure(line, kept, gui::displayDpi());
    if (!m)
        return {};
    std::vector<typeset::LineMeasure> lines;
    lines.push_back(*m);
    return typeset::layoutPng(typeset::layOut(lines, typeset::Setting{}));
}

void expectTheLiteralResult(const GlyphText& line, const std::string& what)
{
    const ReferenceMetrics expected = referenceRender(line);
    // Encoded at once, before the typesetter below draws a picture of its own.
    const std::vector<std::uint8_t> expectedPng = gui::encodedImage(0, gui::ImageFormat::png);

    // Measured into an ink file of its own, which the kept path reads below.
    TempDir dir;
    const std::string inkFile = dir / "line.inks";
    const typeset::GlyphFont& font = program::typesetter().font;
    typeset::InkCache inks(inkFile, font::glyphFontData(), gui::rasterizerVersion());
    const typeset::LineMeasure m = typeset::measureGlyphs(line, font, inks);
    EXPECT_EQ(inkLefts(m), fromOne(expected.inkLeft)) << what;
    EXPECT_EQ(inkRights(m), fromOne(expected.inkRight)) << what;
    EXPECT_EQ(m.lineTop, expected.lineTop) << what;
    EXPECT_EQ(m.lineBottom, expected.lineBottom) << what;
    // Uses the same cache the measurement has just filled.
    const auto picture = typeset::typesetLine(line, app::pictureSlot, font, inks);
    ASSERT_TRUE(picture) << what;
    EXPECT_EQ(picture->image, app::pictureSlot) << what;
    EXPECT_EQ((std::vector<std::int64_t>{picture->width, picture->height}),
              (std::vector{expected.cropWidth, expected.cropHeight}))
        << what;
    // Blank lines take the crop from 0,0 and are left out here. Where there is ink, the first
    // possible column is 150, so cropX is at least 144.
    if (text::charCount(line) > 0 && expected.cropX > 0) {
        // Ink was found: the literal crop leaves 6 white pixels on every side of it.
        EXPECT_EQ((std::vector{expected.minX - expected.cropX, expected.minY - expected.cropY,
                               expected.cropX + expected.cropWidth - 1 - expected.maxX,
                               expected.cropY + expected.cropHeight - 1 - expected.maxY}),
                  (std::vector<std::int64_t>{6, 6, 6, 6}))
            << what;
    }
    EXPECT_EQ(gui::encodedImage(app::pictureSlot, gui::ImageFormat::png), expectedPng) << what;
    // The cache that measured is still open here, so for a line with characters this holds only if
    // the inks are already in the file.
    EXPECT_EQ(pngFromKeptInks(line, inkFile), expectedPng) << what << ", from the ink file";
}

TEST_P(AgainstTheLiteralAlgorithms, sameMetricsPixelsAndBytes)
{
    // The seed comes from the length, so each length gets the same lines on every run: length 5
    // starts from 39596.
    std::mt19937 random(static_cast<unsigned>(GetParam()) * 7919u + 1u);
    // The literal way is slow: a blank on a square of side 330 costs four scans of 108900 pixels.
    // Lengths above 200, here 400 and 2000, therefore get one line instead of four.
    const std::size_t rounds = GetParam() > 200 ? 1 : 4;
    for (std::size_t round = 0; round < rounds; ++round)
        expectTheLiteralResult(randomLine(random, GetParam()), "length " + std::to_string(GetParam()));
}

TEST(AgainstTheLiteralAlgorithmsToo, everyGlyphAndOnlyBlanks)
{
    program::start();
    GlyphText all;
    for (int i = 0; i < app::glyphKeyCount; ++i)
        if (program::glyph(i) != cartoucheStart)
            all += program::glyph(i) + (i % 10 == 9 ? u"  " : u"");
    // Last, where it starts nothing.
    expectTheLiteralResult(all + cartoucheStart, "every glyph in key order");
    // No character has ink, which takes the fallbacks for line height, blank widths and crop.
    expectTheLiteralResult(u"   ", "only blanks");
}

// Length 0 tests the empty line and 1 a line without gaps.
INSTANTIATE_TEST_SUITE_P(Lengths, AgainstTheLiteralAlgorithms,
                         testing::Values(0, 1, 2, 3, 5, 8, 13, 40, 151, 400, 2000),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                             return "chars" + std::to_string(info.param);
                         });

TEST(AgainstTheLiteralAlgorithmsToo, measuringAfterALongerTextKeepsNothingStale)
{
    program::start();
    std::mt19937 random(5);
    const GlyphText longer = randomLine(random, 30), shorter = randomLine(random, 7);
    const typeset::LineMeasure first = program::measure(longer);
    // The leading 0 stands for the unused entry, so the longer text's values land at the indexes
    // referenceMeasure counts by.
    std::vector<std::int64_t> left{0}, right{0};
    for (const std::int64_t l : inkLefts(first))
        left.push_back(l);
    for (const std::int64_t r : inkRights(first))
        right.push_back(r);
    // Starts from the longer line's entries, 31 cut to 8, just as the typesetter measures the
    // shorter line after the longer one.
    const ReferenceMetrics expected = referenceMeasure(shorter, left, right);
    const typeset::LineMeasure m = program::measure(shorter);
    EXPECT_EQ(inkLefts(m), fromOne(expected.inkLeft));
    EXPECT_EQ(inkRights(m), fromOne(expected.inkRight));
}

} // namespace
