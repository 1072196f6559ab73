/*
 * Drives the running program as a user would, with keys, clicks, drags, clipboard and input method
 * text, and compares what its state, display, status line, clipboard and picture then hold. Tokens
 * go through press, which turns them into key presses, clicks or clipboard text; the results are
 * read back through program::state() and gui::inspect. The tests share one program state, so the
 * fixture starts the program and empties the line before each test, and several tests clear it
 * again between runs. Positions count UTF-16 code units: a glyph takes two, a Latin letter, a
 * space or a line break one.
 */
#include "app/options.h"
#include "words/textinput.h"
#include "app/spoken.h"
#include "app/typing.h"
#include "files/files.h"
#include "pngcheck.h"
#include "program.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>

namespace {

using text::GlyphText;

// Builds a glyph from its low surrogate. toki shows the arithmetic: U+F196C less 0x10000 is
// 0xE196C, whose low ten bits are 0x16C, and 0xDC00 + 0x16C gives 0xDD6C.
GlyphText g(char16_t unit) { return text::glyphChar(unit); }
// For mi, moku and toki the low byte is also the number of the glyph key clicked further down:
// 0x34 is 52, 0x36 is 54 and 0x6C is 108. This does not hold throughout: nja has 0xAE, which is
// 174, but its key is 149.
const GlyphText a = g(0xDD00), ala = g(0xDD02), akesi = g(0xDD01), mi = g(0xDD34), moku = g(0xDD36), pona = g(0xDD54),
                toki = g(0xDD6C), kijetesantakalu = g(0xDD80), nja = g(0xDDAE);

// Keys as written in the table: "<space>", "<S-space>", "<C-c>", ... name a key, any other
// character is typed as itself; "#n" alone is a click on key n.
std::vector<gui::KeyPress> pressesOf(const std::string& keys)
{
    // Built on the first call and reused. An entry gives the key, its letter, the modifiers and
    // the text the press carries; those with Ctrl carry no text, so nothing is typed by them as a
    // character.
    static const std::map<std::string, gui::KeyPress> named{
        {"<space>", {gui::Key::space, 0, 0, u" "}},
        {"<S-space>", {gui::Key::space, 0, gui::shiftModifier, u" "}},
        {"<enter>", {gui::Key::enter, 0, 0, u"\r"}},
        {"<bs>", {gui::Key::backspace, 0, 0, u"\b"}},
        {"<esc>", {gui::Key::escape, 0, 0, u"\x1b"}},
        {"<tab>", {gui::Key::tab, 0, 0, u"\t"}},
        {"<C-c>", {gui::Key::character, 'c', gui::controlModifier, u""}},
        {"<C-S-c>", {gui::Key::character, 'c', gui::controlModifier | gui::shiftModifier, u""}},
        {"<C-enter>", {gui::Key::enter, 0, gui::controlModifier, u""}},
        {"<S-enter>", {gui::Key::enter, 0, gui::shiftModifier, u"\r"}},
        {"<C-bs>", {gui::Key::backspace, 0, gui::controlModifier, u""}},
        {"<C-v>", {gui::Key::character, 'v', gui::controlModifier, u""}},
        {"<left>", {gui::Key::left, 0, 0, u""}},
        {"<right>", {gui::Key::right, 0, 0, u""}},
        {"<home>", {gui::Key::home, 0, 0, u""}},
        {"<end>", {gui::Key::end, 0, 0, u""}},
        {"<S-left>", {gui::Key::left, 0, gui::shiftModifier, u""}},
        {"<S-right>", {gui::Key::right, 0, gui::shiftModifier, u""}},
        {"<S-home>", {gui::Key::home, 0, gui::shiftModifier, u""}},
        {"<S-end>", {gui::Key::end, 0, gui::shiftModifier, u""}},
        {"<up>", {gui::Key::up, 0, 0, u""}},
        {"<down>", {gui::Key::down, 0, 0, u""}},
        {"<S-up>", {gui::Key::up, 0, gui::shiftModifier, u""}},
        {"<S-down>", {gui::Key::down, 0, gui::shiftModifier, u""}},
        {"<C-left>", {gui::Key::left, 0, gui::controlModifier, u""}},
        {"<C-right>", {gui::Key::right, 0, gui::controlModifier, u""}},
        {"<C-S-left>", {gui::Key::left, 0, gui::controlModifier | gui::shiftModifier, u""}},
        {"<del>", {gui::Key::del, 0, 0, u"\x7f"}},
        {"<C-a>", {gui::Key::character, 'a', gui::controlModifier, u""}},
        {"<C-z>", {gui::Key::character, 'z', gui::controlModifier, u""}},
        {"<C-S-z>", {gui::Key::character, 'z', gui::controlModifier | gui::shiftModifier, u""}},
        {"<C-y>", {gui::Key::character, 'y', gui::controlModifier, u""}},
        {"<f1>", {gui::Key::help, 0, 0, u""}},
    };
    std::vector<gui::KeyPress> presses;
    for (std::size_t at = 0; at < keys.size(); ++at) {
        // A '<' begins a name, so it cannot be typed as itself. A name that is not in the table
        // makes at() throw, which fails the test at once.
        if (keys[at] == '<') {
            // In "a<bs>" the name starts at 1 and the '>' stands at 4, so the substring takes 4 +
            // 1 - 1 = 4 characters, "<bs>".
            const std::size_t end = keys.find('>', at);
            presses.push_back(named.at(keys.substr(at, end + 1 - at)));
            // Left on the '>', the loop's own step then moves to the character after it.
            at = end;
            continue;
        }
        const char c = keys[at];
        const bool upper = c >= 'A' && c <= 'Z';
        // The key's letter is lower case while its text keeps the case: "T" becomes the letter 't'
        // with Shift and the text "T". A digit, bracket or full stop has the letter 0 and is known
        // by its text alone. The cast is needed because isalpha is undefined for negative values.
        const char letter = std::isalpha(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c)) : 0;
        // One char becomes one UTF-16 unit, so the keys of a token must be ASCII. Glyphs come in
        // through the clipboard or an input method instead.
        presses.push_back({gui::Key::character, letter, upper ? gui::shiftModifier : 0u, std::u16string(1, c)});
    }
    return presses;
}

// The middle of the display's height, where a click in the line lands.
int displayMiddle()
{
    // Asked for anew on each call, because the display grows and shrinks with its rows. The local
    // g hides the glyph helper of the same name.
    const auto g = gui::inspect::controlGeometry(app::textDisplayId);
    return g->y + g->height / 2;
}

// The x at which the cursor before this code unit is drawn. It depends on the line as it is now,
// so it has to be asked again after the text changes, and the offset must be a place the line has.
int cursorX(std::size_t offset) { return *gui::inspect::lineCursorX(app::textDisplayId, offset); }

// "@n" clicks the display where it draws the cursor before unit n, "@n-m" drags from
// there to unit m, "@@n" double-clicks on the character at unit n; "=text" puts the text
// on the clipboard as another program would.
void pointAt(const std::string& token)
{
    // The double @ is tested first: read as a single click, "@@8" would hand "@8" to stoul, which
    // throws.
    if (token.starts_with("@@")) {
        // Three to the right of the cursor's place puts the pointer on the character that starts
        // there, not on its boundary with the one before.
        gui::inspect::doubleClickAt(cursorX(std::stoul(token.substr(2))) + 3, displayMiddle());
    } else if (const std::size_t dash = token.find('-'); dash != std::string::npos) {
        // In "@2-10" the dash stands at 2, so the start is the one character from 1, "2", and the
        // end is what follows from 3, "10". Both ends lie at the display's middle height, which
        // suits a line of one row; the test with two rows calls dragFrom with heights of its own.
        gui::inspect::dragFrom(cursorX(std::stoul(token.substr(1, dash - 1))), displayMiddle(),
                               cursorX(std::stoul(token.substr(dash + 1))), displayMiddle());
    } else {
        gui::inspect::clickAt(cursorX(std::stoul(token.substr(1))), displayMiddle());
    }
    // Lets the program act on the pointer events before the caller looks at its state.
    program::handleEvents();
}

