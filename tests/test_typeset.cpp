#include "app/picturefile.h"
#include "encode/picture.h"
#include "files/files.h"
#include "pngcheck.h"
#include "program.h"
#include "tempdir.h"
#include "font/place.h"
#include "typeset/install.h"
#include "typeset/inkcache.h"
#include "text/units.h"
#include "typeset/testsupport.h"
#include "typeset/typeset.h"

#include <algorithm>
#include <span>
#include <fstream>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using text::GlyphText;

const GlyphText a = text::glyphChar(0xDD00); // tall and narrow
const GlyphText ala = text::glyphChar(0xDD02);
const GlyphText lili = text::glyphChar(0xDD28); // small
const GlyphText sike = text::glyphChar(0xDD5C);

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;

    bool ink(int x, int y) const { return typeset::isInk(&rgb[(static_cast<std::size_t>(y) * width + x) * 3]); }
    bool columnWhite(int x) const
    {
        for (int y = 0; y < height; ++y)
            if (ink(x, y))
                return false;
        return true;
    }
    bool rowWhite(int y) const
    {
        for (int x = 0; x < width; ++x)
            if (ink(x, y))
                return false;
        return true;
    }
    // Runs of inked columns, as [first, last] pairs.
    std::vector<std::pair<int, int>> inkRuns() const
    {
        return pngcheck::inkedRuns(width, [&](int x) { return !columnWhite(x); });
    }
};

Picture lineImage()
{
    Picture p{gui::imageWidth(app::pictureSlot), gui::imageHeight(app::pictureSlot), {}};
    for (int y = 0; y < p.height; ++y) {
        const std::uint8_t* row = gui::imageRow(app::pictureSlot, y);
        p.rgb.insert(p.rgb.end(), row, row + 3 * p.width);
    }
    return p;
}

Picture typeset(const GlyphText& line)
{
    program::typesetLine(line);
    return lineImage();
}

class Typesetting : public testing::Test {
protected:
    void SetUp() override
    {
        program::start();
        ASSERT_NE(gui::fontHandle(app::glyphsLargeFont), nullptr) << "the glyph font must be installed";
    }
};

class BlankLines : public Typesetting, public testing::WithParamInterface<GlyphText> { };

TEST_P(BlankLines, giveAWhite26By66Picture)
{
    const Picture p = typeset(GetParam());
    EXPECT_EQ(p.width, 26);
    EXPECT_EQ(p.height, 66);
    EXPECT_TRUE(std::all_of(p.rgb.begin(), p.rgb.end(), [](std::uint8_t v) { return v == 255; }));
}

// Named by their length: the lines are all spaces.
INSTANTIATE_TEST_SUITE_P(Table, BlankLines, testing::Values(u"", u" ", u"  ", u"      "),
                         [](const testing::TestParamInfo<GlyphText>& info) {
                             return "spaces" + std::to_string(info.param.size());
                         });

class SingleGlyphs : public Typesetting, public testing::WithParamInterface<GlyphText> { };

TEST_P(SingleGlyphs, haveExactlySixWhitePixelsOnEverySide)
{
    const Picture p = typeset(GetParam());
    ASSERT_GT(p.width, 12);
    ASSERT_GT(p.height, 12);
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(p.columnWhite(i) && p.columnWhite(p.width - 1 - i)) << "column " << i;
        EXPECT_TRUE(p.rowWhite(i) && p.rowWhite(p.height - 1 - i)) << "row " << i;
    }
    EXPECT_FALSE(p.columnWhite(6));
    EXPECT_FALSE(p.columnWhite(p.width - 7));
    EXPECT_FALSE(p.rowWhite(6));
    EXPECT_FALSE(p.rowWhite(p.height - 7));
}

// Named by their code point.
INSTANTIATE_TEST_SUITE_P(Table, SingleGlyphs, testing::Values(a, ala, lili, sike, text::glyphChar(0xDD9C)),
                         [](const testing::TestParamInfo<GlyphText>& info) {
                             const unsigned codePoint =
                                 0x10000 + ((info.param.at(0) - 0xD800u) << 10) + (info.param.at(1) - 0xDC00u);
                             char name[16];
                             std::snprintf(name, sizeof name, "u%X", codePoint);
                             return std::string(name);
                         });

TEST_F(Typesetting, neighbouringGlyphsHaveFourWhiteColumnsBetweenTheirInk)
{
    for (const GlyphText& line : {ala + sike, a + a, lili + ala + sike + a}) {
        const auto runs = typeset(line).inkRuns();
        ASSERT_EQ(runs.size(), static_cast<std::size_t>(text::charCount(line)));
        for (std::size_t i = 1; i < runs.size(); ++i)
            EXPECT_EQ(runs[i].first - runs[i - 1].second - 1, 4);
    }
}

TEST_F(Typesetting, aSpaceBetweenGlyphsAddsItsBlankWidth)
{
    const auto runs = typeset(ala + u" " + sike).inkRuns();
    const std::int64_t w = program::measure(ala + u" " + sike).inkRight(1);
    EXPECT_GE(w, 1);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1].first - runs[0].second - 1, w + 9);
}

TEST_F(Typesetting, leadingAndTrailingSpacesLeaveNoTrace)
{
    const Picture bare = typeset(ala + sike);
    for (const GlyphText& padded : {u" " + ala + sike, ala + sike + u"  ", u"   " + ala + sike + u"    "}) {
        const Picture p = typeset(padded);
        EXPECT_EQ(p.width, bare.width);
        EXPECT_EQ(p.height, bare.height);
        EXPECT_EQ(p.rgb, bare.rgb);
    }
}

TEST_F(Typesetting, glyphsOfDifferentHeightsGiveTheirJointInkPlusTwelve)
{
    const GlyphText line = lili + a + text::glyphChar(0xDD9C);
    const typeset::LineMeasure m = program::measure(line);
    const Picture p = typeset(line);
    EXPECT_EQ(p.height, m.lineBottom - m.lineTop + 1 + 12);
}

TEST_F(Typesetting, theSameLineTwiceGivesTheSamePicture)
{
    const GlyphText line = a + ala + u"  " + sike + lili;
    const Picture first = typeset(line);
    const Picture second = typeset(line);
    EXPECT_EQ(first.width, second.width);
    EXPECT_EQ(first.rgb, second.rgb);
}

