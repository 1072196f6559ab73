#pragma once

#include "text/utf16.h"

#include <cstdint>
#include <string>
#include <vector>

// The one line of sitelen pona being written: glyphs as UTF-16 surrogate pairs and spaces.
// A character is any high surrogate together with the unit after it, or any other single
// unit; positions count from 1. The rule deliberately never looks at the second unit, so
// that every caller agrees on where characters start even in malformed text.
namespace text {

using GlyphText = std::u16string;

constexpr char16_t glyphHighUnit = 0xDB86;

// Where one line of the text ends and the next begins. A text without it is one line,
// and is set, copied and spoken as before there were lines.
constexpr char16_t lineBreak = u'\n';
// The text's lines, without their breaks: one more than it has breaks.
std::vector<GlyphText> splitLines(const GlyphText& text);

// The glyph whose low surrogate is the low 16 bits of `low`.
GlyphText glyphChar(std::int64_t low);
// The character in UTF-16: one unit, or a surrogate pair beyond U+FFFF.
GlyphText fromCodePoint(char32_t codePoint);
// The code point that begins the character at the offset, `length` units long as
// forEachChar gives it, read as utf16.h reads: a surrogate pair's, or a lone surrogate's
// own. A high surrogate before any other unit is a character of two units and two code
// points (codePoints gives both).
char32_t codePointAt(const GlyphText& line, std::size_t offset, std::size_t length);

void appendText(GlyphText& line, const GlyphText& s);

std::int64_t charCount(const GlyphText& text);

// Character n (from 1), or the empty string when there is none.
GlyphText charAt(const GlyphText& text, std::int64_t n);

GlyphText dropLastChar(const GlyphText& text);

// Calls visit(position, offset, length) for every character, in one pass: the linear way
// to do what calling charAt for 1..charCount does.
template <typename Visit> void forEachChar(const GlyphText& text, Visit&& visit)
{
    std::int64_t k = 0;
    std::size_t p = 0;
    while (p < text.size()) {
        ++k;
        const std::size_t length = isHighSurrogate(text[p]) && p + 1 < text.size() ? 2 : 1;
        visit(k, p, length);
        p += isHighSurrogate(text[p]) ? 2 : 1;
    }
}

} // namespace text
