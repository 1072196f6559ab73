/*
 * Turns key presses into text to commit, holding a half-typed word as letters, candidates, a page
 * and a highlight. Keys enter through press(), which edits that state or ends the word.
 * setLetters() is the one place the letters change, and it rebuilds the rest, so no highlight
 * outlasts the letters it was chosen for. Ending a word runs takeWord(), which picks the text and
 * empties the state, then commitText(), which records the last unit put in for a later takeWord()
 * to consult.
 */
#include "ime/engine.h"

#include "words/keytable.h"
#include "words/textinput.h"
#include "text/units.h"

#include <algorithm>
#include <utility>

namespace ime {

namespace {

constexpr char32_t sitelenPonaDot = 0xF199C;

// Longer letters make no word: the candidates need not be looked for at all, so a key
// costs the same at any length.
std::size_t longestWord()
{
    // Worked out on the first call and kept, since the key table is walked in full.
    static const std::size_t longest = [] {
        std::size_t n = 0;
        for (int i = 0; i < app::glyphKeyCount; ++i)
            n = std::max({n, app::fullWord(i).size(), app::glyphKeys[i].caption.size()});
        return n;
    }();
    return longest;
}

// ASCII only, which is what lets typeCharacter() narrow a letter to char without loss.
bool isLetter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }

bool isMark(char32_t c) { return c == U',' || c == U'!' || c == U'?' || c == U':'; }

std::optional<std::u16string> glyphOfWord(const std::string& letters)
{
    if (letters.empty() || letters.size() > longestWord())
        return std::nullopt;
    return app::parseWord(letters);
}

} // namespace

Punctuation punctuationOf(const app::Settings& settings)
{
    Punctuation punctuation;
    // A missing setting is an empty optional, which equals no string, so the default stands.
    const std::optional<std::string> fullStop = settings.text(fullStopSetting);
    if (fullStop == "dot")
        punctuation.fullStop = FullStop::dot;
    const std::optional<std::string> marks = settings.text(marksSetting);
    if (marks == "kept")
        punctuation.marks = Marks::kept;
    return punctuation;
}

Punctuation loadPunctuation() { return punctuationOf(app::loadSettings().settings); }

Engine::Engine(Punctuation punctuation)
    : punctuation_(punctuation)
{
}

std::size_t Engine::pageSize() const
{
    // The inner min keeps the unsigned subtraction from wrapping when the page starts past the
    // end. With 11 candidates, page 1 starts at 9 and holds 2.
    return std::min(candidatesPerPage, candidates_.size() - std::min(candidates_.size(), pageStart()));
}

std::u16string Engine::preedit() const
{
    // The same order of choice as takeWord(), so what is shown is what goes in; the two must
    // change together.
    if (highlighted_)
        return candidates_[*highlighted_].glyph;
    if (const auto glyph = glyphOfWord(letters_))
        return *glyph;
    return std::u16string(letters_.begin(), letters_.end());
}

void Engine::setLetters(std::string letters)
{
    letters_ = std::move(letters);
    candidates_.clear();
    page_ = 0;
    highlighted_.reset();
    if (letters_.size() > longestWord())
        return;
    for (const int key : app::keysBeginningWith(letters_))
        candidates_.push_back({text::fromCodePoint(app::glyphKeys[key].codePoint), app::fullWord(key)});
}

void Engine::highlight(std::optional<std::size_t> index)
{
    highlighted_ = index;
    // Keeps the highlight on the shown page: index 8 is on page 0, index 9 on page 1. Clearing the
    // highlight leaves the page alone.
    if (index)
        page_ = *index / candidatesPerPage;
}

std::u16string Engine::takeWord()
{
    std::u16string text;
    if (highlighted_)
        text = candidates_[*highlighted_].glyph;
    else if (const auto glyph = glyphOfWord(letters_))
        text = *glyph;
    else if (!letters_.empty())
        // A name, or a word to mend later: its letters, kept apart from a name before it.
        text = app::latinWord(letters_, lastCommitted_);
    // Comes last, because it clears the highlight and letters the text was chosen from.
    setLetters({});
    return text;
}

Reply Engine::commitText(std::u16string text, bool handled)
{
    if (!handled)
        lastCommitted_ = 0; // the key itself goes in after the text, unseen here
    else if (!text.empty())
        lastCommitted_ = text.back();
    // The last unit is a UTF-16 one, so after a glyph beyond U+FFFF it is a low surrogate: U+F199C
    // leaves 0xDD9C. Empty handled text leaves the earlier unit standing.
    return {handled, std::move(text)};
}

Reply Engine::endWordThen(std::u16string after, bool handled) { return commitText(takeWord() + after, handled); }

std::u16string Engine::flush() { return commitText(takeWord(), true).commit; }

std::u16string Engine::typeText(std::u16string_view text)
{
    return commitText(takeWord() + std::u16string(text), true).commit;
}

std::u16string Engine::typeText(std::string_view utf8)
{
    std::u16string text;
    for (const char32_t c : app::codePoints(utf8))
        text += text::fromCodePoint(c);
    return typeText(text);
}

void Engine::reset()
{
    // The Latin or glyph mode and the punctuation survive a reset.
    setLetters({});
    rightShiftAlone_ = false;
    lastCommitted_ = 0;
}

