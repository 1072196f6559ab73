// The picture's size and look chosen from the window's options menu: each the very
// picture velomarin-typeset makes with the same options.
#include "pngcheck.h"
#include "program.h"
#include "tempdir.h"
#include "app/ids.h"
#include "app/options.h"

#include <cstdlib>
#include <string>
#include <sys/wait.h>

namespace {

int runTypesetter(const std::string& arguments)
{
    const int status = std::system((std::string(TYPESETTER) + " " + arguments + " 2>/dev/null").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct PictureCase {
    const char* name;
    int size; // its place in pictureSizes
    int look; // its place in pictureLooks
    const char* options; // velomarin-typeset's for the same picture
};

class PictureOptions : public testing::TestWithParam<PictureCase> {
protected:
    void SetUp() override
    {
        program::start();
        program::clearLine();
    }
    void TearDown() override { choose(0, 0); }

    static void choose(int size, int look)
    {
        ASSERT_TRUE(gui::inspect::chooseOption(app::optionsMenuId, app::pictureSizeChoice, size));
        ASSERT_TRUE(gui::inspect::chooseOption(app::optionsMenuId, app::pictureLookChoice, look));
        program::handleEvents();
    }
};

TEST_P(PictureOptions, makeTheTypesettersPicture)
{
    const PictureCase& c = GetParam();
    choose(c.size, c.look);
    for (const auto& item : gui::inspect::menuItems(app::optionsMenuId)) {
        const bool size =
            item.pick.choice == app::pictureSizeChoice && item.pick.item == static_cast<std::size_t>(c.size);
        const bool look =
            item.pick.choice == app::pictureLookChoice && item.pick.item == static_cast<std::size_t>(c.look);
        if (!item.pick.command && (size || look)) {
            EXPECT_TRUE(item.checked) << "the menu shows the choice: " << item.pick.choice << " " << item.pick.item;
        }
    }
    for (const int key : {0, 2, static_cast<int>(app::twoSpacesKey), 39, 137, 61, 138})
        program::clickControl(key);
    program::clickControl(app::renderKey);
    const std::vector<std::uint8_t> window = gui::inspect::clipboardData("image/png");
    ASSERT_FALSE(window.empty());
    EXPECT_EQ(pngcheck::readFile(files::directoryOf(files::programPath()) + app::pictureFileName), window);
    TempDir dir;
    ASSERT_EQ(runTypesetter(std::string(c.options) + " -o " + (dir / "p.png") + " 'a ala. li [nanpa]'"), 0);
    EXPECT_EQ(pngcheck::readFile(dir / "p.png"), window) << "velomarin-typeset " << c.options;
}

INSTANTIATE_TEST_SUITE_P(Cases, PictureOptions,
                         testing::Values(PictureCase{"defaultIsTodays", 0, 0, ""},
                                         PictureCase{"size38", 1, 0, "--size 38"},
                                         PictureCase{"size50", 2, 0, "--size 50"},
                                         PictureCase{"size75", 3, 0, "--size 75"},
                                         PictureCase{"lightOnDark", 0, 1, "--fg '#e6e6e6' --bg '#1e1f22'"},
                                         PictureCase{"transparentBlack", 0, 2, "--transparent"},
                                         PictureCase{"transparentWhite", 0, 3, "--transparent --fg white"},
                                         PictureCase{"transparentBlue", 0, 4, "--transparent --fg '#2060c0'"},
                                         PictureCase{"largeAndDark", 2, 1, "--size 50 --fg '#e6e6e6' --bg '#1e1f22'"}),
                         [](const testing::TestParamInfo<PictureCase>& info) { return info.param.name; });

} // namespace
