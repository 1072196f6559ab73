/*
 * Drives the input engine with key sequences written as strings and checks what the program would
 * receive. keysOf turns a string into Key values, which are pressed one by one; each reply may
 * commit text, and a key it did not handle goes on to the program after that text. The engine
 * remembers the open word, the highlighted candidate and the last thing typed between presses, so
 * the order of keys matters and tests that type start with a new engine. Further tests cover the
 * settings, Latin mode, flushing, typed text and paging.
 */
#include "ime/engine.h"

#include "words/textinput.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using ime::Key;
using ime::KeyKind;

// Builds a glyph from the low half of its surrogate pair, to keep the expected texts short.
std::u16string g(char16_t low) { return text::glyphChar(low); }

// Keys written as text: a character stands for itself (a space for Space), {name} for a named key, with
// S- for Shift and C- for Control; {rshift} is a tap of Right Shift alone, press and
// release.
std::vector<Key> keysOf(std::string_view written)
{
    // std::less<> lets find take a string_view without building a string for each lookup.
    static const std::map<std::string, KeyKind, std::less<>> named = {
        {"space", KeyKind::space},   {"enter", KeyKind::enter}, {"bs", KeyKind::backspace},  {"esc", KeyKind::escape},
        {"tab", KeyKind::tab},       {"up", KeyKind::up},       {"down", KeyKind::down},     {"pgup", KeyKind::pageUp},
        {"pgdn", KeyKind::pageDown}, {"left", KeyKind::other},  {"shift", KeyKind::modifier}};
    std::vector<Key> keys;
    for (std::size_t i = 0; i < written.size(); ++i) {
        if (written[i] == ' ') {
            keys.push_back({KeyKind::space});
            continue;
        }
        if (written[i] != '{') {
            keys.push_back({KeyKind::character, static_cast<char32_t>(written[i])});
            continue;
        }
        // Finds the closing brace, which each written name must have. Moving i onto it lets the
        // loop's own step go on after the name.
        const std::size_t end = written.find('}', i);
        std::string_view name = written.substr(i + 1, end - i - 1);
        i = end;
        Key key;
        // The prefix sets a flag and is cut off, so {S-space} is looked up as space with shift
        // set, and {C-c} ends as the character c with command set.
        if (name.starts_with("S-")) {
            key.shift = true;
            name.remove_prefix(2);
        } else if (name.starts_with("C-")) {
            key.command = true;
            name.remove_prefix(2);
        }
        // One name gives two keys here; the last value marks the release. The press alone would
        // not make a tap.
        if (name == "rshift") {
            keys.push_back({KeyKind::rightShift});
            keys.push_back({KeyKind::rightShift, 0, false, false, true});
            continue;
        }
        if (name == "rshift+a") { // a letter typed with Right Shift: no tap
            keys.push_back({KeyKind::rightShift});
            keys.push_back({KeyKind::character, U'A', true});
            keys.push_back({KeyKind::character, U'A', true, false, true});
            keys.push_back({KeyKind::rightShift, 0, false, false, true});
            continue;
        }
        // Left Shift is let go before Right Shift, so the last release still carries the shift
        // flag. The table expects this to switch to Latin all the same.
        if (name == "shift+rshift") { // as xdotool taps it: Left Shift held around it
            keys.push_back({KeyKind::modifier});
            keys.push_back({KeyKind::rightShift, 0, true});
            keys.push_back({KeyKind::modifier, 0, true, false, true});
            keys.push_back({KeyKind::rightShift, 0, true, false, true});
            continue;
        }
        // A name that is not in the map counts as a character, and its first letter is used; that
        // is how {C-c} reaches the c.
        if (const auto found = named.find(name); found != named.end()) {
            key.kind = found->second;
        } else {
            key.kind = KeyKind::character;
            key.character = static_cast<char32_t>(name.front());
        }
        keys.push_back(key);
    }
    return keys;
}

