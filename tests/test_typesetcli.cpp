// velomarin-typeset's options, run as a script runs it, checked on the decoded pixels.
#include "encode/picture.h"
#include "words/textinput.h"
#include "pngcheck.h"
#include "program.h"
#include "typeset/testsupport.h"
#include "typeset/typeset.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sys/wait.h>

namespace {

// A status of -1 stays for a run that did not exit by itself, such as one ended by a signal, so it
// never equals an exit code a test expects.
struct Outcome {
    int status = -1;
    std::string errors;
};

// The shell command line after the typesetter's name; its standard error is kept.
Outcome typesetter(const TempDir& dir, const std::string& arguments, const std::string& before = "")
{
    // The file lies in the test's own directory and is overwritten by the next call, so it counts
    // when a test lists that directory. The path goes into the command unquoted and must hold
    // nothing the shell would split or expand.
    const std::string errors = dir / "errors.txt";
    // The text of before is joined with nothing between, so it must end in its own separator: a
    // space after an environment assignment, "| " after a producer, "&& " after a cd. In a
    // pipeline the redirection and the exit status both belong to the typesetter, as the last
    // command.
    const std::string command = before + std::string(TYPESETTER) + " " + arguments + " 2>" + errors;
    const int status = std::system(command.c_str());
    std::ifstream in(errors);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, std::string(std::istreambuf_iterator<char>(in), {})};
}

// A decoded picture, its background the top-left pixel's colour (always margin).
struct Pixels {
    pngcheck::Decoded png;

    const std::uint8_t* at(int x, int y) const
    {
        // The cast comes first so that the whole index is computed in std::size_t and not in int.
        // The result points at 3 or 4 bytes, by the number of channels.
        return &png.rgb[(static_cast<std::size_t>(y) * png.width + x) * png.channels];
    }
    bool ink(int x, int y) const
    {
        // With an alpha channel any coverage counts as ink; without one, any difference from the
        // corner pixel does. Anti-aliased fringes are therefore ink in both cases, and the
        // measured bands and margins include them.
        return png.channels == 4 ? at(x, y)[3] != 0 : !std::equal(at(x, y), at(x, y) + 3, at(0, 0));
    }
    // Both rows are inclusive, matching the [first, last] pairs that rowBands gives.
    bool inkInColumn(int x, int fromRow, int toRow) const
    {
        for (int y = fromRow; y <= toRow; ++y)
            if (ink(x, y))
                return true;
        return false;
    }
    bool inkInRow(int y) const
    {
        for (int x = 0; x < png.width; ++x)
            if (ink(x, y))
                return true;
        return false;
    }
    // Runs of inked rows, then runs of inked columns within rows [top, bottom], as
    // [first, last] pairs.
    std::vector<std::pair<int, int>> rowBands() const
    {
        return pngcheck::inkedRuns(png.height, [&](int y) { return inkInRow(y); });
    }
    std::vector<std::pair<int, int>> columnRuns(std::pair<int, int> rows) const
    {
        return pngcheck::inkedRuns(png.width, [&](int x) { return inkInColumn(x, rows.first, rows.second); });
    }
    // The margin on the four sides: white columns left and right, rows above and below.
    std::array<int, 4> margins() const
    {
        // The picture must hold some ink: front() and back() on an empty list of runs are
        // undefined. In a picture 40 columns wide whose last inked column is 33, the right margin
        // is 40 - 1 - 33 = 6.
        const auto bands = rowBands();
        const auto columns = columnRuns({0, png.height - 1});
        return {columns.front().first, png.width - 1 - columns.back().second, bands.front().first,
                png.height - 1 - bands.back().second};
    }
};

// The runs are inclusive at both ends, hence the extra 1 taken off: [2, 5] and [10, 12] have 10 -
// 5 - 1 = 4 white columns between them. No run or a single one gives an empty list.
std::vector<int> whiteBetween(const std::vector<std::pair<int, int>>& runs)
{
    std::vector<int> gaps;
    for (std::size_t i = 1; i < runs.size(); ++i)
        gaps.push_back(runs[i].first - runs[i - 1].second - 1);
    return gaps;
}

// Two glyphs in a row; "sike" and "ala" are glyphs without a gap from top to bottom, so
// that each line's ink is one band of rows.
constexpr char twoGlyphs[] = "toki pona";

// The options and the text go into the shell command as they stand. A text with line breaks
// carries its own single quotes, while twoGlyphs has none and reaches the typesetter as two
// arguments.
struct OptionCase {
    std::string name;
    std::string options;
    std::string text; // a shell word
    // The picture, the same text with no option, and the file's bytes.
    std::function<void(const Pixels&, const Pixels&, const std::vector<std::uint8_t>&)> expect;
};

// GoogleTest finds this by argument-dependent lookup and shows the name for a parameter; without
// it the object would be dumped as raw bytes.
void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }

class TypesetterOptions : public testing::TestWithParam<OptionCase> {
protected:
    void SetUp() override { program::start(); }
};

// Expects the same margin on all four sides and exactly two column runs, one per glyph. The ASSERT
// leaves only this function, so a calling case goes on with its own checks.
void expectSpacing(const Pixels& p, int margin, int whiteColumns)
{
    EXPECT_EQ(p.margins(), (std::array<int, 4>{margin, margin, margin, margin}));
    const auto columns = p.columnRuns({0, p.png.height - 1});
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_EQ(whiteBetween(columns), std::vector<int>{whiteColumns});
}

// Counts from the first inked row to the last, white rows between bands included. It needs a
// picture with ink, as margins() does.
int inkHeight(const Pixels& p)
{
    const auto bands = p.rowBands();
    return bands.back().second - bands.front().first + 1;
}

