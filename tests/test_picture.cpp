/*
 * Checks the picture encoders by reading their output back. PNG files go through pngcheck and
 * through decodeOwnPng, DIB and BMP bytes are compared field by field and pixel by pixel, and the
 * streams of RunLengthDeflater are inflated with zlib. Input comes from fixed patterns and seeded
 * generators, so a failure repeats with the same bytes. The tests share helpers but no state, and
 * can run in any order.
 */
#include "encode/deflate.h"
#include "encode/picture.h"
#include "pngcheck.h"

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <random>
#include <tuple>

#include <zlib.h>

namespace {

struct Picture {
    int width, height;
    std::vector<std::uint8_t> rgb;
    // Passes a pointer into rgb, so the Picture must outlive the use of the rows and rgb must not
    // be resized meanwhile. The stride is widened to 64 bits before it is multiplied.
    encode::PixelRows rows() const { return {rgb.data(), 3 * std::int64_t{width}, width, height}; }
};

// About one byte in four is drawn at random and the rest are 255, which mixes long runs with
// literals. The standard fixes the sequence of mt19937, so a seed gives the same picture
// everywhere.
Picture randomPicture(int width, int height, unsigned seed)
{
    Picture p{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 3)};
    std::mt19937 random(seed);
    for (auto& byte : p.rgb)
        byte = static_cast<std::uint8_t>(random() % 4 == 0 ? random() : 255); // mostly white, like a line
    return p;
}

// Reads a little-endian number of at most four bytes, from the highest byte down: the bytes 26, 2
// give 2 * 256 + 26 = 538. The caller must make sure that they lie inside b.
std::uint32_t le(const std::vector<std::uint8_t>& b, std::size_t at, int bytes)
{
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | b[at + static_cast<std::size_t>(i)];
    return v;
}

TEST(Png, decodesToTheSamePixelsWithOnlyTheThreeChunkKinds)
{
    for (const auto& [w, h] :
         {std::pair{1, 1}, std::pair{26, 66}, std::pair{301, 17}, std::pair{2000, 90}, std::pair{30000, 37}}) {
        const Picture p = randomPicture(w, h, static_cast<unsigned>(w * 7 + h));
        const std::vector<std::uint8_t> png = encode::encodePng(p.rows());
        const pngcheck::Decoded d = pngcheck::decode(png);
        ASSERT_TRUE(d.ok) << w << "x" << h;
        EXPECT_EQ(d.width, w);
        EXPECT_EQ(d.height, h);
        EXPECT_EQ(d.interlace, 0);
        EXPECT_EQ(d.rgb, p.rgb);

        const std::vector<std::string> chunks = pngcheck::chunkNames(png);
        // At least one IDAT must stand between IHDR and IEND; stopping here also keeps front() and
        // back() off an empty list.
        ASSERT_GE(chunks.size(), 3u);
        EXPECT_EQ(chunks.front(), "IHDR");
        EXPECT_EQ(chunks.back(), "IEND");
        for (std::size_t i = 1; i + 1 < chunks.size(); ++i)
            EXPECT_EQ(chunks[i], "IDAT");

        // In the inflated data each row is one filter byte and then its pixels: 26 by 66 gives 66
        // rows of 79 bytes, 5214 in all. Filter byte 0 means that the row is stored as it is.
        const std::vector<std::uint8_t> raw = pngcheck::inflatedImageData(png);
        ASSERT_EQ(raw.size(), static_cast<std::size_t>(h) * (1 + 3 * w));
        for (int y = 0; y < h; ++y)
            ASSERT_EQ(raw[static_cast<std::size_t>(y) * (1 + 3 * w)], 0) << "row " << y << " is filtered";
    }
}

