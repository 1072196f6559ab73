#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

// The glyph font the program carries: its bytes and where its file goes.
namespace font {

constexpr char16_t glyphFontFace[] = u"nasin-nanpa"; // the family name inside the font
constexpr char glyphFontFileName[] = "nasin-nanpa-ucsur.otf";
constexpr double largePoints = 25; // the display and the line picture
constexpr double smallPoints = 15; // the glyph keys

// The font's bytes, as the program carries them and registers them.
std::span<const std::uint8_t> glyphFontData();

// The glyph the character takes when it is shaped alone, where that is its own glyph at
// the drawing point (font/fontdata.h); nothing for the others, which need shaping.
std::optional<std::uint16_t> glyphAlone(char32_t character);

// Where the font file lives: in the user's own cache folder; empty when there is none.
std::string glyphFontPath();
// Where the font file belongs, for messages: glyphFontPath's answer whether or not its
// folder can be had.
std::string glyphFontPlace();

} // namespace font