// The darkest pixel of the black-on-white picture: the middle of a stroke.
std::pair<int, int> darkest(const Pixels& p)
{
    // Grey has equal channels, so the first one is enough. The search starts at the white corner
    // and the strict comparison keeps the first of equally dark pixels in row order; a blank
    // picture gives 0,0.
    std::pair<int, int> best{0, 0};
    for (int y = 0; y < p.png.height; ++y)
        for (int x = 0; x < p.png.width; ++x)
            if (p.at(x, y)[0] < p.at(best.first, best.second)[0])
                best = {x, y};
    return best;
}

const std::vector<OptionCase> optionCases = {
    {"small", "--size 12", twoGlyphs,
     [](const Pixels& p, const Pixels& plain, const auto&) {
         // The same 6 and 4 as at the default size 25: a smaller size shrinks the glyphs but not
         // the spacing.
         expectSpacing(p, 6, 4);
         // Integer arithmetic from left to right: were the plain ink 27 rows high, 27 * 12 / 25
         // gives 12, and the 2 added allows for the fringe, so the small ink must stay under 14.
         EXPECT_LT(inkHeight(p), inkHeight(plain) * 12 / 25 + 2);
     }},
    {"defaultSize", "--size 25", twoGlyphs,
     [](const Pixels& p, const Pixels& plain, const auto&) {
         expectSpacing(p, 6, 4);
         EXPECT_EQ(p.png.rgb, plain.png.rgb);
     }},
    {"large", "--size 100", twoGlyphs,
     [](const Pixels& p, const Pixels& plain, const auto&) {
         // Above the default the spacing grows with the size: 100 / 25 = 4, so the margin is 4 * 6
         // = 24 and the gap 4 * 4 = 16.
         expectSpacing(p, 24, 16);
         // Four times the em; the anti-aliased fringe, about a pixel on either side, does not grow.
         EXPECT_NEAR(inkHeight(p), 4 * (inkHeight(plain) - 2) + 2, 3);
     }},
    {"sizeWithDpi", "--size 50 --dpi 192", twoGlyphs,
     [](const Pixels& p, const Pixels& plain, const auto&) {
         // The glyphs at 50 x 192 / 96 = 100 pixels, the spacing as --size 50 alone sets it.
         expectSpacing(p, 12, 8);
         // The height is held to the same figure as for --size 100: plain ink of 22 rows would
         // give 4 * 20 + 2 = 82, give or take 3. Only the spacing tells the two cases apart.
         EXPECT_NEAR(inkHeight(p), 4 * (inkHeight(plain) - 2) + 2, 3);
     }},
    {"colours", "--fg '#ff2000' --bg navy", twoGlyphs,
     [](const Pixels& p, const Pixels& plain, const auto&) {
         ASSERT_EQ(p.png.channels, 3);
         // The checks below compare the two pictures pixel by pixel at the same coordinates, which
         // means something only if the layout is unchanged by the colours.
         ASSERT_EQ(p.png.width, plain.png.width);
         const std::uint8_t navy[3] = {0, 0, 128}, red[3] = {255, 32, 0};
         EXPECT_TRUE(std::equal(navy, navy + 3, p.at(0, 0)));
         EXPECT_TRUE(std::equal(navy, navy + 3, p.at(p.png.width - 1, p.png.height - 1)));
         // The place is sought in the plain picture, where black means full coverage; the same
         // place in the coloured one must then be the pure foreground.
         const auto [x, y] = darkest(plain);
         ASSERT_EQ(plain.at(x, y)[0], 0) << "the strokes have fully covered pixels";
         EXPECT_TRUE(std::equal(red, red + 3, p.at(x, y)));
         // Elsewhere the coverage mixes the two, as far as the window's grey covers the pixel.
         const std::uint8_t* ink = red;
         for (int yy = 0; yy < p.png.height; ++yy)
             for (int xx = 0; xx < p.png.width; ++xx)
                 for (int i = 0; i < 3; ++i) {
                     // A plain grey of 102 is a cover of 153 / 255 = 0.6. Red then mixes to 0 +
                     // 255 * 0.6 = 153, green to 19.2 and blue to 128 - 128 * 0.6 = 51.2; the
                     // tolerance of 1 takes up the rounding to bytes.
                     const double cover = (255 - plain.at(xx, yy)[i]) / 255.0;
                     ASSERT_NEAR(p.at(xx, yy)[i], navy[i] + (ink[i] - navy[i]) * cover, 1.0) << xx << "," << yy;
                 }
     }},
    {"transparent", "--transparent --fg '#336699'", twoGlyphs,
     [](const Pixels& p, const Pixels& plain, const std::vector<std::uint8_t>& bytes) {
         ASSERT_EQ(p.png.channels, 4);
         ASSERT_EQ(p.png.width, plain.png.width);
         EXPECT_EQ(p.at(0, 0)[3], 0);
         int edges = 0;
         for (int y = 0; y < p.png.height; ++y)
             for (int x = 0; x < p.png.width; ++x) {
                 const std::uint8_t* rgba = p.at(x, y);
                 ASSERT_EQ(rgba[3], 255 - plain.at(x, y)[0]) << x << "," << y << ": the coverage as alpha";
                 const std::uint8_t ink[3] = {0x33, 0x66, 0x99};
                 // The colour must be stored unmultiplied: at alpha 153 the red byte is still 0x33
                 // = 51, where premultiplied data would hold about 31. Pixels of alpha 0 may have
                 // any colour, as nothing of it shows.
                 if (rgba[3] != 0) {
                     ASSERT_TRUE(std::equal(ink, ink + 3, rgba)) << x << "," << y << ": no fringe of another colour";
                 }
                 // Adds 1 for a partly covered pixel. Without this count a picture with hard edges
                 // could pass the loop.
                 edges += rgba[3] > 0 && rgba[3] < 255;
             }
         EXPECT_GT(edges, 20) << "anti-aliased edges";
         const auto [x, y] = darkest(plain);
         EXPECT_EQ(p.at(x, y)[3], 255);
         EXPECT_EQ(pngcheck::chunkNames(bytes).front(), "IHDR");
         const auto names = pngcheck::chunkNames(bytes);
         // Between the first and last chunk only image data is allowed, so a chunk for resolution,
         // gamma or text would fail here.
         EXPECT_TRUE(std::all_of(names.begin() + 1, names.end() - 1, [](const auto& n) { return n == "IDAT"; }));
         EXPECT_EQ(names.back(), "IEND");
         const std::vector<std::uint8_t> rows = pngcheck::inflatedImageData(bytes);
         // A PNG row is one filter byte followed by its pixels, here 4 bytes each: a width of 50
         // gives 201 bytes.
         const std::size_t rowBytes = 1 + 4 * static_cast<std::size_t>(p.png.width);
         ASSERT_EQ(rows.size(), rowBytes * p.png.height);
         for (std::size_t at = 0; at < rows.size(); at += rowBytes)
             ASSERT_EQ(rows[at], 0) << "filter None";
     }},
    {"linesLeft", "", "'sike\nala sike'",
     [](const Pixels& p, const Pixels&, const auto&) {
         // Two bands for two lines hold only because these glyphs have no white row inside them;
         // another word could split its line into several bands.
         const auto bands = p.rowBands();
         ASSERT_EQ(bands.size(), 2u);
         EXPECT_EQ(p.margins()[2], 6);
         EXPECT_EQ(p.margins()[3], 6);
         EXPECT_EQ(p.columnRuns(bands[0]).front().first, 6);
         EXPECT_EQ(p.columnRuns(bands[1]).front().first, 6);
     }},
    {"sameGlyphsGap", "", "'sike\nsike'",
     [](const Pixels& p, const Pixels&, const auto&) {
         // The gap is measured from ink to ink, the fringe included. The list must have exactly
         // this one element, so a third band would fail too.
         EXPECT_EQ(whiteBetween(p.rowBands()), std::vector<int>{static_cast<int>(typeset::lineGap)});
     }},
    {"largeGap", "--size 50", "'sike\nsike'",
     [](const Pixels& p, const Pixels&, const auto&) { EXPECT_EQ(whiteBetween(p.rowBands()), std::vector<int>{16}); }},
    {"blankLinesBetweenOnly", "", "'\nsike\n\nsike\n\n'",
     [](const Pixels& p, const Pixels&, const auto&) {
         const auto bands = p.rowBands();
         ASSERT_EQ(bands.size(), 2u);
         const int lineHeight = bands[0].second - bands[0].first + 1;
         // The blank line in the middle takes a full line's height with a gap on either side: a
         // height of 20 and a gap of 8 would give 2 * 8 + 20 = 36. The blank lines at the start
         // and end add nothing, as the margins below show.
         EXPECT_EQ(whiteBetween(bands), std::vector<int>{2 * static_cast<int>(typeset::lineGap) + lineHeight});
         EXPECT_EQ(p.margins()[2], 6);
         EXPECT_EQ(p.margins()[3], 6);
     }},
    {"alignRight", "--align right", "'sike ala sike\nsike'",
     [](const Pixels& p, const Pixels&, const auto&) {
         const auto bands = p.rowBands();
         ASSERT_EQ(bands.size(), 2u);
         // The longer line sets the picture's width, so it touches the left margin even when
         // aligned right; only the shorter line can show the alignment.
         EXPECT_EQ(p.columnRuns(bands[0]).front().first, 6);
         // With a margin of 6 columns the last inked column has the index width - 1 - 6, hence the
         // 7.
         EXPECT_EQ(p.columnRuns(bands[1]).back().second, p.png.width - 7);
         EXPECT_GT(p.columnRuns(bands[1]).front().first, 6);
     }},
    {"alignCenter", "--align center", "'sike ala sike\nsike'",
     [](const Pixels& p, const Pixels&, const auto&) {
         const auto bands = p.rowBands();
         ASSERT_EQ(bands.size(), 2u);
         const auto second = p.columnRuns(bands[1]);
         // These are the free columns on either side of the shorter line, inside the margins. An
         // odd total cannot be halved: 21 columns split into 10 and 11, so a difference of 1 is
         // allowed.
         const int leftRoom = second.front().first - 6, rightRoom = p.png.width - 7 - second.back().second;
         EXPECT_GT(leftRoom, 0);
         EXPECT_LE(std::abs(leftRoom - rightRoom), 1);
     }},
};

