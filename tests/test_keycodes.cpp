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

TEST(KeycodePool, aCodeAnotherProgramMappedIsLeftToItAndOneGivenBackIsMappedAnew)
{
    gui::KeycodePool pool({200, 201});
    pool.take(0x10F1900);
    const auto b = pool.take(0x10F1901);
    pool.observe(b->code, 0x10F1901); // as it was left: nothing to do
    EXPECT_FALSE(pool.take(0x10F1901)->remap);
    pool.observe(b->code, 0); // cleared by someone else: mapped anew
    const auto again = pool.take(0x10F1901);
    EXPECT_TRUE(again->remap);

    pool.observe(again->code, 0xFFC9); // xmodmap -e 'keycode 200 = F12'
    ASSERT_EQ(pool.codes().size(), 1u);
    EXPECT_NE(pool.codes().front(), again->code);
    pool.observe(pool.codes().front(), std::nullopt); // levels that differ: a layout's key
    EXPECT_TRUE(pool.codes().empty());
    EXPECT_FALSE(pool.take(0x10F1900));
}

TEST(KeycodePool, noSpareKeycodeTypesNothing) { EXPECT_FALSE(gui::KeycodePool({}).take(0x61)); }

TEST(TerminalClass, terminalsByTheirWindowClassWithoutCase)
{
    for (const char* terminal : {"xterm", "XTerm", "UXTerm", "gnome-terminal-server", "Gnome-terminal", "konsole",
                                 "org.kde.konsole", "Alacritty", "kitty", "foot", "URxvt", "xfce4-terminal"})
        EXPECT_TRUE(gui::isTerminalClass(terminal)) << terminal;
    for (const char* other : {"", "chromium", "Mousepad", "gedit", "xterminal-notes", "term", "velomarin-text-program"})
        EXPECT_FALSE(gui::isTerminalClass(other)) << other;
}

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

// A small layout: what the server's mapping looks like, two groups of two levels each.
gui::Keymap layout()
{
    constexpr std::uint32_t none = 0, backSpace = 0xFF08, controlL = 0xFFE3, cyrillicEm = 0x6CD, cyrillicEM = 0x6ED;
    gui::Keymap map;
    map.firstCode = 20;
    map.symbolsPerCode = 4;
    map.symbols = {
        none,       none,       none,      none, // 20: spare
        0x10F1900,  0x10F1900,  0x10F1900, 0x10F1900, // 21: a glyph left behind
        backSpace,  backSpace,  backSpace, backSpace, // 22
        0x61,       0x41,       none,      none, // 23: a A
        controlL,   none,       controlL,  none, // 24
        cyrillicEm, cyrillicEM, 0x76,      0x56, // 25: the V key of a Cyrillic layout
        0x20,       0x20,       none,      none, // 26: space left on a borrowed code
        0x20,       0x20,       0x20,      0x20, // 27: space
        0x10F1901,  none,       0xFFC9,    none, // 28: a glyph beside another program's F12
    };
    return map;
}

TEST(Keymap, keysTheLayoutHasGoOutOnItsOwnCodes)
{
    const gui::Keymap map = layout();
    const std::vector<std::uint8_t> borrowed{26};
    struct Case {
        const char* what;
        std::uint32_t symbol;
        bool withModifier;
        std::optional<std::uint8_t> code;
    };
    for (const Case& c : {
             Case{"BackSpace", 0xFF08, false, 22},
             Case{"space, not the borrowed code", 0x20, false, 27},
             Case{"a letter Shift would change", 0x61, false, std::nullopt},
             Case{"a letter with Control", 0x61, true, 23},
             Case{"v with Control, on another group", 0x76, true, 25},
             Case{"Control", 0xFFE3, true, 24},
             Case{"a glyph", 0x10F1902, false, std::nullopt},
         })
        EXPECT_EQ(gui::ownKeycode(map, c.symbol, c.withModifier, borrowed), c.code) << c.what;
}

TEST(Keymap, onlyCodesHoldingNothingButGlyphsAreTakenForLeftBehind)
{
    EXPECT_EQ(gui::leftByEarlierRun(layout()), (std::vector<std::uint8_t>{21}));
    const gui::Keymap map = layout();
    EXPECT_EQ(gui::soleSymbol(map.of(20)), 0u);
    EXPECT_EQ(gui::soleSymbol(map.of(21)), 0x10F1900u);
    EXPECT_EQ(gui::soleSymbol(map.of(23)), std::nullopt);
    EXPECT_EQ(gui::soleSymbol(map.of(26)), 0x20u);
}

} // namespace
