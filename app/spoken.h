#pragma once

#include "gui/gui.h"
#include "text/glyphtext.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// What a screen reader says for the keys and the line: Toki Pona words in Latin letters,
// where the line itself holds private-use characters that no voice can say.
namespace app {

// A glyph as spoken: its word, or, for the keys whose captions are no words to say
// ("Acart", "dot", "n"), a name in the window's language.
std::u16string spokenGlyph(int glyphId);
// The accessible names of the two keys of a glyph, told apart by their kind, so that each
// word is read once for each kind of key: "toki, Glyphe" and "toki, Wort".
std::u16string glyphKeyName(int glyphId);
std::u16string wordKeyName(int glyphId);

// The line as words: a space between two glyphs, the line's own spaces as they are, a
// cartouche as "[ sona pona ]", "." and ":" after the word before them. Latin text in
// the line is read as it is and said to be Latin ("Sonja (lateinisch)"), any other
// character by its code point. `starts[k]` is the
// offset in `text` at which character k (from 0) begins; the last entry is the end.
struct SpokenLine {
    std::u16string text;
    std::vector<std::size_t> starts;
};
SpokenLine spokenLine(const text::GlyphText& line);

// The display's spoken text: the line, and at the cursor (a code unit offset in the line)
// the word being typed, said to be one ("ko, getippt") or, when no key has it, no word.
// The caret is after it, where the next character goes; the selection's other end is at
// the anchor's character.
using SpokenDisplay = gui::SpokenView;
SpokenDisplay spokenDisplay(const text::GlyphText& line, std::size_t cursor, std::size_t anchor,
                            std::string_view pendingLetters, bool pendingUnknown, std::u16string_view composing);

// "U+F196C".
std::u16string codePointName(char32_t codePoint);

// The glyph and word keys' accessible names, in the language of the run.
void nameKeys();

} // namespace app
