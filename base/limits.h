#pragma once

#include <climits>
#include <cstdint>

// The limits and resolutions the layers share, so that the typesetter's drawing-free code
// and the window agree with the platform without depending on it.
namespace base {

constexpr double standardDpi = 96; // the resolution that 1/96-inch units are pixels at

// The widest image there can be: Qt keeps a row's bits countable in an int.
constexpr std::int64_t maximumImageWidth = (INT32_MAX - 31) / 24;
// The tallest image made: the most rows PNG readers take by default (libpng's own
// limit), far beyond any text a person writes, and a bound on the memory a picture of
// many lines takes.
constexpr std::int64_t maximumImageHeight = 1'000'000;

// The picture's file: beside the window's program, and the typesetter's default output.
constexpr char pictureFileName[] = "vavazoduv.png";

} // namespace base
