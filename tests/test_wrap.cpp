// Lines broken into rows for a picture of a greatest width: laid out, no row is wider than
// the width unless it holds one unit alone, no unit is split, and nothing is lost.
#include "typeset/wrap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using typeset::GlyphInk;
using typeset::LineMeasure;

// A line of units given by their ink widths; 0 is a blank (a space) of 6 columns. Each
// unit's text is its index, so that rows can be traced back to the line.
LineMeasure lineOf(const std::vector<int>& widths)
{
    LineMeasure line;
    line.lineTop = -20;
    line.lineBottom = 5;
    for (std::size_t k = 0; k < widths.size(); ++k) {
        GlyphInk ink;
        ink.blank = widths[k] == 0;
        ink.left = ink.blank ? 0 : 1;
        ink.right = ink.blank ? 6 : widths[k];
        ink.top = -18;
        ink.bottom = 3;
        line.inks.push_back(ink);
        line.inkText.push_back(text::GlyphText(1, static_cast<char16_t>(u'A' + k)));
        line.inkOf.push_back(static_cast<std::uint32_t>(k));
    }
    return line;
}

std::u16string unitsOf(const LineMeasure& row)
{
    std::u16string units;
    for (std::size_t k = 0; k < row.size(); ++k)
        units += row.text(k);
    return units;
}

struct WrapCase {
    const char* name;
    std::vector<int> widths;
    int width;
    std::vector<std::u16string> rows; // each row's units, blanks at its ends as they fall
};

void PrintTo(const WrapCase& c, std::ostream* out) { *out << c.name; }

class WrappedRows : public testing::TestWithParam<WrapCase> { };

TEST_P(WrappedRows, fitTheWidthAndKeepEveryUnitWhole)
{
    const WrapCase& c = GetParam();
    const typeset::Setting setting{};
    const std::vector<LineMeasure> rows = typeset::wrapLines({lineOf(c.widths)}, c.width, setting);
    std::vector<std::u16string> got;
    for (const LineMeasure& row : rows)
        got.push_back(unitsOf(row));
    EXPECT_EQ(got, c.rows);
    // Each row laid out alone is no wider than the width, unless it holds one ink alone.
    for (const LineMeasure& row : rows) {
        int inked = 0;
        for (std::size_t k = 0; k < row.size(); ++k)
            inked += row.ink(k).blank ? 0 : 1;
        const typeset::PageLayout alone = typeset::layOut({row}, setting);
        if (inked > 1) {
            EXPECT_LE(alone.width, c.width) << std::string(unitsOf(row).begin(), unitsOf(row).end());
        }
    }
    // The rows together are the picture of a text of those lines.
    const typeset::PageLayout whole = typeset::layOut(rows, setting);
    EXPECT_EQ(whole.glyphs.size(), typeset::layOut({lineOf(c.widths)}, setting).glyphs.size());
}

// Margins of 6 on either side and 4 white columns between units: a row of n units of 20
// columns is 12 + 20n + 4(n - 1) wide.
INSTANTIATE_TEST_SUITE_P(
    Cases, WrappedRows,
    testing::Values(WrapCase{"fitsAsItIs", {20, 20, 20}, 80, {u"ABC"}},
                    WrapCase{"breaksBeforeTheUnitThatWouldNotFit", {20, 20, 20}, 79, {u"AB", u"C"}},
                    WrapCase{"eachUnitAloneWhenOnlyOneFits", {20, 20, 20}, 40, {u"A", u"B", u"C"}},
                    WrapCase{"aUnitWiderThanTheWidthStandsAlone", {20, 300, 20}, 100, {u"A", u"B", u"C"}},
                    WrapCase{"blanksAtABreakEndTheRowBefore", {20, 20, 0, 0, 20, 20}, 60, {u"ABCD", u"EF"}},
                    WrapCase{"aLineOfBlanksIsOneRow", {0, 0}, 50, {u"AB"}},
                    WrapCase{"anEmptyLineStays", {}, 50, {u""}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WrappedRows, shareTheLinesInksAndKeepItsBox)
{
    LineMeasure line = lineOf({20, 20, 20});
    line.inkOf = {0, 1, 0, 1, 0}; // A B A B A: two inks, used again
    const std::vector<LineMeasure> rows = typeset::wrapLines({line}, 60, typeset::Setting{});
    ASSERT_EQ(rows.size(), 3u);
    for (const LineMeasure& row : rows) {
        EXPECT_EQ(row.lineTop, line.lineTop);
        EXPECT_EQ(row.lineBottom, line.lineBottom);
        EXPECT_LE(row.inks.size(), 2u) << "a row keeps only the inks it uses";
    }
    EXPECT_EQ(unitsOf(rows[0]) + unitsOf(rows[1]) + unitsOf(rows[2]), u"ABABA");
}

} // namespace
