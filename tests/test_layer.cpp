// The layer's own promises that the program relies on.
#include "app/ids.h"
#include "gui/gui.h"
#include "gui/inspect.h"
#include "gui/testsupport.h"
#include "program.h"
#include "font/fontdata.h"
#include "font/place.h"
#include "text/glyphtext.h"
#include "text/units.h"
#include "typeset/measure.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BBOX_H

#include <cmath>
#include <cstring>
#include <tuple>

namespace {

const std::uint32_t white = gui::packRgb(255, 255, 255);

struct Box {
    int left = -1, right = -1, top = -1, bottom = -1;
};

Box inkBox(int image)
{
    Box b;
    for (int y = 0; y < gui::imageHeight(image); ++y)
        for (int x = 0; x < gui::imageWidth(image); ++x)
            if (typeset::isInk(gui::imageRow(image, y) + 3 * x)) {
                if (b.left == -1 || x < b.left)
                    b.left = x;
                b.right = std::max(b.right, x);
                if (b.top == -1)
                    b.top = y;
                b.bottom = y;
            }
    return b;
}

bool whiten(int image, int w, int h)
{
    if (!gui::beginRaster(image))
        return false;
    gui::fillRect(0, 0, w, h, white);
    gui::endRaster();
    return true;
}

int whiteImage(int id, int w, int h)
{
    const int made = gui::makeImage(id, w, h);
    if (made)
        whiten(id == gui::freshId ? made : id, w, h);
    return id == gui::freshId ? made : id;
}

// Opens a vector pass on the image for black text in the glyph font at this size, the
// cursor at (x, y).
bool beginBlackText(int image, double size, float x, float y)
{
    if (!gui::beginVector(image))
        return false;
    gui::setVectorFont(gui::fontHandle(app::glyphsLargeFont), size);
    gui::setInkColour(gui::packRgba(0, 0, 0, 255));
    gui::moveTextCursor(x, y);
    return true;
}

void drawGlyph(int image, float x, float y, const std::u16string& text)
{
    ASSERT_TRUE(beginBlackText(image, 25, x, y));
    gui::drawTextAtCursor(text);
    gui::endVector();
}

class Layer : public testing::Test {
protected:
    void SetUp() override { program::start(); }
};

TEST_F(Layer, freshIdsAreNewAndNeverZero)
{
    const int a = gui::makeImage(gui::freshId, 4, 4);
    const int b = gui::makeImage(gui::freshId, 4, 4);
    EXPECT_NE(a, 0);
    EXPECT_NE(b, 0);
    EXPECT_NE(a, b);
    EXPECT_TRUE(gui::imageExists(a));
    EXPECT_TRUE(gui::imageExists(b));
    gui::dropImage(a);
    gui::dropImage(b);
    EXPECT_FALSE(gui::imageExists(a));

    const int button = gui::addButton(gui::freshId, 1300, 700, 10, 10, u"x");
    EXPECT_NE(button, 0);
    EXPECT_TRUE(gui::controlExists(button));
    EXPECT_FALSE(app::codePointOfKey(button).has_value());
    gui::removeControl(button);
    EXPECT_FALSE(gui::controlExists(button));
}

TEST_F(Layer, aUsedIdIsFreedAndReplaced)
{
    ASSERT_NE(gui::addButton(500, 1300, 700, 10, 10, u"old"), 0);
    ASSERT_NE(gui::addTextLabel(500, 1290, 690, 20, 20, u"new & plain", 0), 0);
    EXPECT_EQ(gui::inspect::controlText(500), u"new & plain");
    EXPECT_EQ(gui::inspect::controlGeometry(500)->x, 1290);
    const auto ids = gui::inspect::controlIds();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 500), 1);
    gui::removeControl(500);

    ASSERT_NE(gui::makeImage(42, 5, 6), 0);
    ASSERT_NE(gui::makeImage(42, 7, 8), 0);
    EXPECT_EQ(gui::imageWidth(42), 7);
    EXPECT_EQ(gui::imageHeight(42), 8);
    gui::dropImage(42);
}

