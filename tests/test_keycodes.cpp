// Which borrowed keycode carries which character while typing into other X programs.
#include "gui/directkeys.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(KeycodePool, aCharacterKeepsItsKeycodeAndNewOnesTakeTheLeastRecentlyUsed)
{
    gui::KeycodePool pool({200, 201, 202});
    const auto a = pool.take(0x10F1900);
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->remap);
    const auto b = pool.take(0x10F1901);
    const auto c = pool.take(0x10F1902);
    EXPECT_NE(a->code, b->code);
    EXPECT_NE(b->code, c->code);
    EXPECT_NE(a->code, c->code);

    // Typed again: the same keycode, the keymap unchanged.
    const auto again = pool.take(0x10F1900);
    EXPECT_EQ(again->code, a->code);
    EXPECT_FALSE(again->remap);

    // A fourth character takes b's keycode, the one least recently used, never the code
    // of the character typed just before it.
    const auto d = pool.take(0x10F1903);
    EXPECT_EQ(d->code, b->code);
    EXPECT_TRUE(d->remap);
    const auto e = pool.take(0x10F1904);
    EXPECT_EQ(e->code, c->code);
}

TEST(KeycodePool, releaseAllGivesBackEveryCodeThatCarriesASymbolOnce)
{
    gui::KeycodePool pool({8, 9, 10});
    pool.take(0x20);
    pool.take(0xFF08);
    std::vector<std::uint8_t> released = pool.releaseAll();
    std::sort(released.begin(), released.end());
    EXPECT_EQ(released, (std::vector<std::uint8_t>{8, 9}));
    EXPECT_TRUE(pool.releaseAll().empty());
    // After release the character needs its mapping made anew.
    EXPECT_TRUE(pool.take(0x20)->remap);
}

TEST(KeycodePool, noSpareKeycodeTypesNothing) { EXPECT_FALSE(gui::KeycodePool({}).take(0x61)); }

TEST(KeySymbols, charactersAsXNamesThem)
{
    struct Case {
        char32_t character;
        std::uint32_t symbol;
    };
    for (const Case c :
         {Case{U'a', 0x61}, Case{U' ', 0x20}, Case{0xE4, 0xE4}, Case{U'\n', 0xFF0D}, Case{U'\b', 0xFF08},
          Case{0x100, 0x1000100}, Case{0xF1900, 0x10F1900}, Case{0xF19AE, 0x10F19AE}, Case{0x7F, 0x100007F}})
        EXPECT_EQ(gui::keySymbolOf(c.character), c.symbol) << std::hex << static_cast<unsigned>(c.character);
}

TEST(KeySymbols, aTextTypesOneSymbolForEachCharacterSurrogatePairsWhole)
{
    EXPECT_EQ(gui::keySymbolsOf(u"\U000F1900 a\U000F19AE"),
              (std::vector<std::uint32_t>{0x10F1900, 0x20, 0x61, 0x10F19AE}));
    // A high surrogate with nothing after it is a character of its own.
    EXPECT_EQ(gui::keySymbolsOf(std::u16string(1, u'\xDB86')), (std::vector<std::uint32_t>{0x100DB86}));
}

} // namespace
