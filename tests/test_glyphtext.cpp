/*
 * Checks how UTF-16 text is divided into characters, split into lines and joined. A high surrogate
 * takes the unit after it, so characters and units are counted apart. One table of cases runs
 * through counting, indexing, dropping the last character and the one-pass walk, which must agree
 * with one another; short tests cover building a glyph, line breaks and appending.
 */
#include "text/glyphtext.h"

#include <gtest/gtest.h>

#include <vector>

using text::GlyphText;

namespace {

// A surrogate pair, two units but one character: DB86 DD00 is U+F1900.
const GlyphText glyphA = u"\xDB86\xDD00";
const GlyphText glyphB = u"\xDB86\xDD01";
const GlyphText loneHigh = u"\xD800";

struct TextCase {
    const char* name;
    GlyphText text;
    // Characters, not UTF-16 units: glyph, space, glyph is 3 here but 5 units long.
    std::int64_t count;
    std::vector<GlyphText> characters; // charAt 1..count
    GlyphText dropped; // dropLastChar
};

class TextOperations : public testing::TestWithParam<TextCase> { };

TEST_P(TextOperations, countIndexAndDrop)
{
    const TextCase& c = GetParam();
    EXPECT_EQ(text::charCount(c.text), c.count);
    // charAt counts from 1, the vector from 0.
    for (std::size_t k = 0; k < c.characters.size(); ++k)
        EXPECT_EQ(text::charAt(c.text, static_cast<std::int64_t>(k + 1)), c.characters[k]) << "position " << k + 1;
    // Positions outside the text give an empty string rather than an error; for the empty text
    // these are 0, -1, 1 and 7.
    for (const std::int64_t outside : {std::int64_t{0}, std::int64_t{-1}, c.count + 1, c.count + 7})
        EXPECT_EQ(text::charAt(c.text, outside), u"") << "position " << outside;
    EXPECT_EQ(text::dropLastChar(c.text), c.dropped);

    // The one-pass walk sees the same characters as charAt.
    std::vector<GlyphText> walked;
    // The offset and length are in UTF-16 units, so they can go straight to substr.
    text::forEachChar(c.text, [&](std::int64_t, std::size_t offset, std::size_t length) {
        walked.push_back(c.text.substr(offset, length));
    });
    EXPECT_EQ(walked, c.characters);
}

// The last argument names each case after its name field, so the names must be unique and hold no
// spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextOperations,
    testing::Values(
        TextCase{"empty", u"", 0, {}, u""}, TextCase{"oneSpace", u" ", 1, {u" "}, u""},
        TextCase{"twoSpaces", u"  ", 2, {u" ", u" "}, u" "}, TextCase{"oneGlyph", glyphA, 1, {glyphA}, u""},
        TextCase{"glyphSpaceGlyph", glyphA + u" " + glyphB, 3, {glyphA, u" ", glyphB}, glyphA + u" "},
        TextCase{"glyphGlyph", glyphA + glyphB, 2, {glyphA, glyphB}, glyphA},
        TextCase{"glyphSpace", glyphA + u" ", 2, {glyphA, u" "}, glyphA},
        TextCase{"spaceGlyph", u" " + glyphA, 2, {u" ", glyphA}, u" "},
        // A lone high surrogate at the end is a character of its own.
        TextCase{"glyphThenLoneHigh", glyphA + loneHigh, 2, {glyphA, loneHigh}, glyphA},
        TextCase{"loneHighOnly", loneHigh, 1, {loneHigh}, u""},
        // Any high surrogate takes the next unit, whatever it is.
        TextCase{"highThenSpace", loneHigh + u" ", 1, {loneHigh + u" "}, u""},
        TextCase{"highThenSpaceThenGlyph", loneHigh + u" " + glyphA, 2, {loneHigh + u" ", glyphA}, loneHigh + u" "},
        // A lone low surrogate is a single unit.
        TextCase{"loneLow", GlyphText(u"\xDD00") + u" ", 2, {u"\xDD00", u" "}, u"\xDD00"}),
    [](const testing::TestParamInfo<TextCase>& info) { return info.param.name; });

TEST(GlyphChar, buildsThePairOfTheBlock)
{
    // The argument gives the low half of the pair; the high half is DB86 in each row.
    EXPECT_EQ(text::glyphChar(0xDD00), GlyphText(u"\xDB86\xDD00"));
    EXPECT_EQ(text::glyphChar(0xDDAE), GlyphText(u"\xDB86\xDDAE"));
    EXPECT_EQ(text::glyphChar(0x1DD05), GlyphText(u"\xDB86\xDD05")); // only the low 16 bits count
}

TEST(SplitLines, givesOneMoreLineThanBreaks)
{
    using Lines = std::vector<GlyphText>;
    const GlyphText mi = text::glyphChar(0xDD34);
    // Even an empty text is one line.
    EXPECT_EQ(text::splitLines(u""), Lines{u""});
    EXPECT_EQ(text::splitLines(mi + u"  " + mi), Lines{mi + u"  " + mi});
    EXPECT_EQ(text::splitLines(mi + u"\n" + mi), (Lines{mi, mi}));
    // Three breaks give four lines, and the empty ones at both ends are kept.
    EXPECT_EQ(text::splitLines(u"\n" + mi + u"\n\n"), (Lines{u"", mi, u"", u""}));
}

TEST(AppendText, concatenates)
{
    GlyphText line;
    text::appendText(line, u"  ");
    EXPECT_EQ(line.size(), 2u);
    EXPECT_EQ(text::charCount(line), 2);
    text::appendText(line, text::glyphChar(0xDD01));
    EXPECT_EQ(line, GlyphText(u"  \xDB86\xDD01"));
}

} // namespace