TEST_P(TypesetterOptions, giveThePixelsTheySay)
{
    const OptionCase& c = GetParam();
    TempDir dir;
    // Each case makes its own plain picture from the same text, so its expectations are relative
    // to what the typesetter draws now and not to stored images.
    ASSERT_EQ(typesetter(dir, "-o " + (dir / "plain.png") + " " + c.text).status, 0);
    const Outcome run = typesetter(dir, c.options + " -o " + (dir / "picture.png") + " " + c.text);
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::vector<std::uint8_t> bytes = pngcheck::readFile(dir / "picture.png");
    const Pixels picture{pngcheck::decode(bytes)}, plain{pngcheck::decode(pngcheck::readFile(dir / "plain.png"))};
    // A failed decoding must stop the test here, because the expectations index straight into the
    // pixel data.
    ASSERT_TRUE(picture.png.ok);
    ASSERT_TRUE(plain.png.ok);
    c.expect(picture, plain, bytes);
}

// The case name becomes part of the test's name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, TypesetterOptions, testing::ValuesIn(optionCases),
                         [](const auto& info) { return info.param.name; });

TEST(TypesetterOptions, noOptionGivesTheWindowsBytes)
{
    // A plain TEST does not use the fixture of the same name, so its SetUp does not run and the
    // start has to be made here.
    program::start();
    TempDir dir;
    program::typesetLine(text::glyphChar(0xDD6C) + text::glyphChar(0xDD54));
    ASSERT_EQ(typesetter(dir, "-o " + (dir / "a.png") + " " + twoGlyphs).status, 0);
    // The encoded files are compared, not the pixels, so a difference in compression or chunks
    // fails as well. The picture is read from its slot, so typesetLine has to come first.
    EXPECT_EQ(pngcheck::readFile(dir / "a.png"), gui::encodedImage(app::pictureSlot, gui::ImageFormat::png));
}