// The rows put together from the layout, whole or in pieces that cut through glyphs, are
// the drawn picture's rows; on several lines too.
TEST_F(Typesetting, rowsPutTogetherInPiecesAreTheDrawnPicturesRows)
{
    const std::vector<GlyphText> lines = {a + ala + u"  " + sike + lili, lili + a, u"  " + sike};
    const typeset::Setting setting{40, typeset::Align::center};
    program::Typesetter& t = program::typesetter();
    ASSERT_TRUE(typeset::typesetLines(lines, app::pictureSlot, setting, t.font, t.inks));
    const Picture drawn = lineImage();
    const auto set = typeset::setLines(lines, setting, t.font, t.inks);
    ASSERT_TRUE(set);
    const typeset::RowComposer composer(set->layout);
    ASSERT_TRUE(composer.ok());
    ASSERT_EQ(composer.width(), drawn.width);
    ASSERT_EQ(composer.height(), drawn.height);
    for (const int piece : {drawn.width, 1, 7, 50}) {
        std::vector<std::uint8_t> rows(drawn.rgb.size());
        for (int y = 0; y < drawn.height; ++y)
            for (int x = 0; x < drawn.width; x += piece)
                composer.row(y, x, std::min(piece, drawn.width - x),
                             rows.data() + 3 * (static_cast<std::size_t>(y) * drawn.width + x));
        EXPECT_EQ(rows, drawn.rgb) << "pieces of " << piece;
    }
    EXPECT_EQ(typeset::layoutPng(set->layout), gui::encodedImage(app::pictureSlot, gui::ImageFormat::png));
}

TEST_F(Typesetting, measuringGivesEachCharacterItsDistinctInk)
{
    GlyphText ten;
    for (int i = 0; i < 10; ++i)
        ten += i % 3 ? ala : u" ";
    EXPECT_EQ(program::measure(ten).size(), 10u);
    const typeset::LineMeasure m = program::measure(sike + u" " + sike);
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m.inks.size(), 2u) << "sike is drawn once";
    EXPECT_EQ(m.inkLeft(0), m.inkLeft(2));
    EXPECT_EQ(m.inkRight(0), m.inkRight(2));
    EXPECT_EQ(m.inkLeft(1), 0);
    EXPECT_GE(m.inkRight(1), 1);
}

TEST_F(Typesetting, blanksTakeTheFallbackLineExtent)
{
    const typeset::LineMeasure m = program::measure(u"   ");
    EXPECT_LE(m.lineTop, -10);
    EXPECT_EQ(m.lineTop, -m.lineBottom);
    const std::int64_t withSpace = program::measure(u" " + ala).lineTop;
    EXPECT_EQ(program::measure(ala).lineTop, withSpace) << "the extent comes from the glyph alone";
}

TEST_F(Typesetting, anyColourButPureWhiteIsInk)
{
    const std::uint8_t nearlyWhite[3] = {254, 254, 254}, white[3] = {255, 255, 255}, blueish[3] = {255, 255, 254};
    EXPECT_TRUE(typeset::isInk(nearlyWhite));
    EXPECT_TRUE(typeset::isInk(blueish));
    EXPECT_FALSE(typeset::isInk(white));
}

// --- Cartouches and the other units the font shapes as one ---------------------------

const GlyphText start = text::fromCodePoint(text::cartoucheStart);
const GlyphText end = text::fromCodePoint(text::cartoucheEnd);
const GlyphText toki = text::glyphChar(0xDD6C), pona = text::glyphChar(0xDD54);

// The string drawn by the layer alone, as the display draws it, on a white image wide
// enough for it, and cut to its ink: what the picture must hold inside its margins.
Picture drawnByTheLayer(const GlyphText& s)
{
    const double em = typeset::pictureEmPixels(gui::displayDpi());
    const int width = static_cast<int>(8 * em + 2 * em * static_cast<double>(text::charCount(s)));
    const int height = static_cast<int>(8 * em);
    const int image = gui::makeImage(gui::freshId, width, height);
    gui::beginRaster(image);
    gui::fillRect(0, 0, width, height, gui::packRgb(255, 255, 255));
    gui::endRaster();
    gui::beginVector(image);
    gui::setVectorFont(gui::fontHandle(app::glyphsLargeFont), em);
    gui::setInkColour(gui::packRgba(0, 0, 0, 255));
    gui::moveTextCursor(static_cast<float>(3 * em), static_cast<float>(3 * em));
    gui::drawTextAtCursor(s);
    gui::endVector();
    Picture all{width, height, {}};
    for (int y = 0; y < height; ++y)
        all.rgb.insert(all.rgb.end(), gui::imageRow(image, y), gui::imageRow(image, y) + 3 * width);
    gui::dropImage(image);
    int left = width, right = -1, top = height, bottom = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (all.ink(x, y))
                left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = y;
    Picture cut{right - left + 1, bottom - top + 1, {}};
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            cut.rgb.insert(cut.rgb.end(), &all.rgb[(static_cast<std::size_t>(y) * width + x) * 3],
                           &all.rgb[(static_cast<std::size_t>(y) * width + x) * 3] + 3);
    return cut;
}

// The picture without its margins.
Picture inside(const Picture& p)
{
    Picture cut{p.width - 12, p.height - 12, {}};
    for (int y = 6; y < p.height - 6; ++y)
        cut.rgb.insert(cut.rgb.end(), &p.rgb[(static_cast<std::size_t>(y) * p.width + 6) * 3],
                       &p.rgb[(static_cast<std::size_t>(y) * p.width + p.width - 6) * 3]);
    return cut;
}

struct Name {
    const char* name;
    GlyphText glyphs;
};
void PrintTo(const Name& n, std::ostream* os) { *os << n.name; }

class Cartouches : public Typesetting, public testing::WithParamInterface<Name> { };

