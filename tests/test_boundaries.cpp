// The pieces a screen reader asks for: right for words, sentences and lines, and found in
// one pass whatever the text holds (spaces alone once made a search that never ended).
#include "text/boundaries.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using text::Boundary;
using text::Side;

// One query to text::pieceOf and the answer expected of it. An empty piece can stand for "none"
// because a piece that is found holds at least one unit, which everyQueryOnAnyTextEndsWithinIt
// checks.
struct PieceCase {
    const char* name;
    std::u16string text;
    Boundary boundary;
    Side side;
    // Counted in UTF-16 units, so the pair in aPairIsOneCharacter takes offsets 1 and 2. It may
    // lie at the end of the text or past it.
    std::size_t offset;
    std::u16string piece; // empty: none
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in PieceCase's namespace;
// without it a failure would print the case as raw bytes.
void PrintTo(const PieceCase& c, std::ostream* out) { *out << c.name; }

class Pieces : public testing::TestWithParam<PieceCase> { };

TEST_P(Pieces, areTheOnesAroundTheOffset)
{
    const PieceCase& c = GetParam();
    const text::Piece got = text::pieceOf(c.text, c.boundary, c.side, c.offset);
    EXPECT_EQ(got.found, !c.piece.empty());
    // Also runs when no piece is expected: begin and end must then be equal, and begin no greater
    // than the text's size, or substr throws.
    EXPECT_EQ(c.text.substr(got.begin, got.end - got.begin), c.piece);
}

// Spaces belong to the word before them: "toki pona li" splits at 0, 5 and 10, so offset 6 lies in
// [5, 10), with [0, 5) before it and [10, 12) after. The names become test names, so they must be
// unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, Pieces,
    testing::Values(PieceCase{"wordAt", u"toki pona li", Boundary::word, Side::at, 6, u"pona "},
                    PieceCase{"wordBefore", u"toki pona li", Boundary::word, Side::before, 6, u"toki "},
                    PieceCase{"wordAfter", u"toki pona li", Boundary::word, Side::after, 6, u"li"},
                    PieceCase{"noWordAfterTheLast", u"toki pona", Boundary::word, Side::after, 6, u""},
                    PieceCase{"noWordBeforeTheFirst", u"toki pona", Boundary::word, Side::before, 1, u""},
                    PieceCase{"theLastWordAtTheEnd", u"toki pona", Boundary::word, Side::at, 9, u"pona"},
                    PieceCase{"spacesAloneAreOneWord", u"  ", Boundary::word, Side::at, 0, u"  "},
                    PieceCase{"spacesAloneAreOneSentence", u"  ", Boundary::sentence, Side::at, 0, u"  "},
                    PieceCase{"spacesBeforeTheFirstWord", u"  toki", Boundary::word, Side::at, 1, u"  "},
                    PieceCase{"sentenceAtAStop", u"toki. mi moku", Boundary::sentence, Side::at, 2, u"toki. "},
                    PieceCase{"sentenceAfterAStop", u"toki. mi moku", Boundary::sentence, Side::after, 2, u"mi moku"},
                    PieceCase{"sentenceAfterTwoSpaces", u"toki  mi", Boundary::sentence, Side::at, 6, u"mi"},
                    PieceCase{"sentenceAtTheEnd", u"toki.", Boundary::sentence, Side::at, 5, u"toki."},
                    PieceCase{"lineIsTheWholeText", u"toki pona", Boundary::line, Side::at, 3, u"toki pona"},
                    PieceCase{"noLineBefore", u"toki pona", Boundary::line, Side::before, 3, u""},
                    PieceCase{"aLineEndsWithItsBreak", u"toki\npona\nmi", Boundary::line, Side::at, 4, u"toki\n"},
                    PieceCase{"theLineAfterABreak", u"toki\npona\nmi", Boundary::line, Side::after, 2, u"pona\n"},
                    PieceCase{"theLastLine", u"toki\npona\nmi", Boundary::line, Side::at, 12, u"mi"},
                    PieceCase{"theLineBefore", u"toki\npona\nmi", Boundary::line, Side::before, 11, u"pona\n"},
                    PieceCase{"characterAt", u"toki", Boundary::character, Side::at, 1, u"o"},
                    PieceCase{"noCharacterAtTheEnd", u"toki", Boundary::character, Side::at, 4, u""},
                    PieceCase{"aPairIsOneCharacter", u"a\U000F196Cb", Boundary::character, Side::at, 1, u"\U000F196C"},
                    PieceCase{"nothingInAnEmptyText", u"", Boundary::word, Side::at, 0, u""},
                    PieceCase{"nothingPastTheEnd", u"toki", Boundary::word, Side::at, 9, u""}),
    [](const auto& info) { return std::string(info.param.name); });

// Every boundary, side and offset of texts of every shape ends, and gives a piece within
// the text that holds the offset (or lies before or after it).
TEST(Pieces, everyQueryOnAnyTextEndsWithinIt)
{
    for (const std::u16string text : {u"", u" ", u"  ", u"   ", u"..", u". .", u"toki.", u"  toki  ", u"a!?b: c"}) {
        for (const Boundary boundary : {Boundary::character, Boundary::word, Boundary::sentence, Boundary::line})
            for (const Side side : {Side::before, Side::at, Side::after})
                for (std::size_t offset = 0; offset <= text.size() + 1; ++offset) {
                    const text::Piece got = text::pieceOf(text, boundary, side, offset);
                    // Finding nothing passes here for every query; which queries must find a piece
                    // is the table's to say.
                    if (!got.found)
                        continue;
                    EXPECT_LT(got.begin, got.end);
                    EXPECT_LE(got.end, text.size());
                    // Offsets at or past the end count as the last unit: in "toki." both 5 and 6
                    // become 4, which the sentence [0, 5) holds.
                    const std::size_t at = std::min(offset, text.size() - 1);
                    // Characters are left out because, unlike a word or sentence, none is found at
                    // the text's end; the table has their cases.
                    if (side == Side::at && boundary != Boundary::character) {
                        EXPECT_TRUE(got.begin <= at && at < got.end);
                    } else if (side == Side::before) {
                        // The end is exclusive: for offset 5 in "toki.", at is 4, and a piece
                        // reaching the text's end stops at 5, just within the bound.
                        EXPECT_LE(got.end, at + 1);
                    } else if (side == Side::after) {
                        // From the last unit on, this and the range checks above leave no room for
                        // a piece, so only "not found" passes.
                        EXPECT_GT(got.begin, at);
                    }
                }
    }
}

} // namespace
