#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

// The glyph font the program carries: its file on disk, and the font made of it that
// measuring, typesetting and SVG draw with.
namespace font {

constexpr char16_t glyphFontFace[] = u"nasin-nanpa"; // the family name inside the font
constexpr char glyphFontFileName[] = "nasin-nanpa-ucsur.otf";
constexpr double largePoints = 25; // the display and the line picture
constexpr double smallPoints = 15; // the glyph keys

// The font's bytes, as the program carries them and registers them.
std::span<const std::uint8_t> glyphFontData();

// The font slots of gui/ the installation fills: the caller's to name.
struct FontSlots {
    int large;      // at largePoints
    int small = -1; // at smallPoints; none when negative
};

// The installed glyph font: its slot at largePoints, which the platform may fill anew
// (so it is looked up at each use), and the file it was registered from.
struct GlyphFont {
    int slot = 0;
    std::string file;
};

// Where the font file lives: in the user's own cache folder; empty when there is none.
std::string glyphFontPath();
// Where the font file belongs, for messages: glyphFontPath's answer whether or not its
// folder can be had.
std::string glyphFontPlace();

// Writes the font file unless the embedded font's very bytes are there, registers it for
// this process (only once it holds those bytes) and fills the slots; on failure the
// slots stay empty. Nothing when the font was not registered.
std::optional<GlyphFont> installGlyphFont(FontSlots slots);
// The same with the file at the given path.
std::optional<GlyphFont> installGlyphFontAt(const std::string& path, FontSlots slots);

} // namespace font
