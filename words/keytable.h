#pragma once

#include <array>
#include <string_view>

// The glyph keys as data: what each inserts and what it is called. Where the keys stand
// in the window is the window's own (app/keyplaces.h).
namespace app {

constexpr int glyphKeyCount = 150;

struct GlyphKey {
    char32_t codePoint; // the character the key inserts
    std::string_view caption; // the word key's caption
    std::string_view word; // the glyph's word in the font
    std::string_view fullWord; // the whole word where the caption is cut; else empty
};

// Indexed by glyph key id; word key 190 + i inserts the same character as glyph key i.
// Generated at build time from words/keys.tsv (by words/keys.py).
extern const std::array<GlyphKey, glyphKeyCount> glyphKeys;

} // namespace app