// Carries out one token of a test. The first character decides its kind, and a click, pointer or
// clipboard token takes up the whole string; anything else is read as keys from left to right.
void press(const std::string& token)
{
    if (token.starts_with("#")) {
        program::clickControl(std::stoi(token.substr(1)));
        return;
    }
    if (token.starts_with("@")) {
        pointAt(token);
        return;
    }
    if (token.starts_with("=")) {
        std::u16string pasted;
        // Goes by code points, so that a character beyond the BMP reaches the clipboard as its
        // surrogate pair and not as separate bytes: U+F1995 becomes 0xDB86 0xDD95.
        for (const char32_t cp : app::codePoints(token.substr(1)))
            pasted += text::fromCodePoint(cp);
        // Setting the clipboard presses no key, so the line and the pending word stay as they were
        // until a <C-v> takes the text in.
        gui::putClipboardText(pasted);
        return;
    }
    // The keys of a token go in one after the other and the events are handled once at the end, so
    // a test sees the state after the last key. An intermediate state needs a token of its own.
    for (const gui::KeyPress& key : pressesOf(token))
        gui::inspect::pressKey(key);
    program::handleEvents();
}

// Gives each test a started program with an empty line. Without it, what one test left in the line
// would stand in front of what the next one types.
class Typing : public testing::Test {
protected:
    void SetUp() override
    {
        program::start();
        program::clearLine();
    }
};

// One row of a sequence: the keys to press and what must hold right after them. Rows build on one
// another, so the expected line is the whole line so far, not what this row added.
struct Step {
    // A row names what it checks and leaves the rest as it is by default.
    Step(std::string keys, GlyphText line, std::string pending = {}, bool unknown = false,
         std::optional<text::Selection> selection = {}, std::optional<GlyphText> copied = {})
        : keys(std::move(keys))
        , line(std::move(line))
        , pending(std::move(pending))
        , unknown(unknown)
        , selection(selection)
        , copied(std::move(copied))
    {
    }
    std::string keys;
    // The text already put in the line. Letters still being typed are no part of it and stand in
    // pending.
    GlyphText line;
    // The letters as typed, or as Tab has completed them; empty when no word may be pending after
    // this row.
    std::string pending;
    // Looked at only when there is a pending word; with empty letters its value makes no
    // difference.
    bool unknown; // the pending word is one no key has
    std::optional<text::Selection> selection; // none: the cursor at the end, nothing selected
    // When absent, the clipboard is not compared after this row. It does not mean that the
    // clipboard must be empty.
    std::optional<GlyphText> copied; // what the clipboard holds as text
};

// A selection from the anchor to the cursor, in code units.
text::Selection sel(std::size_t anchor, std::size_t cursor) { return {anchor, cursor}; }
// A bare cursor is a selection whose anchor and cursor coincide, so rows with and without a
// selection are compared in the same way.
text::Selection at(std::size_t cursor) { return {cursor, cursor}; }
// start and end are what typing [ and ] puts in the line. stack joins its neighbours: in toki + a
// + stack + a the cursor goes from 8 straight to 2, never to the 4 or 6 in between.
const GlyphText jan = g(0xDD11), sina = g(0xDD5E), lape = g(0xDD22), ale = g(0xDD04), start = g(0xDD90),
                end = g(0xDD91), stack = g(0xDD95);

// A named run of rows played on one line. The name becomes part of the test's name, for which
// gtest wants letters and digits and no duplicates within the table.
struct SequenceCase {
    const char* name;
    std::vector<Step> steps;
};

// gtest finds this by argument-dependent lookup and prints the case's name in its messages instead
// of the struct's raw bytes.
void PrintTo(const SequenceCase& c, std::ostream* out) { *out << c.name; }

// With Typing as a base each sequence gets its SetUp, so a case starts from the empty line
// whatever case ran before.
class TypedSequences : public Typing, public testing::WithParamInterface<SequenceCase> { };

// Plays a case's rows in turn without clearing between them. The checks are EXPECTs, so a wrong
// row does not stop the run, and rows after it can fail merely because they start from its line.
// The first failure is the one to read.
TEST_P(TypedSequences, giveTheLineTheCursorAndThePendingWord)
{
    for (const Step& step : GetParam().steps) {
        press(step.keys);
        // Adds the row's keys to each failure reported until the end of this pass of the loop.
        SCOPED_TRACE("after " + step.keys);
        EXPECT_EQ(program::state().line, step.line);
        EXPECT_EQ(program::state().pending.letters, step.pending);
        // With no selection given, a line of two glyphs, four units, must have its cursor at 4 and
        // nothing selected.
        EXPECT_EQ(program::state().selection, step.selection.value_or(at(step.line.size())));
        if (step.copied) {
            EXPECT_EQ(gui::clipboardText(), *step.copied);
        }
        // What the display shows: the line, and the pending word at the cursor, grey, or
        // marked when no key's word begins so.
        EXPECT_EQ(gui::inspect::controlText(app::textDisplayId), step.line);
        // The display keeps the trailer apart from its own text, which is why the check above
        // expects the bare line even while a word is pending.
        const gui::inspect::Trailer shown = gui::inspect::labelTrailer(app::textDisplayId);
        // The letters are widened one by one, which suits the ASCII letters typed here.
        EXPECT_EQ(shown.text, std::u16string(step.pending.begin(), step.pending.end()));
        // Without a pending word nothing is drawn that could have a colour, so the empty text is
        // the whole check.
        if (!step.pending.empty()) {
            EXPECT_EQ(shown.colour, step.unknown ? gui::packRgb(200, 0, 0) : gui::packRgb(128, 128, 128));
            EXPECT_EQ(shown.flags, step.unknown ? gui::underlined : 0u);
        }
    }
}

