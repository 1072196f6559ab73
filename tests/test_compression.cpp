// The pictures are no larger than zlib's best compression (level 9, filters None) makes
// the same rows: real lines from the typesetter, short and long, in its options.
#include "pngcheck.h"
#include "tempdir.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr char32_t firstGlyph = 0xF1900;
// Used as a modulus, so the lines draw on U+F1900 to U+F1988.
constexpr int keyedGlyphs = 137;

// Writes the four-byte form only, right for U+10000 and above. U+F1900 becomes F3 B1 A4 80.
std::string utf8(char32_t c)
{
    return {static_cast<char>(0xF0 | c >> 18), static_cast<char>(0x80 | (c >> 12 & 0x3F)),
            static_cast<char>(0x80 | (c >> 6 & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
}

// Glyphs drawn at random (a fixed seed), about one two-space break in ten.
std::string randomLine(int glyphs)
{
    // The seed is the length, so two cases of the same length get the same line: "twentyGlyphs"
    // and "lightOnDark" differ only in their colours.
    std::mt19937 random(static_cast<unsigned>(glyphs));
    std::string line;
    for (int i = 0; i < glyphs; ++i) {
        // Takes the generator's raw output with %, not a standard distribution, whose results may
        // differ between libraries.
        line += utf8(firstGlyph + static_cast<char32_t>(random() % keyedGlyphs));
        if (random() % 10 == 0)
            line += "  ";
    }
    return line;
}

// Every glyph in turn, seven apart: the same stretch again and again along the rows.
std::string plainLine(int glyphs)
{
    std::string line;
    // 7 and 137 have no common factor, so all 137 glyphs come before the first repeats; 1000
    // glyphs go round a little over seven times.
    for (int i = 0; i < glyphs; ++i)
        line += utf8(firstGlyph + static_cast<char32_t>(7 * i % keyedGlyphs));
    return line;
}

// Joins the contents of the IDAT chunks, leaving out the chunks' own framing, which zlib's stream
// doesn't have either.
Bytes imageData(const Bytes& png)
{
    Bytes data;
    // Starts after the 8-byte signature. A chunk is 12 bytes (length, type, CRC) plus its data, so
    // the 13-byte IHDR at 8 leads to the next chunk at 33.
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::size_t length =
            std::size_t{png[at]} << 24 | std::size_t{png[at + 1]} << 16 | std::size_t{png[at + 2]} << 8 | png[at + 3];
        if (std::string(png.begin() + static_cast<std::ptrdiff_t>(at + 4),
                        png.begin() + static_cast<std::ptrdiff_t>(at + 8)) == "IDAT")
            data.insert(data.end(), png.begin() + static_cast<std::ptrdiff_t>(at + 8),
                        png.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
        at += 12 + length;
    }
    return data;
}

// compress2 reads size as the room in the buffer and sets it to the bytes written, so the value
// returned is the stream's length and not the bound.
std::size_t levelNineBytes(const Bytes& rows)
{
    uLongf size = compressBound(static_cast<uLong>(rows.size()));
    Bytes out(size);
    EXPECT_EQ(compress2(out.data(), &size, rows.data(), static_cast<uLong>(rows.size()), Z_BEST_COMPRESSION), Z_OK);
    return size;
}

struct Line {
    const char* name;
    // Goes into the shell command as it stands, so a colour with # needs its own quotes or the
    // shell may take the rest for a comment.
    std::string options;
    std::string text;
};

void PrintTo(const Line& l, std::ostream* os) { *os << l.name; }

class Compression : public testing::TestWithParam<Line> { };

TEST_P(Compression, isAtLeastZlibsBest)
{
    const Line& line = GetParam();
    TempDir dir;
    const std::string text = dir / "line.txt";
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // typesetter reads it.
    std::ofstream(text) << line.text;
    const std::string picture = dir / "line.png";
    const std::string command =
        "XDG_CACHE_HOME=" + (dir / "cache") + " " + TYPESETTER + " " + line.options + " -o " + picture + " - < " + text;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const Bytes png = pngcheck::readFile(picture);
    // Zlib gets exactly the bytes the picture's own stream holds, so both sides compress the same
    // input.
    const Bytes rows = pngcheck::inflatedImageData(png);
    ASSERT_FALSE(rows.empty());
    // Both sizes include the zlib header and checksum, so the two compare directly. Equal is
    // allowed.
    EXPECT_LE(imageData(png).size(), levelNineBytes(rows)) << rows.size() << " bytes of rows";
}

INSTANTIATE_TEST_SUITE_P(Lines, Compression,
                         testing::Values(Line{"oneGlyph", "", randomLine(1)}, Line{"twentyGlyphs", "", randomLine(20)},
                                         Line{"chatLine", "", "toki pona. jan [sona ona nasa ijo] li pona tawa mi"},
                                         Line{"thousandGlyphs", "", randomLine(1000)},
                                         Line{"plainLine", "", plainLine(1000)},
                                         Line{"fewWordsTransparent", "--transparent", "mi moku e kili"},
                                         Line{"lightOnDark", "--fg white --bg '#202830'", randomLine(20)},
                                         Line{"largerEm", "--size 50", randomLine(200)},
                                         Line{"brokenIntoRows", "--width 600", randomLine(300)}),
                         [](const testing::TestParamInfo<Line>& info) { return info.param.name; });

} // namespace
