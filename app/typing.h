#pragma once

#include "app/intent.h"
#include "app/state.h"
#include "gui/gui.h"
#include "words/textinput.h"

#include <string>
#include <string_view>
#include <vector>

// Writing with the physical keyboard, an input method or paste: what a key press asks
// for, as intents the shell carries out. A word typed in Latin letters waits at the end
// of the display until Space or Enter puts its character in the line, as a click on its
// key would; the keys it can still become are marked meanwhile.
namespace app {

// What a key pressed in the window asks for: letters, Space, Enter, ".", Backspace,
// Delete, Escape, Tab, the arrows, Home, End, F1, the shortcuts of the action keys, paste,
// select all, undo and redo. What some keys mean depends on the
// pending word before them, as it stands when the shell comes to each intent.
std::vector<Intent> intentsOfKey(const gui::KeyPress& key, const PendingWord& pending);

// The pending word's character, the word then emptied; an empty text when there is no
// word. Nothing, the word kept, when no key has it.
std::optional<text::GlyphText> commitWord(PendingWord& word);

// The words of the keys whose word begins with the letters, each once, in key order.
std::vector<std::string> wordsBeginningWith(std::string_view letters);
// The beginning all the words share (in small letters); empty for none.
std::string commonBeginning(const std::vector<std::string>& words);
// The word after `current` among the words the stem fits, the first after the last or
// when `current` is none of them; empty when the stem fits none.
std::string nextWordOf(std::string_view stem, std::string_view current);
// The status line's notice while Tab steps through the words: each, the current one in [ ].
std::u16string completionsNotice(const std::vector<std::string>& words, std::string_view current);

// Text from outside read line by line, its breaks (CR, LF or CR LF, as other programs end
// lines) kept as the line's own, but for the one that ends the last line; each line's
// words as readTokiPona reads them.
ReadText readLines(std::u16string_view text, UnknownWords unknown);

// The status line's notice for what text from outside left out; the pieces as read.
std::u16string leftOutNotice(const std::vector<std::string>& leftOut);

// A word no key has that begins with a capital is a name, meant as it is: shown in a
// colour of its own and named on no status line. This is its first letter's test.
constexpr bool isName(char32_t firstLetter) { return firstLetter >= U'A' && firstLetter <= U'Z'; }
// The words among these that no name is: what the status line names as unknown.
std::vector<std::string> withoutNames(const std::vector<std::string>& words);

// The status line's notice for words taken as their Latin letters, as typed.
std::u16string unknownWordsNotice(const std::vector<std::string>& words);
// The status line's notice after a copy of so many characters.
std::u16string copiedNotice(std::int64_t characters);

// Tooltips (word and code point; what an action key does and its shortcut) and the glyph
// keys' accessible names.
void describeKeys();

} // namespace app