// To work out an expected position, add two for each glyph and one for each letter, space and
// break: toki + pona + two spaces + mi + moku ends at 10, and mi starts at 6. Word moves pass over
// glyphs up to the next gap, so Ctrl+Left goes from 10 to 6 and then to 0. Of the numbered keys,
// #370 puts in two spaces, #372 empties the line, #373 deletes as Backspace does and #374 copies.
// A row with several keys checks the state after the last one.
INSTANTIATE_TEST_SUITE_P(
    Table, TypedSequences,
    testing::Values(
        SequenceCase{"spaceAndEnterCommit",
                     {{"t", u"", "t"},
                      {"oki", u"", "toki"},
                      {"<space>", toki, ""},
                      {"pona", toki, "pona"},
                      {"<enter>", toki + pona, ""},
                      {"<space>", toki + pona, ""},
                      {"<enter>", toki + pona, ""}}},
        SequenceCase{"capitalsAndCaptions",
                     {{"Toki", u"", "Toki"},
                      {"<space>", toki, ""},
                      {"Acart", toki, "Acart"},
                      {"<space>", toki + g(0xDD90), ""},
                      {"nja", toki + g(0xDD90), "nja"},
                      {"<enter>", toki + g(0xDD90) + nja, ""}}},
        SequenceCase{"dotGivesTwoSpaces",
                     {{"mi.", mi + u"  ", ""}, {"<space>", mi + u"  ", ""}, {".", mi + u"    ", ""}}},
        SequenceCase{"backspace",
                     {{"tokk", u"", "tokk", true},
                      {"<bs>", u"", "tok"},
                      {"i", u"", "toki"},
                      {"<space>", toki, ""},
                      {"a", toki, "a"},
                      {"<bs>", toki, ""},
                      {"<bs>", u"", ""},
                      {"<bs>", u"", ""}}},
        SequenceCase{"escapeDropsTheWord",
                     {{"pon", u"", "pon"}, {"<esc>", u"", ""}, {"a", u"", "a"}, {"<space>", a, ""}, {"<esc>", a, ""}}},
        SequenceCase{"tabCompletesWhenOneFits",
                     {{"akes", u"", "akes"},
                      {"<tab>", u"", "akesi"},
                      {"<space>", akesi, ""},
                      {"lo", akesi, "lo"},
                      {"<tab>", akesi, "loje"},
                      {"<esc>", akesi, ""},
                      {"kijet", akesi, "kijet"},
                      {"<tab>", akesi, "kijetesantakalu"},
                      {"<tab>", akesi, "kijetesantakalu"}}},
        // Several words fit: Tab gives the beginning they share, then each in turn.
        SequenceCase{"tabStepsThroughTheWordsThatFit",
                     {{"pak", u"", "pak"},
                      {"<tab>", u"", "pakala"},
                      {"<tab>", u"", "pake"},
                      {"<tab>", u"", "pakala"},
                      {"<space>", g(0xDD48), ""},
                      {"pal", g(0xDD48), "pal"},
                      {"<tab>", g(0xDD48), "pali"},
                      {"<tab>", g(0xDD48), "palisa"},
                      {"<tab>", g(0xDD48), "pali"},
                      {"<esc>", g(0xDD48), ""},
                      {"pa", g(0xDD48), "pa"},
                      {"<tab><tab><tab>", g(0xDD48), "palisa"},
                      {"<bs>", g(0xDD48), "palis"},
                      {"<tab>", g(0xDD48), "palisa"},
                      {"<space>", g(0xDD48) + g(0xDD4A), ""}}},
        SequenceCase{"anUnknownWordGoesInAsItsLetters",
                     {{"tokx", u"", "tokx", true},
                      {"<space>", u"tokx", ""},
                      {"<bs>", u"tok", ""},
                      {"<enter>", u"tok", ""},
                      {"mu.", u"tok" + g(0xDD39) + u"  ", ""},
                      {"<esc>", u"tok" + g(0xDD39) + u"  ", ""},
                      {"pon", u"tok" + g(0xDD39) + u"  ", "pon"},
                      {"<esc>", u"tok" + g(0xDD39) + u"  ", ""}}},
        SequenceCase{"aTypoFollowedByMoreWords",
                     {{"mi olinn", mi, "olinn", true},
                      {" sina pona<enter>", mi + u"olinn" + sina + pona, ""},
                      {"<bs>", mi + u"olinn" + sina, ""}}},
        SequenceCase{"aNameInLatinLetters",
                     {{"jan Sonja<space>", jan + u"Sonja", ""},
                      {"<C-bs>[Sonja]", start + u"Sonja" + end, ""},
                      {"<C-bs>Sonja Ana.", u"Sonja Ana  ", ""}}},
        SequenceCase{"insertInTheMiddle",
                     {{"mi moku<space>", mi + moku, ""},
                      {"<left>", mi + moku, "", false, at(2)},
                      {"pona", mi + moku, "pona", false, at(2)},
                      {"<space>", mi + pona + moku, "", false, at(4)},
                      {"#2", mi + pona + ala + moku, "", false, at(6)},
                      {"<S-space>", mi + pona + ala + u"  " + moku, "", false, at(8)},
                      {"<end>", mi + pona + ala + u"  " + moku, ""}}},
        SequenceCase{"deleteAtBothEnds",
                     {{"mi moku pona<space>", mi + moku + pona, ""},
                      {"<home><del>", moku + pona, "", false, at(0)},
                      {"<bs>", moku + pona, "", false, at(0)},
                      {"<end><bs>", moku, ""},
                      {"<del>", moku, ""},
                      {"<home>#373", moku, "", false, at(0)},
                      {"<right><bs>", u"", ""}}},
        SequenceCase{"aSelectionReplacedByAKeyAWordAndTwoSpaces",
                     {{"toki pona<enter>", toki + pona, ""},
                      {"<S-left>", toki + pona, "", false, sel(4, 2)},
                      {"#52", toki + mi, ""},
                      {"<S-left>", toki + mi, "", false, sel(4, 2)},
                      {"a", toki, "a"},
                      {"<space>", toki + a, ""},
                      {"<C-a>", toki + a, "", false, sel(0, 4)},
                      {"#370", u"  ", ""}}},
        SequenceCase{"arrowsHomeEndAndWords",
                     {{"toki pona. mi moku", toki + pona + u"  " + mi, "moku"},
                      {"<C-left>", toki + pona + u"  " + mi + moku, "", false, at(6)},
                      {"<C-left>", toki + pona + u"  " + mi + moku, "", false, at(0)},
                      {"<C-right>", toki + pona + u"  " + mi + moku, "", false, at(4)},
                      {"<right><right>", toki + pona + u"  " + mi + moku, "", false, at(6)},
                      {"<S-right>", toki + pona + u"  " + mi + moku, "", false, sel(6, 8)},
                      {"<left>", toki + pona + u"  " + mi + moku, "", false, at(6)},
                      {"<S-end>", toki + pona + u"  " + mi + moku, "", false, sel(6, 10)},
                      {"<right>", toki + pona + u"  " + mi + moku, ""},
                      {"<C-S-left>", toki + pona + u"  " + mi + moku, "", false, sel(10, 6)},
                      {"<home><left>", toki + pona + u"  " + mi + moku, "", false, at(0)},
                      {"<C-right><C-right>", toki + pona + u"  " + mi + moku, ""}}},
        SequenceCase{"undoAndRedo",
                     {{"mi moku<space>", mi + moku, ""},
                      {"<C-bs>", u"", ""},
                      {"<C-z>", mi + moku, ""},
                      {"<C-y>", u"", ""},
                      {"<C-z><C-z>", mi, ""},
                      {"<C-S-z>", mi + moku, ""},
                      {"<home><del>", moku, "", false, at(0)},
                      // Undo gives the text back with the cursor after it, nothing selected.
                      {"<C-z>", mi + moku, "", false, at(2)},
                      {"<C-z><C-z>", u"", "", false, at(0)},
                      {"<C-z>", u"", "", false, at(0)},
                      {"<C-y><C-y><C-y>", moku, "", false, at(0)},
                      {"<C-y>", moku, "", false, at(0)}}},
        SequenceCase{"undoAfterAPaste",
                     {{"a.", a + u"  ", ""},
                      {"=toki pona", a + u"  ", ""},
                      {"<C-v>", a + u"  " + toki + pona, ""},
                      {"<C-z>", a + u"  ", ""},
                      {"<C-y>", a + u"  " + toki + pona, ""},
                      {"<C-a><C-v>", toki + pona, ""},
                      {"<C-z>", a + u"  " + toki + pona, "", false, at(8)}}},
        // A deleted selection undone is not selected again: the next copy takes the line.
        SequenceCase{"undoOfADeletedSelection",
                     {{"mi moku pona<space>", mi + moku + pona, ""},
                      {"<left><S-left>", mi + moku + pona, "", false, sel(4, 2)},
                      {"<del>", mi + pona, "", false, at(2)},
                      {"<C-z>", mi + moku + pona, "", false, at(4)},
                      {"<C-c>", mi + moku + pona, "", false, at(4), mi + moku + pona}}},
        SequenceCase{"thePendingWordGoesInForCopyAndPicture",
                     {{"mi moku", mi, "moku"},
                      {"<C-c>", mi + moku, "", false, {}, mi + moku},
                      {"pona", mi + moku, "pona"},
                      {"#374", mi + moku + pona, "", false, {}, mi + moku + pona},
                      {"toki", mi + moku + pona, "toki"},
                      {"<C-enter>", mi + moku + pona + toki, ""},
                      {"a", mi + moku + pona + toki, "a"},
                      {"#371", mi + moku + pona + toki + a, ""},
                      {"<S-home><S-right>", mi + moku + pona + toki + a, "", false, sel(10, 2)},
                      {"<C-c>", mi + moku + pona + toki + a, "", false, sel(10, 2), moku + pona + toki + a}}},
        // A name typed last goes in as its letters before anything reads the line.
        SequenceCase{"aNameAtTheEndGoesInForCopyPictureAndKeys",
                     {{"jan Sonja", jan, "Sonja", true},
                      {"<C-c>", jan + u"Sonja", "", false, {}, jan + u"Sonja"},
                      {"jan Ana", jan + u"Sonja" + jan, "Ana", true},
                      {"<C-enter>", jan + u"Sonja" + jan + u"Ana", ""},
                      {"jan Ema<S-space>", jan + u"Sonja" + jan + u"Ana" + jan + u"Ema  ", ""},
                      {"jan Pipa", jan + u"Sonja" + jan + u"Ana" + jan + u"Ema  " + jan, "Pipa", true},
                      {"=pona", jan + u"Sonja" + jan + u"Ana" + jan + u"Ema  " + jan, "Pipa", true},
                      {"<C-v>", jan + u"Sonja" + jan + u"Ana" + jan + u"Ema  " + jan + u"Pipa" + pona, ""}}},
        SequenceCase{"theCursorNeverEntersAJoinedPair",
                     {{"toki<space>", toki, ""},
                      {"=a\U000F1995a", toki, ""},
                      {"<C-v>", toki + a + stack + a, ""},
                      {"<left>", toki + a + stack + a, "", false, at(2)},
                      {"<left>", toki + a + stack + a, "", false, at(0)},
                      {"<right><right>", toki + a + stack + a, ""},
                      {"<S-left>", toki + a + stack + a, "", false, sel(8, 2)},
                      {"<end><bs>", toki + a + stack, ""}}},
        SequenceCase{"clicksAndDragsInTheLine",
                     {{"[toki] mi moku<space>", start + toki + end + mi + moku, ""},
                      {"@6", start + toki + end + mi + moku, "", false, at(6)},
                      {"pona<space>", start + toki + end + pona + mi + moku, "", false, at(8)},
                      {"@2", start + toki + end + pona + mi + moku, "", false, at(2)},
                      {"@2-10", start + toki + end + pona + mi + moku, "", false, sel(2, 10)},
                      {"@@8", start + toki + end + pona + mi + moku, "", false, sel(8, 10)},
                      {"@@2", start + toki + end + pona + mi + moku, "", false, sel(0, 6)}}},
        SequenceCase{"theShortCaptionAndTheFullWord",
                     {{"kijetes...", u"", "kijetes..."},
                      {"<space>", kijetesantakalu, ""},
                      {"kijetesantakalu.", kijetesantakalu + kijetesantakalu + u"  ", ""}}},
        SequenceCase{"shortcuts",
                     {{"ala<S-space>", ala + u"  ", ""},
                      {"<S-space>", ala + u"    ", ""},
                      {"<C-c>", ala + u"    ", ""},
                      {"<C-S-c>", ala + u"    ", ""},
                      {"<C-enter>", ala + u"    ", ""},
                      {"mi", ala + u"    ", "mi"},
                      {"<C-c>", ala + u"    " + mi, ""},
                      {"<C-bs>", u"", ""}}},
        SequenceCase{"clicksAndKeysTogether",
                     {{"#0", a, ""},
                      {"<space>", a, ""},
                      {"to", a, "to"},
                      // A key the pending word can still become completes it ...
                      {"#108", a + toki, ""},
                      {"to", a + toki, "to"},
                      // ... any other finds its letters put in first: nothing typed is lost.
                      {"#2", a + toki + u"to" + ala, ""},
                      {"#373", a + toki + u"to", ""},
                      {"po", a + toki + u"to", "po"},
                      {"#372", u"", ""}}},
        // Shift+Return breaks the line; a break is a character as any other for the
        // cursor, Backspace and the history, and the copy holds it as a newline.
        SequenceCase{"aLineBreakTypedDeletedAndUndone",
                     {{"mi moku<S-enter>", mi + moku + u"\n", ""},
                      {"sina lape<space>", mi + moku + u"\n" + sina + lape, ""},
                      {"<C-c>", mi + moku + u"\n" + sina + lape, "", false, {}, mi + moku + u"\n" + sina + lape},
                      {"<left><left><bs>", mi + moku + sina + lape, "", false, at(4)},
                      {"<C-z>", mi + moku + u"\n" + sina + lape, "", false, at(5)},
                      {"<end><C-z>", mi + moku + u"\n" + sina, ""},
                      {"<C-z>", mi + moku + u"\n", ""},
                      {"<C-z>", mi + moku, ""},
                      {"<C-y>", mi + moku + u"\n", ""},
                      {"Sonja<S-enter><S-enter>", mi + moku + u"\nSonja\n\n", ""}}},
        // The rows are the text's lines: Up and Down to the nearest place on the next row
        // (the first or last row's end past them), Home and End to the row's ends.
        SequenceCase{"upDownHomeEndByRows",
                     {{"mi moku<S-enter>sina<space>", mi + moku + u"\n" + sina, "", false, at(7)},
                      {"<up>", mi + moku + u"\n" + sina, "", false, at(2)},
                      {"<down>", mi + moku + u"\n" + sina, "", false, at(7)},
                      {"<home>", mi + moku + u"\n" + sina, "", false, at(5)},
                      {"<up><end>", mi + moku + u"\n" + sina, "", false, at(4)},
                      {"<S-down>", mi + moku + u"\n" + sina, "", false, sel(4, 7)},
                      {"<S-home>", mi + moku + u"\n" + sina, "", false, sel(4, 5)},
                      {"<S-up>", mi + moku + u"\n" + sina, "", false, sel(4, 0)},
                      {"<up>", mi + moku + u"\n" + sina, "", false, at(0)},
                      {"<down><down>", mi + moku + u"\n" + sina, "", false, at(7)},
                      // A word being typed goes in first, then the cursor moves up.
                      {"<up>lape<down>", mi + lape + moku + u"\n" + sina, "", false, at(9)},
                      {"<C-a><del>pona<left><up>", pona, "", false, at(0)}}},
        // Other programs end lines with CR, LF or both: each is one break.
        SequenceCase{"pastedLineBreaksAreKept",
                     {{"=mi moku\r\nsina lape\rale\npona\n\nSonja", u"", ""},
                      {"<C-v>", mi + moku + u"\n" + sina + lape + u"\n" + ale + u"\n" + pona + u"\n\nSonja", ""},
                      {"<C-z>", u"", ""},
                      {"=sina\r\n", u"", ""},
                      // The end of a line copied whole is no break.
                      {"<C-v><C-v>", sina + sina, ""},
                      {"=mi moku\r\nsina lape\rale\npona\n\nSonja", sina + sina, ""},
                      {"<C-a><C-v>", mi + moku + u"\n" + sina + lape + u"\n" + ale + u"\n" + pona + u"\n\nSonja", ""}}},
        SequenceCase{"otherCharactersAreLeftOut", {{"mi5", mi, ""}, {"a,", mi + a, ""}}},
        SequenceCase{"bracketsMakeACartouche",
                     {{"[", g(0xDD90), ""}, {"toki", g(0xDD90), "toki"}, {"]", g(0xDD90) + toki + g(0xDD91), ""}}}),
    [](const testing::TestParamInfo<SequenceCase>& info) { return info.param.name; });

