/*
 * Takes PNG bytes apart in two independent ways, so a test can compare what a picture shows with
 * how it is stored. One way gives the bytes to libpng through a read callback and fills a struct
 * with the header's values and the pixels. The other walks the chunk structure by hand, to list
 * the names or to join the compressed data and inflate it with zlib, which leaves the row filters
 * in place. Bad input is reported through a false flag, a shorter list or an empty vector, not an
 * exception.
 */
#include "pngcheck.h"

#include <png.h>
#include <zlib.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace pngcheck {

namespace {

// The callback's place in the bytes. It borrows the vector and lives on decodeInto()'s stack,
// which lasts as long as libpng reads.
struct Reader {
    const std::vector<std::uint8_t>* bytes;
    std::size_t at;
};

void readFromVector(png_structp png, png_bytep out, png_size_t length)
{
    auto* r = static_cast<Reader*>(png_get_io_ptr(png));
    // libpng expects exactly length bytes or no return at all. png_error() doesn't return: it
    // jumps to the setjmp in decodeInto().
    if (r->at + length > r->bytes->size())
        png_error(png, "short");
    std::memcpy(out, r->bytes->data() + r->at, length);
    r->at += length;
}

bool decodeInto(const std::vector<std::uint8_t>& bytes, Decoded* d)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    Reader reader{&bytes, 0};
    // Errors libpng raises from here on come back to this point with a nonzero value, so both
    // structs are released in one place. The pixel buffer belongs to the caller's Decoded, so the
    // jump skips no destructor.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &reader, readFromVector);
    png_read_info(png, info);
    d->width = static_cast<int>(png_get_image_width(png, info));
    d->height = static_cast<int>(png_get_image_height(png, info));
    d->bitDepth = png_get_bit_depth(png, info);
    d->colourType = png_get_color_type(png, info);
    d->interlace = png_get_interlace_type(png, info);
    // Palette, grey and 16-bit pictures are refused rather than converted. The header fields are
    // already filled in, so a failed test can still show what the file held.
    if (d->bitDepth != 8 || (d->colourType != PNG_COLOR_TYPE_RGB && d->colourType != PNG_COLOR_TYPE_RGB_ALPHA)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    d->channels = d->colourType == PNG_COLOR_TYPE_RGB ? 3 : 4;
    // Rows are packed without padding: 5 RGB pixels take 15 bytes, and row 2 then starts at byte
    // 30.
    const auto rowBytes = static_cast<std::size_t>(d->width) * static_cast<std::size_t>(d->channels);
    d->rgb.resize(rowBytes * static_cast<std::size_t>(d->height));
    for (int y = 0; y < d->height; ++y)
        png_read_row(png, d->rgb.data() + static_cast<std::size_t>(y) * rowBytes, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

std::uint32_t be32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    // Bytes are widened before the shift, as one of 0x80 or more shifted by 24 would overflow an
    // int. The caller makes sure that four bytes are there.
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) |
           b[at + 3];
}

template <typename Visit> void forEachChunk(const std::vector<std::uint8_t>& png, Visit visit)
{
    // The signature takes 8 bytes; each chunk has 4 of length, 4 of name, its data and 4 of
    // checksum, hence the 12. An IHDR of 13 bytes at 8 has its data at 16, and the next chunk
    // starts at 33. A chunk that runs past the end stops the walk, and checksums aren't compared.
    std::size_t at = 8;
    while (at + 12 <= png.size()) {
        const std::uint32_t length = be32(png, at);
        if (at + 12 + length > png.size())
            break;
        visit(std::string(png.begin() + at + 4, png.begin() + at + 8), at + 8, length);
        at += 12 + length;
    }
}

} // namespace

Decoded decode(const std::vector<std::uint8_t>& png)
{
    Decoded d;
    d.ok = decodeInto(png, &d);
    return d;
}

std::vector<std::string> chunkNames(const std::vector<std::uint8_t>& png)
{
    std::vector<std::string> names;
    forEachChunk(png, [&](const std::string& name, std::size_t, std::uint32_t) { names.push_back(name); });
    return names;
}

std::vector<std::uint8_t> inflatedImageData(const std::vector<std::uint8_t>& png)
{
    std::vector<std::uint8_t> stream;
    // The chunks' data is joined first because one zlib stream may be split between IDAT chunks at
    // any byte.
    forEachChunk(png, [&](const std::string& name, std::size_t data, std::uint32_t length) {
        if (name == "IDAT")
            stream.insert(stream.end(), png.begin() + data, png.begin() + data + length);
    });
    std::vector<std::uint8_t> out(1 << 16);
    z_stream z{};
    inflateInit(&z);
    z.next_in = stream.data();
    z.avail_in = static_cast<uInt>(stream.size());
    std::size_t produced = 0;
    int status = Z_OK;
    while (status == Z_OK) {
        if (produced == out.size())
            out.resize(out.size() * 2);
        // Set anew in each round, since the resize may have moved the buffer.
        z.next_out = out.data() + produced;
        z.avail_out = static_cast<uInt>(out.size() - produced);
        status = inflate(&z, Z_NO_FLUSH);
        produced = out.size() - z.avail_out;
    }
    inflateEnd(&z);
    // Only a stream that reached its end counts. A truncated or damaged one leaves the loop with
    // another status and gives an empty vector, not a part of the rows.
    out.resize(status == Z_STREAM_END ? produced : 0);
    return out;
}

std::vector<std::uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::pair<int, int>> inkedRuns(int count, const std::function<bool(int)>& inked)
{
    std::vector<std::pair<int, int>> found;
    for (int i = 0; i < count; ++i) {
        if (!inked(i))
            continue;
        // An index right after the last run's end extends that run; any other opens a new one. Ink
        // at 1, 2 and 5 gives [1, 2] and [5, 5].
        if (!found.empty() && found.back().second == i - 1)
            found.back().second = i;
        else
            found.push_back({i, i});
    }
    return found;
}

} // namespace pngcheck
