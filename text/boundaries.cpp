/*
 * Cuts UTF-16 text into adjoining pieces (characters, words, sentences or lines) and finds the one
 * at, before or after an offset. pieceOf walks from the start of the text, since where a piece
 * begins depends on those before it, and takes each end from pieceEnd. Nothing is kept between
 * calls.
 */
#include "text/boundaries.h"

#include "text/utf16.h"

#include <algorithm>

namespace text {

namespace {

bool isSpace(char16_t unit) { return unit == u' ' || unit == u'\t' || unit == u'\n' || unit == 0x00A0; }
bool endsSentence(char16_t unit) { return unit == u'.' || unit == u'!' || unit == u'?' || unit == u':'; }

// Where the piece that begins at `from` ends: always after `from`, so that walking the
// pieces ends.
std::size_t pieceEnd(std::u16string_view text, Boundary boundary, std::size_t from)
{
    const std::size_t n = text.size();
    std::size_t at = from;
    switch (boundary) {
    // The walk in pieceOf moves on only if this length is at least 1.
    case Boundary::character: return from + decodeAt(text, from).length;
    case Boundary::word:
        while (at < n && !isSpace(text[at]))
            ++at;
        // Blanks belong to the word before them: "ab  cd" gives [0, 4) and [4, 6). Blanks that
        // open the text are a piece of their own.
        while (at < n && isSpace(text[at]))
            ++at;
        return std::max(at, from + 1);
    case Boundary::sentence:
        while (at < n) {
            // Two blanks in a row, such as an empty line, also end a sentence; a single line break
            // does not.
            if (endsSentence(text[at]) || (isSpace(text[at]) && at + 1 < n && isSpace(text[at + 1]))) {
                // The whole run goes with the sentence: "Ja?! Nein" gives [0, 5) and [5, 9).
                while (at < n && (endsSentence(text[at]) || isSpace(text[at])))
                    ++at;
                return std::max(at, from + 1);
            }
            ++at;
        }
        return n;
    case Boundary::line: {
        const std::size_t lineBreak = text.find(u'\n', from);
        return lineBreak == std::u16string_view::npos ? n : lineBreak + 1;
    }
    }
    return n;
}

} // namespace

Piece pieceOf(std::u16string_view text, Boundary boundary, Side side, std::size_t offset)
{
    const std::size_t n = text.size();
    if (n == 0 || offset > n)
        return {};
    // At the end, the last piece is the one there (a character has none).
    if (offset == n && boundary != Boundary::character)
        offset = n - 1;
    Piece before, at;
    std::size_t begin = 0;
    while (begin < n) {
        const std::size_t end = pieceEnd(text, boundary, begin);
        const Piece piece{begin, end, true};
        if (at.found)
            return side == Side::after ? piece : at;
        // Pieces adjoin, so the first to end past the offset holds it.
        if (offset < end) {
            at = piece;
            if (side == Side::before)
                return before;
            if (side == Side::at)
                return at;
        }
        before = piece;
        begin = end;
    }
    // Nothing follows the last piece, so Side::after finds none there.
    return side == Side::at ? at : Piece{};
}

} // namespace text
