#include "encode/picture.h"

#include "encode/deflate.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace encode {

namespace {

void appendToVector(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    bool stored = true;
    try {
        out->insert(out->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        stored = false; // no exception may cross libpng: it reports by longjmp
    }
    if (!stored)
        png_error(png, "out of memory");
}

void flushNothing(png_structp) {}

// As libpng's own compression buffer made them: readers see the same chunks as before.
constexpr std::size_t idatChunkBytes = 1 << 16;

// Kept free of C++ objects with destructors: libpng reports errors by longjmp.
bool writePng(const PixelRows& pixels, const std::vector<std::uint8_t>& idat, std::vector<std::uint8_t>* out)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, appendToVector, flushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(pixels.width), static_cast<png_uint_32>(pixels.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    // The rows are deflated already: libpng frames them as IDAT chunks and closes the file.
    for (std::size_t at = 0; at < idat.size(); at += idatChunkBytes)
        png_write_chunk(png, reinterpret_cast<png_const_bytep>("IDAT"), idat.data() + at,
                        std::min(idatChunkBytes, idat.size() - at));
    png_write_chunk(png, reinterpret_cast<png_const_bytep>("IEND"), nullptr, 0);
    png_destroy_write_struct(&png, &info);
    return true;
}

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

std::vector<std::uint8_t> deflatePictureRows(const PixelRows& pixels)
{
    if (pixels.width <= 0 || pixels.height <= 0 || !pixels.first)
        return {};
    try {
        static const std::uint8_t filterNone = 0;
        const auto rowBytes = static_cast<std::size_t>(pixels.width) * 3;
        RunLengthDeflater deflater;
        for (int y = 0; y < pixels.height; ++y) {
            deflater.add(&filterNone, 1);
            deflater.add(pixels.first + y * pixels.stride, rowBytes);
        }
        return deflater.finish();
    } catch (const std::bad_alloc&) {
        return {};
    }
}

std::vector<std::uint8_t> encodePng(const PixelRows& pixels)
{
    const std::vector<std::uint8_t> idat = deflatePictureRows(pixels);
    if (idat.empty())
        return {};
    try {
        std::vector<std::uint8_t> out;
        out.reserve(idat.size() + idat.size() / idatChunkBytes * 12 + 1024);
        if (!writePng(pixels, idat, &out))
            return {};
        return out;
    } catch (const std::bad_alloc&) {
        return {};
    }
}

std::vector<std::uint8_t> encodeDib(const PixelRows& pixels)
{
    if (pixels.width <= 0 || pixels.height <= 0 || !pixels.first)
        return {};
    const auto stride = static_cast<std::size_t>(dibStride(pixels.width));
    const std::size_t imageSize = stride * static_cast<std::size_t>(pixels.height);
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
        std::uint8_t* target = header + dibHeaderSize + stride * static_cast<std::size_t>(pixels.height - 1 - y);
        for (int x = 0; x < pixels.width; ++x) {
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
    std::vector<std::uint8_t> bmp(bmpFileHeaderSize + dib.size());
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(bmp.data() + 2, static_cast<std::uint32_t>(bmp.size()));
    put32(bmp.data() + 10, bmpFileHeaderSize + dibHeaderSize);
    std::memcpy(bmp.data() + bmpFileHeaderSize, dib.data(), dib.size());
    return bmp;
}

} // namespace encode
