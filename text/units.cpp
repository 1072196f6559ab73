/*
 * The line is first cut into clusters, each a base character with the marks attached behind it,
 * and runs of clusters then become spans. Cursor steps merge joined glyphs alone and cover the
 * whole line; typeset units also merge frames, strokes and Latin words, and leave out invisible
 * clusters. Both walks resume just after the last cluster taken, so spans come in order and never
 * overlap.
 */
#include "text/units.h"

#include <optional>

namespace text {

namespace {

constexpr char32_t pi = 0xF194D;
constexpr char32_t ni = 0xF1941;

bool isSelector(char32_t cp) { return cp >= 0xFE00 && cp <= 0xFE08; }
bool isArrow(char32_t cp) { return cp >= 0x2190 && cp <= 0x2199; }
bool isExtension(char32_t cp) { return cp == longPiExtension || cp == longGlyphExtension; }
bool isSyllableMark(char32_t cp) { return cp == syllableMarkUnder || cp == syllableMarkOver; }
bool isJoiner(char32_t cp) { return cp == stackingJoiner || cp == scalingJoiner || cp == zeroWidthJoiner; }
// The stacking and scaling joiners are not counted here, so one left alone still gets a typeset
// unit.
bool isInvisible(char32_t cp) { return cp == zeroWidthNonJoiner || cp == zeroWidthJoiner || isSelector(cp); }
// The ideographs: what the font frames, joins and extends.
bool isGlyph(char32_t cp) { return (cp >= 0xF1900 && cp <= 0xF198F) || (cp >= 0xF19A0 && cp <= 0xF19FF); }

std::optional<char32_t> closerOf(char32_t cp)
{
    switch (cp) {
    case cartoucheStart: return cartoucheEnd;
    case longGlyphStart: return longGlyphEnd;
    case reverseLongGlyphStart: return reverseLongGlyphEnd;
    default: return std::nullopt;
    }
}

// A character and what acts on it from behind: its base code point, whether it carries a
// long-glyph extension, and its span.
struct Cluster {
    char32_t base;
    bool extended;
    std::size_t offset, end;
};

std::vector<Cluster> clusters(const GlyphText& line)
{
    std::vector<Cluster> out;
    forEachChar(line, [&](std::int64_t, std::size_t offset, std::size_t length) {
        const char32_t cp = codePointAt(line, offset, length);
        // The arrow test looks at the cluster's base, so ni takes several arrows, or one after a
        // selector.
        const bool attaches = isSelector(cp) || isExtension(cp) || isSyllableMark(cp) ||
                              (isArrow(cp) && !out.empty() && out.back().base == ni);
        // With no visible base to act on, a mark becomes a base itself: two selectors opening the
        // line make two clusters.
        if (attaches && !out.empty() && !isInvisible(out.back().base)) {
            out.back().end = offset + length;
            out.back().extended = out.back().extended || isExtension(cp);
        } else {
            out.push_back({cp, isExtension(cp), offset, offset + length});
        }
    });
    return out;
}

// The index of the cluster that closes the one at `open`, if any comes before a second
// opening of the same kind.
std::optional<std::size_t> closing(const std::vector<Cluster>& cs, std::size_t open)
{
    const std::optional<char32_t> closer = closerOf(cs[open].base);
    if (!closer)
        return std::nullopt;
    for (std::size_t c = open + 1; c < cs.size(); ++c) {
        // Other kinds of opening are passed over. For start, start, end of one kind, the first
        // finds no closer and the second takes the end.
        if (cs[c].base == *closer)
            return c;
        if (cs[c].base == cs[open].base)
            return std::nullopt;
    }
    return std::nullopt;
}

// The last cluster that glyphs joined to the one at `last` reach.
std::size_t lastJoined(const std::vector<Cluster>& cs, std::size_t last)
{
    // Each pass takes a joiner and the glyph after it, so A joiner B joiner C goes from 0 to 2 to
    // 4; a trailing joiner is left out.
    while (last + 2 < cs.size() && isGlyph(cs[last].base) && isJoiner(cs[last + 1].base) && isGlyph(cs[last + 2].base))
        last += 2;
    return last;
}

// The range test must precede the narrowing, or U+10041 would pass as the letter A.
bool isLatin(char32_t cp) { return cp < 0x80 && isLatinLetter(static_cast<char16_t>(cp)); }

} // namespace

bool isLatinLetter(char16_t unit) { return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z'); }

std::vector<Unit> cursorSteps(const GlyphText& line)
{
    const std::vector<Cluster> cs = clusters(line);
    std::vector<Unit> steps;
    for (std::size_t c = 0; c < cs.size();) {
        const std::size_t last = lastJoined(cs, c);
        steps.push_back({cs[c].offset, cs[last].end - cs[c].offset});
        c = last + 1;
    }
    return steps;
}

std::vector<Unit> typesetUnits(const GlyphText& line)
{
    const std::vector<Cluster> cs = clusters(line);
    std::vector<Unit> units;
    for (std::size_t c = 0; c < cs.size();) {
        if (isInvisible(cs[c].base)) {
            ++c;
            continue;
        }
        std::size_t last = c;
        // A glyph that runs its own stroke belongs to the long glyph it starts.
        const bool runs = c + 2 < cs.size() && runsItsOwnStroke(cs[c].base, cs[c + 1].base) && cs[c + 2].extended;
        if (isLatin(cs[c].base)) {
            while (last + 1 < cs.size() && isLatin(cs[last + 1].base))
                ++last;
        } else if (const auto close = closing(cs, runs ? c + 1 : c)) {
            // When a stroke runs, the search began at the start mark, but the unit still begins at
            // the glyph before it: lon, start, extended glyph, end gives clusters 0 to 3.
            last = *close;
        } else if (runs) {
            // No end was found, so the start mark is taken and then extended glyphs up to the
            // first plain one.
            last = c + 1;
            while (last + 1 < cs.size() && cs[last + 1].extended)
                ++last;
        } else if (cs[c].extended || cs[c].base == pi || cs[c].base == longPiStart) {
            while (last + 1 < cs.size() && cs[last + 1].extended)
                ++last;
        }
        // The last glyph gathered may itself be joined to another. An end mark is no glyph, so
        // nothing joins on after a closed frame.
        last = lastJoined(cs, last);
        units.push_back({cs[c].offset, cs[last].end - cs[c].offset});
        c = last + 1;
    }
    return units;
}

bool runsItsOwnStroke(char32_t glyph, char32_t start)
{
    constexpr char32_t lon = 0xF192C, powe = 0xF19A3, tawa = 0xF1969, kama = 0xF1916, la = 0xF1921;
    if (start == longGlyphStart)
        return glyph == lon || glyph == powe || glyph == tawa || glyph == kama;
    return start == reverseLongGlyphStart && glyph == la;
}

} // namespace text