// Writes a key as the text that stands for it in the expected program contents. Shift and command
// are left out, so a shortcut with c shows as a plain c.
std::u16string nameOfKey(const Key& key)
{
    if (key.kind == KeyKind::character)
        return std::u16string(1, static_cast<char16_t>(key.character));
    return key.kind == KeyKind::space       ? u" "
           : key.kind == KeyKind::enter     ? u"<enter>"
           : key.kind == KeyKind::backspace ? u"<bs>"
           : key.kind == KeyKind::escape    ? u"<esc>"
           : key.kind == KeyKind::tab       ? u"<tab>"
                                            : u"<key>";
}

struct EngineCase {
    const char* name;
    std::string keys;
    // An unhandled key is written after the commit of the same reply, so toki{C-c} gives the glyph
    // and then c.
    std::u16string program; // what the program holds: the commits and the keys passed on
    std::u16string preedit;
    std::string candidates; // their words, in order
    // The default is used by the cases that do not name another: a full stop gives two spaces and
    // the other marks are dropped.
    ime::Punctuation punctuation = {};
};

// GoogleTest finds this overload by its name and prints the case's name instead of the bytes of
// the struct.
void PrintTo(const EngineCase& c, std::ostream* out) { *out << c.name; }

class EngineTable : public testing::TestWithParam<EngineCase> { };

TEST_P(EngineTable, commitsShowsAndOffersAsTheWindowReads)
{
    const EngineCase& c = GetParam();
    ime::Engine engine(c.punctuation);
    std::u16string program;
    // The preedit and the candidates are compared after the last key, so a case without a closing
    // space or Enter shows the word still open.
    for (const Key& key : keysOf(c.keys)) {
        const ime::Reply reply = engine.press(key);
        program += reply.commit;
        // Releases and the Shift keys type nothing in a program, so they are left out even when
        // the engine passes them on.
        if (!reply.handled && !key.release && key.kind != KeyKind::modifier && key.kind != KeyKind::rightShift)
            program += nameOfKey(key);
    }
    // Compared as UTF-8 so that a failure prints readable text.
    EXPECT_EQ(app::toUtf8(program), app::toUtf8(c.program));
    EXPECT_EQ(app::toUtf8(engine.preedit()), app::toUtf8(c.preedit));
    std::string words;
    for (const ime::Candidate& candidate : engine.candidates())
        words += (words.empty() ? "" : " ") + std::string(candidate.word);
    EXPECT_EQ(words, c.candidates);
}

const std::u16string toki = g(0xDD6C), pona = g(0xDD54), jan = g(0xDD11), li = g(0xDD27), sona = g(0xDD61),
                     pan = g(0xDD4B), pana = g(0xDD4C), pali = g(0xDD49), pakala = g(0xDD48), pake = g(0xDDA0),
                     start = g(0xDD90), end = g(0xDD91), dot = g(0xDD9C), kijetesantakalu = g(0xDD80);
// The opposite of both defaults: a full stop gives the dot glyph, and marks such as a comma stay
// in the text.
const ime::Punctuation dotAndKept{ime::FullStop::dot, ime::Marks::kept};

