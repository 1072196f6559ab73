#pragma once

// Reading PNG files back, independently of the encoder: libpng to decode, zlib to look
// at the raw rows, and a walk over the chunks.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace pngcheck {

struct Decoded {
    bool ok = false;
    int width = 0, height = 0, bitDepth = 0, colourType = 0, interlace = 0;
    int channels = 0; // 3, or 4 with alpha
    std::vector<std::uint8_t> rgb; // rows top first, `channels` bytes a pixel
};

Decoded decode(const std::vector<std::uint8_t>& png);
std::vector<std::string> chunkNames(const std::vector<std::uint8_t>& png);
// The zlib stream of all IDAT chunks, inflated: each row its filter byte then the pixels.
std::vector<std::uint8_t> inflatedImageData(const std::vector<std::uint8_t>& png);
std::vector<std::uint8_t> readFile(const std::string& path);

// The runs of indexes 0..count-1 where inked(i) holds, as [first, last] pairs: the inked
// columns or rows of a picture.
std::vector<std::pair<int, int>> inkedRuns(int count, const std::function<bool(int)>& inked);

} // namespace pngcheck
