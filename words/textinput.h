#pragma once

#include "text/glyphtext.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// Toki Pona typed as text, turned into the line the keys would have built: words in Latin
// letters as on the word keys (and the full "kijetesantakalu"), sitelen pona characters
// as they are, and the glyph font's other characters (joiners, long-glyph pieces,
// selectors, ...) too. "[" and "]" are a cartouche's start and end. Words join without
// spaces, as the keys join them; a "." or a run of two or more spaces gives the two
// spaces of the space key. The command line, the keys typed in the window, the input
// method and paste all read text through these rules.
//
// A word that no key has is refused, or, read the window's way, taken as its Latin
// letters (a name, a typo to mend later): the font draws them, set as one unit. Two such
// words in a row keep one space between them, so that they stay two.
namespace app {

struct UnknownWord {
    std::string word;
};

// The character of one word: a word key's caption or the full word it cuts short
// ("kijetesantakalu"), capitals allowed.
std::optional<text::GlyphText> parseWord(std::string_view word);

enum class UnknownWords { refused, latin };

// The punctuation of Latin writing that no key has (, ! ? :) separates words and is left
// out, by both readings below: readTokiPona names it in `leftOut`, parseTokiPona takes
// it for no fault.

// The whole text, or the first word or character that is neither.
std::variant<text::GlyphText, UnknownWord> parseTokiPona(std::string_view utf8,
                                                         UnknownWords unknown = UnknownWords::refused);

// The whole text, everything it can read of it: what is neither a word nor a key's
// character is left out, and named in `leftOut` in the order met; words taken as Latin
// letters are named in `latin`.
struct ReadText {
    text::GlyphText line;
    std::vector<std::string> leftOut;
    std::vector<std::string> latin;
};
ReadText readTokiPona(std::string_view utf8, UnknownWords unknown = UnknownWords::refused);

// A word in Latin letters as it goes into the line after `before`, the unit before it
// (0 for none): a space first when that is a Latin letter too.
text::GlyphText latinWord(std::string_view letters, char16_t before);

// The glyph keys (by id) whose word, as typed, begins with `prefix`; none for an empty one.
std::vector<int> keysBeginningWith(std::string_view prefix);
// The word as it is typed in full: the caption, or the full word where it is cut short.
std::string_view fullWord(int glyphId);

std::string toUtf8(std::u16string_view text);
// The code points of UTF-8 text; a malformed byte gives U+FFFD.
std::u32string codePoints(std::string_view utf8);

// The offset of the first byte that is not part of well-formed UTF-8 (no overlong forms,
// surrogates or code points past U+10FFFF); nothing when all of it is.
std::optional<std::size_t> firstInvalidUtf8(std::string_view bytes);

} // namespace app