// A submenu's items are one choice, whoever rebuilds the menu; an item of the menu itself
// is a command, which no choice marks. The menu and its submenus carry their names for
// screen readers, and the menu keys open it.
TEST_F(Layer, aSubmenusItemsAreOneChoiceAndTheMenusOwnAreCommands)
{
    constexpr int button = 900;
    gui::OptionsMenu menu{u"menu", u"", {{u"choice", {u"one", u"two"}, 0}}, {u"do"}};
    ASSERT_NE(gui::showOptionsMenu(button, 1300, 700, 40, 20, menu), 0);
    const gui::OptionPick second{false, 0, 1}, command{true, 0, 0};
    const auto checked = [&] {
        std::vector<std::size_t> items;
        for (const auto& item : gui::inspect::menuItems(button))
            if (item.checked)
                items.push_back(item.pick.item);
        return items;
    };
    EXPECT_EQ(checked(), std::vector<std::size_t>{0});
    ASSERT_TRUE(gui::inspect::chooseMenuItem(button, second));
    EXPECT_EQ(checked(), std::vector<std::size_t>{1});
    ASSERT_TRUE(gui::inspect::chooseMenuItem(button, second));
    EXPECT_EQ(checked(), std::vector<std::size_t>{1}) << "choosing the choice again keeps it";
    ASSERT_TRUE(gui::inspect::chooseMenuItem(button, command));
    EXPECT_EQ(checked(), std::vector<std::size_t>{1});
    EXPECT_FALSE(gui::inspect::chooseMenuItem(button, {false, 0, 2})) << "no third item";
    std::vector<std::pair<bool, std::size_t>> chosen;
    while (const int event = gui::inspect::pollEvent())
        if (event == gui::optionEvent)
            chosen.push_back({gui::eventDetail().option.command, gui::eventDetail().option.item});
    EXPECT_EQ(chosen, (std::vector<std::pair<bool, std::size_t>>{{false, 1}, {false, 1}, {true, 0}}));

    for (const auto key : {gui::inspect::MenuKey::f10, gui::inspect::MenuKey::shiftF10, gui::inspect::MenuKey::menu}) {
        ASSERT_TRUE(gui::inspect::pressMenuKey(key));
        EXPECT_EQ(gui::inspect::openMenuName(), std::u16string(u"menu")) << static_cast<int>(key);
        gui::inspect::closeMenus();
        EXPECT_EQ(gui::inspect::openMenuName(), std::nullopt);
    }
    EXPECT_EQ(gui::inspect::pollEvent(), 0) << "the menu keys are the menu's, not the program's";
    gui::removeControl(button);
}

TEST_F(Layer, failingCallsAnswerZeroAndChangeNothing)
{
    // A window refused says why, and the one there stays with its controls.
    const std::vector<int> before = gui::inspect::controlIds();
    for (const auto& [id, width, height] : {std::tuple{1, 100, 100}, std::tuple{0, 0, 100}, std::tuple{0, 100, -1}}) {
        const base::Result<void> made = gui::makeWindow(id, gui::noPosition, gui::noPosition, width, height, u"x", 0);
        ASSERT_FALSE(made) << id << " " << width << " " << height;
        EXPECT_EQ(made.failure().fault, base::Fault::badUsage);
    }
    EXPECT_EQ(gui::inspect::controlIds(), before);
    whiteImage(43, 10, 10);
    EXPECT_EQ(gui::makeImage(43, 0, 5), 0);
    EXPECT_EQ(gui::imageWidth(43), 10);
    EXPECT_EQ(gui::cutImage(43, 44, 5, 5, 6, 1), 0) << "the rectangle must lie inside the source";
    EXPECT_FALSE(gui::imageExists(44));
    EXPECT_EQ(gui::cutImage(999, 44, 0, 0, 1, 1), 0);
    EXPECT_EQ(gui::duplicateImage(999, 44), 0);
    EXPECT_FALSE(gui::imageExists(44));
    EXPECT_FALSE(gui::beginRaster(999));
    EXPECT_EQ(gui::imageRow(43, 10), nullptr);
    EXPECT_FALSE(gui::writeImageFile(999, "/nonexistent/x.png", gui::ImageFormat::png));
    gui::dropImage(43);
}

