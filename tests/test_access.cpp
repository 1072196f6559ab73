// The keys' focus as the keyboard moves it, and the line as a screen reader reads it.
#include "app/ids.h"
#include "app/keymode.h"
#include "app/options.h"
#include "app/spoken.h"
#include "program.h"
#include "words/textinput.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using FocusMove = gui::GridMove;
using text::GlyphText;

// The argument is the low surrogate of the glyph's code point: 0xDD95 stands for U+F1995. A glyph
// therefore fills two UTF-16 units, which matters wherever a position in the line is given in
// units.
GlyphText g(char16_t unit) { return text::glyphChar(unit); }
const GlyphText toki = g(0xDD6C), pona = g(0xDD54), sona = g(0xDD61), mi = g(0xDD34), start = g(0xDD90),
                end = g(0xDD91), dot = g(0xDD9C), colon = g(0xDD9D);

struct MoveCase {
    const char* name;
    int from;
    FocusMove move;
    // Equals `from` where an edge stops the move. Page moves keep the place within the block: 130
    // is 10 past its block's start at 120, so the word block from 190 gives 200. Key 108 is 48
    // past 60, more than the block from 120 holds, so it lands on that block's last key, 149.
    int to;
};

// Ids of the keys, as the keyboard stands: glyph blocks from 0 and 60, lower rows from
// 120, word keys 190 higher, the commands below.
const MoveCase moves[] = {
    {"rightAlongARow", 0, FocusMove::right, 1},
    {"rightIntoTheNextBlock", 4, FocusMove::right, 60},
    {"rightFromGlyphsToWords", 64, FocusMove::right, 190},
    {"rightStopsAtTheRowsEnd", 254, FocusMove::right, 254},
    {"leftStopsAtTheRowsStart", 0, FocusMove::left, 0},
    {"downAColumn", 60, FocusMove::down, 65},
    {"downIntoTheLowerRows", 59, FocusMove::down, 124},
    {"downToTheNearestCommand", 140, FocusMove::down, app::deleteKey},
    {"downBetweenCommands", app::renderKey, FocusMove::down, app::copyTextKey},
    {"rightToTheDirectSwitch", app::copyTextKey, FocusMove::right, gui::directSwitch},
    {"upFromTheDirectSwitch", gui::directSwitch, FocusMove::up, gui::optionsButton},
    {"upStopsAtTheTop", 2, FocusMove::up, 2},
    {"homeIsTheBlocksFirst", 108, FocusMove::blockStart, 60},
    {"endIsTheBlocksLast", 108, FocusMove::blockEnd, 119},
    {"pageDownKeepsThePlace", 130, FocusMove::nextBlock, 200},
    {"pageDownIntoAShorterBlock", 108, FocusMove::nextBlock, 149},
    {"pageUpFromTheFirstToTheCommands", 0, FocusMove::previousBlock, app::deleteKey},
    {"pageDownFromTheCommandsToTheFirst", gui::directSwitch, FocusMove::nextBlock, 6},
};

class FocusMoves : public testing::TestWithParam<MoveCase> { };

TEST_P(FocusMoves, goAlongTheKeyboard)
{
    EXPECT_EQ(gui::movedKey(app::keyboardGrid(), GetParam().from, GetParam().move), GetParam().to);
}

