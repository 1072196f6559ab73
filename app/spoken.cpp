#include "app/spoken.h"

#include "app/ids.h"
#include "app/keyplaces.h"
#include "app/language.h"
#include "text/utf16.h"
#include "words/textinput.h"
#include "gui/gui.h"

#include <array>
#include <cstdio>
#include <optional>

namespace app {

namespace {

constexpr char32_t cartoucheStart = 0xF1990, cartoucheEnd = 0xF1991, cartoucheExtension = 0xF1992;
constexpr char32_t dot = 0xF199C, colon = 0xF199D, humming = 0xF1986;

struct SpokenName {
    char32_t codePoint;
    std::string_view name; // German
};

// The keys whose captions a voice would read as something else, or as nothing.
constexpr SpokenName spokenNames[] = {
    {cartoucheStart, german("Kartusche Anfang")},
    {cartoucheEnd, german("Kartusche Ende")},
    {cartoucheExtension, german("Kartusche verlängert")},
    {dot, german("Punkt")},
    {colon, german("Doppelpunkt")},
    {humming, german("n, Summlaut")},
};

// How the glyphs that are punctuation stand in the spoken line.
struct LineSign {
    char32_t codePoint;
    std::u16string_view sign;
    bool joinsLeft; // no space before it
};
constexpr LineSign lineSigns[] = {
    {cartoucheStart, u"[", false},
    {cartoucheEnd, u"]", false},
    {dot, u".", true},
    {colon, u":", true},
};

constexpr char32_t firstGlyph = 0xF1900;
constexpr std::size_t glyphRange = 0xB0; // U+F1900 to U+F19AF

// Glyph key ids by code point, -1 where no key has it: made for each line said, which
// costs less than saying one word.
class GlyphKeys {
public:
    GlyphKeys()
    {
        ids_.fill(-1);
        for (int i = 0; i < glyphKeyCount; ++i)
            ids_[glyphKeys[i].codePoint - firstGlyph] = i;
    }

    std::optional<int> of(char32_t cp) const
    {
        if (cp < firstGlyph || cp - firstGlyph >= glyphRange || ids_[cp - firstGlyph] < 0)
            return std::nullopt;
        return ids_[cp - firstGlyph];
    }

private:
    std::array<int, glyphRange> ids_;
};

std::u16string latin(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

bool isPlainLatin(char32_t cp) { return cp > u' ' && cp < 0x7F; }

} // namespace

std::u16string codePointName(char32_t cp)
{
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(cp));
    return latin(name);
}

std::u16string spokenGlyph(int glyphId)
{
    for (const SpokenName& n : spokenNames)
        if (n.codePoint == glyphKeys[glyphId].codePoint)
            return say(n.name);
    return latin(fullWord(glyphId));
}

std::u16string glyphKeyName(int glyphId) { return say("%1, Glyphe", spokenGlyph(glyphId)); }

std::u16string wordKeyName(int glyphId) { return say("%1, Wort", spokenGlyph(glyphId)); }

SpokenLine spokenLine(const text::GlyphText& line)
{
    SpokenLine spoken;
    const GlyphKeys keys;
    // Whether the last thing said was a word or sign (not a space, not the start), and
    // whether it was Latin text, which runs on without spaces.
    bool afterWord = false, afterLatin = false;
    // Latin letters in the line are a word no key has (a name, or a typo): said so after it.
    const std::u16string latinMark = u" " + say("(lateinisch)");
    // Said by code points (text/utf16.h), so that what follows a lone surrogate is said
    // too. A character (text/glyphtext.h) can hold two of them, a high surrogate and the
    // unit after it, and a pair can begin inside one: each character starts at the code
    // point that holds its first unit.
    std::vector<std::size_t> characterStarts;
    text::forEachChar(line, [&](std::int64_t, std::size_t offset, std::size_t) { characterStarts.push_back(offset); });
    std::size_t nextCharacter = 0;
    text::forEachCodePoint(line, [&](char32_t cp, std::size_t offset, std::size_t length) {
        std::u16string said;
        bool joinsLeft = false, latinText = false;
        if (cp == u' ') {
            said = u" ";
        } else if (cp == text::lineBreak) {
            said = say("neue Zeile");
        } else if (const auto key = keys.of(cp)) {
            for (const LineSign& s : lineSigns)
                if (s.codePoint == cp) {
                    said = s.sign;
                    joinsLeft = s.joinsLeft;
                }
            if (said.empty())
                said = spokenGlyph(*key);
        } else if (isPlainLatin(cp)) {
            said = std::u16string(1, static_cast<char16_t>(cp));
            latinText = true;
            joinsLeft = afterLatin;
        } else {
            said = codePointName(cp);
        }
        if (afterLatin && !latinText)
            spoken.text += latinMark;
        if (cp != u' ' && afterWord && !joinsLeft)
            spoken.text += u' ';
        for (; nextCharacter < characterStarts.size() && characterStarts[nextCharacter] < offset + length;
             ++nextCharacter)
            spoken.starts.push_back(spoken.text.size());
        spoken.text += said;
        afterWord = cp != u' ';
        afterLatin = latinText;
    });
    if (afterLatin)
        spoken.text += latinMark;
    spoken.starts.push_back(spoken.text.size());
    return spoken;
}

SpokenDisplay spokenDisplay(const text::GlyphText& line, std::size_t cursor, std::size_t anchor,
                            std::string_view pendingLetters, bool pendingUnknown, std::u16string_view composing)
{
    SpokenLine spoken = spokenLine(line);
    SpokenDisplay display;
    display.offsets.clear();
    std::size_t character = 0, anchorCharacter = 0; // the characters the cursor and anchor stand before
    text::forEachChar(line, [&](std::int64_t, std::size_t offset, std::size_t) {
        display.offsets.push_back(offset);
        character += offset < cursor;
        anchorCharacter += offset < anchor;
    });
    display.offsets.push_back(line.size());
    const auto startOf = [&](std::size_t k) { return spoken.starts[std::min(k, spoken.starts.size() - 1)]; };
    const std::size_t at = startOf(character);
    const std::u16string typed = latin(pendingLetters) + std::u16string(composing);
    display.anchor = startOf(anchorCharacter);
    if (typed.empty()) {
        display.text = std::move(spoken.text);
        display.caret = display.typedBegin = display.typedEnd = at;
        display.starts = std::move(spoken.starts);
        return display;
    }
    constexpr GermanText beingTyped = german("%1, getippt"), noWord = german("%1, kein Wort");
    std::u16string said = say(pendingUnknown ? noWord : beingTyped, typed);
    if (at > 0 && spoken.text[at - 1] != u' ')
        said.insert(said.begin(), u' ');
    if (at < spoken.text.size() && spoken.text[at] != u' ')
        said += u' ';
    display.text = spoken.text.substr(0, at) + said + spoken.text.substr(at);
    display.typedBegin = at;
    display.caret = display.typedEnd = at + said.size();
    // What stands after the word being typed begins that much later.
    display.starts = std::move(spoken.starts);
    for (std::size_t k = character; k < display.starts.size(); ++k)
        display.starts[k] += said.size();
    if (anchorCharacter >= character)
        display.anchor += said.size();
    return display;
}

void nameKeys()
{
    // The line's name is what it is, never what it holds: its words are its text.
    gui::setControlAccessibleName(textDisplayId, say("Zeile"));
    for (int i = 0; i < glyphKeyCount; ++i) {
        gui::setControlAccessibleName(firstGlyphKeyId + i, glyphKeyName(i));
        gui::setControlAccessibleName(firstWordKeyId + i, wordKeyName(i));
    }
}

} // namespace app