// --width breaks a long line into rows between units, each set as a line of its own: the
// same bytes as the text broken there by hand; a width the line fits leaves it as it is.
TEST(TypesetterOptions, widthBreaksTheLineIntoRowsSetAsLines)
{
    TempDir dir;
    const std::string message = "'jan ale li pona. mi olin e sina. [sona pona] li suli mute a'";
    ASSERT_EQ(typesetter(dir, "--width 200 -o " + (dir / "wrapped.png") + " " + message).status, 0);
    ASSERT_EQ(typesetter(dir, "-o " + (dir / "broken.png") +
                                  " 'jan ale li pona. mi olin\ne sina. [sona pona] "
                                  "li\nsuli mute a'")
                  .status,
              0);
    const std::vector<std::uint8_t> wrapped = pngcheck::readFile(dir / "wrapped.png");
    EXPECT_EQ(wrapped, pngcheck::readFile(dir / "broken.png"));
    const Pixels picture{pngcheck::decode(wrapped)};
    ASSERT_TRUE(picture.png.ok);
    EXPECT_LE(picture.png.width, 200);
    EXPECT_EQ(picture.rowBands().size(), 3u);

    ASSERT_EQ(typesetter(dir, "--width 1000 -o " + (dir / "wide.png") + " " + message).status, 0);
    ASSERT_EQ(typesetter(dir, "-o " + (dir / "plain.png") + " " + message).status, 0);
    EXPECT_EQ(pngcheck::readFile(dir / "wide.png"), pngcheck::readFile(dir / "plain.png"));
}

TEST(TypesetterInput, standardInputGivesThePictureOfTheSameArguments)
{
    TempDir dir;
    // Here the line break is a real one inside the shell's quotes; in the piped runs below, the
    // doubled backslash leaves an escape for printf to turn into one.
    ASSERT_EQ(typesetter(dir, "-o " + (dir / "args.png") + " 'toki pona. mi\nmoku'").status, 0);
    const std::vector<std::uint8_t> expected = pngcheck::readFile(dir / "args.png");
    // Guards the comparisons below, which would say nothing if both sides were empty.
    ASSERT_FALSE(expected.empty());
    for (const std::string text : {"-", ""}) {
        // The empty string leaves no text argument at all, since the shell drops the trailing
        // space; "-" asks for standard input by name. The piped text ends in a newline that the
        // argument lacks, and that must not add a line.
        const Outcome run =
            typesetter(dir, "-o " + (dir / "in.png") + " " + text, "printf 'toki pona. mi\\nmoku\\n' | ");
        ASSERT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(pngcheck::readFile(dir / "in.png"), expected) << "TEXT '" << text << "'";
    }
    // Line ends of carriage return and newline must give the very same bytes, with no glyph or
    // error for the carriage return.
    const Outcome crlf = typesetter(dir, "-o " + (dir / "crlf.png"), "printf 'toki pona. mi\\r\\nmoku\\r\\n' | ");
    ASSERT_EQ(crlf.status, 0) << crlf.errors;
    EXPECT_EQ(pngcheck::readFile(dir / "crlf.png"), expected);
}

// Without --latin a word no key has is refused; with it, its letters are set as the
// window sets them, one shaped unit and not letter by letter.
TEST(TypesetterInput, latinTakesUnknownWordsAsTheirLetters)
{
    TempDir dir;
    const Outcome refused = typesetter(dir, "-o " + (dir / "refused.png") + " 'jan Sonja li pona'");
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.errors.find("\"Sonja\""), std::string::npos) << refused.errors;
    EXPECT_FALSE(std::filesystem::exists(dir / "refused.png"));
    for (const std::string text : {"jan Sonja li pona", "[Sonja Ana]"}) {
        // The quotes keep the spaces together and stop the shell from taking the brackets as a
        // file name pattern.
        const Outcome run = typesetter(dir, "--latin -o " + (dir / "latin.png") + " '" + text + "'");
        ASSERT_EQ(run.status, 0) << run.errors;
        // The same text is parsed and typeset in this process, giving the bytes the command's file
        // must match. The alternative is asserted before std::get, which throws if the parse gave
        // something else.
        const auto parsed = app::parseTokiPona(text, app::UnknownWords::latin);
        ASSERT_TRUE(std::holds_alternative<text::GlyphText>(parsed));
        const auto picture = program::typesetLine(std::get<text::GlyphText>(parsed));
        ASSERT_TRUE(picture) << text;
        EXPECT_EQ(pngcheck::readFile(dir / "latin.png"), gui::encodedImage(app::pictureSlot, gui::ImageFormat::png))
            << text;
    }
    // "Sonja" set as one string is narrower than five letters 5 columns apart.
    program::Typesetter& tools = program::typesetter();
    const auto one = typeset::pictureSize({u"Sonja"}, {}, tools.font, tools.inks);
    const auto apart = typeset::pictureSize({u"S o n j a"}, {}, tools.font, tools.inks);
    ASSERT_TRUE(one && apart);
    EXPECT_LT(one->width, apart->width);
}

