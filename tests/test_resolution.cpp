// The picture at the display's resolution: the window's, which the platform reports
// (ctest runs these once more at QT_SCALE_FACTOR 1.5 and 2), and the typesetter's --dpi.
#include "pngcheck.h"
#include "program.h"
#include "tempdir.h"
#include "app/app.h"
#include "app/ids.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BBOX_H

#include <cmath>
#include <cstdlib>
#include <string>
#include <sys/wait.h>

namespace {

constexpr int margin = 6;

int runTypesetter(const std::string& arguments)
{
    const int status = std::system((std::string(TYPESETTER) + " " + arguments + " 2>/dev/null").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What the rules say a picture at this many dots per inch has: the 25-point font's em,
// and the vector text's em of 25 pixels at 96 dpi, both to the nearest pixel.
int rasterEm(double dpi) { return static_cast<int>(std::lround(25 * dpi / 72)); }
int vectorEm(double dpi) { return static_cast<int>(std::lround(25 * dpi / 96)); }

struct Ink {
    int left = -1, right = -1, top = -1, bottom = -1;
    std::vector<std::pair<int, int>> columnRuns; // inked columns, [first, last]
};

Ink inkOf(const pngcheck::Decoded& p)
{
    Ink ink;
    auto inked = [&](int x, int y) {
        const std::uint8_t* px = &p.rgb[(static_cast<std::size_t>(y) * p.width + x) * 3];
        return (px[0] & px[1] & px[2]) != 0xFF;
    };
    for (int x = 0; x < p.width; ++x) {
        bool any = false;
        for (int y = 0; y < p.height; ++y)
            if (inked(x, y)) {
                any = true;
                ink.top = ink.top == -1 ? y : std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
            }
        if (!any)
            continue;
        if (ink.left == -1)
            ink.left = x;
        ink.right = x;
        if (!ink.columnRuns.empty() && ink.columnRuns.back().second == x - 1)
            ink.columnRuns.back().second = x;
        else
            ink.columnRuns.push_back({x, x});
    }
    return ink;
}

// The highest and lowest point of the glyphs' outlines, in font units (1000 an em).
std::pair<long, long> outlineHeights(std::initializer_list<char32_t> characters)
{
    FT_Library library;
    FT_Face face;
    long top = -100000, bottom = 100000;
    if (FT_Init_FreeType(&library) != 0)
        return {0, 0};
    if (FT_New_Face(library, BUILT_FONT, 0, &face) == 0) {
        for (const char32_t c : characters)
            if (FT_Load_Char(face, c, FT_LOAD_NO_SCALE) == 0) {
                FT_BBox box;
                FT_Outline_Get_BBox(&face->glyph->outline, &box);
                top = std::max<long>(top, box.yMax);
                bottom = std::min<long>(bottom, box.yMin);
            }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return {top, bottom};
}

// a, ala, the space key, lili: glyphs of three heights and two blanks.
const char lineWords[] = "'a ala. lili'";

struct DpiCase {
    int dpi;
};

void PrintTo(const DpiCase& c, std::ostream* os) { *os << c.dpi << " dpi"; }

class TypesetterDpi : public testing::TestWithParam<DpiCase> { };

TEST_P(TypesetterDpi, followsTheEmRulesAndKeepsThePixelRules)
{
    const double dpi = GetParam().dpi;
    TempDir dir;
    ASSERT_EQ(runTypesetter("--dpi " + std::to_string(GetParam().dpi) + " -o " + (dir / "p.png") + " " + lineWords), 0);
    const pngcheck::Decoded p = pngcheck::decode(pngcheck::readFile(dir / "p.png"));
    ASSERT_TRUE(p.ok);
    const Ink ink = inkOf(p);
    EXPECT_EQ(ink.left, margin);
    EXPECT_EQ(ink.top, margin);
    EXPECT_EQ(p.width - 1 - ink.right, margin);
    EXPECT_EQ(p.height - 1 - ink.bottom, margin);

    // The ink's height is the outlines' at the vector em.
    const auto [top, bottom] = outlineHeights({0xF1900, 0xF1902, 0xF1928});
    EXPECT_NEAR(ink.bottom - ink.top + 1, (top - bottom) * vectorEm(dpi) / 1000.0, 1.5);

    // The glyphs' ink lies 5 columns apart; each space is as wide as the raster font's,
    // half its em, followed by the same gap.
    ASSERT_EQ(ink.columnRuns.size(), 3u);
    EXPECT_EQ(ink.columnRuns[1].first - ink.columnRuns[0].second, 5);
    EXPECT_NEAR(ink.columnRuns[2].first - ink.columnRuns[1].second, 3 * 5 + 2 * (rasterEm(dpi) / 2.0), 2.0);
}

INSTANTIATE_TEST_SUITE_P(Table, TypesetterDpi, testing::Values(DpiCase{96}, DpiCase{144}, DpiCase{192}),
                         [](const testing::TestParamInfo<DpiCase>& info) {
                             return "dpi" + std::to_string(info.param.dpi);
                         });

TEST(TypesetterDpiOption, isNinetySixByDefaultAndRefusesWhatIsNoResolution)
{
    TempDir dir;
    ASSERT_EQ(runTypesetter("-o " + (dir / "default.png") + " " + lineWords), 0);
    ASSERT_EQ(runTypesetter("--dpi 96 -o " + (dir / "96.png") + " " + lineWords), 0);
    EXPECT_EQ(pngcheck::readFile(dir / "96.png"), pngcheck::readFile(dir / "default.png"));
    for (const char* bad : {"0", "-96", "abc", "144x", "''", "1e9"})
        EXPECT_EQ(runTypesetter("--dpi " + std::string(bad) + " -o " + (dir / "x.png") + " a"), 2) << bad;
    EXPECT_EQ(runTypesetter("-o " + (dir / "x.png") + " a --dpi"), 2);
    EXPECT_FALSE(std::filesystem::exists(dir / "x.png"));
}

// The window, at the scale this process runs at.
class Resolution : public testing::Test {
protected:
    void SetUp() override
    {
        program::start();
        ASSERT_NE(gui::fontHandle(app::glyphsLargeFont), nullptr) << "the glyph font must be installed";
    }
};

TEST_F(Resolution, theWindowsPictureIsTheTypesettersAtTheScreensDpi)
{
    const char* factor = std::getenv("QT_SCALE_FACTOR");
    const double scale = factor ? std::atof(factor) : 1.0;
    const double dpi = gui::displayDpi();
    EXPECT_DOUBLE_EQ(dpi, 96 * scale) << "the screen's dpi in device pixels";

    // Pictures at the display's dpi; the controls' fonts in 1/96 inch, as before.
    const int probe = gui::makeImage(gui::freshId, 10, 10);
    ASSERT_TRUE(gui::beginRaster(probe));
    gui::useRasterFont(gui::fontHandle(app::glyphsLargeFont));
    EXPECT_EQ(gui::textLineHeight(u"Hg"), rasterEm(dpi));
    gui::endRaster();
    gui::dropImage(probe);

    program::clearLine();
    for (const int key : std::initializer_list<int>{0, 2, app::twoSpacesKey, 39})
        program::clickControl(key);
    EXPECT_EQ(gui::inspect::controlFontPixelSize(app::textDisplayId), 33);
    program::clickControl(app::renderKey);
    const std::vector<std::uint8_t> window =
        pngcheck::readFile(files::directoryOf(files::programPath()) + app::pictureFileName);
    TempDir dir;
    ASSERT_EQ(runTypesetter("--dpi " + std::to_string(std::lround(dpi)) + " -o " + (dir / "p.png") + " 'a ala. li'"),
              0);
    EXPECT_EQ(pngcheck::readFile(dir / "p.png"), window);
    EXPECT_EQ(gui::inspect::clipboardData("image/png"), window);

    // The preview shows it pixel for pixel: its size in 1/96 inch is the picture's over
    // the scale.
    const pngcheck::Decoded picture = pngcheck::decode(window);
    const auto shown = gui::inspect::viewedImageSize(app::previewId);
    const auto place = gui::inspect::controlGeometry(app::previewId);
    ASSERT_TRUE(shown && place);
    EXPECT_EQ(shown->width, picture.width);
    EXPECT_EQ(shown->height, picture.height);
    EXPECT_EQ(place->width, std::lround(picture.width / scale));
    EXPECT_EQ(place->height, std::lround(picture.height / scale));
}

} // namespace