TEST_P(Cartouches, closeAsTheDisplayDrawsThem)
{
    const GlyphText cartouche = start + GetParam().glyphs + end;
    const Picture p = typeset(cartouche);
    const Picture drawn = drawnByTheLayer(cartouche);
    EXPECT_EQ(inside(p).width, drawn.width);
    EXPECT_EQ(inside(p).height, drawn.height);
    EXPECT_TRUE(inside(p).rgb == drawn.rgb) << "the picture draws the cartouche as the layer does";

    // The frame: its top and bottom strokes run from the start piece to the end piece.
    ASSERT_EQ(p.inkRuns().size(), 1u) << "a white column crosses the frame";
    int topRow = 0, bottomRow = p.height - 1;
    while (topRow < p.height && p.rowWhite(topRow))
        ++topRow;
    while (bottomRow > 0 && p.rowWhite(bottomRow))
        --bottomRow;
    // Inside the rounded ends, a stroke's rows are inked in every column.
    const int from = 6 + drawn.height / 3, to = p.width - 7 - drawn.height / 3;
    for (int x = from; x <= to; ++x) {
        EXPECT_TRUE(p.ink(x, topRow + 1)) << "top stroke broken at column " << x;
        EXPECT_TRUE(p.ink(x, bottomRow - 1)) << "bottom stroke broken at column " << x;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Cartouches,
                         testing::Values(Name{"one", toki}, Name{"two", toki + pona},
                                         Name{"five", toki + pona + ala + u" " + sike + lili}),
                         [](const testing::TestParamInfo<Name>& info) { return std::string(info.param.name); });

TEST_F(Typesetting, aCartoucheStandsInTheLineAsOneCharacter)
{
    const GlyphText name = start + toki + pona + end;
    const Picture p = typeset(a + name + u" " + ala + name);
    const auto runs = p.inkRuns();
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[1].first - runs[0].second - 1, 4);
    const std::int64_t space = program::measure(u" ").inkRight(0);
    EXPECT_EQ(runs[2].first - runs[1].second - 1, space + 9);
    EXPECT_EQ(runs[3].first - runs[2].second - 1, 4);
    EXPECT_EQ(runs[1].second - runs[1].first, runs[3].second - runs[3].first) << "the same name, measured once";
    const typeset::LineMeasure m = program::measure(a + name + u" " + ala + name);
    EXPECT_EQ(m.size(), 5u);
    EXPECT_EQ(m.inks.size(), 4u);
}

// Longer than the widest scratch a unit is drawn on at once: it is drawn in stretches.
TEST_F(Typesetting, aLongCartoucheIsDrawnWhole)
{
    GlyphText many;
    for (int i = 0; i < 200; ++i)
        many += program::glyph(i % 137) + (i % 9 == 8 ? u" " : u"");
    const GlyphText cartouche = start + many + end;
    const Picture p = typeset(cartouche);
    ASSERT_GT(p.width, 4096 + 12);
    const Picture drawn = drawnByTheLayer(cartouche);
    EXPECT_EQ(inside(p).width, drawn.width);
    EXPECT_TRUE(inside(p).rgb == drawn.rgb);
}

// The glyph font with its 'head' box, which bounds where measuring looks for a glyph's
// ink, shrunk to a speck in the middle of the em, and its family renamed so that it
// stands beside the real one: the ink of every unit must still be found whole.
std::vector<std::uint8_t> fontWithASpeckForItsBox()
{
    const std::span<const std::uint8_t> real = font::glyphFontData();
    std::vector<std::uint8_t> bytes(real.begin(), real.end());
    const auto word = [&](std::size_t at) { return static_cast<std::size_t>(bytes[at] << 8 | bytes[at + 1]); };
    const std::size_t tables = word(4);
    for (std::size_t entry = 12; entry < 12 + 16 * tables; entry += 16)
        if (std::string(bytes.begin() + static_cast<std::ptrdiff_t>(entry),
                        bytes.begin() + static_cast<std::ptrdiff_t>(entry) + 4) == "head") {
            const std::size_t head = word(entry + 8) << 16 | word(entry + 10);
            for (std::size_t at = head + 36; at < head + 44; at += 2) { // xMin, yMin: 490; xMax, yMax: 510
                const int value = at < head + 40 ? 490 : 510;
                bytes[at] = static_cast<std::uint8_t>(value >> 8);
                bytes[at + 1] = static_cast<std::uint8_t>(value);
            }
        }
    // "nasin-nanpa" to "nisin-nanpa", in the name table's one-byte and two-byte strings.
    for (std::size_t at = 0; at + 4 < bytes.size(); ++at) {
        if (std::equal(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                       bytes.begin() + static_cast<std::ptrdiff_t>(at) + 5, "nasin"))
            bytes[at + 1] = 'i';
        if (at + 9 < bytes.size() && bytes[at] == 0 && bytes[at + 1] == 'n' && bytes[at + 2] == 0 &&
            bytes[at + 3] == 'a' && bytes[at + 5] == 's' && bytes[at + 7] == 'i' && bytes[at + 9] == 'n')
            bytes[at + 3] = 'i';
    }
    return bytes;
}

TEST_F(Typesetting, aFontBoxTooSmallForItsGlyphsHidesNoInk)
{
    TempDir dir;
    const std::vector<std::uint8_t> speck = fontWithASpeckForItsBox();
    const std::string path = dir / "speck.otf";
    {
        std::ofstream file(path, std::ios::binary);
        file.write(reinterpret_cast<const char*>(speck.data()), static_cast<std::streamsize>(speck.size()));
    }
    ASSERT_TRUE(gui::addPrivateFont(path, speck));
    constexpr int speckSlot = 40;
    ASSERT_NE(gui::makeFont(speckSlot, u"nisin-nanpa", font::largePoints, gui::fontProofQuality), 0);

    // The box measuring is given really is the speck's.
    const auto boxOf = [](int slot) {
        std::array<int, 4> box{};
        const int image = gui::makeImage(gui::freshId, 10, 10);
        gui::beginVector(image);
        gui::setVectorFont(gui::fontHandle(slot), 25);
        EXPECT_TRUE(gui::glyphInkBounds(box.data()));
        gui::endVector();
        gui::dropImage(image);
        return box[2] - box[0];
    };
    ASSERT_LT(boxOf(speckSlot), 5);
    ASSERT_GT(boxOf(app::glyphsLargeFont), 40);

    GlyphText many;
    for (int i = 0; i < 30; ++i)
        many += program::glyph(i * 7 % 137);
    const GlyphText line = a + ala + u" " + lili + start + toki + pona + end + sike + start + many + end;
    const auto measured = [&](const typeset::GlyphFont& font, const std::span<const std::uint8_t> data) {
        typeset::InkCache inks(dir / ("inks-" + std::to_string(font.slot)), data, gui::rasterizerVersion());
        return typeset::measureGlyphs(line, font, inks);
    };
    const typeset::LineMeasure expected = measured(program::typesetter().font, font::glyphFontData());
    const typeset::LineMeasure m = measured({speckSlot, path}, speck);
    ASSERT_EQ(m.inks.size(), expected.inks.size());
    EXPECT_EQ(m.inks.size(), 7u);
    for (std::size_t k = 0; k < m.inks.size(); ++k) {
        const typeset::GlyphInk &got = m.inks[k], &want = expected.inks[k];
        EXPECT_EQ((std::vector{got.left, got.right, got.top, got.bottom}),
                  (std::vector{want.left, want.right, want.top, want.bottom}))
            << "unit " << k;
        ASSERT_EQ(got.blank, want.blank);
        if (!want.blank) {
            ASSERT_TRUE(got.pixels && want.pixels);
            EXPECT_TRUE(*got.pixels == *want.pixels) << "unit " << k;
        }
    }
}