// What an action key leaves behind, as far as a user can see it.
struct Outcome {
    // Taken from program::state(), so letters still pending are not in it.
    GlyphText line;
    // Sorted by outcome(), because equality compares vectors element by element in their order.
    std::vector<std::string> formats;
    // The bytes under each format's name, so two runs must agree on the content and not merely on
    // the formats offered.
    std::map<std::string, std::vector<std::uint8_t>> data;
    std::pair<int, int> preview; // the size of the picture it shows, 0 x 0 for none

    // Compares member by member, so a member added later takes part without further change.
    bool operator==(const Outcome&) const = default;
};

// Takes a snapshot of what an action left. The values are copies, so clearing the line or copying
// again does not alter an outcome already stored.
Outcome outcome()
{
    const auto shown = gui::inspect::viewedImageSize(app::previewId);
    // The initialisers follow the order of the members. data starts empty because it can be filled
    // only once the formats are known.
    Outcome o{program::state().line,
              gui::inspect::clipboardFormats(),
              {},
              shown ? std::pair{shown->width, shown->height} : std::pair{0, 0}};
    // Puts the formats in a fixed order, so that two outcomes do not differ merely by the order in
    // which the clipboard lists them.
    std::sort(o.formats.begin(), o.formats.end());
    for (const std::string& format : o.formats)
        o.data[format] = gui::inspect::clipboardData(format);
    return o;
}