// A Latin word stands as far from the glyphs beside it as glyphs stand from each other:
// the white between units is the same at every size, whatever the unit.
TEST(TypesetterInput, aLatinWordIsSpacedAsGlyphsAre)
{
    TempDir dir;
    for (const std::string size : {"25", "50", "75"}) {
        ASSERT_EQ(typesetter(dir, "--size " + size + " -o " + (dir / "glyphs.png") + " 'jan li'").status, 0);
        ASSERT_EQ(typesetter(dir, "--latin --size " + size + " -o " + (dir / "name.png") + " 'jan Sonja li'").status,
                  0);
        const Pixels glyphs{pngcheck::decode(pngcheck::readFile(dir / "glyphs.png"))};
        const Pixels name{pngcheck::decode(pngcheck::readFile(dir / "name.png"))};
        const std::vector<int> glyphGap = whiteBetween(glyphs.columnRuns({0, glyphs.png.height - 1}));
        // jan, the letters of Sonja (each a run of its own or touching), li.
        const std::vector<int> nameGaps = whiteBetween(name.columnRuns({0, name.png.height - 1}));
        ASSERT_EQ(glyphGap.size(), 1u) << size;
        ASSERT_GE(nameGaps.size(), 2u) << size;
        EXPECT_EQ(nameGaps.front(), glyphGap[0]) << "from jan to the name at " << size;
        EXPECT_EQ(nameGaps.back(), glyphGap[0]) << "from the name to li at " << size;
    }
}

TEST(TypesetterInput, invalidUtf8IsRefusedWithItsOffset)
{
    TempDir dir;
    // A lone continuation byte, a cut sequence, an overlong slash, a surrogate (octal, for
    // the shell's printf).
    for (const std::string bytes : {"mi \\200 moku", "mi \\303", "mi \\300\\257", "mi \\355\\240\\200"}) {
        const Outcome run = typesetter(dir, "-o " + (dir / "x.png"), "printf '" + bytes + "' | ");
        EXPECT_EQ(run.status, 2) << bytes;
        // The offset counts from 0 and names the first byte of the bad sequence: "mi " takes bytes
        // 0 to 2, so all four inputs fail at 3, however long the sequence is.
        EXPECT_NE(run.errors.find("byte offset 3"), std::string::npos) << bytes << ": " << run.errors;
        EXPECT_FALSE(std::filesystem::exists(dir / "x.png")) << bytes;
    }
}

TEST(TypesetterInput, emptyInputGivesTheBlankPicture)
{
    TempDir dir;
    for (const std::string input : {"", "\\n\\n", "  \\n"}) {
        const Outcome run = typesetter(dir, "-o " + (dir / "blank.png"), "printf '" + input + "' | ");
        ASSERT_EQ(run.status, 0) << run.errors;
        const pngcheck::Decoded d = pngcheck::decode(pngcheck::readFile(dir / "blank.png"));
        ASSERT_TRUE(d.ok);
        // The size is checked as well as the colour, because the test for white alone would pass
        // on no pixels at all.
        EXPECT_EQ(d.width, typeset::blankPictureWidth);
        EXPECT_EQ(d.height, typeset::blankPictureHeight);
        EXPECT_TRUE(std::all_of(d.rgb.begin(), d.rgb.end(), [](std::uint8_t b) { return b == 255; }));
    }
}

TEST(TypesetterInput, aTerminalWithNoTextIsBadUsage)
{
    TempDir dir;
    // script gives the typesetter a terminal as its standard input.
    const std::string command = "script -qec \"" + std::string(TYPESETTER) + " -o " + (dir / "x.png") +
                                "\" /dev/null </dev/null >/dev/null 2>&1";
    // The helper is not used, as the typesetter has to run inside script. The -e flag makes script
    // return its command's exit status, so the 2 expected below is the typesetter's own.
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_FALSE(std::filesystem::exists(dir / "x.png"));
}

// The first run draws: without Qt (the raster module) up to an em of 64 pixels, with the
// drawing module, on Qt, above it, where Qt fills outlines; a second finds every ink kept
// and makes the same bytes without loading Qt or the raster module at all.
TEST(TypesetterPaths, keptInksGiveTheDrawnBytesWithoutQt)
{
    TempDir dir;
    const std::string cache = "XDG_CACHE_HOME=" + (dir / "cache") + " ";
    const std::string loads = dir / "loads.txt";
    const struct {
        std::string options;
        std::string drawer, notLoaded;
    } cases[] = {
        {"", "velomarin-typeset-raster", "libQt6"},
        {"--size 40 --dpi 144 --transparent --fg '#2060c0' --align right", "velomarin-typeset-raster", "libQt6"},
        {"--size 80", "libQt6Gui", ""},
    };
    for (const auto& [options, drawer, notLoaded] : cases) {
        std::filesystem::remove_all(dir / "cache");
        const std::string line = " " + options + " 'jan [sona pona] li toki.\nmi moku' ";
        const Outcome drawn =
            typesetter(dir, "-o " + (dir / "drawn.png") + line, cache + "LD_DEBUG=libs LD_DEBUG_OUTPUT=" + loads + " ");
        ASSERT_EQ(drawn.status, 0) << drawn.errors;
        const auto loaded = [&] {
            std::string all;
            for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
                if (entry.path().filename().string().rfind("loads.txt", 0) == 0) {
                    std::ifstream in(entry.path());
                    all += std::string(std::istreambuf_iterator<char>(in), {});
                    std::filesystem::remove(entry.path());
                }
            return all;
        };
        const std::string first = loaded();
        EXPECT_NE(first.find(drawer), std::string::npos) << "the first run draws, " << options;
        if (!notLoaded.empty()) {
            EXPECT_EQ(first.find(notLoaded), std::string::npos) << options;
        }
        const Outcome kept =
            typesetter(dir, "-o " + (dir / "kept.png") + line, cache + "LD_DEBUG=libs LD_DEBUG_OUTPUT=" + loads + " ");
        ASSERT_EQ(kept.status, 0) << kept.errors;
        const std::string second = loaded();
        EXPECT_EQ(second.find("libQt6"), std::string::npos) << options;
        EXPECT_EQ(second.find("velomarin-typeset-raster"), std::string::npos) << options;
        EXPECT_EQ(pngcheck::readFile(dir / "kept.png"), pngcheck::readFile(dir / "drawn.png")) << options;
    }
}

