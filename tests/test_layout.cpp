/*
 * Checks that the keyboard keeps its arrangement when the window changes size. designKeys gathers
 * the rectangles of the design, scalingFor works out one scaling for a window, and scaledPlace
 * applies it to each rectangle. The results are then compared with the design and with one
 * another: inside the window, not overlapping, aligned, and close to the true scale. A last test
 * holds the smallest scale to a least key size.
 */
#include "app/keyplaces.h"
#include "app/options.h"
#include "gui/scaling.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The scale factor in the test below repeats these two numbers as 1350.0 and 730.0, so they must
// change together.
constexpr int designWidth = 1350, designHeight = 730;

// The rectangles come in a fixed order, glyph key and word key in turn, then the action keys and
// the options area. A failure names a key by its index in this list.
std::vector<gui::Place> designKeys()
{
    std::vector<gui::Place> keys;
    const auto add = [&keys](app::KeyPlace p) { keys.push_back({p.x, p.y, p.width, p.height}); };
    for (int i = 0; i < app::glyphKeyCount; ++i) {
        add(app::glyphKeyPlace(i));
        add(app::wordKeyPlace(i));
    }
    for (const app::ActionKey& key : app::actionKeys)
        add(key.place);
    keys.push_back({app::optionsX, app::optionsY, app::optionsWidth, app::optionsHeight});
    return keys;
}

struct WindowSize {
    const char* name;
    int width, height;
};

class ScaledLayout : public testing::TestWithParam<WindowSize> { };

TEST_P(ScaledLayout, keepsEveryKeyInsideApartAndInItsArrangement)
{
    const WindowSize size = GetParam();
    const gui::Scaling s = gui::scalingFor(size.width, size.height, designWidth, designHeight);
    const std::vector<gui::Place> design = designKeys();
    std::vector<gui::Place> scaled;
    for (const gui::Place& p : design)
        scaled.push_back(gui::scaledPlace(p, s));
    // The smaller ratio decides, so that both directions fit: 2560 by 900 gives about 1.90 and
    // 1.23, and 1.23 is used.
    const double factor = std::min(size.width / 1350.0, size.height / 730.0);
    for (std::size_t i = 0; i < scaled.size(); ++i) {
        const gui::Place& a = scaled[i];
        EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.width <= size.width && a.y + a.height <= size.height) << i;
        // Each key as large as the scale makes it, to within the rounding of its edges.
        EXPECT_NEAR(a.width, design[i].width * factor, 1.0) << i;
        EXPECT_NEAR(a.height, design[i].height * factor, 1.0) << i;
        // Starting after i compares each pair once and no key with itself.
        for (std::size_t j = i + 1; j < scaled.size(); ++j) {
            const gui::Place &b = scaled[j], &da = design[i], &db = design[j];
            // The strict comparisons let keys share an edge; they overlap only when they cross in
            // both directions.
            EXPECT_FALSE(a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height)
                << i << " overlaps " << j;
            // What stands left of or above another in the design still does.
            if (da.x + da.width <= db.x) {
                EXPECT_LE(a.x + a.width, b.x) << i << " left of " << j;
            }
            if (da.y + da.height <= db.y) {
                EXPECT_LE(a.y + a.height, b.y) << i << " above " << j;
            }
            // Equal design coordinates must round to the same pixel, or a column would look
            // ragged.
            if (da.x == db.x) {
                EXPECT_EQ(a.x, b.x) << i << " and " << j << " share a column";
            }
            if (da.y == db.y) {
                EXPECT_EQ(a.y, b.y) << i << " and " << j << " share a row";
            }
        }
    }
    if (size.width == designWidth && size.height == designHeight) {
        EXPECT_EQ(scaled, design) << "the design size is the design, exactly";
    }
    // Compares the two shapes in whole numbers, without division: 2560 * 730 is more than 900 *
    // 1350, so the wide window has width to spare. At 810 by 438 both products are 591300 and
    // nothing is asked of the offset.
    if (size.width * designHeight > size.height * designWidth) {
        EXPECT_GT(s.offsetX, 0) << "a wide window has the keyboard in its middle";
    }
}

// The sizes cover the design itself, 0.6 and 2 times it, and windows that are too wide or too tall
// for its shape.
INSTANTIATE_TEST_SUITE_P(Sizes, ScaledLayout,
                         testing::Values(WindowSize{"design", 1350, 730}, WindowSize{"minimum", 810, 438},
                                         WindowSize{"laptop", 1276, 690}, WindowSize{"wide", 2560, 900},
                                         WindowSize{"tall", 1000, 1400}, WindowSize{"large", 2700, 1460}),
                         [](const testing::TestParamInfo<WindowSize>& info) { return info.param.name; });

// Scales the design to the smallest window size, cut to whole pixels, and asks that each rectangle
// stay at least 30 by 14 pixels. A smaller minimumScale or a narrower key in the design can break
// this.
TEST(ScaledLayout, theMinimumKeepsKeysLargeEnoughToReadAndHit)
{
    const gui::Scaling s =
        gui::scalingFor(static_cast<int>(designWidth * gui::minimumScale),
                        static_cast<int>(designHeight * gui::minimumScale), designWidth, designHeight);
    for (const gui::Place& p : designKeys()) {
        const gui::Place scaled = gui::scaledPlace(p, s);
        EXPECT_GE(scaled.width, 30);
        EXPECT_GE(scaled.height, 14);
    }
}

} // namespace
