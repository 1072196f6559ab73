// The run-length deflater's bytes are pinned: the window keeps inks deflated by it, so a
// faster one must give every stream byte for byte as before. Each case's stream was made
// before it was rewritten for speed; its CRC-32 and size are kept here. The matching
// deflater of the PNG files is checked by what its streams inflate to, and the PNG's
// bytes by real pictures.
#include "encode/deflate.h"
#include "encode/matching.h"
#include "encode/picture.h"
#include "pngcheck.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// mt19937's raw outputs are fixed by the standard, so these inputs are the same everywhere.
Bytes noise(std::size_t count, unsigned seed, unsigned values)
{
    std::mt19937 random(seed);
    Bytes out(count);
    for (auto& b : out)
        b = static_cast<std::uint8_t>(random() % values);
    return out;
}

Bytes repeated(std::size_t count, std::uint8_t value) { return Bytes(count, value); }

Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// No two neighbours equal: every byte is a literal, one symbol each, so a block's edge
// falls at a known byte.
Bytes literals(std::size_t count)
{
    Bytes out(count);
    for (std::size_t i = 0; i < count; ++i)
        out[i] = static_cast<std::uint8_t>(1 + i % 2);
    return out;
}

// Runs of one byte of every length from 1 to 300, each followed by two other bytes.
Bytes runsOfEveryLength()
{
    Bytes out;
    for (int length = 1; length <= 300; ++length)
        out = out + repeated(static_cast<std::size_t>(length), static_cast<std::uint8_t>(100 + length % 7)) +
              Bytes{255, 0};
    return out;
}

// `count` runs of `length` bytes, alternating between two values.
Bytes runs(std::size_t count, std::size_t length)
{
    Bytes out;
    for (std::size_t r = 0; r < count; ++r)
        out.insert(out.end(), length, static_cast<std::uint8_t>(5 + r % 2));
    return out;
}

// Rows as a line picture's: filter byte, white, and glyph-like marks of grey pixels
// (red = green = blue) with a few coloured ones at their edges.
Bytes lineRows(int width, int height, unsigned seed)
{
    std::mt19937 random(seed);
    Bytes out;
    for (int y = 0; y < height; ++y) {
        out.push_back(0);
        for (int x = 0; x < width; ++x) {
            const bool ink = (x / 9 + y / 6) % 4 == 0 && y > 3 && y + 3 < height;
            const auto grey = static_cast<std::uint8_t>(!ink ? 255 : random() % 3 == 0 ? 0 : random() % 256);
            for (int c = 0; c < 3; ++c)
                out.push_back(ink && random() % 10 == 0 ? static_cast<std::uint8_t>(random()) : grey);
        }
    }
    return out;
}

enum class Ending { whole, piece, lastPiece };

struct Pinned {
    const char* name;
    std::function<Bytes()> input;
    Ending ending;
    std::uint32_t crc; // of the stream made before
    std::size_t size;
};

void PrintTo(const Pinned& p, std::ostream* os) { *os << p.name; }

Bytes deflated(const Bytes& input, Ending ending, const std::vector<std::size_t>& cuts)
{
    encode::RunLengthDeflater deflater;
    std::size_t at = 0;
    for (const std::size_t cut : cuts) {
        const std::size_t end = std::min(cut, input.size());
        deflater.add(input.data() + at, end - at);
        at = end;
    }
    deflater.add(input.data() + at, input.size() - at);
    switch (ending) {
    case Ending::whole: return deflater.finish();
    case Ending::piece: return deflater.finishPiece(false);
    case Ending::lastPiece: return deflater.finishPiece(true);
    }
    return {};
}

