#include "typeset/wrap.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

namespace typeset {

namespace {

// Units first to end - 1 of the line as a line of their own, with only the inks they use.
LineMeasure rowOf(const LineMeasure& line, std::size_t first, std::size_t end)
{
    LineMeasure row;
    row.lineTop = line.lineTop;
    row.lineBottom = line.lineBottom;
    std::unordered_map<std::uint32_t, std::uint32_t> renumbered;
    row.inkOf.reserve(end - first);
    for (std::size_t k = first; k < end; ++k) {
        const std::uint32_t old = line.inkOf[k];
        const auto [at, added] = renumbered.try_emplace(old, static_cast<std::uint32_t>(row.inks.size()));
        if (added) {
            row.inks.push_back(line.inks[old]);
            row.inkText.push_back(line.inkText[old]);
        }
        row.inkOf.push_back(at->second);
    }
    return row;
}

// Where the line's rows begin, each a unit index; the first is 0.
std::vector<std::size_t> rowStarts(const LineMeasure& line, std::int64_t room, std::int64_t gap)
{
    std::vector<std::size_t> starts{0};
    std::int64_t cursor = 0;
    std::optional<std::int64_t> left; // the row's first ink column, from its start
    for (std::size_t k = 0; k < line.size(); ++k) {
        const GlyphInk& ink = line.ink(k);
        if (k > starts.back())
            cursor += line.inkRight(k - 1) + gap - line.inkLeft(k);
        if (ink.blank)
            continue;
        if (left && cursor + ink.right - *left + 1 > room) {
            // Blanks before the break end the old row, where they leave no trace.
            starts.push_back(k);
            cursor = -line.inkLeft(k);
            left.reset();
        }
        if (!left)
            left = cursor + ink.left;
    }
    return starts;
}

} // namespace

std::vector<LineMeasure> wrapLines(const std::vector<LineMeasure>& lines, std::int64_t width, const Setting& setting)
{
    const std::int64_t gap = scaledSpacing(letterGap - 1, setting.em) + 1;
    const std::int64_t room = std::max<std::int64_t>(1, width - 2 * scaledSpacing(cropMargin, setting.em));
    std::vector<LineMeasure> rows;
    for (const LineMeasure& line : lines) {
        const std::vector<std::size_t> starts = rowStarts(line, room, gap);
        if (starts.size() == 1) {
            rows.push_back(line);
            continue;
        }
        for (std::size_t r = 0; r < starts.size(); ++r)
            rows.push_back(rowOf(line, starts[r], r + 1 < starts.size() ? starts[r + 1] : line.size()));
    }
    return rows;
}

} // namespace typeset