// No picture is no picture on the clipboard either, not what was there before.
TEST_F(Layer, aMissingImageLeavesTheClipboardEmptyInOneChange)
{
    gui::putClipboardText(u"left by another program");
    const int before = gui::inspect::clipboardChanges();
    EXPECT_FALSE(gui::putClipboardImage(999));
    EXPECT_EQ(gui::inspect::clipboardChanges() - before, 1);
    EXPECT_TRUE(gui::inspect::clipboardFormats().empty());
}

TEST_F(Layer, fillReadCutAndDuplicatePixels)
{
    const int image = whiteImage(45, 8, 6);
    ASSERT_TRUE(gui::beginRaster(image));
    gui::fillRect(6, 4, 10, 10, gui::packRgb(10, 20, 30)); // clipped at the edges
    EXPECT_EQ(gui::pixelAt(7, 5), gui::packRgb(10, 20, 30));
    EXPECT_EQ(gui::pixelAt(5, 5), white);
    EXPECT_EQ(gui::pixelAt(7, 3), white);
    gui::endRaster();
    EXPECT_EQ(gui::pixelAt(7, 5), 0u) << "no pass, no pixels";

    ASSERT_NE(gui::cutImage(image, 46, 6, 4, 2, 2), 0);
    ASSERT_NE(gui::duplicateImage(46, 47), 0);
    ASSERT_TRUE(gui::beginRaster(47));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(gui::pixelAt(x, y), gui::packRgb(10, 20, 30));
    gui::endRaster();
    for (int id : {45, 46, 47})
        gui::dropImage(id);
}

TEST_F(Layer, copyPixelsReplacesARectangleAndRefusesWhatDoesNotFit)
{
    const int from = whiteImage(48, 4, 3);
    ASSERT_TRUE(gui::beginRaster(from));
    gui::fillRect(1, 1, 2, 2, gui::packRgb(200, 100, 50));
    gui::endRaster();
    const int to = whiteImage(49, 6, 5);
    ASSERT_TRUE(gui::beginRaster(to));
    gui::fillRect(0, 0, 6, 5, gui::packRgb(0, 0, 0));
    gui::endRaster();
    const std::vector<std::uint8_t> before = gui::encodedImage(to, gui::ImageFormat::png);

    ASSERT_TRUE(gui::copyPixels(from, 0, 1, 3, 2, to, 3, 3));
    ASSERT_TRUE(gui::beginRaster(to));
    // Copied as they are: white stays white on the black, no blending.
    EXPECT_EQ(gui::pixelAt(3, 3), white);
    EXPECT_EQ(gui::pixelAt(4, 3), gui::packRgb(200, 100, 50));
    EXPECT_EQ(gui::pixelAt(5, 4), gui::packRgb(200, 100, 50));
    EXPECT_EQ(gui::pixelAt(2, 3), gui::packRgb(0, 0, 0));
    EXPECT_EQ(gui::pixelAt(3, 2), gui::packRgb(0, 0, 0));
    gui::endRaster();
    EXPECT_NE(gui::encodedImage(to, gui::ImageFormat::png), before) << "a stale encoding was kept";

    const std::vector<std::uint8_t> after = gui::encodedImage(to, gui::ImageFormat::png);
    EXPECT_FALSE(gui::copyPixels(from, 0, 0, 4, 3, to, 3, 3)) << "past the target's edge";
    EXPECT_FALSE(gui::copyPixels(from, 1, 1, 4, 1, to, 0, 0)) << "past the source's edge";
    EXPECT_FALSE(gui::copyPixels(from, 0, 0, 1, 1, to, -1, 0));
    EXPECT_FALSE(gui::copyPixels(to, 0, 0, 1, 1, to, 1, 1));
    EXPECT_FALSE(gui::copyPixels(999, 0, 0, 1, 1, to, 1, 1));
    EXPECT_EQ(gui::encodedImage(to, gui::ImageFormat::png), after);
    gui::dropImage(from);
    gui::dropImage(to);
}

