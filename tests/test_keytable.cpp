#include "app/keyplaces.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// The character whose low surrogate (after 0xDB86) is the unit.
char32_t codePointOfUnit(char16_t unit) { return 0xF1900 + (unit - 0xDD00u); }

struct KeyCase {
    int glyphId;
    char16_t unit;
    const char* word;
    int x, y;
};

class KeyLayout : public testing::TestWithParam<KeyCase> { };

TEST_P(KeyLayout, placeUnitAndWord)
{
    const KeyCase& c = GetParam();
    const app::KeyPlace glyph = app::glyphKeyPlace(c.glyphId);
    EXPECT_EQ(glyph.x, c.x);
    EXPECT_EQ(glyph.y, c.y);
    EXPECT_EQ(glyph.width, 50);
    EXPECT_EQ(glyph.height, c.glyphId < 5 ? 25 : 24);
    const app::KeyPlace word = app::wordKeyPlace(c.glyphId);
    EXPECT_EQ(word.x, c.x + 700);
    EXPECT_EQ(word.y, c.y);
    EXPECT_EQ(word.height, 24);
    EXPECT_EQ(app::glyphKeys[c.glyphId].codePoint, codePointOfUnit(c.unit));
    EXPECT_EQ(app::glyphKeys[c.glyphId].caption, c.word);
    EXPECT_EQ(app::codePointOfKey(c.glyphId), codePointOfUnit(c.unit));
    EXPECT_EQ(app::codePointOfKey(c.glyphId + 190), codePointOfUnit(c.unit));
}

// Corners and seams of every block, and the keys with mended or unusual captions.
INSTANTIATE_TEST_SUITE_P(
    Table, KeyLayout,
    testing::Values(KeyCase{0, 0xDD00, "a", 10, 10}, KeyCase{4, 0xDD04, "ale", 250, 10},
                    KeyCase{5, 0xDD05, "anpa", 10, 40}, KeyCase{59, 0xDD3B, "musi", 250, 340},
                    KeyCase{60, 0xDD3C, "mute", 330, 10}, KeyCase{64, 0xDD40, "nena", 570, 10},
                    KeyCase{65, 0xDD41, "ni", 330, 40}, KeyCase{119, 0xDD77, "wile", 570, 340},
                    KeyCase{120, 0xDD78, "namako", 10, 400}, KeyCase{124, 0xDD7C, "leko", 250, 400},
                    KeyCase{125, 0xDD7D, "monsuta", 330, 400}, KeyCase{128, 0xDD80, "kijetes...", 510, 400},
                    KeyCase{136, 0xDD88, "ku", 390, 430}, KeyCase{137, 0xDD90, "Acart", 450, 430},
                    KeyCase{139, 0xDD92, "Mcart", 570, 430}, KeyCase{140, 0xDD9C, "dot", 10, 460},
                    KeyCase{141, 0xDD9D, "colon", 70, 460}, KeyCase{142, 0xDDA0, "pake", 130, 460},
                    KeyCase{146, 0xDDA4, "linluwi", 390, 460}, KeyCase{148, 0xDDA6, "su", 510, 460},
                    KeyCase{149, 0xDDAE, "nja", 570, 460}),
    [](const testing::TestParamInfo<KeyCase>& info) { return "key" + std::to_string(info.param.glyphId); });

TEST(KeyTable, unitsAreExactlyTheKeyedCodePoints)
{
    std::set<char32_t> units;
    for (const auto& key : app::glyphKeys)
        units.insert(key.codePoint);
    std::set<char32_t> expected;
    for (char16_t u = 0xDD00; u <= 0xDD88; ++u)
        expected.insert(codePointOfUnit(u));
    for (char16_t u :
         {0xDD90, 0xDD91, 0xDD92, 0xDD9C, 0xDD9D, 0xDDA0, 0xDDA1, 0xDDA2, 0xDDA3, 0xDDA4, 0xDDA5, 0xDDA6, 0xDDAE})
        expected.insert(codePointOfUnit(u));
    EXPECT_EQ(units, expected);
}

TEST(KeyTable, everyKeyFitsTheClientAreaWithoutOverlap)
{
    int right = 0, bottom = 0;
    std::set<std::pair<int, int>> corners;
    for (int i = 0; i < app::glyphKeyCount; ++i) {
        for (const app::KeyPlace p : {app::glyphKeyPlace(i), app::wordKeyPlace(i)}) {
            right = std::max(right, p.x + p.width);
            bottom = std::max(bottom, p.y + p.height);
            EXPECT_TRUE(corners.insert({p.x, p.y}).second) << "two keys at " << p.x << "," << p.y;
        }
    }
    EXPECT_EQ(right, 1320);
    EXPECT_EQ(bottom, 484);
    for (const auto& key : app::actionKeys)
        EXPECT_LE(key.place.y + key.place.height, 590);
}

TEST(KeyTable, onlyKeysHaveUnits)
{
    for (int id : {-1, 150, 185, 189, 340, 360, 369, 370, 374, 1000})
        EXPECT_FALSE(app::codePointOfKey(id).has_value()) << id;
}

} // namespace