// The input raw-inflated (pieces have no zlib header) or through uncompress, which also
// checks the Adler-32.
Bytes inflated(const Bytes& stream, Ending ending, std::size_t expected)
{
    Bytes out(expected + 1);
    z_stream z{};
    if (inflateInit2(&z, ending == Ending::whole ? 15 : -15) != Z_OK)
        return {};
    z.next_in = const_cast<Bytef*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int status = inflate(&z, Z_FINISH);
    // A piece that is not the last ends after an empty stored block: no end of stream.
    const bool ended = ending == Ending::piece ? status == Z_BUF_ERROR || status == Z_OK : status == Z_STREAM_END;
    out.resize(z.total_out);
    const bool consumed = z.avail_in == 0;
    inflateEnd(&z);
    return ended && consumed ? out : Bytes{1, 2, 3};
}

class DeflateBytes : public testing::TestWithParam<Pinned> { };

// The same stream whether the input comes at once, in small pieces (runs cut across
// add() calls) or in large ones (cuts near the blocks' edges).
TEST_P(DeflateBytes, areThoseMadeBefore)
{
    const Pinned& p = GetParam();
    const Bytes input = p.input();
    const Bytes stream = deflated(input, p.ending, {});
    EXPECT_EQ(crc32(0, stream.data(), static_cast<uInt>(stream.size())), p.crc);
    EXPECT_EQ(stream.size(), p.size);
    EXPECT_EQ(inflated(stream, p.ending, input.size()), input);

    std::vector<std::size_t> small, large;
    std::mt19937 random(7);
    for (std::size_t at = 0; at < input.size(); at += 1 + random() % 40)
        small.push_back(at);
    for (std::size_t at = 0; at < input.size(); at += 16383 + random() % 5)
        large.push_back(at);
    EXPECT_EQ(deflated(input, p.ending, small), stream);
    EXPECT_EQ(deflated(input, p.ending, large), stream);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, DeflateBytes,
    testing::Values(Pinned{"nothing", [] { return Bytes{}; }, Ending::whole, 2351902774u, 18},
                    Pinned{"oneByte", [] { return Bytes{7}; }, Ending::whole, 1980725323u, 19},
                    Pinned{"allWhite", [] { return repeated(1 << 20, 255); }, Ending::whole, 2756079789u, 1039},
                    Pinned{"oneGrey", [] { return repeated(100001, 128); }, Ending::whole, 2263744951u, 120},
                    Pinned{"alternating", [] { return literals(40000); }, Ending::whole, 3838192300u, 7545},
                    Pinned{"runsOfEveryLength", runsOfEveryLength, Ending::whole, 2885036218u, 813},
                    Pinned{"runsOfEveryLengthPiece", runsOfEveryLength, Ending::piece, 1284251773u, 811},
                    // Blocks end at 2^14 symbols, at the first byte that differs from the one before.
                    Pinned{"literalsToBlockEdge", [] { return literals(16384); }, Ending::whole, 354207920u, 3103},
                    Pinned{"literalsPastBlockEdge", [] { return literals(16385) + repeated(2, 2) + Bytes{9}; },
                           Ending::whole, 65789493u, 3106},
                    Pinned{"literalsThenRunAtEdge", [] { return literals(16383) + repeated(258, 2) + literals(5); },
                           Ending::whole, 170667455u, 3108},
                    Pinned{"twoBlocksThenRun", [] { return literals(32766) + repeated(259, 9); }, Ending::lastPiece,
                           29805857u, 6186},
                    Pinned{"longestRunsToEdge", [] { return runs(16384, 259); }, Ending::whole, 1620017726u, 9264},
                    Pinned{"runsPastLongest", [] { return runs(9000, 517); }, Ending::piece, 1177923738u, 7347},
                    Pinned{"allValues", [] { return noise(300000, 1, 256); }, Ending::whole, 1993548232u, 300920},
                    Pinned{"fewValues", [] { return noise(200000, 2, 3) + repeated(5, 1) + noise(1000, 3, 2); },
                           Ending::whole, 4182388495u, 48881},
                    Pinned{"lineRows", [] { return lineRows(3000, 33, 4); }, Ending::whole, 3372349123u, 52272},
                    Pinned{"lineRowsPiece", [] { return lineRows(700, 37, 5); }, Ending::piece, 1731012248u, 14161}),
    [](const testing::TestParamInfo<Pinned>& info) { return info.param.name; });