TEST_F(Layer, colourPacking)
{
    EXPECT_EQ(gui::packRgb(255, 255, 255), 0xFFFFFFu);
    EXPECT_EQ(gui::packRgb(1, 2, 3), 0x030201u);
    EXPECT_EQ(gui::packRgba(0, 0, 0, 255), 0xFF000000u);
}

// The glyph's line box has its top-left at the cursor: the top of the em (the font's
// ascent of 1000 units) lies on the cursor's row, so the ink's top row is where the
// outline's highest point falls at 25 pixels per em.
TEST_F(Layer, drawTextAtCursorPutsTheLineBoxAtTheCursor)
{
    FT_Library library;
    FT_Face face;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    ASSERT_EQ(FT_New_Face(library, BUILT_FONT, 0, &face), 0);
    ASSERT_EQ(FT_Load_Char(face, 0xF1902, FT_LOAD_NO_SCALE), 0); // ala
    FT_BBox outline;
    FT_Outline_Get_BBox(&face->glyph->outline, &outline);
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    const int image = whiteImage(48, 100, 100);
    drawGlyph(image, 30, 40, u"\xDB86\xDD02");
    const Box ink = inkBox(image);
    const double scale = 25.0 / 1000.0;
    EXPECT_NEAR(ink.top, 40 + (1000 - outline.yMax) * scale, 1.0);
    EXPECT_NEAR(ink.bottom, 40 + (1000 - outline.yMin) * scale, 1.0);
    EXPECT_NEAR(ink.left, 30 + outline.xMin * scale, 1.0);
    EXPECT_NEAR(ink.right, 30 + outline.xMax * scale, 1.0);

    // Whole-pixel moves of the cursor move the ink by exactly as much.
    const int moved = whiteImage(49, 100, 100);
    drawGlyph(moved, 33, 47, u"\xDB86\xDD02");
    const Box shifted = inkBox(moved);
    EXPECT_EQ(shifted.left, ink.left + 3);
    EXPECT_EQ(shifted.top, ink.top + 7);
    EXPECT_EQ(shifted.right, ink.right + 3);
    EXPECT_EQ(shifted.bottom, ink.bottom + 7);
    gui::dropImage(48);
    gui::dropImage(49);
}

TEST_F(Layer, drawingMovesTheCursorByTheAdvance)
{
    const int one = whiteImage(52, 120, 60), two = whiteImage(53, 120, 60);
    drawGlyph(one, 10, 10, u"\xDB86\xDD02");
    ASSERT_TRUE(gui::beginVector(two));
    gui::setVectorFont(gui::fontHandle(app::glyphsLargeFont), 25);
    gui::moveTextCursor(10, 10);
    gui::drawTextAtCursor(u" "); // a space is 500 units: 12.5 pixels
    gui::drawTextAtCursor(u"\xDB86\xDD02"); // then a glyph, 1000 units wide
    gui::drawTextAtCursor(u"\xDB86\xDD02");
    gui::endVector();
    const Box first = inkBox(one), both = inkBox(two);
    EXPECT_NEAR(both.left, first.left + 12.5, 1.0);
    EXPECT_NEAR(both.right, first.right + 12.5 + 25, 1.0);
    gui::dropImage(52);
    gui::dropImage(53);
}

TEST_F(Layer, antiAliasingIsGreyscale)
{
    const int image = whiteImage(50, 60, 60);
    drawGlyph(image, 10, 10, u"\xDB86\xDD5C"); // sike: round edges have partial coverage
    int grey = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x) {
            const std::uint8_t* p = gui::imageRow(image, y) + 3 * x;
            ASSERT_TRUE(p[0] == p[1] && p[1] == p[2]) << "coloured fringe at " << x << "," << y;
            grey += p[0] != 0 && p[0] != 255;
        }
    EXPECT_GT(grey, 0);
    gui::dropImage(50);
}

