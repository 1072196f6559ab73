/*
 * Builds, splits and walks UTF-16 strings. Counting and picking characters step by the high unit
 * alone, two units whatever follows it, while reading a code point goes through decodeAt, which
 * checks the second unit too.
 */
#include "text/glyphtext.h"

namespace text {

GlyphText glyphChar(std::int64_t low) { return GlyphText{glyphHighUnit, static_cast<char16_t>(low & 0xFFFF)}; }

GlyphText fromCodePoint(char32_t codePoint)
{
    if (codePoint < 0x10000)
        return GlyphText(1, static_cast<char16_t>(codePoint));
    // U+F1990 leaves 0xE1990, whose upper bits 0x386 give 0xDB86 and lower ten 0x190 give 0xDD90.
    const char32_t offset = codePoint - 0x10000;
    return GlyphText{static_cast<char16_t>(0xD800 + (offset >> 10)), static_cast<char16_t>(0xDC00 + (offset & 0x3FF))};
}

char32_t codePointAt(const GlyphText& line, std::size_t offset, std::size_t length)
{
    // The offset must lie inside the line and the length be at least 1, since decodeAt reads the
    // first unit unchecked.
    return decodeAt(std::u16string_view(line).substr(offset, length), 0).value;
}

std::vector<GlyphText> splitLines(const GlyphText& text)
{
    std::vector<GlyphText> lines;
    std::size_t at = 0;
    for (std::size_t end; (end = text.find(lineBreak, at)) != GlyphText::npos; at = end + 1)
        lines.push_back(text.substr(at, end - at));
    // Pushed even when empty, so "a\n" gives "a" and "", and an empty text one empty line.
    lines.push_back(text.substr(at));
    return lines;
}

void appendText(GlyphText& line, const GlyphText& s) { line += s; }

std::int64_t charCount(const GlyphText& text)
{
    std::int64_t k = 0;
    std::size_t p = 0;
    while (p < text.size()) {
        ++k;
        // A high surrogate at the very end counts once and takes p past the size, which still ends
        // the loop.
        p += isHighSurrogate(text[p]) ? 2 : 1;
    }
    return k;
}

GlyphText charAt(const GlyphText& text, std::int64_t n)
{
    std::int64_t k = 0;
    std::size_t p = 0;
    while (p < text.size()) {
        ++k;
        if (isHighSurrogate(text[p])) {
            if (k == n)
                return text.substr(p, p + 1 < text.size() ? 2 : 1);
            p += 2;
        } else {
            if (k == n)
                return text.substr(p, 1);
            p += 1;
        }
    }
    return {};
}

GlyphText dropLastChar(const GlyphText& text)
{
    const std::size_t m = text.size();
    // This also keeps m - 2 below from wrapping round.
    if (m < 2)
        return {};
    return text.substr(0, isHighSurrogate(text[m - 2]) ? m - 2 : m - 1);
}

} // namespace text
