#pragma once

#include "typeset/colours.h"
#include "typeset/typeset.h"

#include <string>

// The layout as an SVG picture: the glyphs as vector paths from the font's outlines,
// standing exactly where the PNG's pixels put them, on the paper (or on nothing).
namespace typeset {

// Each distinct glyph's outline is given once and used at each of its places. The
// picture is as many pixels as the PNG; size is the setting's em the layout was made at.
// The outlines are the font's, which the layout was measured in.
std::string svgPicture(const PageLayout& layout, double size, const Colours& colours, const typeset::GlyphFont& font);

} // namespace typeset
