#include "typeset/colours.h"

namespace typeset {

namespace {

std::uint8_t channel(std::uint32_t packed, int i) { return static_cast<std::uint8_t>(packed >> (8 * i)); }

// ink x coverage + paper x (1 - coverage), coverage = (255 - white) / 255, rounded: black
// on white gives back the same pixels.
std::uint8_t mix(std::uint8_t ink, std::uint8_t paper, unsigned white)
{
    return static_cast<std::uint8_t>((ink * (255u - white) + paper * white + 127u) / 255u);
}

} // namespace

void paintRow(const std::uint8_t* blackOnWhite, int width, const Colours& colours, std::uint8_t* out)
{
    for (int x = 0; x < width; ++x, blackOnWhite += 3) {
        // Greyscale anti-aliasing makes the three bytes equal; the mean stands for them.
        const unsigned white = (blackOnWhite[0] + blackOnWhite[1] + blackOnWhite[2] + 1u) / 3u;
        if (colours.transparent) {
            for (int i = 0; i < 3; ++i)
                *out++ = channel(colours.ink, i);
            *out++ = static_cast<std::uint8_t>(255u - white);
        } else {
            for (int i = 0; i < 3; ++i)
                *out++ = mix(channel(colours.ink, i), channel(colours.paper, i), white);
        }
    }
}

} // namespace typeset
