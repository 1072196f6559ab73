// The compact strip: its grid on screens from small to large, and the strip in the window
// on the offscreen platform, where direct mode puts the keys on the clipboard and the strip
// is an ordinary window in the main window's place.
#include "program.h"
#include "app/compact.h"
#include "app/direct.h"
#include "app/options.h"
#include "app/settings.h"
#include "gui/direct.h"
#include "gui/dock.h"

#include <algorithm>
#include <string>

namespace {

// Cells that only share an edge do not overlap: with one at x 0, width 10, and the next at x 10,
// the test 10 < 10 is false. Keys may therefore stand side by side without a gap.
bool overlap(const gui::DockCell& a, const gui::DockCell& b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST(DockGrid, takesAThirdOfTheScreenOrLessWithEveryKeyApartAndInside)
{
    struct Screen {
        int width, height;
        bool fullSize; // the window's own key size fits
    };
    const Screen screens[] = {{3840, 2160, true}, {1920, 1080, true}, {1600, 1000, true}, {1366, 768, true},
                              {1024, 768, true},  {800, 600, false},  {640, 480, false},  {1080, 1920, true}};
    for (const Screen& screen : screens) {
        SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height));
        const gui::DockGrid grid = gui::dockGrid(screen.width, screen.height, app::glyphKeyCount);
        // Multiplying instead of dividing keeps the bound exact in integers: on a screen 1000
        // high, 333 passes (999) and 334 fails (1002).
        EXPECT_LE(3 * grid.height, screen.height);
        EXPECT_EQ(grid.width, screen.width);
        EXPECT_EQ(grid.scale == 1, screen.fullSize) << grid.scale;
        EXPECT_GE(grid.scale, gui::minimumDockScale);
        // One cell for each glyph key and one more for the back key, which comes last. This check
        // stops the test on a wrong count, as front() and back() below need cells to be there.
        ASSERT_EQ(grid.keys.size(), static_cast<std::size_t>(app::glyphKeyCount + 1));
        for (std::size_t i = 0; i < grid.keys.size(); ++i) {
            const gui::DockCell& key = grid.keys[i];
            EXPECT_TRUE(key.x >= 0 && key.y >= 0 && key.x + key.width <= grid.width &&
                        key.y + key.height <= grid.height && key.width > 0 && key.height > 0)
                << "key " << i << " at " << key.x << "," << key.y;
            // Starting at i + 1 compares each pair once and no key with itself.
            for (std::size_t j = i + 1; j < grid.keys.size(); ++j)
                EXPECT_FALSE(overlap(key, grid.keys[j])) << "keys " << i << " and " << j;
        }
        // The back key stands out: wider than a key, at the right end of the last row.
        const gui::DockCell& back = grid.keys.back();
        EXPECT_GT(back.width, grid.keys.front().width);
        // The greatest y among the cells is that of the lowest row, whatever number of rows the
        // grid chose for this screen.
        EXPECT_EQ(back.y,
                  std::max_element(grid.keys.begin(), grid.keys.end(), [](auto& a, auto& b) { return a.y < b.y; })->y);
    }
    // A screen too small for a third at the smallest scale still gets every key, at it.
    const gui::DockGrid tiny = gui::dockGrid(320, 240, app::glyphKeyCount);
    EXPECT_EQ(tiny.scale, gui::minimumDockScale);
    EXPECT_EQ(tiny.keys.size(), static_cast<std::size_t>(app::glyphKeyCount + 1));
}

class Compact : public testing::Test {
protected:
    void SetUp() override
    {
        program::start();
        program::clearLine();
    }
    // The strip goes first, because the window with the direct mode switch is hidden while the
    // strip stands. The back key leaves direct mode on, so that has to be switched off separately
    // once the events have brought the window back.
    void TearDown() override
    {
        if (app::compactOn())
            gui::inspect::clickDockKey(gui::stripBackKey);
        program::handleEvents();
        if (app::directModeOn())
            program::clickControl(gui::directSwitch);
        program::clearLine();
    }
    // A failed ASSERT here returns from this helper only and the calling test runs on, so the
    // tests check the strip themselves afterwards.
    static void showStrip()
    {
        ASSERT_TRUE(gui::inspect::chooseCommand(gui::optionsButton, app::compactCommand));
        program::handleEvents();
    }
    // The item is the position within its choice, counted from 0: for the keys 0 is glyphs and 1
    // is words, and for the edge 1 is top.
    static void choose(app::MenuChoice choice, std::size_t item)
    {
        ASSERT_TRUE(gui::inspect::chooseOption(gui::optionsButton, choice, item));
        program::handleEvents();
    }
    // Keeps the order of the keys, so comparing two of these lists shows a moved key as well as a
    // changed one.
    static std::vector<int> ids(const std::vector<gui::inspect::DockKeyView>& keys)
    {
        std::vector<int> all;
        for (const auto& key : keys)
            all.push_back(key.id);
        return all;
    }
};

