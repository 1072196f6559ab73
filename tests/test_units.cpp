/*
 * Checks how a line is split into typeset units and into cursor steps, using rows that serve as
 * both input and expected answer. The code joins a row's groups into one UTF-16 line and, while
 * appending, notes the offset and length each group takes up. Those pairs must equal what
 * typesetUnits or cursorSteps returns for the finished line. The first test runs once per row of a
 * table, and the second loops over its own short list because steps divide the same text
 * differently.
 */
#include "text/units.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using text::GlyphText;

// A line written as its expected pieces: each group of code points is one unit, or, when
// it starts with `none`, characters that belong to no unit.
constexpr char32_t none = 0;
// Code points above 0xFFFF take two code units in the line, while zwnj, zwj, fe01, arrowRight and
// space take one. Expected offsets count code units, so {a}, {space}, {ala} start at 0, 2 and 3.
constexpr char32_t a = 0xF1900, ala = 0xF1902, ni = 0xF1941, pi = 0xF194D, sike = 0xF195C;
constexpr char32_t start = 0xF1990, end = 0xF1991, extension = 0xF1992, dot = 0xF199C;
constexpr char32_t longPi = 0xF1993, piExtension = 0xF1994, stack = 0xF1995, scale = 0xF1996;
constexpr char32_t longStart = 0xF1997, longEnd = 0xF1998, longExtension = 0xF1999;
constexpr char32_t reverseStart = 0xF199A, reverseEnd = 0xF199B, lon = 0xF192C, la = 0xF1921;
constexpr char32_t zwnj = 0x200C, zwj = 0x200D, fe01 = 0xFE01, arrowRight = 0x2192, space = u' ';

struct UnitCase {
    const char* name;
    // No group may be empty, since the test reads front() of each. Only a leading `none` keeps a
    // group out of the expected units.
    std::vector<std::vector<char32_t>> groups;
};

class Units : public testing::TestWithParam<UnitCase> { };

TEST_P(Units, groupTheLineAsTheFontShapesIt)
{
    GlyphText line;
    std::vector<text::Unit> expected;
    for (const auto& group : GetParam().groups) {
        // Taken before the group is appended, so the growth of the line afterwards is the group's
        // length.
        const std::size_t offset = line.size();
        for (const char32_t cp : group)
            if (cp != none)
                line += text::fromCodePoint(cp);
        // A `none` group still lengthens the line and shifts what follows: in nonJoinerKeepsApart,
        // a is {0, 2}, zwnj fills offset 2 unrecorded, and stack is {3, 2}.
        if (group.front() != none)
            expected.push_back({offset, line.size() - offset});
    }
    EXPECT_EQ(text::typesetUnits(line), expected);
}

