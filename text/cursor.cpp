/*
 * Answers cursor questions by listing the stops of the line afresh on each call and walking that
 * list, so nothing has to be kept in step with edits. The walks rely on stops being in ascending
 * order.
 */
#include "text/cursor.h"

#include <vector>

namespace text {

namespace {

std::vector<std::size_t> stops(const GlyphText& line)
{
    std::vector<std::size_t> out;
    for (const Unit& step : cursorSteps(line))
        out.push_back(step.offset);
    // The line's end is a stop too, so the list has an entry even when there are no steps.
    out.push_back(line.size());
    return out;
}

bool isSpaceAt(const GlyphText& line, std::size_t offset) { return line[offset] == u' '; }

} // namespace

std::size_t stopAtOrBefore(const GlyphText& line, std::size_t offset)
{
    std::size_t found = 0;
    for (const std::size_t stop : stops(line))
        if (stop <= offset)
            found = stop;
    return found;
}

std::size_t nearestStop(const GlyphText& line, std::size_t offset)
{
    const std::vector<std::size_t> all = stops(line);
    std::size_t best = all.front();
    // Offsets are unsigned, so the smaller is taken from the larger. A tie keeps the earlier stop:
    // between 0 and 2, offset 1 gives 0.
    for (const std::size_t stop : all)
        if ((stop > offset ? stop - offset : offset - stop) < (best > offset ? best - offset : offset - best))
            best = stop;
    return best;
}

std::size_t previousStop(const GlyphText& line, std::size_t offset)
{
    std::size_t found = 0;
    for (const std::size_t stop : stops(line))
        if (stop < offset)
            found = stop;
    return found;
}

std::size_t nextStop(const GlyphText& line, std::size_t offset)
{
    for (const std::size_t stop : stops(line))
        if (stop > offset)
            return stop;
    // At or past the last stop the answer is the line's end.
    return line.size();
}

// Both walk the stops once: a line may be long.
std::size_t previousWordStart(const GlyphText& line, std::size_t offset)
{
    const std::vector<std::size_t> all = stops(line);
    std::size_t i = 0;
    while (i + 1 < all.size() && all[i + 1] <= offset)
        ++i;
    // Spaces go first, then the run. With stops 0, 2, 4 (a space), 5 and 7, offset 5 steps back
    // over 4 and lands on 0.
    while (i > 0 && isSpaceAt(line, all[i - 1]))
        --i;
    while (i > 0 && !isSpaceAt(line, all[i - 1]))
        --i;
    return all[i];
}

std::size_t nextWordEnd(const GlyphText& line, std::size_t offset)
{
    const std::vector<std::size_t> all = stops(line);
    std::size_t i = 0;
    while (i + 1 < all.size() && all[i + 1] <= offset)
        ++i;
    while (i + 1 < all.size() && isSpaceAt(line, all[i]))
        ++i;
    // The bound keeps isSpaceAt off the line's end, which is the last stop.
    while (i + 1 < all.size() && !isSpaceAt(line, all[i]))
        ++i;
    return all[i];
}

Unit unitAt(const GlyphText& line, std::size_t offset)
{
    if (offset >= line.size())
        return {line.size(), 0};
    // Units come before steps, so offset 2 in {start, ala, end} gives the whole cartouche, {0, 6},
    // not the glyph's own step.
    for (const Unit& unit : typesetUnits(line))
        if (offset >= unit.offset && offset < unit.offset + unit.length)
            return unit;
    for (const Unit& step : cursorSteps(line))
        if (offset >= step.offset && offset < step.offset + step.length)
            return step;
    return {offset, 1};
}

} // namespace text