// Real pictures the typesetter made: their rows encode to the very same file, slices and
// all (these files were encoded again when the compression changed, their pixels checked
// equal to before).
TEST(PngBytes, ofRealPicturesAreThoseMadeBefore)
{
    for (const char* name : {"plain-line.png", "words-and-cartouche.png", "transparent-40px.png"}) {
        const Bytes file = pngcheck::readFile(std::string(PICTURES) + "/" + name);
        const pngcheck::Decoded d = pngcheck::decode(file);
        ASSERT_TRUE(d.ok) << name;
        const encode::PixelRows rows{d.rgb.data(), std::int64_t{d.width} * d.channels, d.width, d.height, d.channels};
        EXPECT_TRUE(encode::encodePng(rows) == file) << name;
    }
}

TEST(PngBytes, ofLongLineRowsAreThoseMadeBefore)
{
    // Wide enough for slices side by side, and the row pieces of rows made on demand.
    const int width = 90000, height = 9;
    Bytes rgb;
    const Bytes rows = lineRows(width, height, 6);
    for (int y = 0; y < height; ++y) {
        const auto row = rows.begin() + static_cast<std::ptrdiff_t>(y) * (1 + 3 * width);
        rgb.insert(rgb.end(), row + 1, row + 1 + 3 * width);
    }
    const Bytes png = encode::encodePng({rgb.data(), 3 * std::int64_t{width}, width, height});
    EXPECT_EQ(crc32(0, png.data(), static_cast<uInt>(png.size())), 3847456196u);
    EXPECT_EQ(png.size(), 98862u);
    EXPECT_EQ(pngcheck::decode(png).rgb, rgb);
    const encode::RowMaker make = [&](int y, int first, int count, std::uint8_t* into) {
        std::memcpy(into, rgb.data() + (static_cast<std::size_t>(y) * width + first) * 3, std::size_t(count) * 3);
        return true;
    };
    EXPECT_TRUE(encode::encodePng({nullptr, 0, width, height, 3, &make}) == png);
}

// Raw-inflates a piece whose matches may reach into `history`, given as the dictionary.
Bytes rawInflated(const Bytes& stream, const Bytes& history, std::size_t expected)
{
    Bytes out(expected + 1);
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK)
        return {};
    if (!history.empty())
        inflateSetDictionary(&z, history.data(), static_cast<uInt>(history.size()));
    z.next_in = const_cast<Bytef*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int status = inflate(&z, Z_FINISH);
    out.resize(z.total_out);
    inflateEnd(&z);
    return status == Z_STREAM_END ? out : Bytes{1, 2, 3};
}

struct MatchingCase {
    const char* name;
    std::function<Bytes()> input;
    encode::MatchShape shape;
    std::vector<std::size_t> cuts; // where the pieces after the first start
};

void PrintTo(const MatchingCase& c, std::ostream* os) { *os << c.name; }

class MatchingDeflate : public testing::TestWithParam<MatchingCase> { };

// Pieces deflated on their own, each with the input before it as history, joined: one
// stream of the whole input, whose matches reach across the cuts.
TEST_P(MatchingDeflate, piecesJoinedInflateToTheInput)
{
    const MatchingCase& c = GetParam();
    const Bytes input = c.input();
    std::vector<std::size_t> starts{0};
    for (const std::size_t cut : c.cuts)
        if (cut > starts.back() && cut < input.size())
            starts.push_back(cut);
    Bytes stream;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const std::size_t end = i + 1 < starts.size() ? starts[i + 1] : input.size();
        const Bytes piece =
            encode::deflateMatching(input.data() + starts[i], starts[i], end - starts[i], c.shape, end == input.size());
        stream.insert(stream.end(), piece.begin(), piece.end());
    }
    EXPECT_EQ(rawInflated(stream, {}, input.size()), input);
}