// Many rows set a complete form beside a broken one: {start, ala, end} is one unit of six code
// units, but a start with no end leaves single glyphs. In nestedStart the inner start takes the
// end, so the outer start and the last end stand alone. The row name becomes part of the test
// name, so it must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, Units,
    testing::Values(
        UnitCase{"keyLineWithoutCartouche", {{a}, {ala}, {space}, {space}, {extension}, {end}, {dot}, {pi}, {sike}}},
        UnitCase{"cartoucheOfOne", {{a}, {start, ala, end}, {sike}}},
        UnitCase{"cartoucheWithSpacesAndExtensions", {{start, a, space, ala, extension, extension, sike, end}}},
        UnitCase{"emptyCartouche", {{start, end}}}, UnitCase{"twoCartouches", {{start, a, end}, {start, ala, end}}},
        UnitCase{"unclosedStart", {{a}, {start}, {ala}, {sike}}}, UnitCase{"loneEnd", {{a}, {end}, {ala}}},
        UnitCase{"nestedStart", {{start}, {a}, {start, ala, end}, {end}}},
        UnitCase{"longPi", {{pi, a, piExtension, ala, piExtension}, {sike}}},
        UnitCase{"startOfLongPi", {{longPi, a, piExtension}, {ala}}}, UnitCase{"startOfLongPiAlone", {{longPi}, {a}}},
        UnitCase{"extensionsWithoutPi", {{a, longExtension, ala, longExtension}, {sike}}},
        UnitCase{"longGlyph", {{longStart, a, longExtension, ala, longExtension, longEnd}, {sike}}},
        UnitCase{"reverseLongGlyph", {{reverseStart, a, ala, reverseEnd}}},
        UnitCase{"unclosedLongGlyph", {{longStart}, {a}, {ala}, {reverseEnd}}},
        UnitCase{"lonRunsItsStrokeUnderTheGlyphs",
                 {{lon, longStart, a, longExtension, ala, longExtension, longEnd}, {sike}}},
        UnitCase{"laRunsItsBracketOverThem", {{la, reverseStart, a, longExtension, reverseEnd}}},
        UnitCase{"lonRunsItsStrokeUnclosed", {{lon, longStart, a, longExtension}, {ala}}},
        UnitCase{"glyphWithoutItsOwnStroke", {{a}, {longStart, ala, longExtension, longEnd}}},
        UnitCase{"lonBeforeANakedStart", {{lon}, {longStart, a, longEnd}}},
        UnitCase{"syllableMarksStayWithTheirGlyph", {{a, 0x10FF00}, {ala, 0x10FF01}, {start, sike, 0x10FF00, end}}},
        UnitCase{"joinedPairs", {{a, stack, ala}, {sike, scale, a}, {ala, zwj, sike}}},
        UnitCase{"joinedChain", {{a, stack, ala, scale, sike}}},
        UnitCase{"nonJoinerKeepsApart", {{a}, {none, zwnj}, {stack}, {ala}}},
        UnitCase{"joinerNextToASpace", {{a}, {stack}, {space}, {none, zwj}, {ala}}},
        UnitCase{"selectorsStayWithTheirGlyph", {{none, fe01}, {a, fe01}, {ala, fe01, stack, sike}}},
        UnitCase{"arrowsPointNiOnly", {{ni, arrowRight}, {a}, {arrowRight}}},
        UnitCase{"aLatinWordIsOneUnit", {{a}, {U'S', U'o', U'n', U'j', U'a'}, {space}, {U'A', U'n'}, {ala}}},
        UnitCase{"aLatinWordInACartouche", {{start, U'A', U'n', U'a', end}, {a}}}),
    [](const testing::TestParamInfo<UnitCase>& info) { return std::string(info.param.name); });

// Where the cursor may stand: between the characters, but never inside a glyph with
// what acts on it, nor inside a joined pair; a cartouche and a Latin word may be entered.
TEST(CursorSteps, stepOverJoinedPairsAndIntoCartouches)
{
    struct Case {
        const char* name;
        // There is no `none` here: every character belongs to a step, so the steps cover the line
        // without gaps.
        std::vector<std::vector<char32_t>> steps;
    };
    // The cartouche row gives {0, 2}, {2, 2}, {4, 3} and {7, 2}, the third being longer by its
    // selector; as a typeset unit it would be a single span.
    for (const Case& c : {Case{"joinedPairs", {{a, stack, ala}, {sike}, {ala, zwj, sike, scale, a}}},
                          Case{"cartouche", {{start}, {a}, {ala, fe01}, {end}}},
                          Case{"latinWord", {{U'A'}, {U'n'}, {space}, {ni, arrowRight}}},
                          Case{"aLoneJoinerIsAStep", {{a}, {space}, {zwj}, {ala, longExtension}}}}) {
        GlyphText line;
        std::vector<text::Unit> expected;
        for (const auto& step : c.steps) {
            const std::size_t offset = line.size();
            for (const char32_t cp : step)
                line += text::fromCodePoint(cp);
            expected.push_back({offset, line.size() - offset});
        }
        // The name tells which case failed, as all of them share one test and the loop goes on
        // after a mismatch.
        EXPECT_EQ(text::cursorSteps(line), expected) << c.name;
    }
}

} // namespace