// Set piece by piece, each piece where the line's rule puts a character: the pieces here
// are each one run of ink.
struct Broken {
    const char* name;
    GlyphText line;
    std::size_t pieces;
};
void PrintTo(const Broken& b, std::ostream* os) { *os << b.name; }

class BrokenCartouches : public Typesetting, public testing::WithParamInterface<Broken> { };

TEST_P(BrokenCartouches, areSetPieceByPiece)
{
    const auto picture = program::typesetLine(GetParam().line);
    ASSERT_TRUE(picture);
    const auto runs = lineImage().inkRuns();
    ASSERT_EQ(runs.size(), GetParam().pieces);
    for (std::size_t i = 1; i < runs.size(); ++i)
        EXPECT_EQ(runs[i].first - runs[i - 1].second - 1, 4) << "piece " << i;
}

INSTANTIATE_TEST_SUITE_P(Table, BrokenCartouches,
                         testing::Values(Broken{"unclosed", ala + start + sike + a, 4},
                                         Broken{"loneEnd", ala + end + sike, 3},
                                         Broken{"nested", start + ala + start + sike + end + a + end, 5},
                                         Broken{"startsOnly", start + start + start, 3},
                                         Broken{"endFirst", end + start + ala, 3}),
                         [](const testing::TestParamInfo<Broken>& info) { return std::string(info.param.name); });

// Where the bars of neighbouring glyphs meet on a cell edge inside a pixel, each glyph's
// anti-aliasing would leave that pixel grey (about 77) in the black bar. Along each bar's
// rows every pixel between the rounded ends is fully dark: no channel above 40.
void expectDarkBars(const Picture& p, int margin, bool top, bool bottom, const char* where)
{
    ASSERT_EQ(p.inkRuns().size(), 1u) << where;
    const auto level = [&](int x, int y) {
        const std::uint8_t* px = &p.rgb[(static_cast<std::size_t>(y) * p.width + x) * 3];
        return std::max({px[0], px[1], px[2]});
    };
    // The rounded or square ends lie within a quarter em of the ink's ends.
    const int inset = static_cast<int>(typeset::pictureEmPixels(gui::displayDpi()) / 4);
    const int from = margin + inset, to = p.width - 1 - margin - inset;
    int topRow = 0, bottomRow = p.height - 1;
    while (topRow < p.height && p.rowWhite(topRow))
        ++topRow;
    while (bottomRow > 0 && p.rowWhite(bottomRow))
        --bottomRow;
    // A bar's rows: of the three rows at the ink's edge, those fully dark where the bar begins.
    const auto check = [&](int edge, int inward, const char* bar) {
        int rows = 0;
        for (int y = edge; y != edge + 3 * inward; y += inward) {
            if (level(from, y) > 40)
                continue;
            ++rows;
            for (int x = from; x <= to; ++x)
                EXPECT_LE(level(x, y), 40) << where << ": " << bar << " bar light at column " << x << ", row " << y;
        }
        EXPECT_GT(rows, 0) << where << ": no fully dark row in the " << bar << " bar";
    };
    if (top)
        check(topRow, 1, "top");
    if (bottom)
        check(bottomRow, -1, "bottom");
}

struct Bars {
    const char* name;
    GlyphText line;
    bool top, bottom; // which bars the run draws
};
void PrintTo(const Bars& b, std::ostream* os) { *os << b.name; }

class BarRuns : public Typesetting, public testing::WithParamInterface<Bars> { };

// In the picture each unit starts on a whole pixel; in the window's line a space (half a
// cell) before it puts every cell edge of a run of whole cells inside a pixel.
TEST_P(BarRuns, haveNoLightPixelsWhereGlyphsMeet)
{
    const Bars& b = GetParam();
    expectDarkBars(typeset(b.line), 6, b.top, b.bottom, "picture");
    expectDarkBars(drawnByTheLayer(u" " + b.line), 0, b.top, b.bottom, "after a space in the line");
}

const GlyphText pi = text::glyphChar(0xDD4D), mi = text::glyphChar(0xDD34);
const GlyphText piExtension = text::fromCodePoint(text::longPiExtension);
const GlyphText longExtension = text::fromCodePoint(text::longGlyphExtension);

INSTANTIATE_TEST_SUITE_P(
    Table, BarRuns,
    testing::Values(Bars{"cartoucheOfOne", start + toki + end, true, true},
                    Bars{"cartoucheOfTwo", start + toki + pona + end, true, true},
                    Bars{"cartoucheOfFive", start + toki + pona + ala + u" " + sike + lili + end, true, true},
                    // A name in Latin letters: the font frames the letters too.
                    Bars{"latinName", start + u"Sonja" + end, true, true},
                    Bars{"glyphAndLatinName", start + toki + u" Sonja" + end, true, true},
                    Bars{"longPi", pi + toki + piExtension + pona + piExtension + mi + piExtension, false, true},
                    Bars{"longGlyph",
                         text::fromCodePoint(text::longGlyphStart) + toki + longExtension + pona + longExtension +
                             text::fromCodePoint(text::longGlyphEnd),
                         false, true},
                    Bars{"reverseLongGlyph",
                         text::fromCodePoint(text::reverseLongGlyphStart) + toki + longExtension + pona +
                             longExtension + text::fromCodePoint(text::reverseLongGlyphEnd),
                         true, false}),
    [](const testing::TestParamInfo<Bars>& info) { return std::string(info.param.name); });

