// The built glyph font, read back with FreeType as any program would read it.
#include "words/keytable.h"
#include "words/textinput.h"
#include "font/fontdata.h"
#include "text/units.h"
#include "pngcheck.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_FONT_FORMATS_H
#include FT_OUTLINE_H
#include FT_BBOX_H
#include FT_TRUETYPE_TABLES_H

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The three code points whose advance is not a full em; the tests of widths and centring treat
// them apart.
constexpr FT_ULong cartoucheStart = 0xF1990, cartoucheEnd = 0xF1991, cartoucheExtension = 0xF1992;

// One face is opened for the whole suite. It has a single glyph slot, so each FT_Load_Char
// replaces the glyph loaded before, and a test must read the slot before it loads another.
class BuiltFont : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_EQ(FT_Init_FreeType(&library), 0);
        ASSERT_EQ(FT_New_Face(library, BUILT_FONT, 0, &face), 0) << BUILT_FONT;
    }
    static void TearDownTestSuite()
    {
        // The face goes first: FT_Done_FreeType also frees the faces still open in the library,
        // and the handle would then dangle.
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    // Measures in font units and leaves the glyph in the face's slot, where callers go on to read
    // its points and advance. If the load fails the box is all zeros.
    static FT_BBox inkOf(FT_ULong codePoint)
    {
        FT_BBox box{};
        if (FT_Load_Char(face, codePoint, FT_LOAD_NO_SCALE) == 0)
            FT_Outline_Get_BBox(&face->glyph->outline, &box);
        return box;
    }
    static inline FT_Library library = nullptr;
    static inline FT_Face face = nullptr;
};

TEST_F(BuiltFont, isTheEmbeddedFont)
{
    const auto bytes = pngcheck::readFile(BUILT_FONT);
    // The sizes must agree before the comparison below, which reads as many bytes from the
    // embedded array as the file holds.
    ASSERT_EQ(bytes.size(), font::glyphFontLength);
    EXPECT_EQ(std::memcmp(bytes.data(), font::glyphFontBytes, bytes.size()), 0);
    // OTTO is the tag that opens an OpenType file with CFF outlines.
    EXPECT_EQ(std::memcmp(bytes.data(), "OTTO", 4), 0);
    EXPECT_STREQ(FT_Get_Font_Format(face), "CFF");
}

TEST_F(BuiltFont, namesAndVerticalMetrics)
{
    EXPECT_STREQ(face->family_name, "nasin-nanpa");
    EXPECT_STREQ(face->style_name, "Regular");
    EXPECT_STREQ(FT_Get_Postscript_Name(face), "nasin-nanpa");
    EXPECT_EQ(face->units_per_EM, 1000);
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    ASSERT_NE(hhea, nullptr);
    EXPECT_EQ(hhea->Ascender, 1000);
    // The same depth appears with two signs: hhea counts the descender below the baseline as
    // negative, usWinDescent as a positive distance.
    EXPECT_EQ(hhea->Descender, -386);
    EXPECT_EQ(hhea->Line_Gap, 0);
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    ASSERT_NE(os2, nullptr);
    EXPECT_EQ(os2->version, 4);
    EXPECT_EQ(os2->usWinAscent, 1000);
    EXPECT_EQ(os2->usWinDescent, 386);
    EXPECT_EQ(os2->sTypoAscender, 1000);
    EXPECT_EQ(os2->sTypoDescender, 0);
    EXPECT_EQ(os2->sTypoLineGap, 0);
    EXPECT_EQ(os2->usWeightClass, 400);
    EXPECT_EQ(os2->usWidthClass, 5);
    EXPECT_EQ(os2->fsType, 0);
}

// One row of the keys' data file, as the scripts and the font build read it.
struct KeyRow {
    // Written in the file as hexadecimal digits without regard to a prefix.
    char32_t codePoint;
    // A fullWord of "-" means that the key has none.
    std::string word, caption, fullWord;
};

// Splits each line at its tabs, skipping blank lines and those that start with #. Rows keep the
// file's order, which the comparison by index relies on. A file that cannot be opened gives no
// rows, and a code that does not start as a number makes std::stoul throw.
std::vector<KeyRow> keyRows()
{
    std::vector<KeyRow> rows;
    std::ifstream in(KEY_DATA);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string code;
        KeyRow row{};
        std::getline(fields, code, '\t');
        std::getline(fields, row.word, '\t');
        std::getline(fields, row.caption, '\t');
        std::getline(fields, row.fullWord, '\t');
        row.codePoint = static_cast<char32_t>(std::stoul(code, nullptr, 16));
        rows.push_back(row);
    }
    return rows;
}

// Gives an empty string when the font does not map the code point or has no name for the glyph.
// Index 0 is FreeType's answer for an unmapped character, so it must not be looked up as a name.
std::string glyphNameAt(FT_Face face, FT_ULong codePoint)
{
    char name[64] = {};
    const FT_UInt index = FT_Get_Char_Index(face, codePoint);
    if (index == 0 || FT_Get_Glyph_Name(face, index, name, sizeof name) != 0)
        return {};
    return name;
}

