#include "app/spoken.h"
#include "gui/directkeys.h"
#include "text/glyphtext.h"
#include "text/utf16.h"
#include "words/textinput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// One reading of UTF-16 for every part that reads it: the decoder, the glyph line, the
// reader, the spoken line and the keys typed into other programs agree on each case, and
// nothing after a lone surrogate is lost.
namespace {

struct DecodeCase {
    const char* name;
    std::u16string units;
    std::u32string codePoints;
    std::vector<std::uint32_t> keySymbols;
    std::u16string read; // the line the reader makes of it, unknown words as Latin
    std::vector<std::string> leftOut; // what the reader leaves out
    std::u16string spoken;
};

const std::u16string glyphA = u"\U000F1900";
const std::string replacement = "\xEF\xBF\xBD"; // U+FFFD in UTF-8

const std::u16string loneHigh(1, u'\xD800'), loneLow(1, u'\xDC00');

const DecodeCase decodeCases[] = {
    {"loneHighBeforeA",
     loneHigh + u"a",
     U"\xD800" + std::u32string(U"a"),
     {0x100D800, 0x61},
     glyphA,
     {replacement},
     u"U+D800 a (lateinisch)"},
    {"loneLowBeforeA",
     loneLow + u"a",
     U"\xDC00" + std::u32string(U"a"),
     {0x100DC00, 0x61},
     glyphA,
     {replacement},
     u"U+DC00 a (lateinisch)"},
    {"pairBeforeA", glyphA + u"a", U"\U000F1900a", {0x10F1900, 0x61}, glyphA + glyphA, {}, u"a a (lateinisch)"},
    // The pair after a lone high surrogate is read whole, though the line counts the two
    // surrogates in a row as one character.
    {"loneHighBeforePair",
     loneHigh + glyphA,
     U"\xD800\U000F1900",
     {0x100D800, 0x10F1900},
     glyphA,
     {replacement},
     u"U+D800 a"},
    {"loneHighAtTheEnd", u"a\xDB86", U"a\xDB86", {0x61, 0x100DB86}, glyphA, {replacement}, u"a (lateinisch) U+DB86"},
};

class Decoding : public testing::TestWithParam<DecodeCase> { };

TEST_P(Decoding, oneRuleEverywhere)
{
    const DecodeCase& c = GetParam();
    EXPECT_EQ(text::codePoints(c.units), c.codePoints);

    // The glyph line: each character's code point is the one the decoder reads there.
    text::forEachChar(c.units, [&](std::int64_t, std::size_t offset, std::size_t length) {
        EXPECT_EQ(text::codePointAt(c.units, offset, length), text::decodeAt(c.units, offset).value) << offset;
    });

    EXPECT_EQ(gui::keySymbolsOf(c.units), c.keySymbols);

    const app::ReadText read = app::readTokiPona(app::toUtf8(c.units), app::UnknownWords::latin);
    EXPECT_EQ(read.line, c.read);
    EXPECT_EQ(read.leftOut, c.leftOut);

    const app::SpokenLine spoken = app::spokenLine(c.units);
    EXPECT_EQ(spoken.text, c.spoken);
    EXPECT_EQ(spoken.starts.size(), static_cast<std::size_t>(text::charCount(c.units)) + 1);
}

INSTANTIATE_TEST_SUITE_P(Table, Decoding, testing::ValuesIn(decodeCases),
                         [](const testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

} // namespace