// The delivery: the file beside the program, the clipboard and the preview.
TEST_F(Typesetting, theFileAndTheClipboardHoldTheLineImage)
{
    program::clearLine();
    for (const int key : {2, 92, int{app::twoSpacesKey}, 40, 0})
        program::clickControl(key);
    // The picture key lets the line image go once delivered: the same line typeset
    // alone gives the pixels to compare with.
    ASSERT_TRUE(program::typesetLine(program::state().line));
    const Picture image = lineImage();
    program::clickControl(app::renderKey);
    EXPECT_FALSE(gui::imageExists(app::pictureSlot));
    const std::string path = files::directoryOf(files::programPath()) + app::pictureFileName;
    const std::vector<std::uint8_t> file = pngcheck::readFile(path);
    const pngcheck::Decoded decoded = pngcheck::decode(file);
    ASSERT_TRUE(decoded.ok) << path;
    EXPECT_EQ(decoded.width, image.width);
    EXPECT_EQ(decoded.height, image.height);
    EXPECT_EQ(decoded.rgb, image.rgb);
    const auto chunks = pngcheck::chunkNames(file);
    EXPECT_EQ(chunks.front(), "IHDR");
    EXPECT_EQ(chunks.back(), "IEND");
    EXPECT_EQ(std::count(chunks.begin(), chunks.end(), "IDAT"), static_cast<long>(chunks.size()) - 2);

    EXPECT_EQ(gui::inspect::clipboardData("image/png"), file);
    const std::vector<std::uint8_t> bmp = gui::inspect::clipboardData("image/bmp");
    ASSERT_GT(bmp.size(), 54u);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp, encode::encodeBmp({image.rgb.data(), 3 * std::int64_t{image.width}, image.width, image.height}));
    const auto shown = gui::inspect::viewedImageSize(app::previewId);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->width, image.width);
    EXPECT_EQ(shown->height, image.height);
    const auto place = gui::inspect::controlGeometry(app::previewId);
    EXPECT_EQ(place->x, 30);
    EXPECT_EQ(place->y, 650);
}

// The window keeps the picture as its layout and deflated inks and makes the PNG again
// for each program that asks: the file's bytes every time, however the line goes on.
TEST_F(Typesetting, theClipboardsPictureIsTheFilesLongAfter)
{
    program::clearLine();
    // Keys 137 and 138 are the cartouche's start and end.
    for (const int key : {2, 92, 137, 40, 0, 7, 138, 11, 3})
        program::clickControl(key);
    program::clickControl(app::renderKey);
    const std::vector<std::uint8_t> file =
        pngcheck::readFile(files::directoryOf(files::programPath()) + app::pictureFileName);
    ASSERT_TRUE(pngcheck::decode(file).ok);
    EXPECT_EQ(gui::inspect::clipboardData("image/png"), file);
    for (const int key : {5, 6, 137, 8})
        program::clickControl(key);
    EXPECT_EQ(gui::inspect::clipboardData("image/png"), file) << "after more keys";
    EXPECT_EQ(gui::inspect::clipboardData("image/png"), file) << "asked again";
}

// A picture wider than the window: the preview is as wide as the window has room for
// and scrolls, holding only the slice in sight, which is the picture's own columns there.
TEST_F(Typesetting, aLongPictureScrollsInThePreview)
{
    program::clearLine();
    for (int i = 0; i < 120; ++i)
        program::clickControl(i % 120);
    const auto size =
        typeset::pictureSize({program::state().line}, {}, program::typesetter().font, program::typesetter().inks);
    ASSERT_TRUE(size);
    ASSERT_GT(size->width, 1350);
    program::clickControl(app::renderKey);
    const int room = 1350 - app::previewX;
    EXPECT_EQ(gui::inspect::controlGeometry(app::previewId)->width, room);
    const auto shown = gui::inspect::viewedImageSize(app::previewId);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->width, room);
    EXPECT_EQ(shown->height, size->height);
    const pngcheck::Decoded picture =
        pngcheck::decode(pngcheck::readFile(files::directoryOf(files::programPath()) + app::pictureFileName));
    ASSERT_TRUE(picture.ok);
    const int last = static_cast<int>(size->width) - room;
    struct Case {
        int scrolledTo, firstColumn;
    };
    for (const Case c : {Case{0, 0}, Case{500, 500}, Case{last, last}, Case{last + 400, last}, Case{0, 0}}) {
        ASSERT_TRUE(gui::inspect::scrollImageView(app::previewId, c.scrolledTo));
        program::handleEvents();
        for (int y = 0; y < shown->height; y += 7) {
            const auto begin =
                picture.rgb.begin() + 3 * (static_cast<std::ptrdiff_t>(y) * picture.width + c.firstColumn);
            EXPECT_TRUE(gui::inspect::viewedImageRow(app::previewId, y) ==
                        std::vector<std::uint8_t>(begin, begin + 3 * room))
                << "scrolled to " << c.scrolledTo << ", row " << y;
        }
    }
}

// A picture taller and wider than the room below the display (the largest size): the
// preview stays inside the window, at the design size and made smaller, and scrolls down
// as well as across, each slice the picture's own pixels there.
TEST_F(Typesetting, aLargePictureScrollsBothWaysInsideTheWindow)
{
    program::clearLine();
    ASSERT_TRUE(gui::inspect::chooseOption(gui::optionsButton, app::pictureSizeChoice, 3));
    program::handleEvents();
    for (int i = 0; i < 40; ++i)
        program::clickControl(i);
    program::clickControl(app::renderKey);
    const pngcheck::Decoded picture =
        pngcheck::decode(pngcheck::readFile(files::directoryOf(files::programPath()) + app::pictureFileName));
    ASSERT_TRUE(picture.ok);
    const auto inside = [](const char* when) {
        const auto view = gui::inspect::controlGeometry(app::previewId);
        const auto client = gui::inspect::windowClientSize();
        ASSERT_TRUE(view && client);
        EXPECT_LE(view->x + view->width, client->width) << when;
        EXPECT_LE(view->y + view->height, client->height) << when;
    };
    inside("at the design size");
    const auto shown = gui::inspect::viewedImageSize(app::previewId);
    ASSERT_TRUE(shown);
    ASSERT_LT(shown->height, picture.height) << "the picture is taller than the room";
    const int lastRow = picture.height - shown->height, lastColumn = picture.width - shown->width;
    struct Case {
        int across, down, firstColumn, firstRow;
    };
    for (const Case c : {Case{0, 10, 0, 10}, Case{300, lastRow, 300, lastRow},
                         Case{lastColumn + 9, lastRow + 9, lastColumn, lastRow}}) {
        ASSERT_TRUE(gui::inspect::scrollImageView(app::previewId, c.across, c.down));
        program::handleEvents();
        for (int y = 0; y < shown->height; y += 5) {
            const auto begin =
                picture.rgb.begin() + 3 * (static_cast<std::ptrdiff_t>(c.firstRow + y) * picture.width + c.firstColumn);
            EXPECT_TRUE(gui::inspect::viewedImageRow(app::previewId, y) ==
                        std::vector<std::uint8_t>(begin, begin + 3 * shown->width))
                << "scrolled to " << c.across << ", " << c.down << ", row " << y;
        }
    }
    const auto before = gui::windowPlace();
    ASSERT_TRUE(before);
    gui::placeWindow({before->x, before->y, 1000, 520});
    program::handleEvents();
    inside("in a smaller window");
    gui::placeWindow(*before);
    program::handleEvents();
    ASSERT_TRUE(gui::inspect::chooseOption(gui::optionsButton, app::pictureSizeChoice, 0));
    program::handleEvents();
    program::clearLine();
}

} // namespace

