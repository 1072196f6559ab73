#pragma once

#include "base/result.h"
#include "typeset/colours.h"
#include "typeset/typeset.h"

#include <cstdint>
#include <map>
#include <vector>

namespace typeset {

// A set text kept to make its picture again, whole or in parts (the window's preview as
// it scrolls, the clipboard's PNG when a program asks), in a small part of its inks'
// memory: their pixels are kept deflated, and given back only while a part is made.
class KeptText {
public:
    explicit KeptText(SetText set);
    KeptText(const KeptText&) = delete;
    KeptText& operator=(const KeptText&) = delete;

    std::int64_t width() const { return set_.layout.width; }
    std::int64_t height() const { return set_.layout.height; }
    // The layout of the picture's columns [first, first + count): the glyphs whose ink
    // reaches into them, with their pixels, in a layout of the whole picture's size, for
    // a RowComposer of those columns. It lasts until the next call or release().
    const PageLayout& columns(std::int64_t first, std::int64_t count);
    // Lets go of the pixels columns() gave back.
    void release();
    // The picture's PNG, as picturePng made it from the text when it was set.
    base::Result<std::vector<std::uint8_t>> png(const Colours& colours);

private:
    SetText set_;
    // For each ink with pixels, its place in set_.measures and its pixels deflated.
    struct Packed {
        std::size_t line, ink;
        std::vector<std::uint8_t> stream;
    };
    std::map<const GlyphInk*, Packed> packed_;
    PageLayout columns_;
};

} // namespace typeset
