// The built glyph font, read back with FreeType as any program would read it.
#include "app/keytable.h"
#include "font/fontdata.h"
#include "pngcheck.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_FONT_FORMATS_H
#include FT_OUTLINE_H
#include FT_BBOX_H
#include FT_TRUETYPE_TABLES_H

#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr FT_ULong cartoucheStart = 0xF1990, cartoucheEnd = 0xF1991, cartoucheExtension = 0xF1992;

FT_ULong codePointOf(char16_t unit) { return 0xF1900 + (unit - 0xDD00); }

class BuiltFont : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_EQ(FT_Init_FreeType(&library), 0);
        ASSERT_EQ(FT_New_Face(library, BUILT_FONT, 0, &face), 0) << BUILT_FONT;
    }
    static void TearDownTestSuite()
    {
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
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
    ASSERT_EQ(bytes.size(), font::glyphFontLength);
    EXPECT_EQ(std::memcmp(bytes.data(), font::glyphFontBytes, bytes.size()), 0);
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

TEST_F(BuiltFont, mapsEveryKeyAndTheSpaceWithTheirAdvances)
{
    ASSERT_NE(FT_Get_Char_Index(face, 0x20), 0u);
    ASSERT_EQ(FT_Load_Char(face, 0x20, FT_LOAD_NO_SCALE), 0);
    EXPECT_EQ(face->glyph->advance.x, 500);
    for (const auto& key : app::glyphKeys) {
        const FT_ULong cp = codePointOf(key.unit);
        ASSERT_NE(FT_Get_Char_Index(face, cp), 0u) << key.word;
        ASSERT_EQ(FT_Load_Char(face, cp, FT_LOAD_NO_SCALE), 0) << key.word;
        const FT_Pos expected = cp == cartoucheExtension ? 0 : (cp == cartoucheStart || cp == cartoucheEnd) ? 500 : 1000;
        EXPECT_EQ(face->glyph->advance.x, expected) << key.word;
    }
}

TEST_F(BuiltFont, everyGlyphHasInkInsideItsCell)
{
    for (const auto& key : app::glyphKeys) {
        const FT_ULong cp = codePointOf(key.unit);
        const FT_BBox box = inkOf(cp);
        ASSERT_GT(face->glyph->outline.n_points, 0) << key.word << " has no ink";
        EXPECT_GE(box.yMin, 0) << key.word;
        EXPECT_LE(box.yMax, 1000) << key.word;
        if (cp == cartoucheExtension) { // a combining mark over the cell before it
            EXPECT_GE(box.xMin, -1000) << key.word;
            EXPECT_LE(box.xMax, 0) << key.word;
        } else {
            EXPECT_GE(box.xMin, 0) << key.word;
            EXPECT_LE(box.xMax, face->glyph->advance.x) << key.word;
        }
    }
}

TEST_F(BuiltFont, ideographsAreCentredInTheEm)
{
    constexpr FT_Pos tolerance = 80;
    for (const auto& key : app::glyphKeys) {
        const FT_ULong cp = codePointOf(key.unit);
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