// The key table generated from the data file, the font built from the stroke source and
// the typesetter's reading of words all say the same of every key.
TEST_F(BuiltFont, agreesWithTheKeyTableAndTheKeyData)
{
    const std::vector<KeyRow> rows = keyRows();
    // Stops here on a difference, since the loop uses one index for both lists.
    ASSERT_EQ(rows.size(), app::glyphKeys.size()) << KEY_DATA;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const KeyRow& row = rows[i];
        const app::GlyphKey& key = app::glyphKeys[i];
        EXPECT_EQ(key.codePoint, row.codePoint) << "key " << i;
        EXPECT_EQ(key.caption, row.caption) << "key " << i;
        EXPECT_EQ(key.word, row.word) << "key " << i;
        // The data file writes a missing full word as "-", the key table as an empty string.
        EXPECT_EQ(key.fullWord, row.fullWord == "-" ? "" : row.fullWord) << "key " << i;
        // The font names its glyphs after the words: majuna is tp.majuna.
        EXPECT_EQ(glyphNameAt(face, row.codePoint), "tp." + row.word) << "key " << i;
        const text::GlyphText character = text::fromCodePoint(row.codePoint);
        // The caption and the full word must both read as the same single character.
        for (const std::string& word : {row.caption, row.fullWord}) {
            if (word == "-")
                continue;
            const auto parsed = app::parseTokiPona(word);
            // Must be fatal, because std::get below throws when the parse gave something else.
            ASSERT_TRUE(std::holds_alternative<text::GlyphText>(parsed)) << word;
            EXPECT_EQ(std::get<text::GlyphText>(parsed), character) << word;
        }
    }
}

TEST_F(BuiltFont, mapsEveryKeyAndTheSpaceWithTheirAdvances)
{
    // FT_Load_Char falls back on glyph 0 for an unmapped character and still succeeds, so the
    // mapping is checked by itself.
    ASSERT_NE(FT_Get_Char_Index(face, 0x20), 0u);
    ASSERT_EQ(FT_Load_Char(face, 0x20, FT_LOAD_NO_SCALE), 0);
    EXPECT_EQ(face->glyph->advance.x, 500);
    for (const auto& key : app::glyphKeys) {
        const FT_ULong cp = key.codePoint;
        ASSERT_NE(FT_Get_Char_Index(face, cp), 0u) << key.word;
        ASSERT_EQ(FT_Load_Char(face, cp, FT_LOAD_NO_SCALE), 0) << key.word;
        // The extension takes no room, the two ends half an em each and the other keys a full em.
        const FT_Pos expected = cp == cartoucheExtension                       ? 0
                                : (cp == cartoucheStart || cp == cartoucheEnd) ? 500
                                                                               : 1000;
        EXPECT_EQ(face->glyph->advance.x, expected) << key.word;
    }
}

TEST_F(BuiltFont, everyGlyphHasInkInsideItsCell)
{
    for (const auto& key : app::glyphKeys) {
        const FT_ULong cp = key.codePoint;
        // This call also loads the glyph whose points and advance are read below.
        const FT_BBox box = inkOf(cp);
        ASSERT_GT(face->glyph->outline.n_points, 0) << key.word << " has no ink";
        EXPECT_GE(box.yMin, 0) << key.word;
        EXPECT_LE(box.yMax, 1000) << key.word;
        // With an advance of 0 the pen already stands past the previous cell, so the ink lies at
        // negative x, down to -1000 for a cell one em wide.
        if (cp == cartoucheExtension) { // a combining mark over the cell before it
            EXPECT_GE(box.xMin, -1000) << key.word;
            EXPECT_LE(box.xMax, 0) << key.word;
        } else {
            EXPECT_GE(box.xMin, 0) << key.word;
            EXPECT_LE(box.xMax, face->glyph->advance.x) << key.word;
        }
    }
}

// The typesetter sets a glyph with the long glyph after it as one string exactly where the
// font has a form of it that runs its own stroke on.
TEST_F(BuiltFont, theUnitsKnowTheGlyphsThatRunTheirOwnStroke)
{
    for (const auto& key : app::glyphKeys) {
        // Two names are tried for each key, such as tp.majuna.long and tp.majuna.revlong.
        for (const auto& [start, form] :
             {std::pair{text::longGlyphStart, ".long"}, std::pair{text::reverseLongGlyphStart, ".revlong"}}) {
            const std::string name = "tp." + std::string(key.word) + form;
            // FT_Get_Name_Index gives 0 for a name the font lacks. Comparing for equality catches
            // both a form the typesetter does not know and one it expects in vain.
            const bool drawn = FT_Get_Name_Index(face, name.c_str()) != 0;
            EXPECT_EQ(text::runsItsOwnStroke(key.codePoint, start), drawn) << name;
        }
    }
}

TEST_F(BuiltFont, ideographsAreCentredInTheEm)
{
    // In font units: a midpoint from 420 to 580 passes. A box from 100 to 840 has its middle at
    // 470, 30 off.
    constexpr FT_Pos tolerance = 80;
    for (const auto& key : app::glyphKeys) {
        const FT_ULong cp = key.codePoint;
        // The cartouche parts are narrower than an em or lie left of the pen, so the middle of the
        // em says nothing about them.
        if (cp == cartoucheStart || cp == cartoucheEnd || cp == cartoucheExtension)
            continue;
        const FT_BBox box = inkOf(cp);
        EXPECT_NEAR((box.xMin + box.xMax) / 2, 500, tolerance) << key.word;
        // majuna is the lower half of a sunburst: its rays stand below the midline.
        if (key.word != "majuna") {
            EXPECT_NEAR((box.yMin + box.yMax) / 2, 500, tolerance) << key.word;
        }
    }
}

} // namespace