// Without its raster module the typesetter draws everything on Qt: the same bytes, for
// lines with names, pairs, long glyphs and breaks, at other sizes, resolutions and
// colours, and for several lines at once.
TEST(TypesetterPaths, theRasterModuleDrawsTheBytesQtDraws)
{
    TempDir dir;
    // The typesetter takes its modules from its own folder: this one has no raster module.
    const std::filesystem::path built = std::filesystem::path(TYPESETTER).parent_path();
    std::filesystem::create_directory(dir / "qt-only");
    for (const char* file : {"velomarin-typeset", "velomarin-typeset-drawing.so", "velomarin-typeset.fonts.conf"})
        std::filesystem::copy_file(built / file, std::filesystem::path(dir / "qt-only") / file);
    const std::string qtOnly = dir / "qt-only/velomarin-typeset";
    // A long glyph, a stacked pair, a pair joined by U+200D and a syllable mark, as the
    // characters themselves.
    const std::string text = "--latin 'jan [sona pona] li toki.\nmi moku [jan sona] jan Sonja "
                             "\U000F1947\U000F1997\U000F1900\U000F1999\U000F1998 \U000F1900\U000F1995\U000F1901 "
                             "\U000F1900\u200D\U000F1901 \U000F1990\U000F1900\U0010FF00\U000F1901\U000F1991'";
    for (const std::string options :
         {"", "--size 38", "--size 12 --dpi 144 --fg '#2060c0' --align right", "--size 40 --dpi 144 --transparent"}) {
        SCOPED_TRACE(options);
        std::filesystem::remove_all(dir / "cache");
        std::filesystem::remove_all(dir / "qt-cache");
        ASSERT_EQ(
            typesetter(dir, options + " -o " + (dir / "raster.png") + " " + text,
                       "XDG_CACHE_HOME=" + (dir / "cache") + " LD_DEBUG=libs LD_DEBUG_OUTPUT=" + (dir / "loads") + " ")
                .status,
            0);
        const std::string command = "XDG_CACHE_HOME=" + (dir / "qt-cache") + " " + qtOnly + " " + options + " -o " +
                                    (dir / "qt.png") + " " + text;
        ASSERT_EQ(std::system(command.c_str()), 0);
        EXPECT_EQ(pngcheck::readFile(dir / "raster.png"), pngcheck::readFile(dir / "qt.png"));
        std::string loads;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            if (entry.path().filename().string().rfind("loads", 0) == 0) {
                std::ifstream in(entry.path());
                loads += std::string(std::istreambuf_iterator<char>(in), {});
                std::filesystem::remove(entry.path());
            }
        EXPECT_EQ(loads.find("libQt6"), std::string::npos) << "drawn without Qt";
    }
}

// The SVG's outlines are the same whatever was drawn before them in the run: Qt leaves
// the last glyph drawn shifted by a part of a pixel on the face its outlines come from, a
// cartouche last above all.
TEST(TypesetterPaths, anSvgIsTheSameWithItsInksDrawnOrKept)
{
    TempDir dir;
    const std::string cache = "XDG_CACHE_HOME=" + (dir / "cache") + " ";
    for (const std::string text : {"'toki li [sona pona]'", "'jan [sona pona] li toki'", "'[a] e [kijetesantakalu]'"}) {
        // Cleared for each text, so the first run draws its inks and the second finds them kept.
        std::filesystem::remove_all(dir / "cache");
        ASSERT_EQ(typesetter(dir, "-o " + (dir / "drawn.svg") + " " + text, cache).status, 0) << text;
        ASSERT_EQ(typesetter(dir, "-o " + (dir / "kept.svg") + " " + text, cache).status, 0) << text;
        EXPECT_EQ(pngcheck::readFile(dir / "kept.svg"), pngcheck::readFile(dir / "drawn.svg")) << text;
    }
}

// --each-line: a picture per line, every one what a single run of that line writes.
TEST(TypesetterEachLine, writesEachLineAsItsOwnRunWouldNamedByItsNumber)
{
    TempDir dir;
    const std::string options = "--size 40 --fg navy --dpi 144";
    const std::vector<std::string> lines = {"toki pona", "", "jan [sona pona] li toki", "mi moku. mi lape"};
    // The file mixes both kinds of line end and has none after its last line, while the list above
    // holds what each line should be read as. The temporary stream closes at the end of this
    // statement, before any run reads the file.
    std::ofstream(dir / "lines.txt") << "toki pona\n\njan [sona pona] li toki\r\nmi moku. mi lape";
    // The lines come once through standard input and once from a file named as an argument.
    for (const std::string& from : {"< " + (dir / "lines.txt"), dir / "lines.txt"}) {
        const Outcome run = typesetter(dir, "--each-line " + options + " -o '" + (dir / "p-%03d.png") + "' " + from);
        ASSERT_EQ(run.status, 0) << run.errors;
        EXPECT_FALSE(std::filesystem::exists(dir / "p-002.png")) << "an empty line makes no picture";
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].empty())
                continue;
            ASSERT_EQ(typesetter(dir, options + " -o " + (dir / "one.png") + " '" + lines[i] + "'").status, 0);
            // Blank lines are skipped but still counted, so index 2 is written as p-003.png.
            const std::string name = "p-00" + std::to_string(i + 1) + ".png";
            EXPECT_EQ(pngcheck::readFile(dir / name), pngcheck::readFile(dir / "one.png")) << lines[i];
            // Removed so that the second way of reading has to write the picture again and cannot
            // pass on the first one's file.
            std::filesystem::remove(dir / name);
        }
    }
    // SVG by the pattern's ending, a '%%' kept as '%'.
    ASSERT_EQ(typesetter(dir, "--each-line -o '" + (dir / "%d%%.svg") + "' " + (dir / "lines.txt")).status, 0);
    ASSERT_EQ(typesetter(dir, "-o " + (dir / "one.svg") + " 'mi moku. mi lape'").status, 0);
    // The pattern %d%% gives "4%" for the fourth line, the one typeset alone just above.
    EXPECT_EQ(pngcheck::readFile(dir / "4%.svg"), pngcheck::readFile(dir / "one.svg"));
}

