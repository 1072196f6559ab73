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

KeyPlace glyphKeyPlace(int glyphId);
KeyPlace wordKeyPlace(int glyphId);

// The character a glyph or word key inserts; nothing for every other control id.
std::optional<char32_t> codePointOfKey(int controlId);

} // namespace app
