#include "app/typing.h"

#include "app/keytable.h"
#include "app/language.h"
#include "app/picturefile.h"
#include "app/spoken.h"
#include "app/textinput.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace app {

namespace {

constexpr std::size_t noticePieces = 6; // named in the notice; more are only hinted at

struct ActionHelp {
    int key;
    std::u16string_view does;
    std::u16string_view shortcut;
};

constexpr ActionHelp actionHelp[] = {
    {twoSpacesKey, german(u"H\u00E4ngt zwei Leerzeichen an"), german(u"Umschalt+Leertaste oder \u201E.\u201C")},
    {renderKey,
     german(u"Setzt die Zeile als Bild, zeigt es, speichert es neben dem Programm und legt es in die Zwischenablage"),
     german(u"Strg+Umschalt+C oder Strg+Eingabe")},
    {clearKey, german(u"L\u00F6scht die ganze Zeile"), german(u"Strg+R\u00FCcktaste")},
    {deleteKey, german(u"L\u00F6scht das letzte Zeichen"), german(u"R\u00FCcktaste")},
    {copyTextKey, german(u"Kopiert die Zeile als Text in die Zwischenablage"), german(u"Strg+C")},
};

std::u16string latin(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

std::u16string describePiece(const std::string& piece)
{
    const bool plain = std::all_of(piece.begin(), piece.end(), [](char c) { return c > ' ' && c < 0x7F; });
    if (plain)
        return say(u"\u201E%1\u201C", latin(piece));
    // Characters that may not show, or not as themselves: named by code point.
    std::u16string names;
    for (const char32_t cp : codePoints(piece))
        names += (names.empty() ? u"" : u" ") + codePointName(cp);
    return names;
}

// Intents for one key press, with the pending word as it will stand when the shell comes
// to each of them, for the keys whose meaning depends on it.
class Plan {
public:
    explicit Plan(const PendingWord& pending) : word_(pending) {}

    std::vector<Intent> take() { return std::move(intents_); }

    void add(Intent intent) { intents_.push_back(std::move(intent)); }

    void extend(char c)
    {
        word_.letters += c;
        word_.unknown = false;
        add({Act::extendWord, std::u16string(1, static_cast<char16_t>(c))});
    }

    // True when the word went in (or there was none), as the shell will find.
    bool commit()
    {
        add({Act::commitWord});
        return commitWord(word_).has_value();
    }

    void insertText(std::u16string_view text)
    {
        commitWord(word_);
        add({Act::insertText, std::u16string(text)});
    }

    const PendingWord& word() const { return word_; }

private:
    PendingWord word_;
    std::vector<Intent> intents_;
};

bool isLatinLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

void typeText(Plan& plan, std::u16string_view typed)
{
    for (std::size_t i = 0; i < typed.size(); ++i) {
        const char16_t c = typed[i];
        if (isLatinLetter(c)) {
            plan.extend(static_cast<char>(c));
        } else if (c == u'.') {
            // "kijetes..." is a word of its own, and no other word has a full stop.
            const std::string& letters = plan.word().letters;
            if (!letters.empty() && !keysBeginningWith(letters + '.').empty())
                plan.extend('.');
            else if (plan.commit())
                plan.add({Act::appendTwoSpaces});
        } else {
            const std::size_t length = text::isHighSurrogate(c) && i + 1 < typed.size() ? 2 : 1;
            plan.insertText(typed.substr(i, length));
            i += length - 1;
        }
    }
}

// Ctrl with a key: the action keys' shortcuts and paste.
void pressShortcut(Plan& plan, const gui::KeyPress& key)
{
    const bool shift = key.modifiers & gui::shiftModifier;
    if (key.letter == 'c')
        plan.add({shift ? Act::render : Act::copyText});
    else if (key.key == gui::Key::enter)
        plan.add({Act::render});
    else if (key.key == gui::Key::backspace)
        plan.add({Act::clearLine});
    else if (key.letter == 'v')
        plan.add({Act::paste});
}

} // namespace

std::optional<text::GlyphText> commitWord(PendingWord& word)
{
    if (word.letters.empty())
        return text::GlyphText();
    if (auto glyph = parseWord(word.letters)) {
        word = {};
        return glyph;
    }
    word.unknown = true;
    return std::nullopt;
}

std::vector<Intent> intentsOfKey(const gui::KeyPress& key, const PendingWord& pending)
{
    Plan plan(pending);
    if (key.modifiers & gui::controlModifier) {
        pressShortcut(plan, key);
        return plan.take();
    }
    if (key.modifiers & gui::altModifier)
        return {}; // the desktop's and other programs' shortcuts
    switch (key.key) {
    case gui::Key::space:
        if (plan.commit() && (key.modifiers & gui::shiftModifier))
            plan.add({Act::appendTwoSpaces});
        break;
    case gui::Key::enter: plan.commit(); break;
    case gui::Key::backspace: plan.add({pending.letters.empty() ? Act::deleteLast : Act::eraseLetter}); break;
    case gui::Key::escape: plan.add({Act::dropWord}); break;
    case gui::Key::tab:
        if (const std::vector<int> fits = keysBeginningWith(pending.letters); fits.size() == 1)
            plan.add({Act::completeWord, latin(fullWord(fits.front()))});
        break;
    case gui::Key::character: typeText(plan, key.text); break;
    case gui::Key::left:
    case gui::Key::right:
    case gui::Key::up:
    case gui::Key::down:
    case gui::Key::home:
    case gui::Key::end:
    case gui::Key::pageUp:
    case gui::Key::pageDown:
    case gui::Key::f6: // the keys' focus (app/keymode.cpp)
    case gui::Key::other: break;
    }
    return plan.take();
}

std::u16string leftOutNotice(const std::vector<std::string>& leftOut)
{
    std::u16string pieces;
    for (std::size_t i = 0; i < leftOut.size() && i < noticePieces; ++i)
        pieces += (i ? u", " : u"") + describePiece(leftOut[i]);
    if (leftOut.size() > noticePieces)
        pieces += u" \u2026";
    return say(u"Nicht \u00FCbernommen: %1", pieces);
}

void describeKeys()
{
    for (int i = 0; i < glyphKeyCount; ++i) {
        const std::u16string word = latin(fullWord(i));
        const std::u16string tip = word + u" \u00B7 " + codePointName(glyphKeys[i].codePoint);
        gui::setControlTooltip(i, tip);
        gui::setControlTooltip(firstWordKeyId + i, tip);
    }
    // Where the picture goes, as savePicture will decide it.
    constexpr std::u16string_view toPictures =
        german(u"Setzt die Zeile als Bild, zeigt es, speichert es im Bilderordner und legt es in die Zwischenablage");
    const bool beside = savesBesideProgram(gui::directoryOf(gui::programPath()));
    for (const ActionHelp& help : actionHelp)
        gui::setControlTooltip(help.key, say(help.key == renderKey && !beside ? toPictures : help.does) + u" (" +
                                             say(help.shortcut) + u")");
}

} // namespace app
