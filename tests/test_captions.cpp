// Word-key captions in whatever face stands in for Arial: ctest runs these once more
// with only DejaVu installed (tests/dejavu-only.fonts.conf), whose Sans is wider.
#include "program.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Columns of caption ink: dark pixels, darker than the key's frame and face.
std::pair<int, int> inkColumns(const gui::inspect::Drawn& key)
{
    int first = key.width, last = -1;
    for (int y = 2; y < key.height - 2; ++y)
        for (int x = 0; x < key.width; ++x) {
            const std::uint8_t* p = &key.rgb[(static_cast<std::size_t>(y) * key.width + x) * 3];
            if (std::max({p[0], p[1], p[2]}) < 110) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
        }
    return {first, last};
}

TEST(Captions, everyWordKeysCaptionStaysInsideItsBorder)
{
    program::start();
    if (const char* config = std::getenv("FONTCONFIG_FILE"))
        std::printf("fonts from %s; the word keys' face: %s\n", config,
                    gui::inspect::controlFontFamily(app::firstWordKeyId).c_str());
    for (int i = 0; i < app::glyphKeyCount; ++i) {
        const int id = app::firstWordKeyId + i;
        const gui::inspect::Drawn key = gui::inspect::drawnControl(id);
        ASSERT_GT(key.width, 0) << id;
        const auto [first, last] = inkColumns(key);
        ASSERT_LE(first, last) << "key " << id << " shows no caption";
        // The frame is the outer two columns on each side: ink there is a cut caption.
        EXPECT_GE(first, 3) << app::glyphKeys[i].caption << " runs into its left border";
        EXPECT_LE(last, key.width - 4) << app::glyphKeys[i].caption << " runs into its right border";
    }
}

// The face fontconfig gives the window's default family for Latin text, whatever the
// desktop's language: what the action keys are drawn in under C or de_DE.
std::string latinDefaultFace()
{
    std::string face;
    if (FILE* match = ::popen("fc-match -f '%{family[0]}' 'sans-serif:lang=en'", "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, match))
            face += buffer;
        ::pclose(match);
    }
    return face;
}

// ctest runs this under ja_JP.UTF-8 too, where fontconfig prefers a Japanese face.
TEST(Captions, actionKeysKeepTheWindowsFaceInEveryLocale)
{
    program::start();
    const std::string expected = latinDefaultFace();
    ASSERT_FALSE(expected.empty()) << "fc-match gave no face";
    for (const auto& key : app::actionKeys)
        EXPECT_EQ(gui::inspect::controlFontFace(key.id), expected) << "action key " << key.id;
    EXPECT_EQ(gui::inspect::controlFontFace(app::optionsMenuId), expected);
}

} // namespace