namespace {

int runTypesetter(const std::string& arguments)
{
    const std::string command = std::string(TYPESETTER) + " " + arguments + " 2>/dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(Typesetting, theCommandLineTypesetterWritesTheWindowsPicture)
{
    TempDir dir;
    const GlyphText line =
        text::glyphChar(0xDD6C) + text::glyphChar(0xDD54) + u"  " + text::glyphChar(0xDD80) + text::glyphChar(0xDDAE);
    program::typesetLine(line);
    const std::vector<std::uint8_t> window = gui::encodedImage(app::pictureSlot, gui::ImageFormat::png);
    ASSERT_FALSE(window.empty());

    ASSERT_EQ(runTypesetter("-o " + (dir / "a.png") + " 'toki pona.' kijetesantakalu nja"), 0);
    EXPECT_EQ(pngcheck::readFile(dir / "a.png"), window);
    ASSERT_EQ(runTypesetter("-o - 'toki pona. kijetes... nja' > " + (dir / "b.png")), 0);
    EXPECT_EQ(pngcheck::readFile(dir / "b.png"), window);
    ASSERT_EQ(runTypesetter("-o " + (dir / "c.png") + " 'toki pona kijetesantakalu nja'"), 0);
    EXPECT_NE(pngcheck::readFile(dir / "c.png"), window) << "a single space joins the words";
}

TEST_F(Typesetting, theCommandLineTypesetterShortOfMemoryFailsCleanlyOrWritesTheSamePicture)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than these limits allow";
#else
    // 10,000 characters make a 24 MB picture, encoded on every core. Each helper thread
    // reserves a stack and a heap of its own, so under a limit on the address space they
    // run short long before the program as a whole does.
    TempDir dir;
    std::string text;
    for (int i = 0; i < 2500; ++i)
        text += "toki pona mi moku ";
    text = "'" + text + "'";
    ASSERT_EQ(runTypesetter("-o " + (dir / "free.png") + " " + text), 0);
    const std::vector<std::uint8_t> expected = pngcheck::readFile(dir / "free.png");
    for (int megabytes = 100; megabytes <= 800; megabytes += 50) {
        const std::string file = dir / ("limited-" + std::to_string(megabytes) + ".png");
        const std::string command = "ulimit -v " + std::to_string(megabytes * 1024) + " && " + TYPESETTER + " -o " +
                                    file + " " + text + " 2>/dev/null";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << megabytes << " MB: ended by a signal";
        const int code = WEXITSTATUS(status);
        if (megabytes >= 300) {
            EXPECT_EQ(code, 0) << megabytes << " MB: the picture needs far less";
        }
        if (code == 0) {
            EXPECT_EQ(pngcheck::readFile(file), expected) << megabytes << " MB";
        } else {
            EXPECT_EQ(code, 1) << megabytes << " MB";
            EXPECT_FALSE(std::filesystem::exists(file)) << megabytes << " MB";
        }
    }
#endif
}

// The window's picture of a unit beyond the bound is refused before anything is drawn,
// and the status line says the bound.
TEST_F(Typesetting, aUnitBeyondItsBoundIsRefusedBeforeItIsDrawn)
{
    typeset::InkCache none;
    const GlyphText atBound = u"S" + GlyphText(static_cast<std::size_t>(text::longestUnit) - 1, u'a');
    EXPECT_FALSE(typeset::unitBeyondBound({atBound}));
    const auto set = typeset::setLines({a, atBound + u"a"}, typeset::Setting{}, program::typesetter().font, none);
    ASSERT_FALSE(set);
    EXPECT_EQ(set.failure().fault, base::Fault::badText);
    EXPECT_NE(set.failure().detail.find("100001 characters on line 2"), std::string::npos) << set.failure().detail;
    const std::u16string said = app::noPictureReport(set.failure());
    EXPECT_NE(said.find(u"höchstens 100000 Zeichen"), std::u16string::npos);
}

TEST_F(Typesetting, theCommandLineTypesetterRefusesUnknownWords)
{
    TempDir dir;
    EXPECT_EQ(runTypesetter("-o " + (dir / "x.png") + " toki pone"), 2);
    EXPECT_EQ(runTypesetter("--frobnicate a"), 2);
    EXPECT_FALSE(std::filesystem::exists(dir / "x.png"));
    EXPECT_EQ(runTypesetter("--help > /dev/null"), 0);
    EXPECT_EQ(runTypesetter("-o " + (dir / "missing/x.png") + " a"), 1);
}

} // namespace

namespace {

// The ink file gives exactly what drawing gives; one that is damaged, made for other
// conditions or a link is never believed: the line is measured afresh and the file
// written anew in its place.
class KeptInks : public Typesetting {
protected:
    std::vector<std::uint8_t> pngOf(const GlyphText& line, const std::string& inkFile)
    {
        // Read again from the file.
        typeset::InkCache inks(inkFile, font::glyphFontData(), gui::rasterizerVersion());
        const auto picture = typeset::typesetLine(line, app::pictureSlot, program::typesetter().font, inks);
        return picture ? gui::encodedImage(picture->image, gui::ImageFormat::png) : std::vector<std::uint8_t>{};
    }

    const GlyphText line = a + ala + u"  " + sike + lili + text::glyphChar(0xDD6C) + u" " + a;
    TempDir dir;
    const std::string file = dir / "glyphs.inks";
};

void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    if (!bytes.empty()) {
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    }
    std::fclose(f);
}

