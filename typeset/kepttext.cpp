/*
 * Trades time for memory: the constructor deflates each ink's pixels and drops its hold on the
 * originals, columns() inflates those a range of columns needs, and release() drops them again.
 * Both work on the inks inside set_, which the layout's glyphs point to, so restored pixels show
 * through those pointers. At most one part is held at a time.
 */
#include "typeset/kepttext.h"

#include "encode/deflate.h"

#include <memory>
#include <utility>
#include <zlib.h>

namespace typeset {

KeptText::KeptText(SetText set)
    : set_(std::move(set))
{
    for (std::size_t line = 0; line < set_.measures.size(); ++line)
        for (std::size_t k = 0; k < set_.measures[line].inks.size(); ++k) {
            GlyphInk& ink = set_.measures[line].inks[k];
            if (!ink.pixels)
                continue;
            encode::RunLengthDeflater deflater;
            deflater.add(ink.pixels->data(), ink.pixels->size());
            std::vector<std::uint8_t> stream = deflater.finish();
            stream.shrink_to_fit();
            // The key is the ink's address, later matched against the glyphs' pointers, so the
            // inks must stay where they are while this object lives.
            packed_.emplace(&ink, Packed{line, k, std::move(stream)});
        }
    for (const auto& [ink, packed] : packed_)
        set_.measures[packed.line].inks[packed.ink].pixels.reset();
}

void KeptText::release()
{
    for (const PlacedGlyph& placed : columns_.glyphs)
        if (const auto found = packed_.find(placed.ink); found != packed_.end())
            set_.measures[found->second.line].inks[found->second.ink].pixels.reset();
    // Cleared only after the loop, which needs these glyphs to know whose pixels to drop.
    columns_ = {};
}

const PageLayout& KeptText::columns(std::int64_t first, std::int64_t count)
{
    release();
    columns_ = {{}, width(), height()};
    const std::int64_t last = first + count - 1;
    for (const PlacedGlyph& placed : set_.layout.glyphs) {
        // Both ends are inclusive. For columns 100 to 149, a glyph at x 90 with ink from 2 to 12
        // reaches column 102 and is taken.
        if (placed.x + placed.ink->right < first || placed.x + placed.ink->left > last)
            continue;
        columns_.glyphs.push_back(placed);
        const auto found = packed_.find(placed.ink);
        if (found == packed_.end())
            continue;
        GlyphInk& ink = set_.measures[found->second.line].inks[found->second.ink];
        // Glyphs of the same unit can share an ink; it is inflated only once for a part.
        if (ink.pixels)
            continue;
        // Deflated from exactly this many bytes, so inflating gives that many back;
        // anything else leaves the ink without pixels, and its picture is not made.
        auto pixels =
            std::make_shared<std::vector<std::uint8_t>>(static_cast<std::size_t>(3 * ink.width() * ink.height()));
        uLongf length = static_cast<uLongf>(pixels->size());
        const std::vector<std::uint8_t>& stream = found->second.stream;
        if (::uncompress(pixels->data(), &length, stream.data(), static_cast<uLong>(stream.size())) == Z_OK &&
            length == pixels->size())
            ink.pixels = std::move(pixels);
    }
    return columns_;
}

base::Result<std::vector<std::uint8_t>> KeptText::png(const Colours& colours)
{
    base::Result<std::vector<std::uint8_t>> made = picturePng(columns(0, width()), colours);
    // The PNG has its own bytes by now, so the pixels can go, whether or not it was made.
    release();
    return made;
}

} // namespace typeset
