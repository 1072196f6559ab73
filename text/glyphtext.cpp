#include "text/glyphtext.h"

namespace text {

GlyphText glyphChar(std::int64_t low)
{
    return GlyphText{glyphHighUnit, static_cast<char16_t>(low & 0xFFFF)};
}

void appendText(GlyphText& line, const GlyphText& s) { line += s; }

std::int64_t charCount(const GlyphText& text)
{
    std::int64_t k = 0;
    std::size_t p = 0;
    while (p < text.size()) {
        ++k;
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
    if (m < 2)
        return {};
    return text.substr(0, isHighSurrogate(text[m - 2]) ? m - 2 : m - 1);
}

} // namespace text
