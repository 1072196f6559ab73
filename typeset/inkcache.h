#pragma once

#include "text/glyphtext.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The inks that measuring found, kept between runs in a file beside the glyph font:
// drawing each of a line's characters for the first time is most of a short run's work.
// The file holds what measuring would find again, for one set of conditions only (the
// font's bytes, the picture's text size and resolution, the --size that sets its
// spacing, the rasterizer and its version); it is read whole and checked, and anything amiss, or other conditions,
// makes measuring start afresh and write it anew.
namespace typeset {

// The longest unit (in UTF-16 units), the most units and the most pixel bytes the file
// keeps. When a new unit does not fit, the units of several characters least recently
// used make room for it (single characters, the keys' glyphs among them, always stay),
// and the file is written anew: a full file never stops keeping what is new. A long cartouche is the slowest thing to
// draw (about 50 microseconds a glyph), and reading its pixels back takes a tenth of that: it is kept as a character
// is. The bytes bound what every run reads (about 2 ms for a full file).
constexpr std::size_t maxKeptUnitLength = 4096;
constexpr std::size_t maxKeptInks = 4096;
constexpr std::size_t maxKeptPixelBytes = std::size_t{1} << 20;
// All the file's bytes: the pixels and the units' characters and boxes beside them
// (units without ink have no pixels, but their characters take room all the same). A
// larger file is not ours and is replaced.
constexpr std::size_t maxKeptFileBytes = maxKeptPixelBytes + (std::size_t{1} << 18);

struct CachedInk {
    bool blank = true;
    std::int64_t left = 0, right = 0, top = 0, bottom = 0;
    // The ink box's rows of red, green, blue bytes, as drawn (shared with the line that
    // drew them);
    std::shared_ptr<const std::vector<std::uint8_t>> rgb;
    // or, as read from the ink file, where they lie in the file's bytes: only the inks a
    // line uses are copied out of them.
    std::span<const std::uint8_t> read;

    std::span<const std::uint8_t> pixels() const { return rgb ? std::span<const std::uint8_t>(*rgb) : read; }
};

// The caller's own: measuring is handed one and reads and adds to it. One made with no
// file keeps nothing.
class InkCache {
public:
    InkCache() = default;
    // Keeps the inks in `file`, for the glyph font of these bytes (those the process
    // loaded, whatever the font file holds by the time of measuring), drawn with the
    // rasterizer gui::rasterizerVersion() names. An empty path or font keeps none. With no
    // rasterizer the inks are only read, never drawn: a file made for the same conditions
    // is taken while the rasterizer's library files it names are unchanged
    // (files::fileStampsHold).
    InkCache(const std::string& file, std::span<const std::uint8_t> font, const std::string& rasterizer);
    // Its inks may lie in the bytes it read: moved, never copied.
    InkCache(const InkCache&) = delete;
    InkCache& operator=(const InkCache&) = delete;
    InkCache(InkCache&&) = default;
    InkCache& operator=(InkCache&&) = default;
    bool active() const { return !file_.empty(); }
    // Like the cache of these arguments, and taking too a file another rasterizer wrote,
    // while the library files it names are unchanged, adding to it under its conditions:
    // for drawing that gives that rasterizer's very pixels (typeset/glyphraster.h), so that
    // it and the window keep one file, not each its own in turn.
    static InkCache sharing(const std::string& file, std::span<const std::uint8_t> font, const std::string& rasterizer)
    {
        InkCache cache(file, font, rasterizer);
        cache.shares_ = true;
        return cache;
    }

    // Before measuring at this text size and resolution, for a picture of this size
    // (which scales the widths of blanks and the reference height at the same em): reads
    // the file when the conditions are new.
    void begin(double em, double dpi, double size);
    std::optional<std::int64_t> referenceHeight() const { return referenceHeight_; }
    void setReferenceHeight(std::int64_t height);
    const CachedInk* find(const text::GlyphText& ch) const;
    void add(const text::GlyphText& ch, CachedInk ink);
    // After measuring: writes the file when something was added.
    void end();
    // Lets go of the inks held in memory; the next measuring reads the file again.
    void forget();

    // The file's bytes for these conditions and inks, and the other way round (false for
    // anything but a sound file made for exactly these conditions).
    static std::vector<std::uint8_t> serialize(const std::string& conditions, std::int64_t referenceHeight,
                                               const std::map<text::GlyphText, CachedInk>& inks);
    static bool deserialize(const std::vector<std::uint8_t>& bytes, const std::string& conditions,
                            std::int64_t& referenceHeight, std::map<text::GlyphText, CachedInk>& inks);
    // The same for a file whose conditions `accept` takes. The inks' pixels lie in `bytes`.
    static bool deserialize(const std::vector<std::uint8_t>& bytes, const std::function<bool(std::string_view)>& accept,
                            std::int64_t& referenceHeight, std::map<text::GlyphText, CachedInk>& inks);

private:
    std::string file_, rasterizer_;
    std::string fontIdentity_; // of the loaded font's bytes
    std::string conditions_; // the ones the inks below are for
    std::string written_; // the ones the file is written with: conditions_, or the shared file's
    bool shares_ = false;
    std::optional<std::int64_t> referenceHeight_;
    // Each ink with when it was last found or added, on a clock kept in the file.
    struct Kept {
        CachedInk ink;
        mutable std::uint64_t used = 0;
    };
    std::map<text::GlyphText, Kept> inks_;
    mutable std::uint64_t clock_ = 0;
    bool makeRoom(const text::GlyphText& ch, std::size_t pixels, std::size_t bytes);
    bool fits(std::size_t pixels, std::size_t bytes) const;
    friend struct InkFile;
    std::vector<std::uint8_t> read_; // the file as read, which inks_ may point into
    std::size_t pixelBytes_ = 0; // in inks_
    std::size_t fileBytes_ = 0; // what inks_ takes in the file
    bool changed_ = false;
};

// The ink file beside the font file at the path ("FONT.inks" for "FONT.otf").
std::string inkFileFor(const std::string& fontPath);
// A cache that keeps its inks in that file, for the font of these bytes; with no
// rasterizer, it only reads them.
inline InkCache inksBeside(const std::string& fontPath, std::span<const std::uint8_t> font,
                           const std::string& rasterizer)
{
    return InkCache(inkFileFor(fontPath), font, rasterizer);
}

} // namespace typeset
