#include "app/typing.h"

#include "app/app.h"
#include "app/keytable.h"
#include "app/status.h"
#include "app/textinput.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace app {

namespace {

constexpr std::uint32_t pendingColour = gui::packRgb(128, 128, 128);
constexpr std::uint32_t unknownColour = gui::packRgb(200, 0, 0);
constexpr std::size_t noticePieces = 6; // named in the notice; more are only hinted at

struct ActionHelp {
    int key;
    std::u16string_view does;
    std::u16string_view shortcut;
};

constexpr ActionHelp actionHelp[] = {
    {twoSpacesKey, u"H\u00E4ngt zwei Leerzeichen an", u"Umschalt+Leertaste oder \u201E.\u201C"},
    {renderKey, u"Setzt die Zeile als Bild, zeigt es, speichert es neben dem Programm und legt es in die Zwischenablage",
     u"Strg+Umschalt+C oder Strg+Eingabe"},
    {clearKey, u"L\u00F6scht die ganze Zeile", u"Strg+R\u00FCcktaste"},
    {deleteKey, u"L\u00F6scht das letzte Zeichen", u"R\u00FCcktaste"},
    {copyTextKey, u"Kopiert die Zeile als Text in die Zwischenablage", u"Strg+C"},
};

// What typing keeps from one key to the next, program-wide like the line.
struct TypingState {
    PendingWord pending;
    std::u16string composing;    // what an input method shows before it commits
    std::vector<int> markedKeys; // glyph key ids; their word keys are marked with them
};

TypingState& state()
{
    static TypingState typing;
    return typing;
}

PendingWord& pending() { return state().pending; }

std::u16string latin(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

std::u16string codePointName(char32_t cp)
{
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(cp));
    return latin(name);
}

std::u16string describePiece(const std::string& piece)
{
    const bool plain = std::all_of(piece.begin(), piece.end(), [](char c) { return c > ' ' && c < 0x7F; });
    if (plain)
        return u"\u201E" + latin(piece) + u"\u201C";
    // Characters that may not show, or not as themselves: named by code point.
    std::u16string names;
    for (const char32_t cp : codePoints(piece))
        names += (names.empty() ? u"" : u" ") + codePointName(cp);
    return names;
}

void reportLeftOut(const std::vector<std::string>& leftOut)
{
    std::u16string message = u"Nicht \u00FCbernommen: ";
    for (std::size_t i = 0; i < leftOut.size() && i < noticePieces; ++i)
        message += (i ? u", " : u"") + describePiece(leftOut[i]);
    if (leftOut.size() > noticePieces)
        message += u" \u2026";
    showNotice(message);
}

// Puts the pending word's character in the line; false, the word kept and marked
// unknown, when no key has it.
bool commitPendingWord()
{
    PendingWord& word = pending();
    if (word.letters.empty())
        return true;
    if (const auto glyph = parseWord(word.letters)) {
        word = {};
        text::appendText(glyphText(), *glyph);
        refreshDisplay();
        return true;
    }
    word.unknown = true;
    refreshDisplay();
    return false;
}

void extendPendingWord(char c)
{
    pending().letters += c;
    pending().unknown = false;
    refreshDisplay();
}

bool isLatinLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

void typeText(std::u16string_view typed)
{
    for (std::size_t i = 0; i < typed.size(); ++i) {
        const char16_t c = typed[i];
        if (isLatinLetter(c)) {
            extendPendingWord(static_cast<char>(c));
        } else if (c == u'.') {
            // "kijetes..." is a word of its own, and no other word has a full stop.
            if (!pending().letters.empty() && !keysBeginningWith(pending().letters + '.').empty())
                extendPendingWord('.');
            else if (commitPendingWord())
                dispatch(twoSpacesKey);
        } else {
            const std::size_t length = text::isHighSurrogate(c) && i + 1 < typed.size() ? 2 : 1;
            takeInText(typed.substr(i, length));
            i += length - 1;
        }
    }
}

void completePendingWord()
{
    const std::vector<int> fits = keysBeginningWith(pending().letters);
    if (fits.size() != 1)
        return;
    pending() = {std::string(fullWord(fits.front())), false};
    refreshDisplay();
}

void eraseLastLetter()
{
    pending().letters.pop_back();
    pending().unknown = false;
    refreshDisplay();
}

// Ctrl with a key: the action keys' shortcuts and paste.
void pressShortcut(const gui::KeyPress& key)
{
    const bool shift = key.modifiers & gui::shiftModifier;
    if (key.letter == 'c')
        dispatch(shift ? renderKey : copyTextKey);
    else if (key.key == gui::Key::enter)
        dispatch(renderKey);
    else if (key.key == gui::Key::backspace)
        dispatch(clearKey);
    else if (key.letter == 'v')
        takeInText(gui::clipboardText());
}

void markKeys(const std::vector<int>& keys)
{
    std::vector<int>& marked = state().markedKeys;
    for (const int i : marked)
        if (std::find(keys.begin(), keys.end(), i) == keys.end()) {
            gui::setControlMarked(i, false);
            gui::setControlMarked(firstWordKeyId + i, false);
        }
    for (const int i : keys)
        if (std::find(marked.begin(), marked.end(), i) == marked.end()) {
            gui::setControlMarked(i, true);
            gui::setControlMarked(firstWordKeyId + i, true);
        }
    marked = keys;
}

} // namespace

