// Direct mode in the window, on the offscreen platform, which lets no program type into
// another: what the keys type collects on the clipboard as well as in the line.
#include "program.h"
#include "app/direct.h"
#include "app/settings.h"
#include "gui/direct.h"

#include <string>

namespace {

// Returns the raw UTF-8 bytes, so the comparisons below also catch a character cut in half, which
// a comparison by character count would miss.
std::string clipboardText()
{
    const std::vector<std::uint8_t> utf8 = gui::inspect::clipboardData("text/plain");
    return {utf8.begin(), utf8.end()};
}

// Searches for a part of the control's text, so the checks on the status line do not depend on the
// words around it.
bool mentions(int control, std::u16string_view words)
{
    return gui::inspect::controlText(control).find(words) != std::u16string::npos;
}

class DirectMode : public testing::Test {
protected:
    // The switch toggles. The last check therefore also proves that direct mode was off before:
    // had it been left on, this click would turn it off and the test body would not run.
    void SetUp() override
    {
        program::start();
        program::clearLine();
        ASSERT_TRUE(program::clickControl(gui::directSwitch));
        ASSERT_TRUE(app::directModeOn());
    }
    void TearDown() override
    {
        // Clicks only if the mode is still on, since a click after a test that ended with it off
        // would turn it on for the next one.
        if (app::directModeOn())
            program::clickControl(gui::directSwitch);
        program::clearLine();
    }
};

TEST_F(DirectMode, switchKeyShowsTheModeAndSaysWhereCharactersGo)
{
    EXPECT_EQ(gui::directWay(), gui::DirectWay::clipboard);
    EXPECT_TRUE(gui::inspect::controlMarked(gui::directSwitch));
    EXPECT_EQ(gui::inspect::controlText(gui::directSwitch), u"direkt tippen: an");
    EXPECT_TRUE(mentions(program::statusLineId(), u"erlaubt dieser Desktop nicht"));
    EXPECT_EQ(program::shell().settings().settings.number("direct", 0, 1), 1) << "remembered for the next start";

    program::clickControl(gui::directSwitch);
    EXPECT_FALSE(app::directModeOn());
    EXPECT_EQ(program::shell().settings().settings.number("direct", 0, 1), 0);
    EXPECT_FALSE(gui::inspect::controlMarked(gui::directSwitch));
    EXPECT_EQ(gui::inspect::controlText(gui::directSwitch), u"direkt tippen");
    // Off again, keys leave the clipboard alone.
    gui::putClipboardText(u"left by another program");
    program::clickControl(0);
    EXPECT_EQ(clipboardText(), "left by another program");
}

TEST_F(DirectMode, theClipboardHoldsEverythingTypedSinceItCameOnForOnePaste)
{
    struct Case {
        int key;
        std::string clipboard; // UTF-8, all typed so far
    };
    // Each text holds the ones before it, so the order of the cases matters. Key 149 gives
    // U+F19AE, not U+F1900 + 149 = U+F1995: a code point cannot be worked out from the key's
    // number alone.
    const Case cases[] = {
        {0, "\xF3\xB1\xA4\x80"}, // U+F1900
        {app::firstWordKeyId + 2, "\xF3\xB1\xA4\x80\xF3\xB1\xA4\x82"}, // U+F1902
        {app::twoSpacesKey, "\xF3\xB1\xA4\x80\xF3\xB1\xA4\x82  "},
        {149, "\xF3\xB1\xA4\x80\xF3\xB1\xA4\x82  \xF3\xB1\xA6\xAE"}, // U+F19AE
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(program::clickControl(c.key));
        EXPECT_EQ(clipboardText(), c.clipboard) << c.key;
    }
    EXPECT_EQ(program::state().line, program::glyph(0) + program::glyph(2) + u"  " + program::glyph(149));
    // Two glyphs, two spaces and one glyph make 5, though they take 8 UTF-16 units and 14 UTF-8
    // bytes.
    EXPECT_TRUE(mentions(program::statusLineId(), u"In der Zwischenablage: 5 Zeichen")) << "a glyph counts once";

    // Switched off and on again, it starts anew.
    program::clickControl(gui::directSwitch);
    program::clickControl(gui::directSwitch);
    program::clickControl(4);
    EXPECT_EQ(clipboardText(), "\xF3\xB1\xA4\x84"); // U+F1904
}

TEST_F(DirectMode, deleteTakesTheLastCharacterOffTheClipboardAndTheLine)
{
    program::clickControl(0);
    program::clickControl(2);
    // A glyph is two units in the line and four bytes on the clipboard, and one press has to
    // remove all of them.
    program::clickControl(app::deleteKey);
    EXPECT_EQ(program::state().line, program::glyph(0));
    EXPECT_EQ(clipboardText(), "\xF3\xB1\xA4\x80"); // U+F1900, whole
    EXPECT_TRUE(mentions(program::statusLineId(), u"In der Zwischenablage: 1 Zeichen"));
    program::clickControl(app::deleteKey);
    program::clickControl(app::deleteKey); // nothing left to take
    EXPECT_EQ(clipboardText(), "");
    // Typing after the surplus delete shows that the empty collection still takes characters and
    // that neither deleted glyph comes back.
    program::clickControl(4);
    EXPECT_EQ(clipboardText(), "\xF3\xB1\xA4\x84"); // U+F1904
}

TEST_F(DirectMode, pictureKeyLeavesThePictureOnTheClipboardToPaste)
{
    program::clickControl(0);
    program::clickControl(app::renderKey);
    const auto formats = gui::inspect::clipboardFormats();
    EXPECT_NE(std::find(formats.begin(), formats.end(), "image/png"), formats.end());
    EXPECT_TRUE(mentions(program::statusLineId(), u"einf\u00FCgen mit Strg+V"));
}

} // namespace
