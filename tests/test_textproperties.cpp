// Random UTF-16, with lone high and low surrogates, against the rules of the line: any
// high surrogate takes the unit after it; everything else stands alone.
#include "text/glyphtext.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using text::GlyphText;

GlyphText randomUnits(std::mt19937& random, std::size_t length)
{
    // Weighted towards what matters: glyph pairs, spaces, and stray surrogates.
    static const char16_t pool[] = {0xDB86, 0xDD00, 0xDDAE, u' ',   0xD800, 0xDBFF, 0xDC00,
                                    0xDFFF, u'a',   0xD7FF, 0xE000, 0xFFFF, 0};
    GlyphText text;
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pool) - 1);
    for (std::size_t i = 0; i < length; ++i)
        text.push_back(pool[pick(random)]);
    return text;
}

// Unit counts of the characters, from the first unit on.
std::vector<std::size_t> modelCharacters(const GlyphText& text)
{
    std::vector<std::size_t> lengths;
    for (std::size_t p = 0; p < text.size();) {
        const bool high = text[p] >= 0xD800 && text[p] <= 0xDBFF;
        const std::size_t length = high && p + 1 < text.size() ? 2 : 1;
        lengths.push_back(length);
        p += high ? 2 : 1;
    }
    return lengths;
}

class TextProperties : public testing::TestWithParam<unsigned> { };

TEST_P(TextProperties, holdForRandomText)
{
    std::mt19937 random(GetParam()); // a failure names its seed, so it can be replayed
    for (int round = 0; round < 300; ++round) {
        const GlyphText t = randomUnits(random, random() % 40);
        const std::int64_t n = text::charCount(t);
        const std::vector<std::size_t> model = modelCharacters(t);
        ASSERT_EQ(n, static_cast<std::int64_t>(model.size())) << "seed " << GetParam() << " round " << round;

        GlyphText joined;
        std::int64_t nonEmpty = 0;
        for (std::int64_t k = -1; k <= n + 2; ++k) {
            const GlyphText ch = text::charAt(t, k);
            if (k >= 1 && k <= n) {
                ASSERT_EQ(ch.size(), model[static_cast<std::size_t>(k - 1)]);
                joined += ch;
            }
            nonEmpty += !ch.empty();
        }
        EXPECT_EQ(nonEmpty, n);
        EXPECT_EQ(joined, t);

        const GlyphText dropped = text::dropLastChar(t);
        const std::size_t m = t.size();
        const std::size_t expected = m < 2 ? 0 : (t[m - 2] >= 0xD800 && t[m - 2] <= 0xDBFF ? m - 2 : m - 1);
        EXPECT_EQ(dropped, t.substr(0, expected));
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, TextProperties, testing::Values(1u, 2u, 3u, 20261220u, 4294967295u),
                         [](const testing::TestParamInfo<unsigned>& info) {
                             return "seed" + std::to_string(info.param);
                         });

} // namespace
