/*
 * Turns rows of 8-bit red, green and blue pixels into picture bytes in memory: a PNG by way of
 * libpng, or an uncompressed 24-bit bitmap with or without a file header. encodeBmp only puts that
 * header before what encodeDib makes, so both bitmaps share one pixel layout. The encoders return
 * an empty vector for a size that isn't positive or for null pixels, and encodePng also when
 * libpng fails, so callers test for empty. No state is kept between calls.
 */
#include "gui/picture.h"

#include <png.h>

#include <cstring>

namespace gui {

namespace {

// libpng calls this for each piece of output; the io pointer is the vector writePng handed to
// png_set_write_fn.
void appendToVector(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Given a null flush function, libpng would use its own, which takes the io pointer for a FILE.
void flushNothing(png_structp) {}

// Also sets how large an IDAT chunk can get, and so how much is appended at a time.
constexpr std::size_t idatBufferSize = 1 << 16;

// Kept free of C++ objects with destructors: libpng reports errors by longjmp.
bool writePng(const PixelRows& pixels, std::vector<std::uint8_t>* out)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    // An error in a later libpng call returns here with a nonzero value, and both structures are
    // freed. The vector may then hold part of a PNG, which encodePng drops.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, appendToVector, flushNothing);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, pngDeflateLevel);
    png_set_compression_strategy(png, pngDeflateStrategy);
    png_set_compression_window_bits(png, pngDeflateWindowBits);
    png_set_compression_mem_level(png, pngDeflateMemoryLevel);
    png_set_compression_buffer_size(png, idatBufferSize);
    png_set_IHDR(png, info, static_cast<png_uint_32>(pixels.width), static_cast<png_uint_32>(pixels.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    // The stride is in bytes and may exceed 3 * width; only the pixels of each row are read.
    for (int y = 0; y < pixels.height; ++y)
        png_write_row(png, pixels.first + y * pixels.stride);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Lowest byte first, whatever the machine's own order: 0x1234 is stored as 34 12.
void put16(std::uint8_t* at, std::uint32_t value)
{
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

void put32(std::uint8_t* at, std::uint32_t value)
{
    put16(at, value & 0xFFFF);
    put16(at + 2, value >> 16);
}

constexpr std::size_t dibHeaderSize = 40;
constexpr std::size_t bmpFileHeaderSize = 14;

} // namespace

std::vector<std::uint8_t> encodePng(const PixelRows& pixels)
{
    if (pixels.width <= 0 || pixels.height <= 0 || !pixels.first)
        return {};
    std::vector<std::uint8_t> out;
    // Line pictures shrink to well under a quarter: growing rarely beyond this.
    out.reserve(static_cast<std::size_t>(pixels.width) * static_cast<std::size_t>(pixels.height) * 3 / 4 + 1024);
    if (!writePng(pixels, &out))
        return {};
    return out;
}

std::vector<std::uint8_t> encodeDib(const PixelRows& pixels)
{
    if (pixels.width <= 0 || pixels.height <= 0 || !pixels.first)
        return {};
    const auto stride = static_cast<std::size_t>(dibStride(pixels.width));
    const std::size_t imageSize = stride * static_cast<std::size_t>(pixels.height);
    // The zeros matter: the header's last 16 bytes and the padding after each row are never
    // written below.
    std::vector<std::uint8_t> dib(dibHeaderSize + imageSize, 0);
    std::uint8_t* header = dib.data();
    put32(header + 0, dibHeaderSize);
    put32(header + 4, static_cast<std::uint32_t>(pixels.width));
    put32(header + 8, static_cast<std::uint32_t>(pixels.height)); // positive: bottom row first
    put16(header + 12, 1);
    put16(header + 14, 24);
    put32(header + 16, 0); // BI_RGB
    put32(header + 20, static_cast<std::uint32_t>(imageSize));
    for (int y = 0; y < pixels.height; ++y) {
        const std::uint8_t* source = pixels.first + y * pixels.stride;
        // The top row goes last: of 3 rows, row 0 lands in place 2 and row 2 in place 0.
        std::uint8_t* target = header + dibHeaderSize + stride * static_cast<std::size_t>(pixels.height - 1 - y);
        for (int x = 0; x < pixels.width; ++x) {
            // The bitmap stores blue first, so red and blue change places.
            target[3 * x + 0] = source[3 * x + 2];
            target[3 * x + 1] = source[3 * x + 1];
            target[3 * x + 2] = source[3 * x + 0];
        }
    }
    return dib;
}

std::vector<std::uint8_t> encodeBmp(const PixelRows& pixels)
{
    std::vector<std::uint8_t> dib = encodeDib(pixels);
    if (dib.empty())
        return {};
    // Bytes 6 to 9, the reserved fields, keep the zero the vector starts with.
    std::vector<std::uint8_t> bmp(bmpFileHeaderSize + dib.size());
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(bmp.data() + 2, static_cast<std::uint32_t>(bmp.size()));
    // The pixels begin after both headers, at 14 + 40 = 54.
    put32(bmp.data() + 10, bmpFileHeaderSize + dibHeaderSize);
    std::memcpy(bmp.data() + bmpFileHeaderSize, dib.data(), dib.size());
    return bmp;
}

} // namespace gui
