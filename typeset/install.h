#pragma once

#include "font/place.h"

#include <optional>
#include <string>

// The glyph font installed for this process: the font measuring, typesetting and SVG draw
// with.
namespace typeset {

// The font slots of gui/ the installation fills: the caller's to name.
struct FontSlots {
    int large; // at largePoints
    int small = -1; // at smallPoints; none when negative
};

// The installed glyph font: its slot at largePoints, which the platform may fill anew
// (so it is looked up at each use), and the file it was registered from.
struct GlyphFont {
    int slot = 0;
    std::string file;
    // Registered from the very bytes the program carries, whose glyphs font::glyphAlone
    // names: single characters may be drawn as their glyphs.
    bool carried = false;
};

// Writes the font file unless the embedded font's very bytes are there, registers it for
// this process (only once it holds those bytes) and fills the slots; on failure the
// slots stay empty. Nothing when the font was not registered.
std::optional<GlyphFont> installGlyphFont(FontSlots slots);
// The same with the file at the given path.
std::optional<GlyphFont> installGlyphFontAt(const std::string& path, FontSlots slots);

} // namespace typeset
