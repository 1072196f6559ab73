#pragma once

#include "text/glyphtext.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>

// Toki Pona typed as text, turned into the line the keys would have built: words in Latin
// letters as on the word keys (and the full "kijetesantakalu"), sitelen pona characters
// as they are, and the glyph font's other characters (joiners, long-glyph pieces,
// selectors, ...) too. "[" and "]" are a cartouche's start and end. Words join without
// spaces, as the keys join them; a "." or a run of two or more spaces gives the two
// spaces of the space key.
namespace app {

struct UnknownWord {
    std::string word;
};

std::variant<text::GlyphText, UnknownWord> parseTokiPona(std::string_view utf8);

// The offset of the first byte that is not part of well-formed UTF-8 (no overlong forms,
// surrogates or code points past U+10FFFF); nothing when all of it is.
std::optional<std::size_t> firstInvalidUtf8(std::string_view bytes);

} // namespace app