// Some cases traced: in pa5 the candidates are pakala, pali, palisa, pan, pana and pake, so 5
// takes pana. pan has two, so 3 chooses nothing: the word is committed and the digit passed on.
// Tab on pal fills in pali, the beginning its fits share; pa has nothing more to share, so Tab
// steps to pakala and then pali. Three Tabs on pali go to pali, palisa and round to pali. Down
// three times and up once ends on the second candidate, and p, page down, 1 takes the first word
// of the second page.
INSTANTIATE_TEST_SUITE_P(
    Table, EngineTable,
    testing::Values(
        EngineCase{"wordsBySpaceAndEnter", "toki pona{enter}", toki + pona, u"", ""},
        EngineCase{"anOpenWordShowsItsLetters", "pa", u"", u"pa", "pakala pali palisa pan pana pake"},
        EngineCase{"aCompleteWordShowsItsGlyph", "pan", u"", pan, "pan pana"},
        EngineCase{"aNameGoesInAsItsLetters", "jan Sonja li ", jan + u"Sonja" + li, u"", ""},
        EngineCase{"twoNamesKeepASpace", "Sonja Ema ", u"Sonja Ema", u"", ""},
        EngineCase{"cartouche", "jan [sona pona] li ", jan + start + sona + pona + end + li, u"", ""},
        EngineCase{"tabCompletesTheOneFit", "kije{tab}", u"", kijetesantakalu, "kijetesantakalu"},
        EngineCase{"tabCompletesTheSharedBeginning", "pal{tab}", u"", pali, "pali palisa"},
        EngineCase{"tabThenStepsThroughTheFits", "pa{tab}{tab}", u"", pali, "pakala pali palisa pan pana pake"},
        EngineCase{"tabStepsRoundAfterTheLast", "pali{tab}{tab}{tab} ", pali, u"", ""},
        EngineCase{"tabStepsOnFromTheArrows", "pa{down}{tab}{enter}", pali, u"", ""},
        EngineCase{"backspaceInThePreedit", "pana{bs}", u"", pan, "pan pana"},
        EngineCase{"backspaceOutOfThePreeditPassesOn", "a{bs}{bs}", u"<bs>", u"", ""},
        EngineCase{"escapeDropsThePreedit", "toki{esc}pona ", pona, u"", ""},
        EngineCase{"escapeWithoutOnePassesOn", "{esc}", u"<esc>", u"", ""},
        EngineCase{"enterWithoutAWordPassesOn", "toki {enter}", toki + u"<enter>", u"", ""},
        EngineCase{"numberedChoice", "pa5", pana, u"", ""},
        EngineCase{"aNumberPastThePagePassesOn", "pan3", pan + u"3", u"", ""},
        EngineCase{"arrowsAndEnter", "pa{down}{down}{down}{up}", u"", pali, "pakala pali palisa pan pana pake"},
        EngineCase{"arrowsThenEnterCommits", "pa{down}{down}{enter}", pali, u"", ""},
        EngineCase{"upPastTheFirstLeavesTheWord", "pan{down}{up} ", pan, u"", ""},
        EngineCase{"nextPage", "p{pgdn}1", g(0xDD51), u"", ""},
        EngineCase{"latinSwitch", "toki{rshift}pona {rshift}pona ", toki + u"pona " + pona, u"", ""},
        EngineCase{"shiftBeforeALetterIsNoSwitch", "{shift}Sonja ", u"Sonja", u"", ""},
        EngineCase{"rightShiftWithALetterIsNoSwitch", "{rshift+a} li ", g(0xDD00) + li, u"", ""},
        EngineCase{"rightShiftTappedUnderLeftShift", "{shift+rshift}pona ", u"pona ", u"", ""},
        EngineCase{"aShortcutCommitsThenPassesOn", "toki{C-c}", toki + u"c", u"", ""},
        EngineCase{"otherKeysCommitThenPassOn", "toki{left}", toki + u"<key>", u"", ""},
        EngineCase{"shiftSpaceGivesTwoSpaces", "toki{S-space}pona ", toki + u"  " + pona, u"", ""},
        EngineCase{"kijetesWithItsDots", "kijetes... ", kijetesantakalu, u"", ""},
        EngineCase{"fullStopTwoSpaces", "toki. pona", toki + u"  ", pona, "pona"},
        EngineCase{"fullStopDot", "toki. pona", toki + dot, pona, "pona", dotAndKept},
        EngineCase{"marksDropped", "toki, pona! a? a:", toki + pona + g(0xDD00) + g(0xDD00), u"", ""},
        EngineCase{"marksKept", "toki, pona! li?", toki + u"," + pona + u"!" + li + u"?", u"", "", dotAndKept},
        EngineCase{"digitsWithoutAWordPassOn", "12", u"12", u"", ""},
        EngineCase{"pakeIsAWordToo", "pake ", pake, u"", ""},
        EngineCase{"lettersBeyondAnyWord", "pakalaaaaa ", u"pakalaaaaa", u"", ""},
        EngineCase{"firstCandidateByNumber", "pa1", pakala, u"", ""}),
    [](const testing::TestParamInfo<EngineCase>& info) { return info.param.name; });

