#include "encode/picture.h"

#include "encode/huffman.h"
#include "encode/matching.h"

#include <png.h>
#include <sched.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <memory>
#include <cstring>
#include <new>
#include <optional>
#include <system_error>
#include <thread>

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

void flushNothing(png_structp) { }

// As libpng's own compression buffer made them: readers see the same chunks as before.
constexpr std::size_t idatChunkBytes = 1 << 16;
// zlib takes at most 4 GiB at once; a row may be longer.
constexpr std::size_t deflatePieceBytes = std::size_t{1} << 30;

// Bytes [first, end) of the stream the picture's rows make: each row its filter byte
// (None) and its pixels.
struct Slice {
    Slice(std::int64_t from, std::int64_t to)
        : first(from)
        , end(to)
    {
    }
    std::int64_t first, end;
    std::vector<std::uint8_t> deflated; // raw deflate blocks, or the whole stream when alone
    std::uint32_t adlerA = 1, adlerB = 0; // the Adler-32 sums of the slice's bytes
    bool ok = false;
};

std::int64_t lineBytes(const PixelRows& pixels) { return 1 + std::int64_t{pixels.channels} * pixels.width; }

// Where a slice may start: a row's start or a pixel's, so that rows made on demand are
// made in whole pixels straight into the slice's buffer. The offset itself, or the
// nearest such place before it.
std::int64_t pixelStart(const PixelRows& pixels, std::int64_t offset)
{
    const std::int64_t line = lineBytes(pixels);
    const std::int64_t inRow = offset % line;
    if (inRow == 0)
        return offset;
    return offset - inRow + 1 + (inRow - 1) / pixels.channels * pixels.channels;
}

// Writes bytes [from, to) of the rows' stream, both where a pixel or a row starts, at
// `into`; false when a row can't be made.
bool fillStream(const PixelRows& pixels, std::int64_t from, std::int64_t to, std::uint8_t* into)
{
    const std::int64_t line = lineBytes(pixels);
    const int piecePixels = std::max(1, rowPieceBytes / pixels.channels);
    while (from < to) {
        const auto y = static_cast<int>(from / line);
        std::int64_t at = from % line;
        const std::int64_t rowEnd = std::min(to, from - at + line);
        if (at == 0) {
            *into++ = 0; // filter None
            ++from;
            at = 1;
        }
        const auto bytes = static_cast<std::size_t>(rowEnd - from);
        if (!pixels.make) {
            std::memcpy(into, pixels.first + y * pixels.stride + (at - 1), bytes);
        } else {
            const auto firstPixel = static_cast<int>((at - 1) / pixels.channels);
            const auto endPixel = firstPixel + static_cast<int>(bytes / static_cast<std::size_t>(pixels.channels));
            for (int x = firstPixel; x < endPixel; x += piecePixels) {
                const int count = std::min(piecePixels, endPixel - x);
                if (!(*pixels.make)(y, x, count, into + static_cast<std::size_t>(x - firstPixel) * pixels.channels))
                    return false;
            }
        }
        into += bytes;
        from = rowEnd;
    }
    return true;
}

// Up to this many bytes of rows (a glyph or two) zlib's own best compression is tried
// too, and the smaller stream kept: there its parse came out a few bytes ahead of ours
// at times, in a tenth of a millisecond; on longer lines ours is smaller, and zlib's
// time grows fast.
constexpr std::size_t smallPicture = std::size_t{1} << 13;

void keepSmallerOfZlib(const std::uint8_t* bytes, std::size_t length, std::vector<std::uint8_t>& stream)
{
    uLongf size = compressBound(static_cast<uLong>(length));
    std::vector<std::uint8_t> zlibStream(size);
    if (compress2(zlibStream.data(), &size, bytes, static_cast<uLong>(length), Z_BEST_COMPRESSION) == Z_OK &&
        size < stream.size()) {
        zlibStream.resize(size);
        stream = std::move(zlibStream);
    }
}