// Runs each action twice from the same line, once by clicking its key and once by its shortcut,
// and compares the outcomes. This shows that both ways agree; what an action has to do is the
// business of the sequences above.
TEST_F(Typing, eachShortcutDoesWhatItsKeyDoes)
{
    struct Case {
        std::string shortcut;
        int key;
    };
    for (const Case& c :
         {Case{"<C-c>", app::copyTextKey}, Case{"<C-S-c>", app::renderKey}, Case{"<C-enter>", app::renderKey},
          Case{"<C-bs>", app::clearKey}, Case{"<S-space>", app::twoSpacesKey}, Case{"<bs>", app::deleteKey}}) {
        // The map's key tells the way taken: true for the click, false for the shortcut.
        std::map<bool, Outcome> after;
        for (const bool byKey : {true, false}) {
            program::clearLine();
            // Gives the delete and the clear something to work on. The int{...} makes the list's
            // elements one type, which deducing an initializer list needs.
            for (const int key : {108, int{app::twoSpacesKey}, 254})
                program::clickControl(key);
            // A known text replaces what the previous run left on the clipboard. Both runs then
            // start alike, and an action that copies nothing leaves this text in both outcomes.
            gui::putClipboardText(u"left by another program");
            if (byKey)
                program::clickControl(c.key);
            else
                press(c.shortcut);
            after[byKey] = outcome();
        }
        // The line and the formats are compared on their own first because their failures show
        // what differs; the comparison of everything yields only true or false.
        EXPECT_EQ(after[true].line, after[false].line) << c.shortcut;
        EXPECT_EQ(after[true].formats, after[false].formats) << c.shortcut;
        EXPECT_TRUE(after[true] == after[false]) << c.shortcut;
    }
}

// Types the word of each glyph key twice, once as its caption with Space and once in full with
// Enter, and expects the key's glyph both times. The two spellings can differ: the caption
// kijetes... stands for kijetesantakalu.
TEST_F(Typing, aTypedWordIsTheClickedKey)
{
    // Every key's word as captioned, and as it is typed in full.
    GlyphText clicked;
    // The line is not cleared between keys, so it grows by two glyphs with each pass, and clicked
    // holds the text expected so far. That text is built from program::glyph; no key is clicked in
    // this loop.
    for (int i = 0; i < app::glyphKeyCount; ++i) {
        const std::string caption(app::glyphKeys[i].caption);
        press(caption);
        press("<space>");
        press(std::string(app::fullWord(i)));
        press("<enter>");
        clicked += program::glyph(i) + program::glyph(i);
        // Stops at the first wrong word, as the comparisons after it would fail along with it.
        ASSERT_EQ(program::state().line, clicked) << caption;
    }

    // A short sentence: the same characters, display and picture as by clicks.
    std::map<bool, Outcome> after;
    // true is the typed run, false the clicked one. The full stop after moku already puts in the
    // two spaces and the Space behind it adds none, so four clicks give the same line: 52, 54, two
    // spaces and 108.
    for (const bool typed : {true, false}) {
        program::clearLine();
        if (typed)
            press("mi<space>moku.<space>toki<enter>");
        else
            for (const int key : {52, 54, int{app::twoSpacesKey}, 108})
                program::clickControl(key);
        // Both runs end with the picture key, so that their outcomes hold a picture and a
        // clipboard to compare.
        program::clickControl(app::renderKey);
        after[typed] = outcome();
        EXPECT_EQ(gui::inspect::controlText(app::textDisplayId), mi + moku + u"  " + toki);
        EXPECT_TRUE(gui::inspect::labelTrailer(app::textDisplayId).text.empty());
    }
    EXPECT_EQ(after[true].line, mi + moku + u"  " + toki);
    // Makes sure there is a picture at all, since two runs without one could also compare equal.
    // operator[] gives an empty entry for a missing format, so that case fails here too.
    ASSERT_FALSE(after[true].data["image/png"].empty());
    // Compared inside EXPECT_TRUE, so that a failure does not print the picture's bytes.
    EXPECT_TRUE(after[true] == after[false]) << "typing and clicking gave different pictures or clipboards";
}

TEST_F(Typing, thePendingWordMarksTheKeysItCanStillBecome)
{
    // Collects the ids in the order in which controlIds lists them. The expected vectors are
    // written in ascending order and compared in order, so they rely on that listing.
    const auto marked = [] {
        std::vector<int> ids;
        for (const int id : gui::inspect::controlIds())
            if (gui::inspect::controlMarked(id))
                ids.push_back(id);
        return ids;
    };
    press("ko");
    // Each of these words has a glyph key and a word key, the latter 190 higher: 28 and 218, 29
    // and 219, 132 and 322.
    EXPECT_EQ(marked(), (std::vector<int>{28, 29, 132, 218, 219, 322})); // ko, kon, kokosila
    press("k");
    // The letters are now kok, which ko and kon no longer fit.
    EXPECT_EQ(marked(), (std::vector<int>{132, 322}));
    press("x");
    EXPECT_TRUE(marked().empty());
    // Two Backspaces take kokx back to ko. That is a word with a key, so the Space puts in its
    // glyph and leaves no letters pending.
    press("<bs>");
    press("<bs>");
    press("<space>");
    EXPECT_TRUE(marked().empty()) << "a committed word marks nothing";
    press("kijetesa");
    EXPECT_EQ(marked(), (std::vector<int>{128, 318}));
    press("<esc>");
    EXPECT_TRUE(marked().empty());
}

// One text to be taken in, with the line and the notice it must give whichever way it arrives.
struct TakenInCase {
    const char* name;
    std::u16string text;
    GlyphText line; // after "a", which was there before
    std::u16string notice; // empty: nothing left out
};

// As for the sequences, lets gtest show the case's name in its messages.
void PrintTo(const TakenInCase& c, std::ostream* out) { *out << c.name; }

// What the status line says; empty when there is none.
std::u16string statusWords()
{
    // Asks whether the control exists before reading it, because the window may have no status
    // line at the moment.
    return gui::controlExists(program::statusLineId()) ? gui::inspect::controlText(program::statusLineId()) : u"";
}

// While Tab steps through the words the letters fit, the status line lists them.
// Ctrl+Q ends the main loop as the close box does; other keys never do.
TEST_F(Typing, ctrlQClosesTheWindow)
{
    // Stays empty until an event ends the main loop, then holds the exit code.
    std::optional<int> ended;
    // Polls and handles the events itself instead of calling program::handleEvents, because the
    // code that handleEvent returns is what is under test. pollEvent gives 0 when nothing is
    // waiting, which ends the loop.
    const auto pressOne = [&ended](const gui::KeyPress& key) {
        gui::inspect::pressKey(key);
        while (const int event = gui::inspect::pollEvent())
            if (const std::optional<int> code = program::shell().handleEvent(event))
                ended = code;
    };
    pressOne({gui::Key::character, 'q', 0, u"q"});
    pressOne({gui::Key::character, 'c', gui::controlModifier, u""});
    // Asks whether there is a code, not what it is, so an exit code of 0 would be noticed too.
    EXPECT_FALSE(ended) << "q or Ctrl+C ended the window";
    pressOne({gui::Key::character, 'q', gui::controlModifier, u""});
    EXPECT_EQ(ended, std::optional<int>(app::exitClosed));
}

TEST_F(Typing, tabStepsSayTheWordsThatFit)
{
    // The words that fit share nothing beyond pa, so the first Tab goes straight to a whole word.
    press("pa<tab>");
    // Brackets mark the word that is pending now. The order is not alphabetical: pake comes last.
    EXPECT_EQ(statusWords(), u"[pakala] \u00B7 pali \u00B7 palisa \u00B7 pan \u00B7 pana \u00B7 pake");
    press("<tab>");
    EXPECT_EQ(statusWords(), u"pakala \u00B7 [pali] \u00B7 palisa \u00B7 pan \u00B7 pana \u00B7 pake");
    press("<space>");
    // Space takes the word Tab has reached, pali, though only pa was typed.
    EXPECT_EQ(program::state().line, g(0xDD49));
}

// Feeds a text to the program as an input method would and as a paste, each time behind a glyph
// already in the line.
class TakenIn : public Typing, public testing::WithParamInterface<TakenInCase> { };

