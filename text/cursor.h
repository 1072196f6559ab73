#pragma once

#include "text/glyphtext.h"
#include "text/units.h"

#include <cstddef>

// Where a cursor may stand in the line and how it moves: offsets in code units, at the
// start of a cursor step (text/units.h) or at the line's end.
namespace text {

// The stop at or before the offset.
std::size_t stopAtOrBefore(const GlyphText& line, std::size_t offset);
// The stop nearest a point between units: where a click between glyphs puts the cursor.
std::size_t nearestStop(const GlyphText& line, std::size_t offset);
std::size_t previousStop(const GlyphText& line, std::size_t offset);
std::size_t nextStop(const GlyphText& line, std::size_t offset);

// By words, a word being a run between spaces (sitelen pona writes no space between its
// glyphs, so that is a phrase or sentence, "." giving two spaces): the start of the run
// before the offset, past the spaces before it; the end of the run after it.
std::size_t previousWordStart(const GlyphText& line, std::size_t offset);
std::size_t nextWordEnd(const GlyphText& line, std::size_t offset);

// The typeset unit that the character at the offset belongs to (a glyph, a joined pair,
// a cartouche, a Latin word); the step there when it belongs to none, and an empty unit
// at the line's end.
Unit unitAt(const GlyphText& line, std::size_t offset);

} // namespace text