// Ink is found on grey images, and the line's pixels are its pixels there: every
// character the font maps, and the units of several (a cartouche, joined pairs, a long
// glyph, long pi), drawn black on white at sizes and fractions of a pixel, must give on a
// grey image each 24-bit pixel's grey.
TEST_F(Layer, greyImagesTakeTextAsColourImagesDo)
{
    FT_Library library;
    FT_Face face;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    ASSERT_EQ(FT_New_Face(library, BUILT_FONT, 0, &face), 0);
    std::vector<text::GlyphText> texts;
    FT_UInt index = 0;
    for (FT_ULong cp = FT_Get_First_Char(face, &index); index != 0; cp = FT_Get_Next_Char(face, cp, &index))
        texts.push_back(text::fromCodePoint(static_cast<char32_t>(cp)));
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    ASSERT_GT(texts.size(), 250u);
    const auto of = [](std::initializer_list<char32_t> cps) {
        text::GlyphText t;
        for (const char32_t cp : cps)
            t += text::fromCodePoint(cp);
        return t;
    };
    texts.push_back(of({text::cartoucheStart, 0xF1900, 0xF1934, 0xF195C, 0xF1902, text::cartoucheEnd}));
    texts.push_back(of({0xF1949, text::stackingJoiner, 0xF1920}));
    texts.push_back(of({0xF1949, text::scalingJoiner, 0xF1920}));
    texts.push_back(of({0xF1902, text::longGlyphStart, 0xF1930, text::longGlyphExtension, text::longGlyphEnd}));
    texts.push_back(of({text::longPiStart, 0xF1900, text::longPiExtension, 0xF1901, text::longPiExtension}));

    const int width = 400, height = 120;
    const int colour = gui::makeImage(gui::freshId, width, height);
    const int grey = gui::makeImage(gui::freshId, width, height, gui::ImageKind::grey);
    ASSERT_NE(colour, 0);
    ASSERT_NE(grey, 0);
    EXPECT_EQ(gui::imageBytesPerPixel(colour), 3);
    EXPECT_EQ(gui::imageBytesPerPixel(grey), 1);
    int differing = 0, inked = 0;
    for (const double size : {12.0, 25.0, 38.0, 61.0})
        for (const float fraction : {0.0f, 0.3f, 0.5f, 0.8f})
            for (const text::GlyphText& t : texts) {
                for (const int image : {colour, grey}) {
                    ASSERT_TRUE(whiten(image, width, height));
                    ASSERT_TRUE(beginBlackText(image, size, 20 + fraction, 20 + fraction));
                    gui::drawTextAtCursor(t);
                    gui::endVector();
                }
                bool same = true;
                for (int y = 0; y < height; ++y) {
                    const std::uint8_t* c = gui::imageRow(colour, y);
                    const std::uint8_t* g = gui::imageRow(grey, y);
                    for (int x = 0; x < width; ++x) {
                        same = same && c[3 * x] == g[x] && c[3 * x + 1] == g[x] && c[3 * x + 2] == g[x];
                        inked += g[x] != 255;
                    }
                }
                differing += !same;
                EXPECT_TRUE(same) << "size " << size << ", at +" << fraction << ", text of " << t.size()
                                  << " units starting U+" << std::hex << static_cast<int>(t[0]);
            }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(inked, 0);
    gui::dropImage(colour);
    gui::dropImage(grey);
}

// Measuring draws a character the font leaves alone as its glyph, unshaped: for every
// character the font's data names so, at sizes and fractions of a pixel, that must give
// the pixels the character drawn as text gives. The characters it leaves out are the
// ones shaping changes alone (a Latin letter that is a word) or that have no glyph.
TEST_F(Layer, aCharacterAloneDrawsAsItsGlyph)
{
    ASSERT_GT(font::glyphsAloneCount, 200u);
    EXPECT_FALSE(font::glyphAlone(U'a')) << "the word a is a ligature";
    EXPECT_FALSE(font::glyphAlone(text::longPiExtension)) << "alone, it takes its last form";
    EXPECT_FALSE(font::glyphAlone(0xF1989)) << "not in the font";
    ASSERT_TRUE(font::glyphAlone(0xF1900));
    const int width = 300, height = 300;
    const int byText = gui::makeImage(gui::freshId, width, height, gui::ImageKind::grey);
    const int byGlyph = gui::makeImage(gui::freshId, width, height, gui::ImageKind::grey);
    int differing = 0;
    for (const double size : {12.0, 25.0, 38.0, 61.0})
        for (const float fraction : {0.0f, 0.5f})
            for (std::size_t k = 0; k < font::glyphsAloneCount; ++k) {
                const font::GlyphAlone& g = font::glyphsAlone[k];
                for (const int image : {byText, byGlyph}) {
                    ASSERT_TRUE(whiten(image, width, height));
                    ASSERT_TRUE(beginBlackText(image, size, 100 + fraction, 100));
                    if (image == byText)
                        gui::drawTextAtCursor(text::fromCodePoint(g.character));
                    else
                        gui::drawGlyphAtCursor(g.glyph);
                    gui::endVector();
                }
                bool same = true;
                for (int y = 0; same && y < height; ++y)
                    same = std::memcmp(gui::imageRow(byText, y), gui::imageRow(byGlyph, y), width) == 0;
                differing += !same;
                EXPECT_TRUE(same) << "U+" << std::hex << static_cast<std::uint32_t>(g.character) << std::dec
                                  << " at size " << size << ", +" << fraction;
            }
    EXPECT_EQ(differing, 0);
    gui::dropImage(byText);
    gui::dropImage(byGlyph);
}

