/*
 * Turns typed UTF-8 into the glyph line and converts between the encodings. A single scanner,
 * read, serves both ways of reading: it picks a branch by the current byte, looks words up in the
 * key table, decodes whatever is left as one UTF-8 sequence, and appends UTF-16 to the line. The
 * strict reading stops at the first piece it can't take and returns that piece; the lenient one
 * collects such pieces and goes on. decodeUtf8 checks only the shape of a sequence, and
 * firstInvalidUtf8 adds the range checks on top.
 */
#include "words/textinput.h"

#include "words/keytable.h"
#include "text/units.h"
#include "text/utf16.h"

#include <cctype>
#include <utility>

namespace app {

namespace {

// Takes an unsigned char because isalpha is undefined for negative values, which bytes from 0x80
// up are where char is signed.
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
    // Other spellings writers commonly use for a key's word, as the font reads them too.
    constexpr std::pair<std::string_view, std::string_view> otherSpellings[] = {{"ali", "ale"}};
    // Another spelling is swapped for its key's word before the search, so "Ali" becomes "ali",
    // then "ale", and finds that key.
    std::string lower = lowerCase(word);
    for (const auto& [spelling, keyWord] : otherSpellings)
        if (lower == spelling)
            lower = keyWord;
    // The first match in table order wins. The test for an empty fullWord keeps an empty word from
    // matching each key whose caption is not cut short.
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
    // The lead byte's high bits tell the length. A continuation byte (binary 10xxxxxx) fits none
    // of the patterns and gives 0, as does a lead byte whose sequence would run past the end.
    std::size_t length = lead < 0x80           ? 1
                         : (lead >> 5) == 0x6  ? 2
                         : (lead >> 4) == 0xE  ? 3
                         : (lead >> 3) == 0x1E ? 4
                                               : 0;
    if (length == 0 || at + length > s.size())
        return {0, 0};
    // The mask leaves the lead's payload: 0x1F for two bytes, 0x0F for three, 0x07 for four. E2 80
    // 8D starts as 2, becomes 0x80, then 0x200D.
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
// the selectors of alternates, the full-width space, the syllable marks).
bool isFontCharacter(char32_t cp)
{
    // Both ends of a range belong to it.
    constexpr std::pair<char32_t, char32_t> ranges[] = {
        {0x200C, 0x200D},   {0x2190, 0x2193},   {0x2196, 0x2199},   {0x3000, 0x3000},   {0xFE00, 0xFE08},
        {0xF1900, 0xF1988}, {0xF1990, 0xF19A6}, {0xF19AE, 0xF19AE}, {0xF19C0, 0xF19C0}, {0x10FF00, 0x10FF01}};
    for (const auto& [first, last] : ranges)
        if (cp >= first && cp <= last)
            return true;
    for (const GlyphKey& key : glyphKeys)
        if (cp == key.codePoint)
            return true;
    return false;
}

bool isLeftOutPunctuation(char c) { return c == ',' || c == '!' || c == '?' || c == ':'; }

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Reads the text piece by piece; stops at the first piece left out when `strict`.
ReadText read(std::string_view s, bool strict, UnknownWords unknown)
{
    ReadText result;
    std::size_t at = 0;
    while (at < s.size() && !(strict && !result.leftOut.empty())) {
        const char c = s[at];
        if (isSpace(c)) {
            std::size_t end = at;
            while (end < s.size() && isSpace(s[end]))
                ++end;
            // A single space only separates words and adds nothing to the line. Tabs and line ends
            // count towards the run.
            if (end - at >= 2)
                result.line += u"  ";
            at = end;
        } else if (c == '.') {
            result.line += u"  ";
            ++at;
        } else if (isLeftOutPunctuation(c)) {
            // Left out, not refused: the window names it, the command line goes on.
            if (!strict)
                result.leftOut.emplace_back(1, c);
            ++at;
        } else if (c == '[' || c == ']') {
            result.line += text::fromCodePoint(c == '[' ? text::cartoucheStart : text::cartoucheEnd);
            ++at;
        } else if (isWordLetter(static_cast<unsigned char>(c))) {
            std::size_t end = at;
            while (end < s.size() && isWordLetter(static_cast<unsigned char>(s[end])))
                ++end;
            // A caption cut short with "..." is a word too.
            if (s.substr(end, 3) == "..." && codePointOfWord(std::string(s.substr(at, end - at)) + "..."))
                end += 3;
            const std::string_view word = s.substr(at, end - at);
            // The key table is asked first, so a known word becomes its glyph even when unknown
            // words are taken as Latin letters.
            if (const auto glyph = parseWord(word)) {
                result.line += *glyph;
            } else if (unknown == UnknownWords::latin) {
                // The line's last code unit decides whether a space is needed, because the single
                // space typed between two words has already been dropped. After a glyph or a space
                // none is added.
                result.line += latinWord(word, result.line.empty() ? 0 : result.line.back());
                result.latin.emplace_back(word);
            } else {
                result.leftOut.emplace_back(word);
            }
            at = end;
        } else {
            const auto [cp, length] = decodeUtf8(s, at);
            // A malformed sequence costs one byte, so the scan always moves on and can pick up
            // again at the next valid lead byte.
            const std::size_t taken = length == 0 ? 1 : length;
            if (length == 0 || !isFontCharacter(cp))
                result.leftOut.emplace_back(s.substr(at, taken));
            else
                result.line += text::fromCodePoint(cp);
            at += taken;
        }
    }
    return result;
}

} // namespace

std::optional<text::GlyphText> parseWord(std::string_view word)
{
    if (const auto codePoint = codePointOfWord(word))
        return text::fromCodePoint(*codePoint);
    return std::nullopt;
}

text::GlyphText latinWord(std::string_view letters, char16_t before)
{
    // Each char is widened to one UTF-16 unit as it stands, which suits ASCII letters but decodes
    // no UTF-8.
    text::GlyphText units(letters.begin(), letters.end());
    return text::isLatinLetter(before) ? u" " + units : units;
}

std::variant<text::GlyphText, UnknownWord> parseTokiPona(std::string_view s, UnknownWords unknown)
{
    // With unknown words taken as Latin letters they don't reach leftOut, so only characters can
    // still cause a refusal.
    ReadText result = read(s, true, unknown);
    if (!result.leftOut.empty())
        return UnknownWord{result.leftOut.front()};
    return std::move(result.line);
}

ReadText readTokiPona(std::string_view s, UnknownWords unknown) { return read(s, false, unknown); }

std::string_view fullWord(int glyphId)
{
    // The id is not checked: it must be from 0 to glyphKeyCount - 1. The result is a view of the
    // table's text, not a copy.
    const GlyphKey& key = glyphKeys[glyphId];
    return key.fullWord.empty() ? key.caption : key.fullWord;
}

std::vector<int> keysBeginningWith(std::string_view prefix)
{
    std::vector<int> keys;
    // Every word starts with the empty string, so without this an empty prefix would return all
    // the keys.
    if (prefix.empty())
        return keys;
    const std::string lower = lowerCase(prefix);
    // Ids come out in ascending order, and a key whose caption and full word both match is listed
    // once.
    for (int i = 0; i < glyphKeyCount; ++i)
        if (lowerCase(glyphKeys[i].caption).starts_with(lower) || lowerCase(fullWord(i)).starts_with(lower))
            keys.push_back(i);
    return keys;
}

std::u32string codePoints(std::string_view utf8)
{
    std::u32string points;
    std::size_t at = 0;
    while (at < utf8.size()) {
        const auto [cp, length] = decodeUtf8(utf8, at);
        // A sequence cut off at the end gives one U+FFFD for each byte left: E2 80 alone gives
        // two.
        points += length == 0 ? U'\uFFFD' : cp;
        at += length == 0 ? 1 : length;
    }
    return points;
}

std::string toUtf8(std::u16string_view text)
{
    std::string out;
    text::forEachCodePoint(text, [&out](char32_t cp, std::size_t, std::size_t) {
        // Replaced before the length is chosen; otherwise a lone surrogate would be written as
        // three bytes that are not valid UTF-8. U+FFFD comes out as EF BF BD.
        if (text::isSurrogate(cp))
            cp = 0xFFFD;
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            // Three bits go into the lead and six into each byte after it: U+F1900 becomes F3 B1
            // A4 80.
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    });
    return out;
}

std::optional<std::size_t> firstInvalidUtf8(std::string_view s)
{
    std::size_t at = 0;
    while (at < s.size()) {
        const auto [cp, length] = decodeUtf8(s, at);
        // A longer form than the value needs: C1 81 decodes to 0x41, which fits in one byte, so it
        // is rejected.
        const bool overlong =
            (length == 2 && cp < 0x80) || (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
        if (length == 0 || overlong || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
            return at;
        at += length;
    }
    return std::nullopt;
}

} // namespace app