TEST_F(Compact, fromTheMenuTheGlyphKeysTypeInPlaceOfTheWindowAndTheBackKeyBringsItBack)
{
    // Direct mode has to be off here, or finding it on below would not show that the strip turned
    // it on.
    ASSERT_FALSE(app::directModeOn());
    showStrip();
    EXPECT_TRUE(app::directModeOn()) << "the strip types into other programs: direct mode comes on with it";
    EXPECT_EQ(gui::dockShown(), gui::DockShown::window) << "offscreen is neither X11 nor a wlroots compositor";
    EXPECT_FALSE(gui::inspect::windowShown()) << "the strip stands in the window's place";

    const auto keys = gui::inspect::dockKeys();
    // Stops the test on a wrong count, since the loop below indexes the keys without checking.
    ASSERT_EQ(keys.size(), static_cast<std::size_t>(app::glyphKeyCount + 1));
    for (int i = 0; i < app::glyphKeyCount; ++i) {
        EXPECT_EQ(keys[i].id, app::firstGlyphKeyId + i);
        EXPECT_EQ(keys[i].caption, text::fromCodePoint(app::glyphKeys[i].codePoint)) << "key " << i;
    }
    EXPECT_EQ(keys.back().id, gui::stripBackKey);

    // The strip's keys do what the window's do: into the line, and here onto the clipboard.
    ASSERT_TRUE(gui::inspect::clickDockKey(0));
    ASSERT_TRUE(gui::inspect::clickDockKey(149));
    program::handleEvents();
    // The same text is expected twice: in the line the window edits and in what direct mode has
    // collected. A strip key that reached just one of them would fail here.
    const std::u16string want = program::glyph(0) + program::glyph(149);
    EXPECT_EQ(program::state().line, want);
    EXPECT_EQ(gui::directlyCollected(), want);

    ASSERT_TRUE(gui::inspect::clickDockKey(gui::stripBackKey));
    program::handleEvents();
    EXPECT_FALSE(app::compactOn());
    EXPECT_TRUE(gui::inspect::dockKeys().empty());
    EXPECT_TRUE(gui::inspect::windowShown());
    EXPECT_TRUE(app::directModeOn()) << "back in the window, direct mode stays as it was";
    // The line typed from the strip must outlive the strip, because both work on the same program
    // state.
    EXPECT_EQ(program::state().line, want);
}

TEST_F(Compact, theWordKeysAndTheEdgeAreTheWritersChoiceKeptInTheSettings)
{
    showStrip();
    choose(app::compactKeysChoice, 1);
    choose(app::compactEdgeChoice, 1);
    ASSERT_TRUE(app::compactOn()) << "the strip is made anew with the choice, not left";
    const auto keys = gui::inspect::dockKeys();
    ASSERT_EQ(keys.size(), static_cast<std::size_t>(app::glyphKeyCount + 1));
    // The number of keys stays the same when words replace glyphs, so the id and the caption at
    // one place tell which set is shown.
    EXPECT_EQ(keys[4].id, app::firstWordKeyId + 4);
    EXPECT_EQ(keys[4].caption, u"ale");
    // Loads the settings anew instead of asking the running program, so the check covers what was
    // saved and not just what is held in memory.
    const app::Settings saved = app::loadSettings().settings;
    EXPECT_EQ(saved.text(app::compactKeysSetting), "words");
    EXPECT_EQ(saved.text(app::compactEdgeSetting), "top");
    // Collects the check marks of both choices in menu order and passes over plain commands. The
    // expected list reads as two pairs: glyphs off, words on, then the first edge off, top on.
    std::vector<bool> checked;
    for (const auto& item : gui::inspect::menuItems(gui::optionsButton))
        if (!item.pick.command &&
            (item.pick.choice == app::compactKeysChoice || item.pick.choice == app::compactEdgeChoice))
            checked.push_back(item.checked);
    EXPECT_EQ(checked, (std::vector<bool>{false, true, false, true}));

    // A word key types its glyph, not the letters of its caption: the key labelled "ale" adds
    // glyph 4 to the line.
    ASSERT_TRUE(gui::inspect::clickDockKey(app::firstWordKeyId + 4));
    program::handleEvents();
    EXPECT_EQ(program::state().line, program::glyph(4));
    EXPECT_EQ(ids(gui::inspect::dockKeys()), ids(keys)) << "a click leaves the strip as it is";

    // Back to the glyphs: the file says so again.
    choose(app::compactKeysChoice, 0);
    EXPECT_EQ(app::loadSettings().settings.text(app::compactKeysSetting), "glyphs");
    // Place 4 has its glyph id again, so the strip on screen followed the choice and not the saved
    // setting alone.
    EXPECT_EQ(gui::inspect::dockKeys()[4].id, app::firstGlyphKeyId + 4);
}

} // namespace