TEST(Png, isTheSameBytesEveryTime)
{
    // Small pictures are one deflate stream, long ones slices deflated side by side.
    for (const auto& [w, h] : {std::pair{120, 40}, std::pair{20000, 40}}) {
        const Picture p = randomPicture(w, h, 3);
        const std::vector<std::uint8_t> first = encode::encodePng(p.rows());
        // Slices may finish in a different order from run to run, and that must not show in the
        // bytes.
        for (int run = 0; run < 5; ++run)
            ASSERT_EQ(encode::encodePng(p.rows()), first) << w << "x" << h;
    }
}

// Rows made as they are deflated, in pieces of a row, give the bytes of the same rows
// read from memory: one slice, slices of several rows, rows wider than a piece, alpha.
TEST(Png, rowsMadeOnDemandGiveTheBytesOfRowsInMemory)
{
    for (const auto& [w, h, channels] :
         {std::tuple{120, 40, 3}, std::tuple{2000, 90, 3}, std::tuple{50000, 7, 3}, std::tuple{30000, 3, 4}}) {
        // Borrows a three-byte picture with enough bytes for any channel count: 30000 pixels of 4
        // channels need 120000 bytes, which is 40000 pixels of 3. The width is then set back to w,
        // and the rows are described by inMemory rather than by rows().
        Picture p = randomPicture(w * channels / 3, h, 5);
        p.width = w;
        const encode::PixelRows inMemory{p.rgb.data(), std::int64_t{w} * channels, w, h, channels};
        int calls = 0;
        std::mutex counting;
        // first and count are in pixels, while rowPieceBytes is in bytes, hence the product.
        // Slices can call this from several threads at once: each call writes only to its own
        // buffer, and the shared counter needs the lock.
        const encode::RowMaker make = [&](int y, int first, int count, std::uint8_t* into) {
            EXPECT_LE(count * channels, encode::rowPieceBytes);
            std::memcpy(into, p.rgb.data() + (std::size_t(y) * w + first) * channels, std::size_t(count) * channels);
            const std::lock_guard lock(counting);
            ++calls;
            return true;
        };
        const std::vector<std::uint8_t> expected = encode::encodePng(inMemory);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(encode::encodePng({nullptr, 0, w, h, channels, &make}), expected) << w << "x" << h;
        // A call covers no more than one row, so there are at least as many calls as rows.
        EXPECT_GE(calls, h);
        // A maker that returns false must make the whole encoding fail with an empty result, not a
        // partial file.
        const encode::RowMaker failing = [](int, int, int, std::uint8_t*) { return false; };
        EXPECT_TRUE(encode::encodePng({nullptr, 0, w, h, channels, &failing}).empty());
    }
}

TEST(Png, compressesLongWhiteRunsWell)
{
    Picture p{22000, 37, std::vector<std::uint8_t>(22000 * 37 * 3, 255)};
    for (int x = 0; x < 22000; x += 25) // a grey mark every 25 pixels, like glyphs on a line
        for (int y = 10; y < 27; ++y)
            p.rgb[(static_cast<std::size_t>(y) * 22000 + x) * 3 + 1] = 128;
    const std::vector<std::uint8_t> png = encode::encodePng(p.rows());
    ASSERT_EQ(pngcheck::decode(png).rgb, p.rgb);
    // The pixels take 22000 * 37 * 3 = 2442000 bytes, so the file must stay under 122100.
    EXPECT_LT(png.size(), p.rgb.size() / 20);
}

TEST(Png, refusesAnEmptyPicture)
{
    const Picture p{0, 0, {}};
    EXPECT_TRUE(encode::encodePng(p.rows()).empty());
    EXPECT_TRUE(encode::encodeDib(p.rows()).empty());
}

// The clipboard's bitmap is made from the PNG it holds: that reading must give back every
// pixel, at widths libpng's own reader refuses too.
TEST(Png, ourOwnPicturesReadBackExactly)
{
    // The last width is above libpng's default limit of one million pixels.
    for (const auto& [w, h] : {std::pair{1, 1}, std::pair{301, 17}, std::pair{30000, 37}, std::pair{1200000, 2}}) {
        const Picture p = randomPicture(w, h, static_cast<unsigned>(w + h));
        const std::vector<std::uint8_t> png = encode::encodePng(p.rows());
        ASSERT_FALSE(png.empty()) << w << "x" << h;
        const encode::DecodedRows back = encode::decodeOwnPng(png.data(), png.size());
        EXPECT_EQ(back.width, w);
        EXPECT_EQ(back.height, h);
        // Compared inside EXPECT_TRUE so that a failure does not print the pixel vectors.
        EXPECT_TRUE(back.rgb == p.rgb) << w << "x" << h;
    }
}

