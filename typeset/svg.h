#pragma once

#include "text/glyphtext.h"
#include "typeset/colours.h"
#include "typeset/typeset.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// The layout as an SVG picture: the glyphs as vector paths from the font's outlines,
// standing exactly where the PNG's pixels put them, on the paper (or on nothing).
namespace typeset {

// A step of an outline, in pixels from the unit's drawing point (y downwards).
struct OutlineStep {
    enum Kind { move, line, cubic } kind;
    double x[3], y[3]; // move and line use the first point; cubic its two controls, then its end
};

// A unit's outline as the font draws it at the layout's em; nothing when it can't be had.
using UnitOutline = std::function<std::optional<std::vector<OutlineStep>>(const text::GlyphText& unit)>;

// Each distinct glyph's outline is given once and used at each of its places. The
// picture is as many pixels as the PNG. Empty when an outline could not be had.
std::string svgPicture(const PageLayout& layout, const Colours& colours, const UnitOutline& outline);

} // namespace typeset
