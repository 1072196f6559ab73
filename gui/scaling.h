#pragma once

#include <algorithm>
#include <cmath>

// How a window's design, laid out at fixed 1/96-inch units, is scaled into the client
// area it is given: one factor for both directions, so the arrangement and proportions
// stay exactly as designed; the design centred across, its top at the top; where the
// area is the design size, every place exactly as designed. Pure, without Qt: the layer
// applies it and tests check it.
namespace gui {

struct Place {
    int x, y, width, height;
    bool operator==(const Place&) const = default;
};

struct Scaling {
    double factor = 1;
    int offsetX = 0;
    int offsetY = 0;
};

// The smallest share of its design size a scalable window can be made (windowScalable).
constexpr double minimumScale = 0.6;

inline Scaling scalingFor(int clientWidth, int clientHeight, int designWidth, int designHeight)
{
    if (designWidth <= 0 || designHeight <= 0 || clientWidth <= 0 || clientHeight <= 0)
        return {};
    const double factor =
        std::min(static_cast<double>(clientWidth) / designWidth, static_cast<double>(clientHeight) / designHeight);
    const int usedWidth = static_cast<int>(std::lround(designWidth * factor));
    return {factor, std::max(0, (clientWidth - usedWidth) / 2), 0};
}

// Each edge scaled and rounded on its own: places that touch or keep apart in the design
// still do, and none of them grows past the design's scaled bounds.
inline Place scaledPlace(Place design, Scaling s)
{
    const auto edge = [&s](int at, int offset) { return static_cast<int>(std::lround(at * s.factor)) + offset; };
    const int left = edge(design.x, s.offsetX), top = edge(design.y, s.offsetY);
    return {left, top, edge(design.x + design.width, s.offsetX) - left,
            edge(design.y + design.height, s.offsetY) - top};
}

} // namespace gui
