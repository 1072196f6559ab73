#include "program.h"
#include "words/textinput.h"

namespace {

class Keyboard : public testing::Test {
protected:
    void SetUp() override
    {
        program::start();
        program::clearLine();
    }
};

TEST_F(Keyboard, windowTitleAndClientArea)
{
    EXPECT_EQ(gui::inspect::windowTitle(), u"Velomarin");
    const auto size = gui::inspect::windowClientSize();
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, 1350);
    EXPECT_EQ(size->height, 730);
}

TEST_F(Keyboard, aClickAtTheCentreOfEveryKeyAppendsItsCharacter)
{
    for (int i = 0; i < app::glyphKeyCount; ++i) {
        for (const int id : {i, app::firstWordKeyId + i}) {
            const text::GlyphText before = program::state().line;
            ASSERT_TRUE(program::clickControl(id)) << "no key " << id;
            EXPECT_EQ(program::state().line, before + program::glyph(i)) << "key " << id;
        }
    }
    EXPECT_EQ(text::charCount(program::state().line), 2 * app::glyphKeyCount);
}

TEST_F(Keyboard, quickClicksAreHandledInOrder)
{
    const auto g = gui::inspect::controlGeometry(7);
    ASSERT_TRUE(g);
    for (int n = 0; n < 5; ++n)
        gui::inspect::clickAt(g->x + 25, g->y + 12); // all queued before any is handled
    program::clickControl(app::firstWordKeyId + 8);
    const text::GlyphText anu = program::glyph(7);
    EXPECT_EQ(program::state().line, anu + anu + anu + anu + anu + program::glyph(8));
}

TEST_F(Keyboard, captionsPlacesAndFonts)
{
    for (int i = 0; i < app::glyphKeyCount; ++i) {
        const app::KeyPlace place = app::glyphKeyPlace(i);
        const auto glyph = gui::inspect::controlGeometry(i);
        ASSERT_TRUE(glyph) << i;
        EXPECT_EQ(glyph->x, place.x);
        EXPECT_EQ(glyph->y, place.y);
        EXPECT_EQ(glyph->width, 50);
        EXPECT_EQ(glyph->height, i < 5 ? 25 : 24) << i;
        EXPECT_EQ(gui::inspect::controlText(i), program::glyph(i));
        EXPECT_EQ(gui::inspect::controlFontPixelSize(i), 20) << "glyph keys use the 15-point glyph font";

        const auto word = gui::inspect::controlGeometry(app::firstWordKeyId + i);
        ASSERT_TRUE(word);
        EXPECT_EQ(word->x, place.x + 700);
        EXPECT_EQ(word->y, place.y);
        EXPECT_EQ(word->width, 50);
        EXPECT_EQ(word->height, 24);
        const std::string_view caption = app::glyphKeys[i].caption;
        EXPECT_EQ(gui::inspect::controlText(app::firstWordKeyId + i), std::u16string(caption.begin(), caption.end()));
        EXPECT_EQ(gui::inspect::controlFontFamily(app::firstWordKeyId + i), "Arial");
        EXPECT_EQ(gui::inspect::controlFontPixelSize(app::firstWordKeyId + i), 12);
    }
    EXPECT_EQ(gui::inspect::controlText(app::firstWordKeyId + 128), u"kijetes...");
    EXPECT_EQ(gui::inspect::controlText(app::firstWordKeyId + 146), u"linluwi");
    EXPECT_EQ(gui::inspect::controlText(app::firstWordKeyId + 149), u"nja");
    for (const auto& key : app::actionKeys) {
        const auto g = gui::inspect::controlGeometry(key.id);
        ASSERT_TRUE(g);
        EXPECT_EQ(g->x, key.place.x);
        EXPECT_EQ(g->y, key.place.y);
        EXPECT_EQ(g->width, key.place.width);
        EXPECT_EQ(g->height, 30);
        EXPECT_EQ(app::toUtf8(gui::inspect::controlText(key.id)), key.caption);
        EXPECT_NE(gui::inspect::controlFontFamily(key.id), "Arial") << "action keys keep the system font";
    }
    EXPECT_EQ(gui::inspect::controlText(app::renderKey), u"\u00DCbertrag Bild Clipboard");
}

TEST_F(Keyboard, keysAreCreatedGlyphsFirstThenWordsThenActions)
{
    std::vector<int> keys;
    for (const int id : gui::inspect::controlIds())
        if (id != app::textDisplayId && id != app::previewId && id != gui::optionsButton && id != gui::directSwitch)
            keys.push_back(id);
    std::vector<int> expected;
    for (int i = 0; i < app::glyphKeyCount; ++i)
        expected.push_back(i);
    for (int i = 0; i < app::glyphKeyCount; ++i)
        expected.push_back(app::firstWordKeyId + i);
    for (const auto& key : app::actionKeys)
        expected.push_back(key.id);
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(expected.size(), 305u);
}

TEST_F(Keyboard, theDisplayShowsTheLineInTheLargeGlyphFont)
{
    program::clickControl(2);
    program::clickControl(app::twoSpacesKey);
    program::clickControl(app::firstWordKeyId + 3);
    const auto g = gui::inspect::controlGeometry(app::textDisplayId);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->x, 30);
    EXPECT_EQ(g->y, 600);
    EXPECT_EQ(g->width, 1250);
    EXPECT_EQ(g->height, 50);
    EXPECT_TRUE(gui::inspect::controlHasSunkenEdge(app::textDisplayId));
    EXPECT_EQ(gui::inspect::controlText(app::textDisplayId), program::glyph(2) + u"  " + program::glyph(3));
    EXPECT_EQ(gui::inspect::controlFontPixelSize(app::textDisplayId), 33);
}

TEST_F(Keyboard, clicksOnTheDisplayOrOffTheKeysChangeNothing)
{
    program::clickControl(10);
    const text::GlyphText before = program::state().line;
    program::clickControl(app::textDisplayId);
    gui::inspect::clickAt(5, 5); // the window's margin
    gui::inspect::clickAt(1340, 700); // below and right of everything
    program::handleEvents();
    EXPECT_EQ(program::state().line, before);
    EXPECT_EQ(gui::inspect::controlText(app::textDisplayId), before);
}

} // namespace
