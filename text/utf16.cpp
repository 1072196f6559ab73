/*
 * Gathers what forEachCodePoint visits into one string, leaving out offsets and lengths.
 */
#include "text/utf16.h"

namespace text {

std::u32string codePoints(std::u16string_view text)
{
    std::u32string points;
    forEachCodePoint(text, [&](char32_t c, std::size_t, std::size_t) { points += c; });
    return points;
}

} // namespace text
