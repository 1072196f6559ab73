#pragma once

#include "text/glyphtext.h"

#include <cstddef>
#include <vector>

// The stretches of a line that are typeset as one: the font's layout shapes them together
// (a frame closing round a name, a stroke running under several glyphs, two glyphs joined
// in one cell), so they are drawn as one string and spaced as one character.
namespace text {

constexpr char32_t cartoucheStart = 0xF1990;
constexpr char32_t cartoucheEnd = 0xF1991;
constexpr char32_t longPiStart = 0xF1993;
constexpr char32_t longPiExtension = 0xF1994;
constexpr char32_t stackingJoiner = 0xF1995;
constexpr char32_t scalingJoiner = 0xF1996;
constexpr char32_t longGlyphStart = 0xF1997;
constexpr char32_t longGlyphEnd = 0xF1998;
constexpr char32_t longGlyphExtension = 0xF1999;
constexpr char32_t reverseLongGlyphStart = 0xF199A;
constexpr char32_t reverseLongGlyphEnd = 0xF199B;
constexpr char32_t zeroWidthNonJoiner = 0x200C;
constexpr char32_t zeroWidthJoiner = 0x200D;
// Syllable marks, combining, under and over a glyph of a name (Private Use, plane 16).
constexpr char32_t syllableMarkUnder = 0x10FF00;
constexpr char32_t syllableMarkOver = 0x10FF01;

// The most characters set as one unit (a name in Latin letters, a cartouche, glyphs
// joined): a unit is drawn and its pixels held whole, so its time and memory grow with
// it (a name of 100,000 letters is about 130 MB of pixels at the window's size). A
// longer one is refused, with this bound in the message.
constexpr std::int64_t longestUnit = 100'000;

// A run of whole characters, in code units of the line.
struct Unit {
    std::size_t offset;
    std::size_t length;
    bool operator==(const Unit&) const = default;
};

// The line's units, in order. A unit is one character, as the line's rule has it, except:
// - a character with the selectors (U+FE00..U+FE08), long-glyph extensions and syllable
//   marks after it, and ni with the arrows that point it;
// - a cartouche: its start, everything up to the first end, that end; a start that meets
//   another start or the line's end first, and an end with no start, are characters;
// - a long glyph or reverse long glyph, from its start to its end, in the same way; with
//   the glyph before it when that glyph runs its own stroke on under (over) the glyphs
//   and a glyph with its extension follows the start, as the font then shapes them;
// - consecutive glyphs that carry a long-glyph extension, with pi or the start of long pi
//   before them;
// - glyphs joined by U+F1995, U+F1996 or U+200D;
// - a word in Latin letters (a run of A to Z and a to z): the font shapes it as one.
// The invisible characters that stand alone (U+200C, and a joiner or selector with
// nothing to act on) belong to no unit: they take no room.
std::vector<Unit> typesetUnits(const GlyphText& line);

// The steps a cursor takes through the line, in order, covering every unit of it: a
// character with what acts on it from behind (selectors, long-glyph extensions, ni's
// arrows), and glyphs joined into one cell as a whole. A cursor stands only between
// steps; it may enter a cartouche, a long glyph or a Latin word, not a joined pair.
std::vector<Unit> cursorSteps(const GlyphText& line);

bool isLatinLetter(char16_t unit);

// Whether the font runs the glyph's own stroke on from it when the start of a long glyph
// (or of a reverse one) follows it: lon, powe, tawa and kama under, la over; the forms are
// WORD.long and WORD.revlong in font/extras.strokes.
bool runsItsOwnStroke(char32_t glyph, char32_t start);

} // namespace text
