#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The one reading of UTF-16 as code points, for every layer that needs them. A high
// surrogate followed by a low one is one code point, two units long. Any other surrogate
// (a high one before anything but a low one or at the end, a low one without a high one
// before it) stands for itself: a code point of its unit's value, one unit long, and the
// unit after it is read afresh, so that nothing after a lone surrogate is lost. Where code
// points leave as UTF-8, which can carry no surrogate, a lone one becomes U+FFFD.
namespace text {

constexpr bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
constexpr bool isSurrogate(char32_t codePoint) { return codePoint >= 0xD800 && codePoint <= 0xDFFF; }

struct CodePoint {
    char32_t value;
    std::size_t length; // in units: 2 for a pair, else 1
};

// The code point that begins at the offset, which must lie inside the text.
constexpr CodePoint decodeAt(std::u16string_view text, std::size_t offset)
{
    const char16_t unit = text[offset];
    if (isHighSurrogate(unit) && offset + 1 < text.size() && isLowSurrogate(text[offset + 1]))
        return {0x10000 + ((char32_t{unit} - 0xD800) << 10) + (char32_t{text[offset + 1]} - 0xDC00), 2};
    return {unit, 1};
}

// Calls visit(codePoint, offset, length) for every code point, in order.
template <typename Visit> void forEachCodePoint(std::u16string_view text, Visit&& visit)
{
    for (std::size_t offset = 0; offset < text.size();) {
        const CodePoint c = decodeAt(text, offset);
        visit(c.value, offset, c.length);
        offset += c.length;
    }
}

std::u32string codePoints(std::u16string_view text);

} // namespace text
