/*
 * Checks app::parseTokiPona, which turns typed UTF-8 text into either a UTF-16 line of glyphs or
 * the first word it does not know. One table pairs whole inputs with the exact line expected and
 * so fixes the rules for spaces, dots, capitals and brackets. A second list holds inputs to be
 * refused, each with the piece to be named.
 */
#include "words/textinput.h"

#include <gtest/gtest.h>

namespace {

using text::GlyphText;

// The unit is the low half of a surrogate pair: 0xDD00 gives U+F1900, which the table writes as
// the bytes F3 B1 A4 80.
GlyphText g(char16_t unit) { return text::glyphChar(unit); }

struct InputCase {
    const char* name;
    std::string input;
    GlyphText line;
};

class TokiPonaInput : public testing::TestWithParam<InputCase> { };

TEST_P(TokiPonaInput, givesTheLineTheKeysWouldBuild)
{
    const auto parsed = app::parseTokiPona(GetParam().input);
    // The message is evaluated only when the assertion fails, so std::get<app::UnknownWord> does
    // not throw on a parsed line.
    ASSERT_TRUE(std::holds_alternative<GlyphText>(parsed)) << std::get<app::UnknownWord>(parsed).word;
    EXPECT_EQ(std::get<GlyphText>(parsed), GetParam().line);
}

// A single space between words vanishes, while a dot or a longer run becomes two spaces: in "mi
// moku. sina" the dot and the space after it give two together, not three. Some literals are split
// because a hex escape takes in any hex digits that follow, and the letter a is one.
INSTANTIATE_TEST_SUITE_P(
    Table, TokiPonaInput,
    testing::Values(InputCase{"empty", "", u""},
                    InputCase{"wordsJoinWithoutSpaces", "toki pona", g(0xDD6C) + g(0xDD54)},
                    InputCase{"aDotGivesTwoSpaces", "mi moku. sina", g(0xDD34) + g(0xDD36) + u"  " + g(0xDD5E)},
                    InputCase{"twoOrMoreSpacesGiveTwo", "a   a", g(0xDD00) + u"  " + g(0xDD00)},
                    InputCase{"fullWordAndShortCaption", "kijetesantakalu kijetes...", g(0xDD80) + g(0xDD80)},
                    InputCase{"punctuationWords", "Acart Mcart Ecart dot colon nja linluwi",
                              g(0xDD90) + g(0xDD92) + g(0xDD91) + g(0xDD9C) + g(0xDD9D) + g(0xDDAE) + g(0xDDA4)},
                    InputCase{"capitalsAreTolerated", "Toki", g(0xDD6C)},
                    InputCase{"aliIsAle", "ali ale [Ali]", g(0xDD04) + g(0xDD04) + g(0xDD90) + g(0xDD04) + g(0xDD91)},
                    // One rule for every word: the long word and the caption too.
                    InputCase{"caseIgnoredForEveryWord", "TOKI aCaRt Kijetesantakalu KIJETES...",
                              g(0xDD6C) + g(0xDD90) + g(0xDD80) + g(0xDD80)},
                    InputCase{"sitelenPonaAsItIs", "\xF3\xB1\xA4\x80 \xF3\xB1\xA6\xAE", g(0xDD00) + g(0xDDAE)},
                    InputCase{"mixed", "ala\xF3\xB1\xA4\x80.", g(0xDD02) + g(0xDD00) + u"  "},
                    InputCase{"bracketsAroundWords", "jan [sona pona] li",
                              g(0xDD11) + g(0xDD90) + g(0xDD61) + g(0xDD54) + g(0xDD91) + g(0xDD27)},
                    InputCase{"bracketsAloneAndAgainstPieces", "[ ] [Acart Ecart]",
                              g(0xDD90) + g(0xDD91) + g(0xDD90) + g(0xDD90) + g(0xDD91) + g(0xDD91)},
                    // U+F1995, U+200D, U+FE01, U+3000, U+2192, U+F1993, U+F199B, U+200C.
                    InputCase{"charactersNoKeyInserts",
                              "a\xF3\xB1\xA6\x95"
                              "a\xE2\x80\x8D"
                              "a\xEF\xB8\x81\xE3\x80\x80"
                              "ni\xE2\x86\x92"
                              "\xF3\xB1\xA6\x93\xF3\xB1\xA6\x9B\xE2\x80\x8C",
                              g(0xDD00) + g(0xDD95) + g(0xDD00) + u"\u200D" + g(0xDD00) + u"\uFE01\u3000" + g(0xDD41) +
                                  u"\u2192" + g(0xDD93) + g(0xDD9B) + u"\u200C"},
                    // The syllable marks U+10FF00 and U+10FF01, in a name.
                    InputCase{"syllableMarks", "[sona\xF4\x8F\xBC\x80pona\xF4\x8F\xBC\x81]",
                              g(0xDD90) + g(0xDD61) + u"\U0010FF00" + g(0xDD54) + u"\U0010FF01" + g(0xDD91)}),
    [](const testing::TestParamInfo<InputCase>& info) { return info.param.name; });

TEST(TokiPonaInput, namesTheFirstUnknownWord)
{
    struct Case {
        std::string input, unknown;
    };
    // The piece named can be less than a word: "{" is reported without pona, and U+2194 without
    // the a before it. The invalid byte FF comes back as it was given.
    for (const Case& c : {Case{"toki pone", "pone"}, Case{"linjuwi", "linjuwi"}, Case{"a 5", "5"},
                          Case{"\xF3\xB1\xA6\xA8", "\xF3\xB1\xA6\xA8"}, // U+F19A8 has no key
                          Case{"a \xFF", "\xFF"}, Case{"a\xE2\x86\x94", "\xE2\x86\x94"}, // U+2194
                          Case{"[toki] {pona}", "{"}}) {
        const auto parsed = app::parseTokiPona(c.input);
        ASSERT_TRUE(std::holds_alternative<app::UnknownWord>(parsed)) << c.input;
        EXPECT_EQ(std::get<app::UnknownWord>(parsed).word, c.unknown);
    }
}

} // namespace