INSTANTIATE_TEST_SUITE_P(Table, FocusMoves, testing::ValuesIn(moves),
                         [](const testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

// From the first key, the arrows alone reach every key and command, and no move leaves
// the keys.
TEST(Focus, theArrowsReachEveryKey)
{
    const gui::KeyGridLayout grid = app::keyboardGrid();
    std::set<int> all;
    for (const gui::KeyPanel& panel : grid)
        for (const gui::GridKey& key : panel.keys)
            all.insert(key.id);
    EXPECT_EQ(all.size(), 2u * app::glyphKeyCount + app::actionKeyCount + 2); // the options and the switch
    const int first = app::firstGlyphKeyId;
    std::set<int> reached{first};
    std::vector<int> next{first};
    while (!next.empty()) {
        const int from = next.back();
        next.pop_back();
        for (const FocusMove move : {FocusMove::left, FocusMove::right, FocusMove::up, FocusMove::down}) {
            const int to = gui::movedKey(grid, from, move);
            ASSERT_TRUE(all.count(to)) << from << " moved to " << to;
            if (reached.insert(to).second)
                next.push_back(to);
        }
    }
    EXPECT_EQ(reached, all);
}

struct SpokenCase {
    const char* name;
    GlyphText line;
    std::u16string spoken;
};

const SpokenCase spokenLines[] = {
    {"empty", u"", u""},
    {"wordsApart", toki + pona, u"toki pona"},
    {"theLinesSpacesAsTheyAre", toki + u"  " + mi, u"toki  mi"},
    {"aCartouche", mi + start + sona + pona + end, u"mi [ sona pona ]"},
    {"dotAndColonAfterTheirWord", toki + dot + mi + colon, u"toki. mi:"},
    {"latinLettersAsTypedAndSaidToBeLatin", toki + u"kox" + pona, u"toki kox (lateinisch) pona"},
    {"latinAtTheEnd", g(0xDD11) + u"Sonja", u"jan Sonja (lateinisch)"},
    {"otherCharactersByCodePoint", toki + g(0xDD95), u"toki U+F1995"},
    {"aLineBreakSaidAsAWord", toki + u"\n" + u"Sonja\n\n", u"toki neue Zeile Sonja (lateinisch) neue Zeile neue Zeile"},
};

class SpokenLines : public testing::TestWithParam<SpokenCase> { };

TEST_P(SpokenLines, readAsWords)
{
    const app::SpokenLine spoken = app::spokenLine(GetParam().line);
    EXPECT_EQ(spoken.text, GetParam().spoken);
    // One entry for each character of the line and one more for the end of the text. The empty
    // line thus still has a single entry, 0.
    ASSERT_EQ(spoken.starts.size(), static_cast<std::size_t>(text::charCount(GetParam().line)) + 1);
    EXPECT_EQ(spoken.starts.back(), spoken.text.size());
}

INSTANTIATE_TEST_SUITE_P(Table, SpokenLines, testing::ValuesIn(spokenLines),
                         [](const testing::TestParamInfo<SpokenCase>& info) { return std::string(info.param.name); });

TEST(SpokenDisplay, theWordBeingTypedIsReadAtTheCursor)
{
    const GlyphText line = toki + pona;
    const app::SpokenDisplay atEnd = app::spokenDisplay(line, line.size(), line.size(), "", false, u"");
    EXPECT_EQ(atEnd.text, u"toki pona");
    EXPECT_EQ(atEnd.caret, atEnd.text.size());

    const app::SpokenDisplay between = app::spokenDisplay(line, toki.size(), toki.size(), "ko", false, u"");
    EXPECT_EQ(between.text, u"toki ko, getippt pona");
    EXPECT_EQ(between.caret, std::u16string(u"toki ko, getippt ").size());

    const app::SpokenDisplay unknown = app::spokenDisplay(line, line.size(), line.size(), "kox", true, u"");
    EXPECT_EQ(unknown.text, u"toki pona kox, kein Wort");

    const app::SpokenDisplay first = app::spokenDisplay(line, 0, 0, "", false, u"");
    EXPECT_EQ(first.caret, 0u);
}

// What the line editor reads each glyph and the selection by: where each character's
// words begin in the spoken text, where it stands in the line, the selection's other end,
// and the word being typed, which moves what follows it.
TEST(SpokenDisplay, charactersAndTheSelectionStandWhereTheirWordsAre)
{
    const GlyphText line = toki + pona;
    const app::SpokenDisplay selected = app::spokenDisplay(line, line.size(), toki.size(), "", false, u"");
    EXPECT_EQ(selected.starts, (std::vector<std::size_t>{0, 5, 9}));
    EXPECT_EQ(selected.offsets, (std::vector<std::size_t>{0, toki.size(), line.size()}));
    EXPECT_EQ(selected.anchor, 5u);
    EXPECT_EQ(selected.caret, 9u);
    EXPECT_EQ(selected.typedBegin, selected.typedEnd);

    const app::SpokenDisplay typing = app::spokenDisplay(line, toki.size(), line.size(), "ko", false, u"");
    EXPECT_EQ(typing.text.substr(typing.typedBegin, typing.typedEnd - typing.typedBegin), u"ko, getippt ");
    EXPECT_EQ(typing.starts, (std::vector<std::size_t>{0, 17, 21}));
    EXPECT_EQ(typing.text.substr(typing.starts[1], 4), u"pona");
    EXPECT_EQ(typing.anchor, typing.text.size());
    EXPECT_EQ(app::spokenDisplay(line, toki.size(), 0, "ko", false, u"").anchor, 0u);
}

// Handles the event before returning, so the expectations that follow see its effect. `text` is
// what the key would type, given along so that a test can tell pressing a key from typing.
void press(gui::Key key, std::u16string text = {})
{
    gui::inspect::pressKey({key, 0, 0, std::move(text)});
    program::handleEvents();
}

// In the window: F6 gives the focus to a key, the arrows move it, Space and Enter press
// the key instead of typing, Escape gives the keys back to typing, and the options menu's
// item gives the focus back to the key that had it.
TEST(KeyMode, movesPressesAndGivesTypingBack)
{
    program::start();
    program::clearLine();
    ASSERT_EQ(gui::inspect::focusedControl(), app::textDisplayId);
    press(gui::Key::f6);
    EXPECT_EQ(gui::inspect::focusedControl(), 0);
    press(gui::Key::right);
    press(gui::Key::down);
    EXPECT_EQ(gui::inspect::focusedControl(), 6); // "ante", below "akesi"
    press(gui::Key::space, u" ");
    press(gui::Key::enter, u"\r");
    const GlyphText ante = g(0xDD06);
    EXPECT_EQ(program::state().line, ante + ante);
    EXPECT_EQ(gui::inspect::controlAccessibleName(6), u"ante, Glyphe");

    press(gui::Key::escape, u"\x1b");
    EXPECT_EQ(gui::inspect::focusedControl(), app::textDisplayId); // typing: the focus on the line
    press(gui::Key::space, u" "); // no word pending: nothing
    press(gui::Key::character, u"a");
    press(gui::Key::space, u" ");
    EXPECT_EQ(program::state().line, ante + ante + g(0xDD00));

    ASSERT_TRUE(gui::inspect::chooseCommand(gui::optionsButton, app::keyModeCommand));
    program::handleEvents();
    EXPECT_EQ(gui::inspect::focusedControl(), 6);
    press(gui::Key::f6);
    EXPECT_EQ(gui::inspect::focusedControl(), app::textDisplayId); // typing: the focus on the line
    program::clearLine();
}

} // namespace

namespace {

// Scanning, its steps made by the test: a switch sequence picks a key, and the line gets
// what the key inserts.
enum class Act { step, space, enter, click };

struct ScanCase {
    const char* name;
    const char* mode; // the beginning of the choice's caption under "Scannen (F7)"
    const char* switchKind; // under "Scan-Schalter"
    std::vector<Act> acts; // the last one picks
    int key; // what it picks
};

using enum Act;
const ScanCase scanCases[] = {
    // The fourth row (y 100) holds insa, jaki, jan, ...: its third key.
    {"oneSwitchPicksTheRowThenTheKey", "ein Schalter", "Leertaste", {step, step, step, space, step, step, enter}, 17},
    {"twoSwitchesOneStepsOneChooses",
     "zwei Schalter",
     "Leertaste",
     {space, space, space, enter, space, space, enter},
     17},
    // Past a row's tenth and last key the first row is highlighted again; the next step is
    // the second row's.
    {"pastTheRowsEndTheRowAgain",
     "ein Schalter",
     "Leertaste",
     {enter, step, step, step, step, step, step, step, step, step, step, step, enter, enter},
     5},
    // A click anywhere, even on another key, is the switch.
    {"aMouseButtonIsTheSwitch", "ein Schalter", "Maustaste", {step, step, click, click}, 10},
    // Below the glyph keys' 15 rows, the commands: the second of the first row.
    {"theCommandsAreScannedToo",
     "ein Schalter",
     "Leertaste",
     {step, step, step, step, step, step, step, step, step, step, step, step, step, step, step, space, step, space},
     app::twoSpacesKey},
};

void chooseOption(std::u16string_view heading, std::string_view captionStart)
{
    for (const gui::inspect::MenuItem& item : gui::inspect::menuItems(gui::optionsButton))
        if (item.submenu == heading && app::toUtf8(item.caption).starts_with(captionStart)) {
            ASSERT_TRUE(gui::inspect::chooseMenuItem(gui::optionsButton, item.pick));
            program::handleEvents();
            return;
        }
    FAIL() << "no option " << captionStart;
}

class Scanning : public testing::TestWithParam<ScanCase> { };

TEST_P(Scanning, aSwitchSequencePicksTheKey)
{
    const ScanCase& c = GetParam();
    program::start();
    program::clearLine();
    ASSERT_TRUE(gui::inspect::driveScanning());
    chooseOption(u"Scan-Schalter", c.switchKind);
    chooseOption(u"Scannen (F7)", c.mode);
    ASSERT_TRUE(gui::scanningOn());
    const auto corner = gui::inspect::controlGeometry(0);
    ASSERT_TRUE(corner);
    for (std::size_t i = 0; i < c.acts.size(); ++i) {
        if (i + 1 == c.acts.size()) { // the key picked is highlighted, and has the focus
            EXPECT_EQ(gui::inspect::focusedControl(), c.key);
        }
        switch (c.acts[i]) {
        case step: gui::stepScanning(); break;
        case space: press(gui::Key::space, u" "); break;
        case enter: press(gui::Key::enter, u"\r"); break;
        case click: gui::inspect::clickAt(corner->x + 10, corner->y + 10); break;
        }
        program::handleEvents();
    }
    const GlyphText expected = c.key == app::twoSpacesKey ? GlyphText(u"  ") : program::glyph(c.key);
    EXPECT_EQ(program::state().line, expected);
    chooseOption(u"Scannen (F7)", "aus");
    EXPECT_FALSE(gui::scanningOn());
    program::clearLine();
}

INSTANTIATE_TEST_SUITE_P(Table, Scanning, testing::ValuesIn(scanCases),
                         [](const testing::TestParamInfo<ScanCase>& info) { return std::string(info.param.name); });

// A key of the writer's own as the switch: the next key pressed once it is chosen; then
// it picks, and Space is typing's again.
TEST(ScanningKeys, aKeyOfOnesOwnIsTheSwitch)
{
    program::start();
    program::clearLine();
    ASSERT_TRUE(gui::inspect::driveScanning());
    chooseOption(u"Scan-Schalter", "eine eigene Taste");
    gui::inspect::pressKey({gui::Key::character, 'x', 0, u"x"});
    program::handleEvents();
    chooseOption(u"Scannen (F7)", "ein Schalter");
    ASSERT_TRUE(gui::scanningOn());
    EXPECT_TRUE(program::state().pending.letters.empty()) << "the key learnt went on to typing";
    press(gui::Key::space, u" "); // no switch now: nothing pending, nothing typed
    for (int i = 0; i < 2; ++i) {
        gui::inspect::pressKey({gui::Key::character, 'x', 0, u"x"});
        program::handleEvents();
    }
    EXPECT_EQ(program::state().line, g(0xDD00));
    chooseOption(u"Scannen (F7)", "aus");
    program::clearLine();
}

// F7 starts scanning as the options left it (one switch), Escape ends it, and the keys
// are typing's again.
TEST(ScanningKeys, f7StartsAndEscapeEnds)
{
    program::start();
    program::clearLine();
    ASSERT_TRUE(gui::inspect::driveScanning());
    press(gui::Key::f7);
    ASSERT_TRUE(gui::scanningOn());
    // The first row's keys drawn with the ring, the second row's without.
    const auto edge = [](int id) {
        const gui::inspect::Drawn key = gui::inspect::drawnControl(id);
        const std::size_t at = (static_cast<std::size_t>(key.height / 2) * key.width + 1) * 3;
        return std::vector<std::uint8_t>(key.rgb.begin() + at, key.rgb.begin() + at + 3);
    };
    EXPECT_EQ(edge(0), edge(64)) << "the row's first and last keys";
    EXPECT_NE(edge(0), edge(5)) << "a key of the first row and one of the second";
    EXPECT_EQ(edge(5), edge(65));
    press(gui::Key::enter, u"\r"); // the first row
    press(gui::Key::space, u" "); // its first key: "a"
    EXPECT_EQ(program::state().line, g(0xDD00));
    press(gui::Key::escape, u"\x1b");
    EXPECT_FALSE(gui::scanningOn());
    press(gui::Key::character, u"e");
    press(gui::Key::space, u" ");
    EXPECT_EQ(program::state().line, g(0xDD00) + g(0xDD09));
    press(gui::Key::f7);
    EXPECT_TRUE(gui::scanningOn());
    press(gui::Key::f7);
    EXPECT_FALSE(gui::scanningOn());
    program::clearLine();
}

} // namespace
