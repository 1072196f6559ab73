#pragma once

#include "app/ids.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

// The on-screen keyboard as data: every key's control id, what it inserts, where it stands.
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

struct GlyphKey {
    char32_t codePoint; // the character the key inserts
    std::string_view caption; // the word key's caption
    std::string_view word; // the glyph's word in the font
    std::string_view fullWord; // the whole word where the caption is cut; else empty
};

struct ActionKey {
    int id;
    std::u16string_view caption;
    KeyPlace place;
};

// Indexed by glyph key id; word key 190 + i inserts the same character as glyph key i.
// Generated at build time from app/keys.tsv (by app/keys.py).
extern const std::array<GlyphKey, glyphKeyCount> glyphKeys;

// In creation order.
extern const std::array<ActionKey, actionKeyCount> actionKeys;

KeyPlace glyphKeyPlace(int glyphId);
KeyPlace wordKeyPlace(int glyphId);

// The character a glyph or word key inserts; nothing for every other control id.
std::optional<char32_t> codePointOfKey(int controlId);

} // namespace app