TEST_P(TakenIn, byInputMethodAndByPaste)
{
    // Both ways run in one test, with the line cleared between them, so they are held to the same
    // expected line and notice.
    for (const bool pasted : {false, true}) {
        SCOPED_TRACE(pasted ? "pasted" : "input method");
        program::clearLine();
        press("a<space>");
        // Kept because the status line may already say something; a text taken in completely must
        // leave that as it was.
        const std::u16string before = statusWords();
        if (pasted) {
            gui::putClipboardText(GetParam().text);
            press("<C-v>");
        } else {
            // Here the events have to be handled explicitly, which press does by itself in the
            // other branch.
            gui::inspect::commitInputText(GetParam().text);
            program::handleEvents();
        }
        EXPECT_EQ(program::state().line, GetParam().line);
        EXPECT_EQ(gui::inspect::controlText(app::textDisplayId), GetParam().line);
        // An empty notice in the table means that the status line has not changed, not that it is
        // empty.
        EXPECT_EQ(statusWords(), GetParam().notice.empty() ? before : GetParam().notice);
        // With no word pending, Escape changes nothing in the line, so what it shows is the notice
        // going away.
        press("<esc>");
        EXPECT_EQ(statusWords(), before) << "the notice stays until the next key";
    }
}

// Each expected line starts with the a typed beforehand. A single space only separates words,
// while a full stop or two spaces give two, and the newline at the end adds no break. In the
// notice 5 and ! are quoted and the other characters appear as code points, once for each time
// they occur: the text with two U+00E9 lists it twice and leaves t, which goes in as a letter and
// is named as an unknown word.
INSTANTIATE_TEST_SUITE_P(
    Table, TakenIn,
    testing::Values(
        TakenInCase{"sitelenPona", u"\U000F196C\U000F1954 \U000F19AE", a + toki + pona + nja, u""},
        TakenInCase{"latinWords", u"mi moku. Toki  pona\n", a + mi + moku + u"  " + toki + u"  " + pona, u""},
        TakenInCase{"mixture", u"mi \U000F1936.\U000F196Cpona", a + mi + moku + u"  " + toki + pona, u""},
        // A word no key has goes in as its letters, as typed it does.
        TakenInCase{
            "neitherIsLeftOut", u"toki 5 pone \u263A\U000F19A8 pona!", a + toki + u"pone" + pona,
            u"Nicht \u00FCbernommen: \u201E5\u201C, U+263A, U+F19A8, \u201E!\u201C \u00B7 Unbekanntes Wort: pone"},
        TakenInCase{"nothingUsable", u"\u00E9t\u00E9", a + u"t",
                    u"Nicht \u00FCbernommen: U+00E9, U+00E9 \u00B7 Unbekanntes Wort: t"},
        TakenInCase{"empty", u"", a, u""}),
    [](const testing::TestParamInfo<TakenInCase>& info) { return info.param.name; });

TEST_F(Typing, whatAnInputMethodComposesShowsWhereThePendingWordIs)
{
    press("a<space>");
    // Each composition replaces the one before, so the second pass must show "to" and not "tto".
    for (const std::u16string composing : {u"t", u"to", u"toki"}) {
        gui::inspect::composeInputText(composing);
        program::handleEvents();
        EXPECT_EQ(gui::inspect::labelTrailer(app::textDisplayId).text, composing);
        EXPECT_EQ(program::state().line, a) << "nothing goes in the line before the commit";
    }
    // What is committed may differ from what was composed: a glyph goes into the line where Latin
    // letters were shown, and those letters must be gone afterwards.
    gui::inspect::commitInputText(u"\U000F196C");
    program::handleEvents();
    EXPECT_EQ(program::state().line, a + toki);
    EXPECT_TRUE(gui::inspect::labelTrailer(app::textDisplayId).text.empty());
}

TEST_F(Typing, theNoticeLastsUntilTheNextKeyClickOrTextThenThePictureReportIsBack)
{
    // A picture is made first, so that the status line has a report which the notice can cover and
    // later give back.
    program::clickControl(3);
    program::clickControl(app::renderKey);
    const std::u16string report = statusWords();
    // An ASSERT, because with an empty report the comparisons below would show nothing about its
    // return.
    ASSERT_TRUE(report.starts_with(u"Bild")) << "the status line tells where the picture went";
    // next is what the user does after the notice. Each case tries one kind of action that must
    // end it.
    struct Case {
        const char* name;
        std::function<void()> next;
    };
    for (const Case& c : {Case{"key", [] { press("<esc>"); }}, Case{"click", [] { program::clickControl(0); }},
                          Case{"text", [] {
                                   gui::inspect::commitInputText(u"a");
                                   program::handleEvents();
                               }}}) {
        // A digit is left out of the line, so this raises the notice afresh for each case without
        // adding to the text.
        gui::inspect::commitInputText(u"5");
        program::handleEvents();
        ASSERT_EQ(statusWords(), u"Nicht \u00FCbernommen: \u201E5\u201C") << c.name;
        c.next();
        // The click and the text add to the line, yet the report of the earlier picture must come
        // back word for word.
        EXPECT_EQ(statusWords(), report) << c.name;
    }
}

TEST_F(Typing, aPendingWordGoesInBeforeThePastedText)
{
    // No Space follows, so mi is still pending when the text arrives. The expected order, mi
    // before moku, shows that it is neither lost nor put in behind the text.
    press("mi");
    gui::inspect::commitInputText(u"moku");
    program::handleEvents();
    EXPECT_EQ(program::state().line, mi + moku);
    EXPECT_TRUE(program::state().pending.letters.empty());
    // The same by a paste and with letters that begin no key's word: tokx must land between moku
    // and pona.
    press("tokx");
    gui::putClipboardText(u"pona");
    press("<C-v>");
    EXPECT_EQ(program::state().line, mi + moku + u"tokx" + pona) << "an unknown pending word goes in as its letters";
    EXPECT_EQ(program::state().pending.letters, "");
}

// Reads the tooltips and accessible names by control id. The two keys of a word share their
// tooltip, as 108 and 298 do, and the accessible name tells them apart with Glyphe or Wort.
TEST_F(Typing, tooltipsAndAccessibleNames)
{
    struct Case {
        int id;
        std::u16string tooltip, name;
    };
    // Each word once for each kind of key; the captions that are no words get names.
    for (const Case& c :
         {Case{108, u"toki \u00B7 U+F196C", u"toki, Glyphe"}, Case{298, u"toki \u00B7 U+F196C", u"toki, Wort"},
          Case{0, u"a \u00B7 U+F1900", u"a, Glyphe"}, Case{149, u"nja \u00B7 U+F19AE", u"nja, Glyphe"},
          Case{128, u"kijetesantakalu \u00B7 U+F1980", u"kijetesantakalu, Glyphe"},
          Case{318, u"kijetesantakalu \u00B7 U+F1980", u"kijetesantakalu, Wort"},
          Case{137, u"Acart \u00B7 U+F1990", u"Kartusche Anfang, Glyphe"},
          Case{330, u"dot \u00B7 U+F199C", u"Punkt, Wort"}, Case{324, u"n \u00B7 U+F1986", u"n, Summlaut, Wort"}}) {
        EXPECT_EQ(gui::inspect::controlTooltip(c.id), c.tooltip) << c.id;
        EXPECT_EQ(gui::inspect::controlAccessibleName(c.id), c.name) << c.id;
    }
    struct ActionCase {
        int id;
        std::u16string shortcut;
    };
    for (const ActionCase& c :
         {ActionCase{app::twoSpacesKey, u"Umschalt+Leertaste"},
          ActionCase{app::renderKey, u"Strg+Umschalt+C oder Strg+Eingabe"},
          ActionCase{app::clearKey, u"Strg+R\u00FCcktaste"}, ActionCase{app::deleteKey, u"R\u00FCcktaste"},
          ActionCase{app::copyTextKey, u"Strg+C"}}) {
        // The exact wording is left open. The tooltip must contain the shortcut and be more than
        // ten characters longer, which one holding the shortcut alone would not be.
        const std::u16string tip = gui::inspect::controlTooltip(c.id);
        EXPECT_NE(tip.find(c.shortcut), std::u16string::npos) << c.id;
        EXPECT_GT(tip.size(), c.shortcut.size() + 10) << "says what the key does too: " << c.id;
    }
    // Goes through the controls the window has now, so a key added later is covered without a new
    // row. The display and the preview are exempt.
    for (const int id : gui::inspect::controlIds()) {
        if (id != app::textDisplayId && id != app::previewId) {
            EXPECT_FALSE(gui::inspect::controlTooltip(id).empty()) << "key " << id;
        }
    }
}

