// The picture's size and look chosen from the window's options menu: each the very
// picture velomarin-typeset makes with the same options.
#include "pngcheck.h"
#include "program.h"
#include "tempdir.h"
#include "app/ids.h"
#include "app/options.h"
#include "files/files.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace {

// The arguments pass through a shell, so the callers must quote what it would read itself. Gives
// the exit status, or -1 if the shell didn't exit normally; error output is thrown away.
int runTypesetter(const std::string& arguments)
{
    const int status = std::system((std::string(TYPESETTER) + " " + arguments + " 2>/dev/null").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The two places and the options must describe the same picture: a change of order in pictureSizes
// or pictureLooks has to be followed in the table of cases.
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
    // The program keeps its choices from one test to the next, so the first entries, which are the
    // defaults, are chosen again.
    void TearDown() override { choose(0, 0); }

    // A failed ASSERT returns from this helper only, not from the test that called it. The events
    // are handled last, so both choices have taken effect when it returns.
    static void choose(int size, int look)
    {
        ASSERT_TRUE(gui::inspect::chooseOption(gui::optionsButton, app::pictureSizeChoice, size));
        ASSERT_TRUE(gui::inspect::chooseOption(gui::optionsButton, app::pictureLookChoice, look));
        program::handleEvents();
    }
};

TEST_P(PictureOptions, makeTheTypesettersPicture)
{
    const PictureCase& c = GetParam();
    choose(c.size, c.look);
    // Entries that are commands are passed over, as they hold no choice. Just the chosen size and
    // the chosen look are checked for their mark.
    for (const auto& item : gui::inspect::menuItems(gui::optionsButton)) {
        const bool size =
            item.pick.choice == app::pictureSizeChoice && item.pick.item == static_cast<std::size_t>(c.size);
        const bool look =
            item.pick.choice == app::pictureLookChoice && item.pick.item == static_cast<std::size_t>(c.look);
        if (!item.pick.command && (size || look)) {
            EXPECT_TRUE(item.checked) << "the menu shows the choice: " << item.pick.choice << " " << item.pick.item;
        }
    }
    // These clicks have to write the same text as the argument 'a ala. li [nanpa]' given to the
    // typesetter below; change one and the other must follow.
    for (const int key : {0, 2, static_cast<int>(app::twoSpacesKey), 39, 137, 61, 138})
        program::clickControl(key);
    program::clickControl(app::renderKey);
    // One press of the render key puts the picture on the clipboard and in the file beside the
    // program. The clipboard's bytes are the reference for that file and for the typesetter's,
    // compared as encoded files and not just pixel by pixel.
    const std::vector<std::uint8_t> window = gui::inspect::clipboardData("image/png");
    ASSERT_FALSE(window.empty());
    EXPECT_EQ(pngcheck::readFile(files::directoryOf(files::programPath()) + app::pictureFileName), window);
    TempDir dir;
    ASSERT_EQ(runTypesetter(std::string(c.options) + " -o " + (dir / "p.png") + " 'a ala. li [nanpa]'"), 0);
    EXPECT_EQ(pngcheck::readFile(dir / "p.png"), window) << "velomarin-typeset " << c.options;
}

// A long message of three lines, a cartouche among its words.
constexpr char16_t longMessage[] =
    u"mi olin e jan ale. mi pona e sina. [sona pona] li suli tawa mi. mi wile e ni. sina lape pona li moku pona. mi "
    u"mute li kama sona\nsina lape\ntoki pona li pona tawa mi mute";
// The same message as longMessage, word for word. The shell gets a backslash and an n, which
// printf turns into a line break; the double quotes keep the result one argument.
constexpr char longMessageArgument[] =
    "\"$(printf 'mi olin e jan ale. mi pona e sina. [sona pona] li suli tawa "
    "mi. mi wile e ni. sina lape pona li moku pona. mi mute li kama sona\\nsina lape\\ntoki pona li pona tawa mi mute')\"";

struct LinesCase {
    const char* name;
    int width; // its place in pictureWidths
    int align; // its place in pictureAligns
    int size;
    const char* options;
};

// Unlike the look, the size is varied here too, since it changes how many words fit in a row.
class PictureLines : public testing::TestWithParam<LinesCase> {
protected:
    void SetUp() override
    {
        program::start();
        program::clearLine();
    }
    void TearDown() override { choose(0, 0, 0); }

    static void choose(int width, int align, int size)
    {
        ASSERT_TRUE(gui::inspect::chooseOption(gui::optionsButton, app::pictureWidthChoice, width));
        ASSERT_TRUE(gui::inspect::chooseOption(gui::optionsButton, app::pictureAlignChoice, align));
        ASSERT_TRUE(gui::inspect::chooseOption(gui::optionsButton, app::pictureSizeChoice, size));
        program::handleEvents();
    }
};

// The window's picture of several lines, broken into rows at a greatest width, is the
// typesetter's; no wider than that width, and no row lost.
TEST_P(PictureLines, areTheTypesettersAndFitTheWidth)
{
    const LinesCase& c = GetParam();
    choose(c.width, c.align, c.size);
    // The text goes in as a whole, without key clicks, and is rendered in the same batch, in this
    // order.
    program::shell().carryOut({app::intents::InsertText{longMessage}, app::intents::Render{}});
    const std::vector<std::uint8_t> window = gui::inspect::clipboardData("image/png");
    ASSERT_FALSE(window.empty());
    EXPECT_EQ(pngcheck::readFile(files::directoryOf(files::programPath()) + app::pictureFileName), window);
    TempDir dir;
    ASSERT_EQ(runTypesetter(std::string(c.options) + " -o " + (dir / "p.png") + " " + longMessageArgument), 0);
    EXPECT_EQ(pngcheck::readFile(dir / "p.png"), window) << "velomarin-typeset " << c.options;
    const pngcheck::Decoded picture = pngcheck::decode(window);
    // An entry of 0 sets no greatest width, so there is nothing to measure for the unbroken and
    // centred cases.
    if (app::pictureWidths[c.width] > 0) {
        // Unbroken, the first line alone is wider than any of the widths.
        const std::string unbroken = c.size ? " --size " + std::to_string(app::pictureSizes[c.size]) : "";
        // Set at the same size but without a width, so a difference in height comes from the row
        // breaks alone. For width800AtSize38 this passes --size 38; for size place 0 it passes no
        // size.
        ASSERT_EQ(runTypesetter(unbroken + " -o " + (dir / "u.png") + " " + longMessageArgument), 0);
        const pngcheck::Decoded lines = pngcheck::decode(pngcheck::readFile(dir / "u.png"));
        // The limit must hold, and the unbroken picture must exceed it, or the case would prove
        // nothing. The greater height shows that the words went into further rows and were not cut
        // off at the edge.
        EXPECT_LE(picture.width, app::pictureWidths[c.width]);
        EXPECT_GT(lines.width, app::pictureWidths[c.width]);
        EXPECT_GT(picture.height, lines.height) << "three lines, not broken into more rows";
    }
}

// Places and options go in step: width600Right takes place 2 in both the widths and the
// alignments, for --width 600 --align right.
INSTANTIATE_TEST_SUITE_P(Cases, PictureLines,
                         testing::Values(LinesCase{"threeLinesUnbroken", 0, 0, 0, ""},
                                         LinesCase{"centred", 0, 1, 0, "--align center"},
                                         LinesCase{"width400", 1, 0, 0, "--width 400"},
                                         LinesCase{"width600Right", 2, 2, 0, "--width 600 --align right"},
                                         LinesCase{"width800AtSize38", 3, 0, 1, "--width 800 --size 38"}),
                         [](const testing::TestParamInfo<LinesCase>& info) { return info.param.name; });

// The names in the folder of dated copies of the picture file ("vavazoduv-....png").
std::vector<std::string> keptCopies(const std::string& folder)
{
    std::vector<std::string> names;
    // The hyphen in the prefix leaves out a plain vavazoduv.png. A directory is listed in no
    // particular order, so a caller that needs one must sort.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (const std::string name = entry.path().filename().string(); name.starts_with("vavazoduv-"))
            names.push_back(name);
    return names;
}

// Off by default; on, each picture stays as a file of its own beside the one every
// picture rewrites, the same bytes.
TEST(KeepEveryPicture, keepsEachPictureBesideTheLast)
{
    program::start();
    program::clearLine();
    const std::string folder = files::directoryOf(files::programPath());
    // Copies left by an earlier run that broke off would spoil the counts below.
    for (const std::string& name : keptCopies(folder))
        std::filesystem::remove(folder + name);
    program::shell().carryOut({app::intents::InsertText{u"toki"}, app::intents::Render{}});
    EXPECT_TRUE(keptCopies(folder).empty()) << "kept with the option off";
    ASSERT_TRUE(gui::inspect::chooseOption(gui::optionsButton, app::keepPicturesChoice, 1));
    program::handleEvents();
    std::vector<std::vector<std::uint8_t>> made;
    for (const char16_t* text : {u" pona", u" mi moku"}) {
        program::shell().carryOut({app::intents::InsertText{text}, app::intents::Render{}});
        // Read at once, because the next render writes over this file.
        made.push_back(pngcheck::readFile(folder + app::pictureFileName));
    }
    std::vector<std::string> kept = keptCopies(folder);
    // In the order made: a suffix makes a name longer, a later second a greater one.
    std::sort(kept.begin(), kept.end(), [](const std::string& x, const std::string& y) {
        // Length goes first because plain comparison would get a suffix wrong: "-" sorts before
        // ".", so vavazoduv-2027-01-04-194512-2.png would come ahead of
        // vavazoduv-2027-01-04-194512.png, which was made earlier.
        return x.size() != y.size() ? x.size() < y.size() : x < y;
    });
    // An ASSERT, since the next lines index both names.
    ASSERT_EQ(kept.size(), 2u);
    // Within one second the second takes a suffix; across one, a later time.
    EXPECT_EQ(pngcheck::readFile(folder + kept[0]), made[0]);
    EXPECT_EQ(pngcheck::readFile(folder + kept[1]), made[1]);
    // Had the two pictures been alike, the comparisons above could not tell a swapped or repeated
    // copy from the right one.
    EXPECT_NE(made[0], made[1]);
    // Switched off again for the tests that follow in the same program, and the copies are removed
    // from its folder.
    ASSERT_TRUE(gui::inspect::chooseOption(gui::optionsButton, app::keepPicturesChoice, 0));
    program::handleEvents();
    for (const std::string& name : kept)
        std::filesystem::remove(folder + name);
}

// The colours are in single quotes because a shell takes an unquoted # at the start of a word for
// a comment and would drop the rest of the command, the output path included. The last case sets
// size and look together.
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
