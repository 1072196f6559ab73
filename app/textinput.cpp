#include "app/textinput.h"

#include "app/keytable.h"
#include "text/units.h"

#include <cctype>
#include <utility>

namespace app {

namespace {

// The parameter is unsigned because std::isalpha is undefined for negative values. In the C locale
// bytes from 0x80 up are no letters, so a character beyond ASCII ends a word.
bool isWordLetter(unsigned char c) { return std::isalpha(c) != 0; }

std::string lowerCase(std::string_view word)
{
    std::string lower(word);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// Every caption, and the full word a caption cuts short, matched without regard to
// case: one rule for every word.
std::optional<char32_t> codePointOfWord(std::string_view word)
{
    const std::string lower = lowerCase(word);
    // The first match in table order wins. The test for an empty fullWord keeps an empty word from
    // matching a key merely because nothing is cut short there.
    for (const GlyphKey& key : glyphKeys)
        if (lowerCase(key.caption) == lower || (!key.fullWord.empty() && lowerCase(key.fullWord) == lower))
            return key.codePoint;
    return std::nullopt;
}

// Decodes one UTF-8 sequence at `at`; 0 length when it is malformed.
std::pair<char32_t, std::size_t> decodeUtf8(std::string_view s, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || at + length > s.size())
        return {0, 0};
    char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return {0, 0};
        cp = (cp << 6) | (byte(at + i) & 0x3F);
    }
    return {cp, length};
}

// The characters of the glyph font beyond printable ASCII: those the keys insert, and
// the ones no key does (the pieces of long pi and long glyphs, the joiners, the arrows,
// the selectors of alternates, the full-width space).
bool isFontCharacter(char32_t cp)
{
    constexpr std::pair<char32_t, char32_t> ranges[] = {
        {0x200C, 0x200D}, {0x2190, 0x2193}, {0x2196, 0x2199}, {0x3000, 0x3000},   {0xFE00, 0xFE08},
        {0xF1900, 0xF1988}, {0xF1990, 0xF19A6}, {0xF19AE, 0xF19AE}, {0xF19C0, 0xF19C0}};
    for (const auto& [first, last] : ranges)
        if (cp >= first && cp <= last)
            return true;
    for (const GlyphKey& key : glyphKeys)
        if (cp == key.codePoint)
            return true;
    return false;
}

} // namespace

std::variant<text::GlyphText, UnknownWord> parseTokiPona(std::string_view s)
{
    text::GlyphText line;
    std::size_t at = 0;
    while (at < s.size()) {
        const char c = s[at];
        if (c == ' ' || c == '\t' || c == '\n') {
            std::size_t end = at;
            while (end < s.size() && (s[end] == ' ' || s[end] == '\t' || s[end] == '\n'))
                ++end;
            if (end - at >= 2)
                line += u"  ";
            at = end;
        } else if (c == '.') {
            line += u"  ";
            ++at;
        } else if (c == '[' || c == ']') {
            line += text::fromCodePoint(c == '[' ? text::cartoucheStart : text::cartoucheEnd);
            ++at;
        } else if (isWordLetter(static_cast<unsigned char>(c))) {
            std::size_t end = at;
            while (end < s.size() && isWordLetter(static_cast<unsigned char>(s[end])))
                ++end;
            // A caption cut short with "..." is a word too.
            if (s.substr(end, 3) == "..." && codePointOfWord(std::string(s.substr(at, end - at)) + "..."))
                end += 3;
            const std::string_view word = s.substr(at, end - at);
            const auto codePoint = codePointOfWord(word);
            if (!codePoint)
                return UnknownWord{std::string(word)};
            line += text::fromCodePoint(*codePoint);
            at = end;
        } else {
            const auto [cp, length] = decodeUtf8(s, at);
            if (length == 0 || !isFontCharacter(cp)) {
                const std::size_t shown = length == 0 ? 1 : length;
                return UnknownWord{std::string(s.substr(at, shown))};
            }
            line += text::fromCodePoint(cp);
            at += length;
        }
    }
    return line;
}

std::optional<std::size_t> firstInvalidUtf8(std::string_view s)
{
    std::size_t at = 0;
    while (at < s.size()) {
        const auto [cp, length] = decodeUtf8(s, at);
        const bool overlong = (length == 2 && cp < 0x80) || (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
        if (length == 0 || overlong || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
            return at;
        at += length;
    }
    return std::nullopt;
}

} // namespace app
