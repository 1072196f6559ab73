// Word-key captions in whatever face stands in for Arial: ctest runs these once more
// with only DejaVu installed (tests/dejavu-only.fonts.conf), whose Sans is wider.
#include "app/spoken.h"
#include "program.h"
#include "words/textinput.h"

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

// At 1012 x 547 and at the window's smallest size (the namako, monsuta, misikeke,
// kokosila and kepeken were drawn 4 to 5 px high there) no caption is drawn below 8 px at
// 96 dpi: a word that does not fit is cut with an ellipsis, its tooltip and accessible
// name whole.
TEST(Captions, neverBelowEightPixels)
{
    program::start();
    for (const auto& [width, height] : {std::pair{1012, 547}, std::pair{0, 0}}) { // 0: as small as it goes
        gui::placeWindow({40, 40, width, height});
        program::handleEvents();
        const auto client = gui::inspect::windowClientSize();
        ASSERT_TRUE(client);
        if (width)
            ASSERT_EQ(client->width, width);
        else
            ASSERT_LT(client->width, 1012);
        int cut = 0;
        for (int i = 0; i < app::glyphKeyCount; ++i) {
            const int id = app::firstWordKeyId + i;
            const auto caption = gui::inspect::drawnCaption(id);
            ASSERT_TRUE(caption) << id;
            const std::string_view word = app::glyphKeys[i].caption;
            EXPECT_GE(caption->pixels, 8.0) << word << " at " << client->width << " px";
            const std::u16string whole(word.begin(), word.end());
            if (caption->text != whole) {
                ++cut;
                ASSERT_FALSE(caption->text.empty());
                EXPECT_EQ(caption->text.back(), u'\u2026') << word;
                EXPECT_TRUE(whole.starts_with(caption->text.substr(0, caption->text.size() - 1))) << word;
            }
            const std::string full(app::fullWord(i));
            EXPECT_NE(app::toUtf8(gui::inspect::controlTooltip(id)).find(full), std::string::npos) << full;
            EXPECT_EQ(gui::inspect::controlAccessibleName(id), app::wordKeyName(i));
        }
        for (const auto& key : app::actionKeys) {
            const auto caption = gui::inspect::drawnCaption(key.id);
            ASSERT_TRUE(caption);
            EXPECT_GE(caption->pixels, 8.0) << key.caption;
        }
        std::printf("%d x %d: %d word keys' captions cut\n", client->width, client->height, cut);
    }
    gui::placeWindow({40, 40, 1350, 730});
    program::handleEvents();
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
    EXPECT_EQ(gui::inspect::controlFontFace(gui::optionsButton), expected);
}

} // namespace
