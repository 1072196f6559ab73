#pragma once

#include "app/ids.h"
#include "words/keytable.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

// The on-screen keyboard in the window: every key's control id, what it inserts, where it
// stands.
namespace app {

constexpr int wordKeyOffsetX = 700;
constexpr int keyWidth = 50;
constexpr int keyHeight = 24;
constexpr int topRowKeyHeight = 25; // glyph keys 0 to 4 only

struct KeyPlace {
    int x;
    int y;
    int width;
    int height;
};

struct ActionKey {
    int id;
    std::string_view caption; // German, said in the language of the run
    KeyPlace place;
};

// In creation order.
extern const std::array<ActionKey, actionKeyCount> actionKeys;

// The keyboard's shape, the one description of it: blocks of glyph keys in key order,
// each laid out in rows of so many keys from its top-left key's place, a row split into
// groups with a gap between them. The places, the focus's blocks and the order the keys
// are made and given their font in all follow from it; the word keys stand as the glyph
// keys do, wordKeyOffsetX to the right.
struct KeyBlock {
    int first, end; // glyph key ids
    int x, y; // the first key's place
    int columns; // keys in a row
    int groupColumns; // keys in a group of a row, with groupGap after it
    bool fontByRow; // given its font row by row as its keys are made, else as a whole
};
constexpr int groupGap = 20;
inline constexpr KeyBlock keyBlocks[] = {
    {0, 60, 10, 10, 5, 5, false}, // 12 rows of 5
    {60, 120, 330, 10, 5, 5, false}, // beside it
    {120, glyphKeyCount, 10, 400, 10, 5, true}, // three rows of ten below, in halves
};

KeyPlace glyphKeyPlace(int glyphId);
KeyPlace wordKeyPlace(int glyphId);

// The character a glyph or word key inserts; nothing for every other control id.
std::optional<char32_t> codePointOfKey(int controlId);

} // namespace app
