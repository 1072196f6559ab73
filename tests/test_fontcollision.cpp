// The program draws with its own glyph font even when the user has installed another
// font of the same family. Its own binary: the look-alike must be on the system before
// the GUI runtime starts.
#include "font/place.h"
#include "typeset/install.h"
#include "app/ids.h"
#include "encode/fontnames.h"
#include "gui/gui.h"
#include "pngcheck.h"
#include "tempdir.h"
#include "typeset/measure.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BBOX_H

#include <gtest/gtest.h>

#include <fstream>

namespace {

// The design installed as the rival. When main cannot read it, the binary prints a line and exits
// with 0 before a test runs.
const char lookAlikeSource[] = "/usr/share/fonts/opentype/unifont/unifont_csur.otf";

// Pixel bounds of the ink, both ends inclusive; -1 stands for no ink found yet.
struct Ink {
    int left = -1, right = -1, top = -1, bottom = -1;
};

// FT_LOAD_NO_SCALE leaves the box in the font's own units, so boxes of two fonts compare only
// after their units per em are allowed for. A file that does not open or a glyph that does not
// load gives a box of zeros.
FT_BBox outlineBox(const char* path, FT_ULong codePoint)
{
    FT_Library library;
    FT_Face face;
    FT_BBox box{};
    FT_Init_FreeType(&library);
    if (FT_New_Face(library, path, 0, &face) == 0) {
        if (FT_Load_Char(face, codePoint, FT_LOAD_NO_SCALE) == 0)
            FT_Outline_Get_BBox(&face->glyph->outline, &box);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return box;
}

// Draws black text from (20, 20) at size 25 on white, then finds the ink by scanning the image row
// by row. The rows must be read before the image is dropped.
Ink drawnInk(const std::u16string& ch)
{
    const int image = gui::makeImage(gui::freshId, 80, 80);
    gui::beginRaster(image);
    gui::fillRect(0, 0, 80, 80, gui::packRgb(255, 255, 255));
    gui::endRaster();
    gui::beginVector(image);
    gui::setVectorFont(gui::fontHandle(app::glyphsLargeFont), 25);
    gui::setInkColour(gui::packRgba(0, 0, 0, 255));
    gui::moveTextCursor(20, 20);
    gui::drawTextAtCursor(ch);
    gui::endVector();
    Ink ink;
    for (int y = 0; y < 80; ++y) {
        const std::uint8_t* row = gui::imageRow(image, y);
        const auto first = typeset::firstInkInRow(row, 80);
        if (first < 0)
            continue;
        // The first inked pixel differs from row to row, so the left edge is the smallest of them;
        // the test for -1 lets the first inked row set it.
        if (ink.left < 0 || first < ink.left)
            ink.left = static_cast<int>(first);
        ink.right = std::max(ink.right, static_cast<int>(typeset::lastInkInRow(row, 80)));
        // Rows run downwards, so the first one with ink is the top and the last one the bottom.
        if (ink.top < 0)
            ink.top = y;
        ink.bottom = y;
    }
    gui::dropImage(image);
    return ink;
}

TEST(FontNames, renamingKeepsTheFontReadable)
{
    const std::vector<std::uint8_t> ours = pngcheck::readFile(BUILT_FONT);
    EXPECT_EQ(encode::fontFamilyNames(ours), std::vector<std::u16string>{u"nasin-nanpa"});
    const std::vector<std::uint8_t> renamed = encode::withFamilyName(ours, u"nasin-nanpa", u"another family");
    ASSERT_FALSE(renamed.empty());
    EXPECT_EQ(encode::fontFamilyNames(renamed), std::vector<std::u16string>{u"another family"});
    // Three bytes are no font, and an empty result is how the renaming reports that.
    EXPECT_TRUE(encode::withFamilyName({'n', 'o', 't'}, u"a", u"b").empty());
}

TEST(FontCollision, theOwnFontWinsOverAnInstalledNamesake)
{
    const FT_BBox ours = outlineBox(BUILT_FONT, 0xF1902);
    // The check below multiplies this width by 1000 / 1024, so that a width of 1024 units counts
    // as 1000 of ours.
    const FT_BBox theirs = outlineBox(lookAlikeSource, 0xF1902);
    // The test means something only where the two designs differ.
    ASSERT_GT(std::abs((ours.xMax - ours.xMin) - (theirs.xMax - theirs.xMin) * 1000 / 1024), 30);

    // The pair DB86 DD02 is U+F1902, the code point measured above.
    const Ink ink = drawnInk(u"\xDB86\xDD02"); // ala
    const double scale = 25.0 / 1000.0;
    // Font heights grow upwards and image rows downwards, hence 1000 - yMax: a yMax of 800 puts
    // the top at 20 + 200 * 0.025 = 25.
    EXPECT_NEAR(ink.top, 20 + (1000 - ours.yMax) * scale, 1.0);
    EXPECT_NEAR(ink.bottom, 20 + (1000 - ours.yMin) * scale, 1.0);
    EXPECT_NEAR(ink.left, 20 + ours.xMin * scale, 1.0);
    EXPECT_NEAR(ink.right, 20 + ours.xMax * scale, 1.0);
}

} // namespace

// The renamed font and the fontconfig settings must be in place before gui::start, and our own
// font is installed after it, so both fonts are there when the tests draw.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // A user font folder holding a look-alike of another design under our family name.
    TempDir home;
    std::filesystem::create_directories(home / "fonts");
    const std::vector<std::uint8_t> other = pngcheck::readFile(lookAlikeSource);
    std::vector<std::u16string> families = encode::fontFamilyNames(other);
    if (other.empty() || families.empty()) {
        std::fprintf(stderr, "skipped: %s is missing\n", lookAlikeSource);
        return 0;
    }
    const std::vector<std::uint8_t> lookAlike = encode::withFamilyName(other, families.front(), u"nasin-nanpa");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before fontconfig looks for it.
    std::ofstream(home / "fonts/look-alike.otf", std::ios::binary)
        .write(reinterpret_cast<const char*>(lookAlike.data()), static_cast<std::streamsize>(lookAlike.size()));
    std::ofstream(home / "fonts.conf") << "<?xml version=\"1.0\"?><!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">"
                                          "<fontconfig><include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>"
                                          "<dir>"
                                       << (home / "fonts") << "</dir><cachedir>" << (home / "cache")
                                       << "</cachedir></fontconfig>";
    ::setenv("FONTCONFIG_FILE", (home / "fonts.conf").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", home.path().c_str(), 1);
    // Declared after home, so it is destroyed before the folder object.
    gui::Runtime runtime;
    if (!gui::start(argc, argv))
        return 1;
    if (!typeset::installGlyphFont({app::glyphsLargeFont})) {
        std::fprintf(stderr, "the glyph font could not be installed\n");
        return 1;
    }
    const int result = RUN_ALL_TESTS();
    gui::shutdown();
    return result;
}
