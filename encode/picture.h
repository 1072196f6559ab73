#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// Encodings of a 24-bit picture, on libpng and zlib alone: PNG for the file and the clipboard, the device-
// independent bitmap (and the BMP file around it) for programs that paste bitmaps.
// Pixels come as rows of red, green, blue bytes, top row first; PNG also takes a fourth
// byte of alpha.
namespace encode {

// Rows made on demand: writes `count` pixels of row y from column `first` on (count x
// channels bytes) into `into`; false when it can't. Called from several threads at once,
// for different rows, each row in pieces from left to right.
using RowMaker = std::function<bool(int y, int first, int count, std::uint8_t* into)>;
// The most bytes of a row made at once: a thread's buffer, however wide the picture.
constexpr int rowPieceBytes = 1 << 16;

struct PixelRows {
    const std::uint8_t* first; // top row
    std::int64_t stride; // bytes from one row to the next
    int width;
    int height;
    int channels = 3; // 3: red, green, blue; 4: and alpha (PNG only)
    // Instead of first and stride (PNG only): each row is made when it is deflated, so
    // the whole picture never needs to be in memory at once.
    const RowMaker* make = nullptr;
};

// Long pictures are deflated in slices, side by side on the cores the process may use,
// and the slices joined into one zlib stream; each slice's matches reach back into the
// 32 KiB before it, as one stream's would. A slice is about this many bytes of rows; the
// slicing depends on the picture alone, so the bytes never depend on the machine.
constexpr std::int64_t pngSliceBytes = std::int64_t{1} << 20;

// Filters None, deflate with matching (encode/matching.h), no chunks but IHDR, IDAT and
// IEND; truecolour, with alpha for 4 channels. Empty on failure.
std::vector<std::uint8_t> encodePng(const PixelRows& pixels);

// BITMAPINFOHEADER (40 bytes), 24 bits, no colour table, rows bottom-up in blue-green-red
// order, each padded to a multiple of 4 bytes.
std::vector<std::uint8_t> encodeDib(const PixelRows& pixels);
// A BMP file: the 14-byte file header followed by the DIB block.
std::vector<std::uint8_t> encodeBmp(const PixelRows& pixels);

// The pixels of a PNG that encodePng wrote (8-bit truecolour, every row filtered None),
// as rows of red, green, blue bytes, top row first; nothing for any other file, or
// when memory runs out. Unlike libpng's reader it takes any width PNG allows.
struct DecodedRows {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
};
DecodedRows decodeOwnPng(const std::uint8_t* png, std::size_t size);

constexpr std::int64_t dibStride(std::int64_t width) { return (24 * width + 31) / 32 * 4; }

} // namespace encode