TEST_F(KeptInks, giveTheSamePictureAsDrawing)
{
    const std::vector<std::uint8_t> drawn = pngOf(line, "");
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(pngOf(line, file), drawn);
    const std::vector<std::uint8_t> kept = pngcheck::readFile(file);
    ASSERT_FALSE(kept.empty()) << "measuring wrote the inks";
    EXPECT_EQ(pngOf(line, file), drawn);
    EXPECT_EQ(pngOf(sike + lili, file), pngOf(sike + lili, "")) << "a line of known characters only";
    EXPECT_EQ(pngcheck::readFile(file), kept) << "nothing new, nothing written";
    EXPECT_EQ(pngOf(line + text::glyphChar(0xDD80), file), pngOf(line + text::glyphChar(0xDD80), ""));
    EXPECT_GT(pngcheck::readFile(file).size(), kept.size()) << "a new character is added";
}

// A long cartouche is the slowest unit to draw: it is kept as a character is.
TEST_F(KeptInks, keepLongCartouches)
{
    GlyphText many;
    for (int i = 0; i < 60; ++i)
        many += program::glyph(i % 137);
    const GlyphText longLine = a + start + many + end + ala;
    ASSERT_GT(longLine.size(), 64u);
    const std::vector<std::uint8_t> drawn = pngOf(longLine, "");
    ASSERT_FALSE(drawn.empty());
    pngOf(a + ala, file);
    const std::size_t withoutIt = pngcheck::readFile(file).size();
    EXPECT_EQ(pngOf(longLine, file), drawn);
    const std::vector<std::uint8_t> kept = pngcheck::readFile(file);
    EXPECT_GT(kept.size(), withoutIt + 60 * 100) << "the cartouche's pixels are in the file";
    EXPECT_EQ(pngOf(longLine, file), drawn);
    EXPECT_EQ(pngcheck::readFile(file), kept) << "found, not added again";
}

// Whether the ink file holds an entry for the unit: its length and UTF-16 units.
bool fileKeeps(const std::vector<std::uint8_t>& file, const GlyphText& unit)
{
    std::vector<std::uint8_t> entry;
    for (int shift = 0; shift < 32; shift += 8)
        entry.push_back(static_cast<std::uint8_t>(unit.size() >> shift));
    for (const char16_t c : unit) {
        entry.push_back(static_cast<std::uint8_t>(c));
        entry.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    return std::search(file.begin(), file.end(), entry.begin(), entry.end()) != file.end();
}

// Every run reads the file whole, so it has a bound: past it, the units of several
// characters least recently used make room for what is new, and every single glyph stays.
TEST_F(KeptInks, makeRoomForWhatIsNewAndKeepEveryGlyph)
{
    GlyphText everyGlyph;
    for (int g = 0; g < 137; ++g)
        everyGlyph += program::glyph(g);
    ASSERT_FALSE(pngOf(everyGlyph, file).empty());
    std::vector<GlyphText> cartouches;
    GlyphText manyCartouches;
    for (int c = 0; c < 20; ++c) { // about twice the bound
        GlyphText cartouche = start;
        for (int i = 0; i < 60; ++i)
            cartouche += program::glyph((c * 7 + i) % 137);
        cartouche += end;
        cartouches.push_back(cartouche);
        manyCartouches += cartouche;
    }
    const std::vector<std::uint8_t> drawn = pngOf(manyCartouches, "");
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(pngOf(manyCartouches, file), drawn);
    const std::vector<std::uint8_t> kept = pngcheck::readFile(file);
    ASSERT_FALSE(kept.empty());
    EXPECT_LE(kept.size(), typeset::maxKeptFileBytes);
    EXPECT_TRUE(fileKeeps(kept, cartouches.back())) << "the last ones made room for themselves";
    EXPECT_FALSE(fileKeeps(kept, cartouches.front())) << "the first ones made room";
    EXPECT_EQ(pngOf(manyCartouches, file), drawn) << "the full file is read back";

    // A new unit in a full file is kept, and every glyph stays.
    const GlyphText fresh = start + program::glyph(5) + program::glyph(50) + program::glyph(100) + end;
    const GlyphText line = fresh + u" " + program::glyph(3);
    const std::vector<std::uint8_t> drawnLine = pngOf(line, "");
    EXPECT_EQ(pngOf(line, file), drawnLine);
    const std::vector<std::uint8_t> after = pngcheck::readFile(file);
    EXPECT_LE(after.size(), typeset::maxKeptFileBytes);
    EXPECT_TRUE(fileKeeps(after, fresh));
    for (int g = 0; g < 137; ++g)
        EXPECT_TRUE(fileKeeps(after, program::glyph(g))) << "glyph " << g;
    EXPECT_EQ(pngOf(line, file), drawnLine);
    EXPECT_EQ(pngcheck::readFile(file), after) << "found, nothing new to write";
}

// Units without ink keep no pixels, but their characters are in the file all the same:
// the file's bound counts them.
TEST_F(KeptInks, countTheBytesOfInklessUnitsTowardTheirBound)
{
    typeset::InkCache cache(file, font::glyphFontData(), gui::rasterizerVersion());
    cache.begin(25, 96, 25);
    cache.setReferenceHeight(33);
    for (int i = 0; i < static_cast<int>(typeset::maxKeptInks); ++i) {
        GlyphText unit(typeset::maxKeptUnitLength, u' ');
        unit[0] = static_cast<char16_t>(0x4E00 + i);
        cache.add(unit, typeset::CachedInk{true, 0, 0, 0, 6, {}, {}});
    }
    cache.end();
    EXPECT_LE(files::fileLength(file).value(), static_cast<std::int64_t>(typeset::maxKeptFileBytes));
    EXPECT_GT(files::fileLength(file).value(), static_cast<std::int64_t>(typeset::maxKeptFileBytes / 2))
        << "filled up to it";
}

// An upgrade may replace the font file while a window runs with the font it loaded:
// the inks it measures are those of the loaded font, and are kept under its name.
TEST_F(KeptInks, areKeptForTheFontLoadedNotTheFileOnDisk)
{
    pngOf(line, file);
    const std::vector<std::uint8_t> kept = pngcheck::readFile(file);
    ASSERT_FALSE(kept.empty());
    const std::string fontPath = program::typesetter().font.file;
    const std::vector<std::uint8_t> loaded = pngcheck::readFile(fontPath);
    std::vector<std::uint8_t> upgraded = loaded;
    upgraded[upgraded.size() / 2] ^= 0x01;
    writeFile(fontPath, upgraded);
    std::remove(file.c_str());
    pngOf(line, file);
    writeFile(fontPath, loaded);
    EXPECT_TRUE(pngcheck::readFile(file) == kept) << "the inks were kept under the other font's name";
}

TEST_F(KeptInks, thatCannotBeBelievedAreMeasuredAfreshAndWrittenAnew)
{
    const std::vector<std::uint8_t> drawn = pngOf(line, "");
    pngOf(line, file);
    const std::vector<std::uint8_t> good = pngcheck::readFile(file);
    ASSERT_GT(good.size(), 100u);

    // A sound file, checksum and all, for conditions no measuring has.
    const std::vector<std::uint8_t> otherConditions = typeset::InkCache::serialize("another font", 30, {});
    // Files with a sound checksum made for these very conditions (as the good file names
    // them after its magic and their length), but with what measuring never finds.
    const std::uint32_t conditionsLength = good[8] | good[9] << 8 | good[10] << 16 | good[11] << 24;
    const std::string conditions(good.begin() + 12, good.begin() + 12 + conditionsLength);
    const auto crafted = [&](std::int64_t referenceHeight, std::int64_t left, std::int64_t top) {
        std::map<GlyphText, typeset::CachedInk> inks;
        inks[a] = typeset::CachedInk{
            false, left, left + 1, top, top + 1, std::make_shared<const std::vector<std::uint8_t>>(12, 0), {}};
        return typeset::InkCache::serialize(conditions, referenceHeight, inks);
    };
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } bad[] = {
        {"cut short", std::vector<std::uint8_t>(good.begin(), good.end() - 100)},
        {"a pixel changed",
         [&] {
             auto b = good;
             b[good.size() / 2] ^= 0x10;
             return b;
         }()},
        {"made for other conditions", otherConditions},
        {"empty", {}},
        {"a box far right of the picture", crafted(33, std::int64_t{1} << 40, 0)},
        {"a box far above the picture", crafted(33, 0, -(std::int64_t{1} << 40))},
        {"a reference height of a terabyte", crafted(std::int64_t{1} << 40, 0, 0)},
    };
    for (const auto& c : bad) {
        writeFile(file, c.bytes);
        EXPECT_EQ(pngOf(line, file), drawn) << c.what;
        EXPECT_EQ(pngcheck::readFile(file), good) << c.what;
    }

    // A link at the file's place is replaced, and what it points to left alone.
    const std::string elsewhere = dir / "elsewhere";
    writeFile(elsewhere, good);
    std::remove(file.c_str());
    ASSERT_EQ(::symlink(elsewhere.c_str(), file.c_str()), 0);
    EXPECT_EQ(pngOf(line, file), drawn);
    EXPECT_EQ(pngcheck::readFile(file), good);
    EXPECT_EQ(files::fileLength(file).value(), static_cast<std::int64_t>(good.size())) << "a regular file now";
}

} // namespace