// A grey image is filled, read, cut and copied a byte a pixel, and is never taken where
// 24-bit pixels are.
TEST_F(Layer, greyImagesKeepTheirKind)
{
    const int grey = gui::makeImage(gui::freshId, 6, 4, gui::ImageKind::grey);
    ASSERT_NE(grey, 0);
    ASSERT_TRUE(gui::beginRaster(grey));
    gui::fillRect(0, 0, 6, 4, white);
    gui::fillRect(2, 1, 2, 2, gui::packRgb(90, 90, 90));
    EXPECT_EQ(gui::pixelAt(2, 1), gui::packRgb(90, 90, 90));
    EXPECT_EQ(gui::pixelAt(1, 1), white);
    gui::endRaster();
    EXPECT_EQ(gui::imageRow(grey, 1)[3], 90);
    EXPECT_EQ(gui::imageRow(grey, 1)[4], 255);

    const int piece = gui::cutImage(grey, gui::freshId, 2, 1, 3, 2);
    ASSERT_NE(piece, 0);
    EXPECT_EQ(gui::imageBytesPerPixel(piece), 1);
    EXPECT_EQ(gui::imageRow(piece, 1)[1], 90);
    EXPECT_EQ(gui::imageRow(piece, 1)[2], 255);
    const int other = gui::makeImage(gui::freshId, 6, 4, gui::ImageKind::grey);
    EXPECT_TRUE(gui::copyPixels(piece, 0, 0, 3, 2, other, 3, 2));
    EXPECT_EQ(gui::imageRow(other, 3)[4], 90);

    const int colour = whiteImage(gui::freshId, 6, 4);
    const std::uint8_t rgb[3] = {1, 2, 3};
    EXPECT_FALSE(gui::copyPixels(piece, 0, 0, 1, 1, colour, 0, 0)) << "a grey byte is not a pixel there";
    EXPECT_FALSE(gui::copyPixels(colour, 0, 0, 1, 1, other, 0, 0));
    EXPECT_FALSE(gui::putPixels(other, 0, 0, 1, 1, rgb));
    EXPECT_TRUE(gui::encodedImage(grey, gui::ImageFormat::png).empty());
    EXPECT_EQ(gui::imageBytesPerPixel(999999), 0);
    for (const int id : {grey, piece, other, colour})
        gui::dropImage(id);
}

TEST_F(Layer, rasterTextMeasures)
{
    const int image = whiteImage(51, 10, 10);
    ASSERT_TRUE(gui::beginRaster(image));
    gui::useRasterFont(gui::fontHandle(app::glyphsLargeFont));
    const double height = gui::textLineHeight(u"Hg");
    EXPECT_EQ(height, std::round(height));
    EXPECT_EQ(height, 33) << "the glyph font's line is its em: 33 pixels at 25 points";
    EXPECT_NEAR(gui::textAdvance(u" "), 16.5, 0.5);
    EXPECT_EQ(gui::textAdvance(u""), 0);
    gui::endRaster();
    gui::dropImage(51);
}

} // namespace