// The picture velomarin-typeset makes of the text, as a script runs it.
std::vector<std::uint8_t> typesetterPicture(const std::string& arguments)
{
    // dir lives until the function returns, and the file is read into memory before that.
    TempDir dir;
    const std::string file = dir / "typeset.png";
    // TYPESETTER is set by the build. The arguments reach the shell as they stand, so a case
    // brings its own quotes and may use $(...) to make line breaks.
    const std::string command = std::string(TYPESETTER) + " -o " + file + " " + arguments;
    // An EXPECT, because gtest allows ASSERT only in functions that return void.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return pngcheck::readFile(file);
}

std::vector<std::uint8_t> windowPicture()
{
    // The file holds the picture made last, so the picture key or its shortcut has to be pressed
    // before this is called.
    return pngcheck::readFile(files::directoryOf(files::programPath()) + app::pictureFileName);
}

// What the picture key sets is what the display shows selected, or the whole line with
// the cursor back at its end, as before there was a cursor; Latin words as --latin reads
// them.
TEST_F(Typing, thePictureIsTheTypesettersOfTheSameCharacters)
{
    struct Case {
        const char* name;
        std::string keys;
        std::string typesetterArguments;
    };
    // The first case traced: Home gives 0, Ctrl+Right 4, two Rights 6 and two Shift+Rights select
    // 6 to 10, which is mi moku. The drag from 2 to 8 takes pona, the two spaces and mi. In the
    // third case Left drops the selection and End brings the cursor back, so the whole line is
    // drawn.
    for (const Case& c :
         {Case{"selection", "toki pona. mi moku e kili<space><home><C-right><right><right><S-right><S-right><C-enter>",
               "'mi moku'"},
          Case{"selectionByDrag", "toki pona. mi moku<space>@2-8<C-enter>", "'pona. mi'"},
          Case{"cursorBackAtTheEnd", "toki pona. mi moku e kili<space><home><right><S-right><left><end><C-enter>",
               "'toki pona. mi moku e kili'"},
          Case{"latinWords", "jan Sonja li pona. [Sonja] Ana<space><C-enter>",
               "--latin 'jan Sonja li pona. [Sonja] Ana'"},
          // The shell strips the newline after the last line, as a break at the end
          // leaves no trace in the picture either.
          Case{"twoLinesAndAnEmptyOne", "mi moku<S-enter>sina lape<S-enter><S-enter>ale<S-enter><C-enter>",
               "--latin \"$(printf 'mi moku\\nsina lape\\n\\nale\\n')\""}}) {
        SCOPED_TRACE(c.name);
        program::clearLine();
        // Cuts the keys into tokens, because press knows a pointer token only by its first
        // character. The drag case becomes "toki pona. mi moku<space>", "@2-8" and "<C-enter>".
        std::size_t at = 0;
        // Tokens for the pointer stand alone, separated by spaces from the keys.
        while (at < c.keys.size()) {
            const std::size_t pointer = c.keys.find('@', at);
            if (pointer == std::string::npos) {
                press(c.keys.substr(at));
                break;
            }
            press(c.keys.substr(at, pointer - at));
            // A pointer token runs up to the next '<', so what follows it must be a named key. If
            // nothing follows, find gives npos: substr then takes the rest, and the loop ends.
            const std::size_t end = c.keys.find('<', pointer);
            press(c.keys.substr(pointer, end - pointer));
            at = end;
        }
        // The files must agree byte for byte, so both programs have to encode the picture alike as
        // well as draw it alike.
        EXPECT_TRUE(windowPicture() == typesetterPicture(c.typesetterArguments));
    }
}

// How many pixels of the line display are near the colour (red, green, blue).
int pixelsNear(const gui::inspect::Drawn& drawn, int r, int g, int b)
{
    int count = 0;
    // Three bytes make a pixel, and i + 2 must still lie within the data. A pixel counts when its
    // three differences add up to less than 60: (180, 20, 10) is near (200, 0, 0) with 50, while
    // (128, 128, 128) is far off with 328.
    for (std::size_t i = 0; i + 2 < drawn.rgb.size(); i += 3)
        count += std::abs(drawn.rgb[i] - r) + std::abs(drawn.rgb[i + 1] - g) + std::abs(drawn.rgb[i + 2] - b) < 60;
    return count;
}

// A word no key has that starts with a capital is a name: in a quiet colour of its own,
// not the red of a word mistyped, and the status line raises no alarm over it.
TEST_F(Typing, namesLookLikeNames)
{
    press("jan Sonja<space>");
    EXPECT_EQ(program::state().line, jan + u"Sonja");
    EXPECT_EQ(statusWords(), u"") << "a name is no unknown word";
    // Drawn before olinn is typed, so the check for no red at all sees the name alone.
    const gui::inspect::Drawn name = gui::inspect::drawnControl(app::textDisplayId);
    // More than ten matching pixels count as drawn in the colour; the tolerance in pixelsNear also
    // takes in slightly blended ones.
    EXPECT_GT(pixelsNear(name, 40, 80, 140), 10) << "the name is not in its colour";
    EXPECT_EQ(pixelsNear(name, 200, 0, 0), 0) << "the name is drawn red";
    press("olinn<space>");
    EXPECT_EQ(statusWords(), u"Unbekanntes Wort: olinn");
    EXPECT_GT(pixelsNear(gui::inspect::drawnControl(app::textDisplayId), 200, 0, 0), 10) << "a typo is not red";
}

// What the window tells: a copy by its length, a word taken as letters by its name; the
// rules on F1 or the options menu, over the keys until closed; a hint in the empty line.
TEST_F(Typing, theWindowSaysWhatHappenedAndHowToType)
{
    // The message counts characters, not code units: one for mi, five for olinn and one for sina
    // make 7, though the line is 9 units long.
    press("mi olinn sina<space><C-c>");
    EXPECT_EQ(statusWords(), u"Text kopiert: 7 Zeichen");
    press("<C-a><del>pona olinn<space>");
    EXPECT_EQ(statusWords(), u"Unbekanntes Wort: olinn");
    // Opens the rules in both ways. "menu" only chooses the branch below and is not sent as keys.
    for (const std::string open : {"<f1>", "menu"}) {
        if (open == "menu") {
            ASSERT_TRUE(gui::inspect::chooseCommand(gui::optionsButton, app::helpCommand));
            program::handleEvents();
        } else {
            press(open);
        }
        // An ASSERT, since the help control's text is read next.
        ASSERT_TRUE(gui::inspect::helpControl().has_value()) << open;
        const std::u16string rules = gui::inspect::controlText(program::helpId());
        // The shortcuts, names, line breaks, where the picture goes, its options, direct mode.
        for (const std::u16string_view shortcut :
             {u"Strg+Z", u"Strg+A", u"Entf", u"jan Sonja", u"[Sonja]", u"Umschalt+Eingabe", u"Tab", u"„?“",
              u"vavazoduv.png", u"Bilderordner", u"Bildbreite", u"Bilder behalten", u"direkt tippen"})
            EXPECT_NE(rules.find(shortcut), std::u16string::npos) << open;
        // Read by a screen reader at once: a text it has the focus on.
        EXPECT_EQ(gui::inspect::focusedControl(), program::helpId()) << open;
        EXPECT_EQ(gui::inspect::readableText(program::helpId()), rules) << open;
        // Closes with Escape what F1 opened and with F1 what the menu opened, so both closing keys
        // are tried.
        press(open == "<f1>" ? "<esc>" : "<f1>");
        EXPECT_FALSE(gui::inspect::helpControl().has_value()) << open;
        EXPECT_EQ(gui::inspect::focusedControl(), app::textDisplayId) << "the focus back on the line: " << open;
    }
    // The hint is shown for an empty line, so the words typed above have to go first.
    program::clearLine();
    EXPECT_FALSE(gui::inspect::lineHint(app::textDisplayId).empty());
}

} // namespace

