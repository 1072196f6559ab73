#pragma once

#include "app/keyplaces.h"

#include <vector>

// The keyboard's focus on the keys, for writers without a mouse: F6 (or the options
// menu) gives the focus to a key, the arrows move it along the keyboard's rows and
// columns, Home and End to the first and last key of its block, Page Down and Page Up to
// the next and previous block, Enter or Space press it and Escape gives the focus back
// to typing. Space and Tab keep typing's meanings until then.
namespace app {

struct FocusKey {
    int id;
    KeyPlace place;
};

// The blocks the focus moves through, each in reading order: the two blocks of glyph
// keys and their lower rows, the same for the word keys, then the commands.
std::vector<std::vector<FocusKey>> focusBlocks();

enum class FocusMove { left, right, up, down, blockStart, blockEnd, nextBlock, previousBlock };

// Where the focus goes from key `from` (any id of focusBlocks); `from` when it can go no
// further that way. Left and right keep to the row, across blocks; up and down go to the
// next row above or below and the key there nearest in x.
int movedFocus(int from, FocusMove move);

// The key the focus starts on: the first glyph key.
constexpr int firstFocusKey = firstGlyphKeyId;

} // namespace app