namespace {

// Each caller owns the font and the ink cache it typesets with: two of them in one
// process, at two ems and used in turn, neither disturbs the other's inks or file, and
// each gives what measuring afresh gives.
TEST(TypesettersSideBySide, keepTheirOwnFontAndInks)
{
    program::start();
    struct Own {
        Own(double em, int slot)
            : em(em)
            , slot(slot)
        {
        }
        double em;
        int slot;
        TempDir dir;
        std::optional<typeset::GlyphFont> font;
        typeset::InkCache inks;
        std::vector<std::uint8_t> fresh, kept;
    };
    Own own[2] = {{25, 43}, {50, 44}};
    const GlyphText line = a + ala + u" " + sike + lili;
    const auto png = [&](Own& o, typeset::InkCache& inks) {
        const auto picture = typeset::typesetLines({line}, app::pictureSlot, typeset::Setting{o.em}, *o.font, inks);
        return picture ? gui::encodedImage(picture->image, gui::ImageFormat::png) : std::vector<std::uint8_t>{};
    };
    for (Own& o : own) {
        o.font = typeset::installGlyphFontAt(o.dir / font::glyphFontFileName, {o.slot});
        ASSERT_TRUE(o.font);
        o.inks = typeset::inksBeside(o.font->file, font::glyphFontData(), gui::rasterizerVersion());
        typeset::InkCache none;
        o.fresh = png(o, none);
        ASSERT_FALSE(o.fresh.empty());
    }
    EXPECT_NE(own[0].fresh, own[1].fresh);
    for (const int round : {1, 2, 3})
        for (Own& o : own) {
            SCOPED_TRACE("em " + std::to_string(o.em) + ", round " + std::to_string(round));
            EXPECT_EQ(png(o, o.inks), o.fresh);
            const std::vector<std::uint8_t> file = pngcheck::readFile(typeset::inkFileFor(o.font->file));
            ASSERT_FALSE(file.empty()) << "measuring kept the inks beside its own font";
            if (round == 1)
                o.kept = file;
            EXPECT_EQ(file, o.kept) << "the other em's measuring changed nothing here";
        }
}

} // namespace

namespace {

// The picture's PNG, or the typesetter's own reason for none, with the size it would have.
TEST(PicturePng, givesTheReasonWhenThereIsNone)
{
    const struct {
        std::int64_t width, height;
        std::optional<base::Fault> fault;
    } cases[] = {
        {gui::maximumImageWidth + 1, 66, base::Fault::tooWide},
        {26, gui::maximumImageHeight + 1, base::Fault::tooTall},
        {26, 66, std::nullopt},
    };
    for (const auto& c : cases) {
        typeset::PageLayout layout;
        layout.width = c.width;
        layout.height = c.height;
        const auto png = typeset::picturePng(layout);
        SCOPED_TRACE(base::sizeDetail(c.width, c.height));
        ASSERT_EQ(png.ok(), !c.fault);
        if (c.fault) {
            EXPECT_EQ(png.failure().fault, *c.fault);
            EXPECT_EQ(png.failure().detail, base::sizeDetail(c.width, c.height));
        } else {
            ASSERT_GT(png->size(), 8u);
            EXPECT_EQ(std::string(png->begin() + 1, png->begin() + 4), "PNG");
        }
    }
}

} // namespace
