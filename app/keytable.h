#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

// The on-screen keyboard as data: every key's gadget id, what it inserts, where it stands.
namespace app {

constexpr int glyphKeyCount = 150;
constexpr int firstWordKeyId = 190;
constexpr int wordKeyOffsetX = 700;
constexpr int keyWidth = 50;
constexpr int keyHeight = 24;
constexpr int topRowKeyHeight = 25; // glyph keys 0 to 4 only

enum class FontSlot { glyphsLarge = 3, glyphsSmall = 1, words = 2, typedWord = 4 };

enum ActionId : int {
    twoSpacesKey = 370,
    renderKey = 371,
    clearKey = 372,
    deleteKey = 373,
    copyTextKey = 374,
};

struct KeyPlace {
    int x;
    int y;
    int width;
    int height;
};

struct GlyphKey {
    char16_t unit;          // low surrogate of the character the key inserts
    std::string_view word;  // the word key's caption
};

struct ActionKey {
    int id;
    std::u16string_view caption;
    KeyPlace place;
};

// Indexed by glyph key id; word key 190 + i inserts the same unit as glyph key i.
extern const std::array<GlyphKey, glyphKeyCount> glyphKeys;

// In creation order.
extern const std::array<ActionKey, 5> actionKeys;

KeyPlace glyphKeyPlace(int glyphId);
KeyPlace wordKeyPlace(int glyphId);

// The unit a glyph or word key inserts; nothing for every other gadget id.
std::optional<char16_t> unitOfKey(int gadgetId);

} // namespace app