// The slice's bytes deflated, matches reaching back into the 32 KiB before it, which
// are made again for it. Out of memory, the slice fails, and with it the encoding: no
// exception may leave a thread.
void deflateSlice(const PixelRows& pixels, Slice& slice, bool alone, bool last)
{
    try {
        const std::int64_t historyStart =
            pixelStart(pixels, std::max<std::int64_t>(0, slice.first - static_cast<std::int64_t>(matchWindow)));
        const auto history = static_cast<std::size_t>(slice.first - historyStart);
        const auto length = static_cast<std::size_t>(slice.end - slice.first);
        const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(history + length);
        if (!fillStream(pixels, historyStart, slice.end, buffer.get()))
            return;
        const std::uint8_t* const bytes = buffer.get() + history;
        // Sums of their own: a slice that runs out of memory is done again from the start.
        std::uint32_t adlerA = 1, adlerB = 0;
        adlerUpdate(adlerA, adlerB, bytes, length);
        const MatchShape shape{static_cast<std::size_t>(pixels.channels), static_cast<std::size_t>(lineBytes(pixels))};
        std::vector<std::uint8_t> blocks = deflateMatching(bytes, history, length, shape, alone || last);
        if (alone) {
            // Deflate, 32 KiB window, no dictionary, "maximum compression"; the Adler-32 last.
            slice.deflated.reserve(blocks.size() + 6);
            slice.deflated = {0x78, 0xDA};
            slice.deflated.insert(slice.deflated.end(), blocks.begin(), blocks.end());
            const std::uint32_t sum = adlerB << 16 | adlerA;
            for (int shift = 24; shift >= 0; shift -= 8)
                slice.deflated.push_back(static_cast<std::uint8_t>(sum >> shift));
            if (length <= smallPicture)
                keepSmallerOfZlib(bytes, length, slice.deflated);
        } else {
            slice.deflated = std::move(blocks);
        }
        slice.adlerA = adlerA;
        slice.adlerB = adlerB;
        slice.ok = true;
    } catch (const std::bad_alloc&) {
        slice.ok = false;
    }
}

// The cores this process may run on: fewer than the machine has when it is pinned.
std::size_t usableCores()
{
    cpu_set_t allowed;
    if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0)
        return static_cast<std::size_t>(CPU_COUNT(&allowed));
    return std::max(1u, std::thread::hardware_concurrency());
}

// A thread is started for each this many bytes of rows beyond the first: the deflater
// takes a few milliseconds for them, while a new thread on a busy machine may wait that
// long for a core, and the picture waits for its last slice.
constexpr std::int64_t threadShareBytes = std::int64_t{1} << 21;

// Slices of about pngSliceBytes each, of equal size, each starting where a pixel or a
// row does, deflated by a thread for each core the process may use, up to one for each
// threadShareBytes; the calling thread works too, and a thread that can't start leaves
// its share to the others. The slicing depends on the picture alone, so the bytes are
// the same on every machine.
std::vector<Slice> deflateSlices(const PixelRows& pixels)
{
    const std::int64_t total = lineBytes(pixels) * pixels.height;
    const std::int64_t count = (total + pngSliceBytes - 1) / pngSliceBytes;
    std::vector<Slice> slices;
    std::int64_t from = 0;
    for (std::int64_t i = 1; i <= count; ++i) {
        const std::int64_t to = i == count ? total : pixelStart(pixels, total * i / count);
        if (to > from)
            slices.emplace_back(from, to);
        from = std::max(from, to);
    }

    const bool alone = slices.size() == 1;
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < slices.size();)
            deflateSlice(pixels, slices[i], alone, i + 1 == slices.size());
    };
    // A helper's hash tables go with it.
    auto help = [&] {
        MatchTables own;
        const MatchTablesInUse lent(own);
        work();
    };
    const auto shares = static_cast<std::size_t>(1 + total / threadShareBytes);
    const std::size_t helpers = std::min({slices.size(), usableCores(), shares}) - 1;
    // Nothing may throw past a started thread (its destructor would end the program): the
    // room for them comes first, and a thread's own state that can't be had stops the rest.
    std::vector<std::thread> threads;
    try {
        threads.reserve(helpers);
    } catch (const std::bad_alloc&) {
    }
    for (std::size_t i = 0; i < threads.capacity() && i < helpers; ++i) {
        try {
            threads.emplace_back(help);
        } catch (const std::system_error&) {
            break;
        } catch (const std::bad_alloc&) {
            break;
        }
    }
    work();
    for (std::thread& thread : threads)
        thread.join();
    // A helper thread may find no memory where the calling thread still does (a thread's
    // first allocation reserves a heap of its own): its slices are done again here.
    if (!threads.empty())
        for (std::size_t i = 0; i < slices.size(); ++i)
            if (!slices[i].ok)
                deflateSlice(pixels, slices[i], alone, i + 1 == slices.size());
    return slices;
}

