#pragma once

#include <cstddef>
#include <string_view>

// The pieces of a text a screen reader asks for: the character, word, sentence or line
// before, at or after an offset, in code units. Every answer comes in one pass over the
// text, whatever it holds: spaces alone, no word at all, an offset past either end.
namespace text {

enum class Boundary { character, word, sentence, line };
enum class Side { before, at, after };

struct Piece {
    std::size_t begin = 0, end = 0; // [begin, end); empty when there is none
    bool found = false;
};

// A word is a run of characters other than spaces, with the spaces after it (spaces before
// the first word stand alone); a sentence ends after ".", "!", "?" or ":" and the spaces
// after them, or after a run of two or more spaces; a line runs to a line break (U+000A,
// its last unit) or the text's end. The piece at
// the text's end is its last one.
Piece pieceOf(std::u16string_view text, Boundary boundary, Side side, std::size_t offset);

} // namespace text
