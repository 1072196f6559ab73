/*
 * Turns one key press into a list of intents for the shell to carry out, so nothing here edits the
 * line itself. intentsOfKey sorts the key into a cursor move, a Ctrl shortcut or a plain key, and
 * for typed text a local plan tracks how the pending word will stand after each intent already
 * queued. commitWord later resolves the finished word to its glyph. The rest reads outside text
 * line by line, works out Tab completion over the keys' words, and builds the German notices and
 * tooltips.
 */
#include "app/typing.h"

#include "app/keyplaces.h"
#include "app/language.h"
#include "app/picturefile.h"
#include "app/spoken.h"
#include "text/utf16.h"
#include "words/textinput.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace app {

namespace {

constexpr std::size_t noticePieces = 6; // named in the notice; more are only hinted at

struct ActionHelp {
    int key;
    std::string_view does; // German
    std::string_view shortcut;
};

constexpr ActionHelp actionHelp[] = {
    {twoSpacesKey, german("Hängt zwei Leerzeichen an"), german("Umschalt+Leertaste oder „.“")},
    {renderKey,
     german("Setzt die Zeile als Bild, zeigt es, speichert es neben dem Programm und legt es in die Zwischenablage"),
     german("Strg+Umschalt+C oder Strg+Eingabe")},
    {clearKey, german("Löscht die ganze Zeile"), german("Strg+Rücktaste")},
    {deleteKey, german("Löscht das Zeichen vor dem Cursor oder die Auswahl"), german("Rücktaste")},
    {copyTextKey, german("Kopiert die Zeile als Text in die Zwischenablage"), german("Strg+C")},
};

// Widens byte by byte, one code unit each, so it is right for ASCII only; text with longer UTF-8
// sequences has to go through codePoints, as describePiece does.
std::u16string latin(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// A piece made wholly of visible ASCII is quoted as it stands. One space, control character or
// non-ASCII byte anywhere in it switches the whole piece to code point names, separated by spaces.
std::u16string describePiece(const std::string& piece)
{
    const bool plain = std::all_of(piece.begin(), piece.end(), [](char c) { return c > ' ' && c < 0x7F; });
    if (plain)
        return say("„%1“", latin(piece));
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
    explicit Plan(const PendingWord& pending)
        : word_(pending)
    {
    }

    // Moves the list out, so this is the last call on a plan.
    std::vector<Intent> take() { return std::move(intents_); }

    void add(Intent intent) { intents_.push_back(std::move(intent)); }

    // Changes the plan's own copy of the word together with the intent. The two must stay in step,
    // because typeText decides about a full stop by the letters queued so far, not by those
    // present when the key was pressed.
    void extend(char c)
    {
        word_.letters += c;
        add(intents::ExtendWord{c});
    }

    // The word goes in: its glyph, or its Latin letters when no key has it.
    void end()
    {
        // Queued even when no word is pending; commitWord answers an empty word with an empty text
        // rather than a failure.
        add(intents::EndWord{});
        word_ = {};
    }

    // A character typed ends the word as Space does; then it goes in.
    void insertText(std::u16string_view text)
    {
        end();
        add(intents::InsertText{std::u16string(text)});
    }

    const PendingWord& word() const { return word_; }

private:
    // A copy: the caller's pending word stays untouched while the plan runs ahead of it.
    PendingWord word_;
    std::vector<Intent> intents_;
};

bool isLatinLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// One key press or input method commit may carry several characters, so each is judged against the
// word left by those before it. For example, "a1" with no word pending gives ExtendWord a,
// EndWord, InsertText "1".
void typeText(Plan& plan, std::u16string_view typed)
{
    for (std::size_t i = 0; i < typed.size(); ++i) {
        const char16_t c = typed[i];
        if (isLatinLetter(c)) {
            plan.extend(static_cast<char>(c));
        } else if (c == u'.') {
            // "kijetes..." is a word of its own, and no other word has a full stop.
            const std::string& letters = plan.word().letters;
            // The stop joins the word only if some key's word continues that way. Otherwise it
            // closes the word and adds two spaces: "toki." gives four ExtendWord, then EndWord and
            // AppendTwoSpaces, provided no key's word begins with "toki.".
            if (!letters.empty() && !keysBeginningWith(letters + '.').empty()) {
                plan.extend('.');
            } else {
                plan.end();
                plan.add(intents::AppendTwoSpaces{});
            }
        } else {
            // A character outside the Basic Multilingual Plane takes two UTF-16 units and must go
            // in whole. With length 2, i moves on by 1 here and by 1 more in the loop header.
            const std::size_t length = text::decodeAt(typed, i).length;
            plan.insertText(typed.substr(i, length));
            i += length - 1;
        }
    }
}

// The arrows, Home and End (of the row the cursor is on); with Ctrl by words, with Shift
// selecting.
std::optional<Intent> moveOfKey(const gui::KeyPress& key)
{
    // Ctrl alters left and right alone; with Home, End, up and down it makes no difference.
    const bool byWord = key.modifiers & gui::controlModifier;
    const bool extend = key.modifiers & gui::shiftModifier;
    switch (key.key) {
    case gui::Key::left: return intents::Move{byWord ? Motion::wordLeft : Motion::left, extend};
    case gui::Key::right: return intents::Move{byWord ? Motion::wordRight : Motion::right, extend};
    case gui::Key::home: return intents::Move{Motion::home, extend};
    case gui::Key::end: return intents::Move{Motion::end, extend};
    case gui::Key::up: return intents::Move{Motion::up, extend};
    case gui::Key::down: return intents::Move{Motion::down, extend};
    default: return std::nullopt;
    }
}

// Ctrl with a key: the action keys' shortcuts, paste, select all, undo and redo.
void pressShortcut(Plan& plan, const gui::KeyPress& key)
{
    const bool shift = key.modifiers & gui::shiftModifier;
    // The Shift variants of C and Z are tested before the plain ones, which would otherwise match
    // first and turn Render into CopyText and Redo into Undo.
    if (key.letter == 'c' && shift)
        plan.add(intents::Render{});
    else if (key.letter == 'c')
        plan.add(intents::CopyText{});
    else if (key.key == gui::Key::enter)
        plan.add(intents::Render{});
    else if (key.key == gui::Key::backspace)
        plan.add(intents::ClearLine{});
    else if (key.letter == 'v')
        plan.add(intents::Paste{});
    else if (key.letter == 'a')
        plan.add(intents::SelectAll{});
    else if (key.letter == 'z' && shift)
        plan.add(intents::Redo{});
    else if (key.letter == 'z')
        plan.add(intents::Undo{});
    else if (key.letter == 'y')
        plan.add(intents::Redo{});
    else if (key.letter == 'q')
        plan.add(intents::Quit{});
}

} // namespace

// Callers must tell three results apart: an empty text for no word, a glyph with the word cleared,
// and nullopt with the letters still in place for the caller to use.
std::optional<text::GlyphText> commitWord(PendingWord& word)
{
    if (word.letters.empty())
        return text::GlyphText();
    if (auto glyph = parseWord(word.letters)) {
        word = {};
        return glyph;
    }
    return std::nullopt;
}

std::vector<Intent> intentsOfKey(const gui::KeyPress& key, const PendingWord& pending)
{
    Plan plan(pending);
    if (key.modifiers & gui::altModifier)
        return {}; // the desktop's and other programs' shortcuts
    // Moves come before the Ctrl branch, since Ctrl with left or right is a move by words and
    // pressShortcut knows no arrows.
    if (const std::optional<Intent> move = moveOfKey(key))
        return {*move};
    if (key.modifiers & gui::controlModifier) {
        pressShortcut(plan, key);
        // Returns even when no shortcut matched, so an unassigned Ctrl combination does nothing
        // instead of typing its letter.
        return plan.take();
    }
    switch (key.key) {
    case gui::Key::space:
        // The word has to go in before the spaces, or they would land ahead of its glyph. Enter
        // keeps the same order with its line break.
        plan.end();
        if (key.modifiers & gui::shiftModifier)
            plan.add(intents::AppendTwoSpaces{});
        break;
    case gui::Key::enter:
        plan.end();
        if (key.modifiers & gui::shiftModifier)
            plan.add(intents::BreakLine{});
        break;
    case gui::Key::backspace:
        // While a word is pending, Backspace takes back a letter of it; the line itself is touched
        // only once no letters are left.
        if (pending.letters.empty())
            plan.add(intents::DeleteLast{});
        else
            plan.add(intents::EraseLetter{});
        break;
    case gui::Key::escape: plan.add(intents::DropWord{}); break;
    case gui::Key::tab: {
        // One word: it; several: first the beginning they share, then each in turn.
        const std::vector<std::string> words = wordsBeginningWith(pending.letters);
        const std::string shared = commonBeginning(words);
        // If the letters "ka" fitted just kala and kalama, the first Tab would complete to the
        // shared "kala", as 4 letters exceed 2. The next Tab finds nothing more to share, 4
        // against 4, and starts stepping. A non-empty stem goes straight on to the next
        // completion.
        if (!pending.stem.empty() || (words.size() > 1 && shared.size() <= pending.letters.size()))
            plan.add(intents::NextCompletion{});
        else if (!words.empty())
            plan.add(intents::CompleteWord{words.size() == 1 ? words.front() : shared});
        break;
    }
    case gui::Key::character: typeText(plan, key.text); break;
    case gui::Key::del: plan.add(intents::DeleteNext{}); break;
    case gui::Key::help: plan.add(intents::ShowHelp{}); break;
    case gui::Key::left:
    case gui::Key::right:
    case gui::Key::home:
    case gui::Key::end:
    case gui::Key::up:
    case gui::Key::down: break; // moves, above
    case gui::Key::pageUp:
    case gui::Key::pageDown:
    case gui::Key::f6: // the keys' focus and scanning (app/keymode.cpp)
    case gui::Key::f7:
    case gui::Key::other: break;
    }
    return plan.take();
}

ReadText readLines(std::u16string_view text, UnknownWords unknown)
{
    // The end of the last line is no break: files and terminals end every line so, and a
    // line copied from them is one line.
    if (text.ends_with(u'\n'))
        text.remove_suffix(1);
    // Together with the test above this strips one break at most, whether LF, CR or CR LF. "a\n\n"
    // keeps one break and so reads as "a" and an empty line.
    if (text.ends_with(u'\r'))
        text.remove_suffix(1);
    ReadText read;
    for (std::size_t at = 0;;) {
        // With no break left, find_first_of gives npos, the largest value, and min turns it into
        // the end of the text.
        const std::size_t end = std::min(text.find_first_of(u"\r\n", at), text.size());
        ReadText line = readTokiPona(toUtf8(text.substr(at, end - at)), unknown);
        read.line += line.line;
        read.leftOut.insert(read.leftOut.end(), line.leftOut.begin(), line.leftOut.end());
        read.latin.insert(read.latin.end(), line.latin.begin(), line.latin.end());
        // The loop's one way out, taken before a break is added, so breaks stand between lines and
        // none follows the last.
        if (end == text.size())
            return read;
        read.line += text::lineBreak;
        // CR LF counts as one break: in "a\r\nb" end is 1 and at becomes 3. The length test keeps
        // a final CR from reading past the text.
        at = end + (text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n' ? 2 : 1);
    }
}

std::u16string leftOutNotice(const std::vector<std::string>& leftOut)
{
    std::u16string pieces;
    for (std::size_t i = 0; i < leftOut.size() && i < noticePieces; ++i)
        pieces += (i ? u", " : u"") + describePiece(leftOut[i]);
    if (leftOut.size() > noticePieces)
        pieces += u" \u2026";
    return say("Nicht übernommen: %1", pieces);
}

std::vector<std::string> wordsBeginningWith(std::string_view letters)
{
    std::vector<std::string> words;
    for (const int key : keysBeginningWith(letters)) {
        std::string word(fullWord(key));
        for (char& c : word)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Compared after lowering, so words differing only in case count as one. The linear search
        // keeps key order, which Tab stepping follows.
        if (std::find(words.begin(), words.end(), word) == words.end())
            words.push_back(std::move(word));
    }
    return words;
}

std::string commonBeginning(const std::vector<std::string>& words)
{
    if (words.empty())
        return {};
    std::string shared = words.front();
    // Each word can only shorten the prefix: "kala" then "kama" leaves "ka". Passing both ends to
    // mismatch lets a word shorter than the prefix stop it.
    for (const std::string& word : words)
        shared.resize(std::mismatch(shared.begin(), shared.end(), word.begin(), word.end()).first - shared.begin());
    return shared;
}

std::string nextWordOf(std::string_view stem, std::string_view current)
{
    const std::vector<std::string> words = wordsBeginningWith(stem);
    if (words.empty())
        return {};
    const auto at = std::find(words.begin(), words.end(), current);
    // The end test must come first, as at + 1 is not valid when nothing was found. With words a,
    // b, c, the word after c is a again.
    return at == words.end() || at + 1 == words.end() ? words.front() : *(at + 1);
}

std::u16string completionsNotice(const std::vector<std::string>& words, std::string_view current)
{
    std::u16string listed;
    // Kala and kalama with kalama current read "kala · [kalama]". The list is not cut at
    // noticePieces.
    for (const std::string& word : words)
        listed += (listed.empty() ? u"" : u" \u00B7 ") + (word == current ? u"[" + latin(word) + u"]" : latin(word));
    return listed;
}

std::vector<std::string> withoutNames(const std::vector<std::string>& words)
{
    std::vector<std::string> unknown;
    // The empty test guards front(); an empty word therefore counts as unknown. Order and
    // duplicates are kept.
    for (const std::string& word : words)
        if (word.empty() || !isName(static_cast<unsigned char>(word.front())))
            unknown.push_back(word);
    return unknown;
}

std::u16string unknownWordsNotice(const std::vector<std::string>& words)
{
    std::u16string named;
    for (std::size_t i = 0; i < words.size() && i < noticePieces; ++i)
        named += (i ? u", " : u"") + latin(words[i]);
    if (words.size() > noticePieces)
        named += u" \u2026";
    return words.size() == 1 ? say("Unbekanntes Wort: %1", named) : say("Unbekannte Wörter: %1", named);
}

std::u16string copiedNotice(std::int64_t characters)
{
    return say("Text kopiert: %1 Zeichen", latin(std::to_string(characters)));
}

void describeKeys()
{
    for (int i = 0; i < glyphKeyCount; ++i) {
        const std::u16string word = latin(fullWord(i));
        // Each glyph has two controls, at i and at firstWordKeyId + i, and both get the same tip.
        const std::u16string tip = word + u" \u00B7 " + codePointName(glyphKeys[i].codePoint);
        gui::setControlTooltip(i, tip);
        gui::setControlTooltip(firstWordKeyId + i, tip);
    }
    // Where the picture goes, as savePicture will decide it.
    constexpr GermanText toPictures =
        german("Setzt die Zeile als Bild, zeigt es, speichert es im Bilderordner und legt es in die Zwischenablage");
    // Asked once, before the loop; it changes the tip of renderKey alone, whose table text names
    // the folder beside the program.
    const bool beside = savesBesideProgram(files::directoryOf(files::programPath()));
    for (const ActionHelp& help : actionHelp)
        gui::setControlTooltip(help.key, say(help.key == renderKey && !beside ? toPictures : help.does) + u" (" +
                                             say(help.shortcut) + u")");
}

} // namespace app