// The zlib stream in pieces, in order: whole from one slice, or its header, each slice's
// deflate blocks and the Adler-32 of them all. Nothing when a slice failed.
std::optional<std::vector<std::vector<std::uint8_t>>> streamPieces(const PixelRows& pixels)
{
    std::vector<Slice> slices = deflateSlices(pixels);
    std::vector<std::vector<std::uint8_t>> pieces;
    if (slices.size() == 1) {
        if (!slices[0].ok)
            return std::nullopt;
        pieces.push_back(std::move(slices[0].deflated));
        return pieces;
    }
    pieces.push_back({0x78, 0xDA}); // as a slice alone begins
    uLong adler = adler32(0, nullptr, 0);
    for (Slice& slice : slices) {
        if (!slice.ok)
            return std::nullopt;
        adler = adler32_combine(adler, uLong{slice.adlerB} << 16 | slice.adlerA,
                                static_cast<z_off_t>(slice.end - slice.first));
        pieces.push_back(std::move(slice.deflated));
    }
    std::vector<std::uint8_t> sum;
    for (int shift = 24; shift >= 0; shift -= 8)
        sum.push_back(static_cast<std::uint8_t>(adler >> shift));
    pieces.push_back(std::move(sum));
    return pieces;
}

// Kept free of C++ objects with destructors: libpng reports errors by longjmp. The
// stream's pieces are framed as IDAT chunks of idatChunkBytes each (the last shorter),
// each piece freed once it is written.
bool writePng(const PixelRows& pixels, std::vector<std::vector<std::uint8_t>>& pieces, std::size_t streamBytes,
              std::vector<std::uint8_t>* out)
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
    // libpng refuses pictures over a million pixels wide unless told otherwise; PNG
    // itself allows 2^31 - 1.
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_set_IHDR(png, info, static_cast<png_uint_32>(pixels.width), static_cast<png_uint_32>(pixels.height), 8,
                 pixels.channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    // The rows are deflated already: libpng frames them as IDAT chunks and closes the file.
    std::size_t piece = 0, inPiece = 0;
    for (std::size_t at = 0; at < streamBytes; at += idatChunkBytes) {
        std::size_t left = std::min(idatChunkBytes, streamBytes - at);
        png_write_chunk_start(png, reinterpret_cast<png_const_bytep>("IDAT"), static_cast<png_uint_32>(left));
        while (left > 0) {
            const std::size_t take = std::min(left, pieces[piece].size() - inPiece);
            png_write_chunk_data(png, pieces[piece].data() + inPiece, take);
            inPiece += take;
            left -= take;
            if (inPiece == pieces[piece].size()) {
                std::vector<std::uint8_t>().swap(pieces[piece]);
                ++piece;
                inPiece = 0;
            }
        }
        png_write_chunk_end(png);
    }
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

namespace {

bool encodable(const PixelRows& pixels)
{
    return pixels.width > 0 && pixels.height > 0 && (pixels.first || pixels.make) &&
           (pixels.channels == 3 || pixels.channels == 4);
}

std::size_t totalSize(const std::vector<std::vector<std::uint8_t>>& pieces)
{
    std::size_t size = 0;
    for (const auto& piece : pieces)
        size += piece.size();
    return size;
}

} // namespace

std::vector<std::uint8_t> encodePng(const PixelRows& pixels)
{
    if (!encodable(pixels))
        return {};
    try {
        auto pieces = streamPieces(pixels);
        if (!pieces)
            return {};
        const std::size_t streamBytes = totalSize(*pieces);
        std::vector<std::uint8_t> out;
        out.reserve(streamBytes + streamBytes / idatChunkBytes * 12 + 1024);
        if (!writePng(pixels, *pieces, streamBytes, &out))
            return {};
        return out;
    } catch (const std::bad_alloc&) {
        return {};
    }
}

namespace {

// The DIB block of the picture, written at `out`, which has room for dibBytes(pixels).
std::size_t dibBytes(const PixelRows& pixels)
{
    return dibHeaderSize + static_cast<std::size_t>(dibStride(pixels.width)) * static_cast<std::size_t>(pixels.height);
}

void fillDib(const PixelRows& pixels, std::uint8_t* header)
{
    const auto stride = static_cast<std::size_t>(dibStride(pixels.width));
    const std::size_t imageSize = stride * static_cast<std::size_t>(pixels.height);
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
}

// The bitmap formats take red, green and blue only.
bool drawable(const PixelRows& pixels)
{
    return pixels.width > 0 && pixels.height > 0 && pixels.first && pixels.channels == 3;
}

} // namespace

std::vector<std::uint8_t> encodeDib(const PixelRows& pixels)
{
    if (!drawable(pixels))
        return {};
    std::vector<std::uint8_t> dib(dibBytes(pixels), 0);
    fillDib(pixels, dib.data());
    return dib;
}

// The DIB is written in place behind the file header: a long picture is held once.
std::vector<std::uint8_t> encodeBmp(const PixelRows& pixels)
{
    if (!drawable(pixels))
        return {};
    std::vector<std::uint8_t> bmp(bmpFileHeaderSize + dibBytes(pixels), 0);
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(bmp.data() + 2, static_cast<std::uint32_t>(bmp.size()));
    put32(bmp.data() + 10, bmpFileHeaderSize + dibHeaderSize);
    fillDib(pixels, bmp.data() + bmpFileHeaderSize);
    return bmp;
}

namespace {

std::uint32_t get32(const std::uint8_t* at)
{
    return std::uint32_t{at[0]} << 24 | std::uint32_t{at[1]} << 16 | std::uint32_t{at[2]} << 8 | at[3];
}

constexpr std::uint8_t pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Inflates the IDAT chunks' data, as it comes, into the rows; false on any surprise.
bool inflateRows(const std::uint8_t* png, std::size_t size, DecodedRows& out)
{
    const std::size_t rowBytes = 3 * static_cast<std::size_t>(out.width);
    std::vector<std::uint8_t> row(rowBytes + 1);
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return false;
    int y = 0;
    zs.next_out = row.data();
    zs.avail_out = static_cast<uInt>(std::min(row.size(), deflatePieceBytes));
    std::size_t rowFilled = 0;
    int status = Z_OK;
    for (std::size_t at = 8; at + 12 <= size && status == Z_OK;) {
        const std::uint32_t length = get32(&png[at]);
        if (size - at - 12 < length)
            break;
        const std::uint8_t* type = &png[at + 4];
        const std::uint8_t* data = type + 4;
        at += 12 + std::size_t{length};
        if (std::memcmp(type, "IDAT", 4) != 0)
            continue;
        zs.next_in = const_cast<std::uint8_t*>(data);
        zs.avail_in = length;
        while (zs.avail_in > 0 && status == Z_OK) {
            const uInt room = zs.avail_out;
            status = inflate(&zs, Z_NO_FLUSH);
            rowFilled += room - zs.avail_out;
            if (rowFilled == row.size()) {
                if (row[0] != 0 || y >= out.height) {
                    status = Z_DATA_ERROR;
                    break;
                }
                std::memcpy(out.rgb.data() + rowBytes * static_cast<std::size_t>(y), row.data() + 1, rowBytes);
                ++y;
                rowFilled = 0;
            }
            zs.next_out = row.data() + rowFilled;
            zs.avail_out = static_cast<uInt>(std::min(row.size() - rowFilled, deflatePieceBytes));
        }
    }
    inflateEnd(&zs);
    return status == Z_STREAM_END && y == out.height && rowFilled == 0;
}

} // namespace

DecodedRows decodeOwnPng(const std::uint8_t* png, std::size_t size)
{
    // Signature, then IHDR: width, height, depth 8, colour type 2, methods 0, no interlace.
    if (size < 33 || std::memcmp(png, pngSignature, 8) != 0 || std::memcmp(&png[12], "IHDR", 4) != 0 || png[24] != 8 ||
        png[25] != 2 || png[26] != 0 || png[27] != 0 || png[28] != 0)
        return {};
    const std::uint32_t width = get32(&png[16]), height = get32(&png[20]);
    if (width == 0 || height == 0 || width > INT32_MAX || height > INT32_MAX)
        return {};
    try {
        DecodedRows out{static_cast<int>(width), static_cast<int>(height), {}};
        out.rgb.resize(3 * std::size_t{width} * height);
        if (!inflateRows(png, size, out))
            return {};
        return out;
    } catch (const std::bad_alloc&) {
        return {};
    }
}

} // namespace encode