TEST(EngineSettings, readFromTheWindowsSettings)
{
    struct Row {
        const char* fullStop;
        const char* marks;
        ime::Punctuation expected;
    };
    // Values are matched exactly: "dots" and "Kept" count as unknown and give the defaults, as
    // does an empty string. The last row shows that one setting can fall back without the other.
    for (const Row& row : {Row{"dot", "kept", dotAndKept}, Row{"spaces", "dropped", {}}, Row{"dots", "Kept", {}},
                           Row{"dot", "", {ime::FullStop::dot, ime::Marks::dropped}}}) {
        app::Settings settings;
        settings.set(ime::fullStopSetting, row.fullStop);
        settings.set(ime::marksSetting, row.marks);
        EXPECT_EQ(ime::punctuationOf(settings), row.expected) << row.fullStop << " " << row.marks;
    }
    // Settings that hold neither entry give the defaults too.
    EXPECT_EQ(ime::punctuationOf({}), ime::Punctuation{});
}

TEST(EngineState, latinModeLeavesEveryKeyButTheSwitch)
{
    ime::Engine engine;
    // Both halves of the tap are pressed, as the switch comes from a press and release with
    // nothing between.
    for (const Key& key : keysOf("{rshift}"))
        engine.press(key);
    ASSERT_TRUE(engine.latin());
    // Letters, a bracket, a full stop, Enter, Backspace and a digit each mean something to the
    // engine outside Latin mode; here they must all pass through without a commit.
    for (const Key& key : keysOf("pa[.{enter}{bs}1")) {
        const ime::Reply reply = engine.press(key);
        EXPECT_FALSE(reply.handled);
        EXPECT_TRUE(reply.commit.empty());
    }
    EXPECT_FALSE(engine.composing());
}

// flush hands over the open word as a space would, and the engine still remembers that a name went
// last. reset throws the open word away, so the flush after it has nothing to give.
TEST(EngineState, flushCommitsAsSpaceAndResetDrops)
{
    ime::Engine engine;
    for (const Key& key : keysOf("Sonja"))
        engine.press(key);
    EXPECT_EQ(engine.flush(), u"Sonja");
    for (const Key& key : keysOf("Ema"))
        engine.press(key);
    EXPECT_EQ(engine.flush(), u" Ema"); // still apart from the name before it
    for (const Key& key : keysOf("toki"))
        engine.press(key);
    engine.reset();
    EXPECT_FALSE(engine.composing());
    EXPECT_EQ(engine.flush(), u"");
}

TEST(EngineState, theWindowsKeysGoInAfterTheWordComposed)
{
    ime::Engine engine;
    for (const Key& key : keysOf("Sonja"))
        engine.press(key);
    // The open word is committed first and the typed text follows in the same string, so the order
    // of typing is kept.
    EXPECT_EQ(engine.typeText(li), u"Sonja" + li);
    EXPECT_FALSE(engine.composing());
    for (const Key& key : keysOf("Ema"))
        engine.press(key);
    // Two names in a row would need a space, but li was typed between them and already sets them
    // apart.
    EXPECT_EQ(engine.flush(), u"Ema"); // a glyph between: no space needed
    for (const Key& key : keysOf("toki"))
        engine.press(key);
    EXPECT_EQ(engine.typeText(u"  "), toki + u"  ");
    // With no word open the text comes back as it was given.
    EXPECT_EQ(engine.typeText(pona), pona);
}

TEST(EngineState, candidatePagesHoldNineAtMost)
{
    ime::Engine engine;
    // One letter is chosen because more words start with it than a page holds; the ASSERT below
    // stops the test if that changes.
    engine.press({KeyKind::character, U'p'});
    const std::size_t all = engine.candidates().size();
    ASSERT_GT(all, ime::candidatesPerPage);
    EXPECT_EQ(engine.pageSize(), ime::candidatesPerPage);
    engine.press({KeyKind::pageDown});
    // Positions count from 0 over the whole list, so the second page starts at the size of the
    // first, and the highlight moves to its first word.
    EXPECT_EQ(engine.pageStart(), ime::candidatesPerPage);
    EXPECT_EQ(engine.highlighted(), ime::candidatesPerPage);
    // Far more presses than there are pages: paging must stop at the last page, which ends exactly
    // at the end of the list and may be shorter than the others.
    for (int i = 0; i < 10; ++i)
        engine.press({KeyKind::pageDown});
    EXPECT_EQ(engine.pageStart() + engine.pageSize(), all);
    engine.press({KeyKind::pageUp});
    EXPECT_LT(engine.pageStart() + engine.pageSize(), all);
}

} // namespace