TEST(Png, otherOrDamagedFilesReadAsNothing)
{
    const Picture p = randomPicture(40, 5, 3);
    const std::vector<std::uint8_t> png = encode::encodePng(p.rows());
    // Takes off the 12 bytes of the IEND chunk and 18 bytes before it.
    std::vector<std::uint8_t> cut(png.begin(), png.end() - 30);
    std::vector<std::uint8_t> greyscale = png;
    // Offset 25 follows the 8-byte signature, the chunk's length and name (8), width and height
    // (8) and the bit depth (1).
    greyscale[25] = 0; // colour type
    for (const auto* bad : {&cut, &greyscale}) {
        const encode::DecodedRows back = encode::decodeOwnPng(bad->data(), bad->size());
        EXPECT_TRUE(back.rgb.empty());
    }
    // Twenty bytes end inside IHDR, just after the width.
    EXPECT_TRUE(encode::decodeOwnPng(png.data(), 20).rgb.empty());
}

TEST(Dib, headerAndPaddedBottomUpRows)
{
    Picture p = randomPicture(26, 66, 11);
    // Three different values, so that a swap of red and blue or of top and bottom shows.
    p.rgb[0] = 1, p.rgb[1] = 2, p.rgb[2] = 3; // top-left pixel
    const std::vector<std::uint8_t> dib = encode::encodeDib(p.rows());
    const std::size_t stride = 80; // 78 bytes of pixels and 2 of padding
    ASSERT_EQ(dib.size(), 40 + stride * 66);
    EXPECT_EQ(le(dib, 0, 4), 40u); // biSize
    EXPECT_EQ(le(dib, 4, 4), 26u); // biWidth
    EXPECT_EQ(le(dib, 8, 4), 66u); // biHeight, positive: bottom-up
    EXPECT_EQ(le(dib, 12, 2), 1u); // biPlanes
    EXPECT_EQ(le(dib, 14, 2), 24u); // biBitCount
    EXPECT_EQ(le(dib, 16, 4), 0u); // BI_RGB
    EXPECT_EQ(le(dib, 20, 4), stride * 66);
    for (std::size_t at = 24; at < 40; at += 4)
        EXPECT_EQ(le(dib, at, 4), 0u); // resolution and colour counts
    for (int y = 0; y < 66; ++y) {
        // The rows are stored from the bottom up: y = 0 starts at 40 + 80 * 65 = 5240, and y = 65
        // right after the 40-byte header.
        const std::size_t row = 40 + stride * static_cast<std::size_t>(65 - y);
        for (int x = 0; x < 26; ++x) {
            const std::size_t source = (static_cast<std::size_t>(y) * 26 + x) * 3;
            ASSERT_EQ(dib[row + 3 * x + 0], p.rgb[source + 2]);
            ASSERT_EQ(dib[row + 3 * x + 1], p.rgb[source + 1]);
            ASSERT_EQ(dib[row + 3 * x + 2], p.rgb[source + 0]);
        }
        EXPECT_EQ(dib[row + 78], 0);
        EXPECT_EQ(dib[row + 79], 0);
    }
    EXPECT_EQ(dib[40 + stride * 65 + 0], 3); // top-left pixel, last row in memory, blue first

    // A BMP is the same DIB behind a 14-byte file header, so its pixels start at 14 + 40 = 54.
    const std::vector<std::uint8_t> bmp = encode::encodeBmp(p.rows());
    ASSERT_EQ(bmp.size(), 14 + dib.size());
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    EXPECT_EQ(le(bmp, 2, 4), bmp.size());
    EXPECT_EQ(le(bmp, 10, 4), 54u);
    EXPECT_TRUE(std::equal(dib.begin(), dib.end(), bmp.begin() + 14));
}