TEST(TypesetterEachLine, reportsBadLinesByNumberAndWritesTheOthers)
{
    TempDir dir;
    const Outcome run = typesetter(dir, "--each-line -o '" + (dir / "p%d.png") + "'",
                                   "printf 'toki\\nxyzzy pona\\nmi \\200 moku\\nsina\\n' | ");
    // Status 1 says that some lines failed while the rest were written; bad usage, which stops the
    // whole run, gives 2.
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("line 2: unknown word \"xyzzy\""), std::string::npos) << run.errors;
    // Here the byte is counted from 1 within its line, unlike the offset from 0 reported for a
    // single text: the bad byte after "mi " is byte 4.
    EXPECT_NE(run.errors.find("line 3: not UTF-8 at byte 4"), std::string::npos) << run.errors;
    EXPECT_TRUE(pngcheck::decode(pngcheck::readFile(dir / "p1.png")).ok);
    EXPECT_TRUE(pngcheck::decode(pngcheck::readFile(dir / "p4.png")).ok);
    EXPECT_FALSE(std::filesystem::exists(dir / "p2.png"));
    EXPECT_FALSE(std::filesystem::exists(dir / "p3.png"));
}

TEST(TypesetterEachLine, badUsageWritesNothing)
{
    TempDir dir;
    std::ofstream(dir / "lines.txt") << "toki\n";
    struct Case {
        std::string arguments, named;
    };
    // The cases are a pattern with no number, one with two, one with another conversion, standard
    // output as the target, and two input files.
    for (const Case& c : {Case{"-o " + (dir / "x.png"), "%d"}, Case{"-o '" + (dir / "x%d-%d.png") + "'", "%d"},
                          Case{"-o '" + (dir / "x%s.png") + "'", "%d"}, Case{"-o -", "standard output"},
                          Case{"-o '" + (dir / "x%d.png") + "' lines.txt lines.txt", "one FILE"}}) {
        // Running inside the directory makes the relative lines.txt resolve and lets the count
        // below catch a file written under a relative name. The redirection still works, as its
        // path includes the directory.
        const Outcome run = typesetter(dir, "--each-line " + c.arguments, "cd " + dir.path() + " && ");
        EXPECT_EQ(run.status, 2) << c.arguments;
        EXPECT_NE(run.errors.find(c.named), std::string::npos) << c.arguments << ": " << run.errors;
    }
    // errors.txt exists because the shell's redirection creates it, even for a run that writes
    // nothing else.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2) << "lines.txt, errors.txt";
}

// What a writer meets first: a name without --latin, a folder that is not there, a name
// that says another format. Each message says what to do, and nothing is written.
TEST(TypesetterMessages, sayWhatWentWrongAndWhatToDo)
{
    TempDir dir;
    struct Case {
        std::string arguments;
        int status;
        std::vector<std::string> named;
        std::string unwritten;
    };
    for (const Case& c : {Case{"-o " + (dir / "jan.png") + " 'jan Sonja li pona'",
                               2,
                               {"unknown word \"Sonja\"", "--latin"},
                               dir / "jan.png"},
                          Case{"-o " + (dir / "missing/x.png") + " toki",
                               1,
                               {"could not write " + (dir / "missing/x.png"), "no such folder"},
                               dir / "missing"},
                          Case{"-o " + (dir / "x.gif") + " toki", 2, {".gif", "--format"}, dir / "x.gif"},
                          Case{"--each-line -o '" + (dir / "%d.GIF") + "' -", 2, {".gif"}, dir / "1.GIF"},
                          Case{"--each-line -o '" + (dir / "r%d.png") + "' " + (dir / "absent.txt"),
                               1,
                               {"could not read " + (dir / "absent.txt")},
                               dir / "r1.png"},
                          Case{"--each-line -o '" + (dir / "f%d.png") + "' " + dir.path(),
                               1,
                               {"could not read " + dir.path()},
                               dir / "f1.png"},
                          Case{"-o - toki >/dev/full",
                               1,
                               {"could not write standard output", "no room left on the device"},
                               dir / "vavazoduv.png"}}) {
        const Outcome run = typesetter(dir, c.arguments, "echo toki | ");
        EXPECT_EQ(run.status, c.status) << c.arguments;
        for (const std::string& words : c.named)
            EXPECT_NE(run.errors.find(words), std::string::npos) << c.arguments << ": " << run.errors;
        EXPECT_FALSE(std::filesystem::exists(c.unwritten)) << c.arguments;
    }
    // A format chosen by name writes whatever the file is called.
    EXPECT_EQ(typesetter(dir, "--format png -o " + (dir / "x.gif") + " toki").status, 0);
    EXPECT_TRUE(pngcheck::decode(pngcheck::readFile(dir / "x.gif")).ok);
}