Reply Engine::press(const Key& key)
{
    if (key.release) {
        // Only a press in between makes it no tap: xdotool, for one, releases a Shift it
        // held for the key first.
        if (key.kind != KeyKind::rightShift || !rightShiftAlone_)
            return {};
        rightShiftAlone_ = false;
        latin_ = !latin_;
        // The word typed so far goes in before the way of typing changes.
        return {false, flush()};
    }
    // Each press overwrites this, so a key struck while Shift is down cancels the tap.
    rightShiftAlone_ = key.kind == KeyKind::rightShift;
    // Modifiers return before the word can be ended, so holding Shift for a capital doesn't commit
    // what is composed.
    if (latin_ || key.kind == KeyKind::rightShift || key.kind == KeyKind::modifier)
        return {};
    const bool word = composing();
    if (key.command)
        return endWordThen({}, false);
    switch (key.kind) {
    case KeyKind::character: return typeCharacter(key);
    // Plain Space adds nothing after the word, and with no word it is swallowed without committing
    // anything.
    case KeyKind::space: return endWordThen(key.shift ? u"  " : u"", true);
    case KeyKind::enter: return word ? endWordThen({}, true) : commitText({}, false);
    case KeyKind::backspace:
        if (!word)
            return commitText({}, false);
        // The word isn't empty here, so the size less one can't wrap.
        setLetters(letters_.substr(0, letters_.size() - 1));
        return {true, {}};
    case KeyKind::escape:
        if (!word)
            return commitText({}, false);
        setLetters({});
        return {true, {}};
    case KeyKind::tab:
        if (!word)
            return commitText({}, false);
        completeOrStep();
        return {true, {}};
    case KeyKind::down:
    case KeyKind::up:
        if (candidates_.empty())
            return endWordThen({}, false);
        // Down stops at the last candidate; Up from the first drops the highlight, going back to
        // the letters as typed.
        if (key.kind == KeyKind::down)
            highlight(highlighted_ ? std::min(*highlighted_ + 1, candidates_.size() - 1) : 0);
        else
            highlight(highlighted_ && *highlighted_ > 0 ? std::optional<std::size_t>(*highlighted_ - 1) : std::nullopt);
        return {true, {}};
    case KeyKind::pageDown:
    case KeyKind::pageUp: {
        if (candidates_.empty())
            return endWordThen({}, false);
        // Rounded up: 11 candidates give (11 + 8) / 9 = 2 pages. The list isn't empty here, so
        // pages - 1 can't wrap.
        const std::size_t pages = (candidates_.size() + candidatesPerPage - 1) / candidatesPerPage;
        const std::size_t page = key.kind == KeyKind::pageDown ? std::min(page_ + 1, pages - 1) : page_ ? page_ - 1 : 0;
        // At either end the page stays the same and so does the highlight; otherwise the new
        // page's first candidate is highlighted.
        if (page != page_)
            highlight(page * candidatesPerPage);
        return {true, {}};
    }
    case KeyKind::rightShift:
    case KeyKind::modifier: break; // above
    case KeyKind::other: return endWordThen({}, false);
    }
    return {};
}

// As in the window: one word is completed; of several, first the beginning they share,
// then Tab after Tab each in turn, round again after the last.
void Engine::completeOrStep()
{
    if (candidates_.empty())
        return;
    if (candidates_.size() == 1) {
        setLetters(std::string(candidates_.front().word));
        return;
    }
    // Shrinks to the prefix common to all: "seli" and "selo" would leave "sel".
    std::string_view shared = candidates_.front().word;
    for (const Candidate& candidate : candidates_)
        shared = shared.substr(
            0, std::mismatch(shared.begin(), shared.end(), candidate.word.begin(), candidate.word.end()).first -
                   shared.begin());
    // Extends the letters only while that adds something and nothing is highlighted; after that,
    // Tab steps. Of 3 candidates, index 2 is followed by (2 + 1) % 3 = 0. The string is copied
    // before setLetters() clears the candidates.
    if (!highlighted_ && shared.size() > letters_.size())
        setLetters(std::string(shared));
    else
        highlight(highlighted_ ? (*highlighted_ + 1) % candidates_.size() : 0);
}

Reply Engine::typeCharacter(const Key& key)
{
    const char32_t c = key.character;
    if (isLetter(c)) {
        setLetters(letters_ + static_cast<char>(c));
        return {true, {}};
    }
    if (c == U'.') {
        // "kijetes..." is a word of its own, and no other word has a full stop.
        if (composing() && letters_.size() < longestWord() && !app::keysBeginningWith(letters_ + '.').empty()) {
            setLetters(letters_ + '.');
            return {true, {}};
        }
        return endWordThen(punctuation_.fullStop == FullStop::dot ? text::fromCodePoint(sitelenPonaDot) : u"  ", true);
    }
    if (c == U'[' || c == U']')
        return endWordThen(text::fromCodePoint(c == U'[' ? text::cartoucheStart : text::cartoucheEnd), true);
    // A dropped mark still ends the word and is swallowed.
    if (isMark(c))
        return endWordThen(punctuation_.marks == Marks::kept ? std::u16string(1, static_cast<char16_t>(c)) : u"", true);
    if (c >= U'1' && c <= U'9' && composing()) {
        // Digits count within the shown page: on page 1, `3` means 9 + 2 = 11. If the list has
        // just 11 candidates, that is past the end, and the digit ends the word and goes on to the
        // program.
        const std::size_t index = pageStart() + (c - U'1');
        if (index < pageStart() + pageSize()) {
            // Makes takeWord() pick this candidate over the letters.
            highlight(index);
            return endWordThen({}, true);
        }
    }
    return endWordThen({}, false);
}

} // namespace ime