// The runs of pixel rows of the display with ink in them (its frame left out).
std::vector<std::pair<int, int>> inkBands(const gui::inspect::Drawn& drawn)
{
    // A band is its first and last inked row, both included: ink in rows 10 to 20 gives {10, 20}.
    // A blank row ends a band, so lines of text that touched each other would count as one.
    std::vector<std::pair<int, int>> bands;
    bool inBand = false;
    // Three pixels are left out on each side, so that the frame cannot count as ink in row after
    // row and join the bands.
    for (int y = 3; y < drawn.height - 3; ++y) {
        bool ink = false;
        // One inked pixel settles the row, so the scan across stops there.
        for (int x = 3; x < drawn.width - 3 && !ink; ++x) {
            // Pixels are stored row by row, three bytes each. The cast makes the product a size_t
            // before it could overflow an int.
            const std::size_t i = (static_cast<std::size_t>(y) * drawn.width + x) * 3;
            // Ink means that the three channels add up to less than 300. Black with 0 and the red
            // (200, 0, 0) with 200 are ink; the grey (128, 128, 128) of a pending word, with 384,
            // is not, so a word must be put in before it is measured here.
            ink = drawn.rgb[i] + drawn.rgb[i + 1] + drawn.rgb[i + 2] < 300;
        }
        // The change from a blank row to an inked one opens a band, and each further inked row
        // moves its end down.
        if (ink && !inBand)
            bands.push_back({y, y});
        if (ink)
            bands.back().second = y;
        inBand = ink;
    }
    return bands;
}

// Each line of the text is a row of its own; a line without breaks stays one row.
TEST_F(Typing, lineBreaksAreRows)
{
    press("mi moku<space>");
    const gui::inspect::Drawn one = gui::inspect::drawnControl(app::textDisplayId);
    EXPECT_EQ(inkBands(one).size(), 1u);
    press("<S-enter>sina lape<space>");
    const gui::inspect::Drawn two = gui::inspect::drawnControl(app::textDisplayId);
    const auto bands = inkBands(two);
    ASSERT_EQ(bands.size(), 2u) << "display " << two.width << " x " << two.height;
    EXPECT_GT(bands[1].first, bands[0].second) << "the rows overlap";
    EXPECT_GT(two.height, one.height) << "the display did not grow";

    // Past four rows the display scrolls, the cursor's row (here the widest) in sight.
    press("<S-enter>mi<S-enter>mi<S-enter>mi mi mi mi mi mi mi mi<space>");
    // The text now has five lines: mi moku, sina lape, mi, mi and eight times mi.
    const gui::inspect::Drawn five = gui::inspect::drawnControl(app::textDisplayId);
    EXPECT_LE(inkBands(five).size(), 4u);
    // Finds the ink furthest to the right, with the same margin and the same limit for darkness as
    // inkBands.
    int rightmost = 0;
    for (int y = 3; y < five.height - 3; ++y)
        for (int x = 3; x < five.width - 3; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * five.width + x) * 3;
            if (five.rgb[i] + five.rgb[i + 1] + five.rgb[i + 2] < 300)
                rightmost = std::max(rightmost, x);
        }
    // Three units before the end lies in the seventh of the eight mi. The other rows have one or
    // two glyphs and do not reach that far, so ink beyond this place comes from the cursor's row.
    EXPECT_GT(rightmost, cursorX(program::state().line.size() - 3)) << "the cursor's row is out of sight";
    // Ctrl+Backspace empties the line, so the height must return to the one measured at the start.
    press("<C-bs>");
    EXPECT_EQ(gui::inspect::drawnControl(app::textDisplayId).height, one.height)
        << "one row again: the display back in its place";
}

// A press, a drag and a double-click land on the row under the pointer.
TEST_F(Typing, thePointerFindsTheRow)
{
    // After moku on the first row and after sina on the second are drawn at the same x.
    press("mi moku<S-enter>sina lape<space>");
    const auto g = gui::inspect::controlGeometry(app::textDisplayId);
    // A quarter and three quarters of the height are the middles of two equal rows: 20 and 60 for
    // a height of 80.
    const int first = g->y + g->height / 4, second = g->y + g->height * 3 / 4;
    // Units run mi 0 to 2, moku 2 to 4, the break 4 to 5, sina 5 to 7 and lape 7 to 9. Places 2
    // and 7 therefore each lie behind one glyph, and with the same x only the height of a click
    // can decide between the rows.
    ASSERT_EQ(cursorX(2), cursorX(7));
    // The x is that of a place on the first row, so landing at 7 shows that the height was used.
    gui::inspect::clickAt(cursorX(2), second);
    program::handleEvents();
    EXPECT_EQ(program::state().selection, at(7)) << "a click on the second row";
    gui::inspect::clickAt(cursorX(7), first);
    program::handleEvents();
    EXPECT_EQ(program::state().selection, at(2)) << "a click on the first row";
    // Starts before moku and ends behind lape, so the selection runs across the break at 4.
    gui::inspect::dragFrom(cursorX(2), first, cursorX(9), second);
    program::handleEvents();
    EXPECT_EQ(program::state().selection, sel(2, 9)) << "a drag down a row";
    // A little past the place is inside lape, so the word from 7 to 9 is selected. The same x on
    // the first row, tried next, gives moku.
    gui::inspect::doubleClickAt(cursorX(7) + 3, second);
    program::handleEvents();
    EXPECT_EQ(program::state().selection, sel(7, 9)) << "a double-click on the second row's word";
    gui::inspect::doubleClickAt(cursorX(2) + 3, first);
    program::handleEvents();
    EXPECT_EQ(program::state().selection, sel(2, 4)) << "a double-click on the first row's word";
}

// A screen reader's line is the row: it ends with the words its break is said as; each
// character's extents stand on its own row.
TEST_F(Typing, aScreenReaderGetsEachRow)
{
    press("toki pona<S-enter>mi moku<space>");
    // The words as the window gives them when a reader listens (none listens here).
    const app::WindowState& s = program::state();
    // Built from the state as it is now, so it has to come after the typing; it does not follow
    // later changes of the line by itself.
    gui::setControlSpokenView(app::textDisplayId,
                              app::spokenDisplay(s.line, s.selection.cursor, s.selection.anchor, "", false, u""));
    const std::u16string all = gui::inspect::readableText(app::textDisplayId).value_or(u"");
    // mi is the first word of the second row, so its index serves as a place in that row. If it is
    // missing, npos turns into -1 and the check that follows stops the test.
    const int second = static_cast<int>(all.find(u"mi"));
    ASSERT_GT(second, 0) << std::string(all.begin(), all.end());
    const std::u16string first = gui::inspect::readableLineAt(app::textDisplayId, 0).value_or(u"");
    EXPECT_TRUE(first.starts_with(u"toki pona") && first.find(u"mi") == std::u16string::npos)
        << std::string(first.begin(), first.end());
    // Asked at mi, the second row must be exactly what the first one leaves over, so no character
    // belongs to both rows and none is dropped.
    EXPECT_EQ(gui::inspect::readableLineAt(app::textDisplayId, second), all.substr(first.size()));
    // Shows that the first row is the beginning of the whole text, which taking the rest by its
    // length relies on.
    EXPECT_EQ(first + all.substr(first.size()), all);
    const auto toki = gui::inspect::readableCharacterBox(app::textDisplayId, 0);
    const auto miBox = gui::inspect::readableCharacterBox(app::textDisplayId, second);
    const auto mokuBox = gui::inspect::readableCharacterBox(app::textDisplayId, static_cast<int>(all.find(u"moku")));
    // The boxes are optional and are dereferenced below, so a missing one has to stop the test
    // here.
    ASSERT_TRUE(toki && miBox && mokuBox);
    // Compares the top of mi with the bottom of toki's box, so rows whose boxes overlap in height
    // fail as well.
    EXPECT_GE(miBox->y, toki->y + toki->height) << "mi is not on the second row";
    EXPECT_EQ(mokuBox->y, miBox->y);
    // moku must start where mi ends or further right, which a box of the right row but the wrong
    // character need not do.
    EXPECT_GE(mokuBox->x, miBox->x + miBox->width);
    EXPECT_EQ(miBox->x, toki->x) << "each row starts at the left";
}