// A unit is set whole up to its bound, in time that grows with its length alone: a name
// of 100,000 letters and a cartouche of 20,000 glyphs, drawn and then kept, give the same
// bytes; a name one letter longer is refused, saying the bound, and nothing is written.
TEST(TypesetterInput, longUnitsAreSetUpToTheirBoundAndRefusedBeyond)
{
    TempDir dir;
    const std::string cache = "XDG_CACHE_HOME=" + (dir / "cache") + " ";
    struct Case {
        const char* label;
        std::string text;
        int status;
    };
    std::string cartouche = "mi [";
    for (int i = 0; i < 20000; ++i)
        cartouche += "sona ";
    cartouche += "]";
    for (const Case& c :
         {Case{"name", "jan S" + std::string(99999, 'a') + " li pona", 0}, Case{"cartouche", cartouche, 0},
          Case{"nameBeyond", "jan S" + std::string(100000, 'a') + " li pona", 2}}) {
        std::filesystem::remove_all(dir / "cache");
        {
            std::ofstream(dir / "text.txt") << c.text << "\n";
        }
        const std::string drawn = dir / "drawn.png", kept = dir / "kept.png";
        std::filesystem::remove(drawn);
        const std::string arguments = "--latin -o " + drawn + " - < " + (dir / "text.txt");
        const Outcome first = typesetter(dir, arguments, cache);
        ASSERT_EQ(first.status, c.status) << c.label << ": " << first.errors.substr(0, 300);
        if (c.status != 0) {
            EXPECT_NE(first.errors.find("of 100001 characters"), std::string::npos) << first.errors.substr(0, 300);
            EXPECT_NE(first.errors.find("at most 100000 are set as one"), std::string::npos);
            EXPECT_FALSE(std::filesystem::exists(drawn));
            continue;
        }
        // Wider than libpng reads by default.
        const std::vector<std::uint8_t> png = pngcheck::readFile(drawn);
        const encode::DecodedRows picture = encode::decodeOwnPng(png.data(), png.size());
        EXPECT_GT(picture.width, 20000 * 5) << c.label;
        ASSERT_EQ(typesetter(dir, "--latin -o " + kept + " - < " + (dir / "text.txt"), cache).status, 0) << c.label;
        EXPECT_TRUE(pngcheck::readFile(kept) == pngcheck::readFile(drawn)) << c.label;
    }
}

// Past the file-size limit every write fails as on a full disk, with the same status and
// words, whether it is the picture or the ink file the run would grow: the old files stay.
TEST(TypesetterFaults, aFileSizeLimitFailsAsAFullDiskDoes)
{
    TempDir dir;
    const std::string cache = "XDG_CACHE_HOME=" + (dir / "cache") + " ";
    const std::string inks = dir / "cache/velomarin/nasin-nanpa-ucsur.inks";
    std::string words;
    for (int i = 0; i < 2000; ++i)
        words += " toki pona";
    const std::string picture = dir / "toki.png";
    // The test process may ignore the signal itself, and a child would inherit that.
    const std::string limited = "ulimit -f 2; env --default-signal=XFSZ " + cache;
    struct Case {
        const char* label;
        const char* first; // what a run without the limit wrote before
    };
    // Kept: the picture alone grows past the limit; drawn: the ink file too.
    for (const Case c : {Case{"kept", words.c_str()}, Case{"drawn", "a"}}) {
        std::filesystem::remove_all(dir / "cache");
        ASSERT_EQ(typesetter(dir, "-o " + picture + " " + c.first, cache).status, 0) << c.label;
        const std::vector<std::uint8_t> oldPicture = pngcheck::readFile(picture);
        const std::vector<std::uint8_t> oldInks = pngcheck::readFile(inks);
        ASSERT_FALSE(oldInks.empty()) << c.label;
        const Outcome run = typesetter(dir, "-o " + picture + words, limited);
        EXPECT_EQ(run.status, 1) << c.label << ": " << run.errors;
        EXPECT_NE(run.errors.find("could not write " + picture + ": no room left on the device"), std::string::npos)
            << c.label << ": " << run.errors;
        EXPECT_EQ(pngcheck::readFile(picture), oldPicture) << c.label;
        EXPECT_EQ(pngcheck::readFile(inks), oldInks) << c.label;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            EXPECT_EQ(entry.path().filename().string().find("velomarin~"), std::string::npos) << c.label;
    }
}

struct BadOption {
    std::string name;
    std::string arguments;
    std::string named; // what the message must name
};

void PrintTo(const BadOption& c, std::ostream* os) { *os << c.name; }

class TypesetterBadOptions : public testing::TestWithParam<BadOption> { };

TEST_P(TypesetterBadOptions, exitTwoNamingTheOptionAndWriteNothing)
{
    const BadOption& c = GetParam();
    TempDir dir;
    // The output option is valid and the text a known word, so only the arguments under test can
    // be refused. In the sizeMissing case --size takes "toki" as its value, and the message must
    // still name --size.
    const Outcome run = typesetter(dir, "-o " + (dir / "x.png") + " " + c.arguments + " toki");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.errors.find(c.named), std::string::npos) << run.errors;
    EXPECT_FALSE(std::filesystem::exists(dir / "x.png"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TypesetterBadOptions,
    testing::Values(
        BadOption{"unknown", "--frobnicate", "--frobnicate"}, BadOption{"sizeZero", "--size 0", "--size"},
        BadOption{"sizeAbsurd", "--size 100000", "--size"}, BadOption{"sizeNotANumber", "--size=big", "--size"},
        BadOption{"sizeMissing", "--size", "--size"}, BadOption{"colourUnknown", "--fg blurple", "--fg"},
        BadOption{"colourShortHex", "--bg '#12345'", "--bg"}, BadOption{"colourWithAlpha", "--bg transparent", "--bg"},
        BadOption{"transparentAndBg", "--transparent --bg red", "--transparent"},
        BadOption{"align", "--align up", "--align"}, BadOption{"widthTooSmall", "--width 10", "--width"},
        BadOption{"widthNotANumber", "--width wide", "--width"}, BadOption{"format", "--format gif", "--format"},
        BadOption{"sizeTooLargeForDpi", "--size 400 --dpi 192", "--size"}),
    [](const auto& info) { return info.param.name; });

} // namespace