// Three bytes a pixel, rounded up to a multiple of four: width 5 needs 15 and takes 16, while
// width 4 needs exactly 12.
TEST(Dib, strideRoundsUpToFourBytes)
{
    EXPECT_EQ(encode::dibStride(1), 4);
    EXPECT_EQ(encode::dibStride(4), 12);
    EXPECT_EQ(encode::dibStride(5), 16);
    EXPECT_EQ(encode::dibStride(26), 80);
}

} // namespace

namespace {

struct DeflateCase {
    const char* name;
    std::vector<std::vector<std::uint8_t>> pieces; // given to add() one after another
};

std::vector<std::uint8_t> bytes(std::size_t count, std::uint8_t value)
{
    return std::vector<std::uint8_t>(count, value);
}

// Draws from 0 to values - 1, so 3 gives only 0, 1 and 2. values must be from 1 to 256: zero would
// divide by zero, and more would wrap in the cast.
std::vector<std::uint8_t> noise(std::size_t count, unsigned seed, unsigned values)
{
    std::mt19937 random(seed);
    std::vector<std::uint8_t> out(count);
    for (auto& b : out)
        b = static_cast<std::uint8_t>(random() % values);
    return out;
}

class Deflate : public testing::TestWithParam<DeflateCase> { };

TEST_P(Deflate, inflatesToTheInputWithItsChecksum)
{
    // One deflater takes all the pieces, so runs and the checksum must carry over from one add()
    // to the next; finish() comes once, after the last.
    encode::RunLengthDeflater deflater;
    std::vector<std::uint8_t> input;
    for (const auto& piece : GetParam().pieces) {
        deflater.add(piece.data(), piece.size());
        input.insert(input.end(), piece.begin(), piece.end());
    }
    const std::vector<std::uint8_t> stream = deflater.finish();
    // The spare byte gives uncompress a real buffer even for empty input, and lets a stream that
    // is one byte too long show up as a wrong length.
    std::vector<std::uint8_t> out(input.size() + 1);
    // On the call this is the room in out; afterwards it is the number of bytes inflated.
    uLongf length = static_cast<uLongf>(out.size());
    // uncompress checks the zlib header and the Adler-32 at the end.
    ASSERT_EQ(uncompress(out.data(), &length, stream.data(), static_cast<uLong>(stream.size())), Z_OK);
    out.resize(length);
    EXPECT_EQ(out, input);
}

// In runAcrossPieces the value 255 runs for 100 + 300 + 1 = 401 bytes, more than Deflate's longest
// match of 258, and the three zeros after it, the shortest match, are split between two pieces.
// The case "nothing" never calls add(), so finish() must give a valid empty stream by itself.
INSTANTIATE_TEST_SUITE_P(
    Inputs, Deflate,
    testing::Values(DeflateCase{"nothing", {}}, DeflateCase{"oneByte", {{7}}},
                    DeflateCase{"twoAndThreeOfAKind", {{9, 9, 1, 1, 1, 2}}},
                    // Runs across pieces, past the longest match, and past the checksum's modulus.
                    DeflateCase{"runAcrossPieces", {bytes(100, 255), bytes(300, 255), {255, 0}, bytes(2, 0)}},
                    DeflateCase{"runPastModulus", {bytes(200000, 255), bytes(70000, 254)}},
                    // Every byte value, and more symbols than one block holds.
                    DeflateCase{"allValuesManyBlocks", {noise(300000, 1, 256)}},
                    DeflateCase{"fewValuesManyBlocks", {noise(200000, 2, 3), bytes(5, 1), noise(1000, 3, 2)}}),
    [](const testing::TestParamInfo<DeflateCase>& info) { return info.param.name; });

} // namespace