// Rows whose marks repeat along them at changing places, in a picture of 4 bytes a pixel.
Bytes transparentRows(int width, int height, unsigned seed)
{
    std::mt19937 random(seed);
    Bytes mark(40);
    for (auto& b : mark)
        b = static_cast<std::uint8_t>(random() % 3 == 0 ? random() : 0);
    Bytes out;
    for (int y = 0; y < height; ++y) {
        out.push_back(0);
        for (int x = 0; x < width; x += 10) {
            const bool inked = (x / 10 + y) % 3 == 0;
            for (int k = 0; k < 40; ++k)
                out.push_back(inked ? mark[static_cast<std::size_t>(k)] : 0);
        }
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, MatchingDeflate,
    testing::Values(
        MatchingCase{"nothing", [] { return Bytes{}; }, {3, 0}, {}},
        MatchingCase{"oneByte", [] { return Bytes{7}; }, {3, 0}, {}},
        MatchingCase{"allWhite", [] { return repeated(1 << 20, 255); }, {3, 3001}, {300000, 300001}},
        MatchingCase{"alternating", [] { return literals(40000); }, {1, 0}, {16384}},
        MatchingCase{"runsOfEveryLength", runsOfEveryLength, {3, 0}, {5000, 20000}},
        MatchingCase{"allValues", [] { return noise(300000, 1, 256); }, {3, 0}, {100000}},
        MatchingCase{"fewValues", [] { return noise(200000, 2, 3) + noise(1000, 3, 2); }, {3, 0}, {70001}},
        // Many blocks, rows within the window and pieces cut inside rows.
        MatchingCase{"lineRows", [] { return lineRows(3000, 33, 4); }, {3, 9001}, {100000, 200003}},
        MatchingCase{"wideLineRows", [] { return lineRows(20000, 9, 5); }, {3, 60001}, {250000}},
        MatchingCase{"transparentRows", [] { return transparentRows(4000, 20, 6); }, {4, 16001}, {16001 * 7}}),
    [](const testing::TestParamInfo<MatchingCase>& info) { return info.param.name; });

// A few symbols cost less in deflate's fixed codes than a header of their own: the block
// takes them, 9-bit literals and the longest match's code included, and is no larger
// than zlib's best.
TEST(MatchingDeflate, aFewSymbolsTakeTheFixedCodes)
{
    const Bytes input = noise(40, 12, 256) + repeated(600, 200) + noise(30, 13, 256);
    const Bytes stream = encode::deflateMatching(input.data(), 0, input.size(), {3, 0}, true);
    ASSERT_FALSE(stream.empty());
    EXPECT_EQ(stream[0] & 7, 3) << "the last block, with fixed codes";
    EXPECT_EQ(rawInflated(stream, {}, input.size()), input);
    uLongf size = compressBound(static_cast<uLong>(input.size()));
    Bytes zlibStream(size);
    ASSERT_EQ(compress2(zlibStream.data(), &size, input.data(), static_cast<uLong>(input.size()), Z_BEST_COMPRESSION),
              Z_OK);
    EXPECT_LE(stream.size() + 6, size) << "zlib's stream has a header of 2 bytes and a sum of 4";
}

// A piece that repeats its history is a few matches into it, and inflates to itself with
// that history as the dictionary.
TEST(MatchingDeflate, matchesReachIntoTheHistory)
{
    const Bytes history = noise(20000, 9, 256);
    const Bytes input = history + history;
    const Bytes alone = encode::deflateMatching(input.data() + history.size(), 0, history.size(), {3, 0}, true);
    const Bytes after =
        encode::deflateMatching(input.data() + history.size(), history.size(), history.size(), {3, 0}, true);
    EXPECT_GT(alone.size(), history.size());
    EXPECT_LT(after.size(), history.size() / 40);
    EXPECT_EQ(rawInflated(after, history, history.size()), history);
}

} // namespace