const PendingWord& pendingWord() { return pending(); }

void dropPendingWord() { pending() = {}; }

void pressKey(const gui::KeyPress& key)
{
    endNotice();
    if (key.modifiers & gui::controlModifier) {
        pressShortcut(key);
        return;
    }
    if (key.modifiers & gui::altModifier)
        return; // the desktop's and other programs' shortcuts
    switch (key.key) {
    case gui::Key::space:
        if (commitPendingWord() && (key.modifiers & gui::shiftModifier))
            dispatch(twoSpacesKey);
        break;
    case gui::Key::enter: commitPendingWord(); break;
    case gui::Key::backspace:
        if (pending().letters.empty())
            dispatch(deleteKey);
        else
            eraseLastLetter();
        break;
    case gui::Key::escape:
        dropPendingWord();
        refreshDisplay();
        break;
    case gui::Key::tab: completePendingWord(); break;
    case gui::Key::character: typeText(key.text); break;
    case gui::Key::other: break;
    }
}

void takeInText(std::u16string_view text)
{
    commitPendingWord();
    const ReadText read = readTokiPona(toUtf8(text));
    if (!read.line.empty()) {
        text::appendText(glyphText(), read.line);
        refreshDisplay();
    }
    if (!read.leftOut.empty())
        reportLeftOut(read.leftOut);
}

void showPendingWord()
{
    const PendingWord& word = pending();
    gui::setLabelTrailer(textDisplayId, latin(word.letters) + state().composing, gui::fontHandle(typedWordFont),
                         word.unknown ? unknownColour : pendingColour, word.unknown ? gui::underlined : 0);
    markKeys(keysBeginningWith(word.letters));
}

void showComposing(std::u16string_view text)
{
    state().composing = text;
    showPendingWord();
}

void describeKeys()
{
    for (int i = 0; i < glyphKeyCount; ++i) {
        const std::u16string word = latin(fullWord(i));
        const std::u16string tip = word + u" \u00B7 " + codePointName(glyphKeys[i].codePoint);
        gui::setControlTooltip(i, tip);
        gui::setControlTooltip(firstWordKeyId + i, tip);
        gui::setControlAccessibleName(i, word);
        if (word != latin(glyphKeys[i].caption))
            gui::setControlAccessibleName(firstWordKeyId + i, word);
    }
    for (const ActionHelp& help : actionHelp)
        gui::setControlTooltip(help.key, std::u16string(help.does) + u" (" + std::u16string(help.shortcut) + u")");
}

} // namespace app
