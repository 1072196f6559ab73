#include "typeset/inkcache.h"

#include "files/files.h"
#include "typeset/decimal.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

namespace typeset {

namespace {

// Names the format and the way measuring finds an ink: a change to either needs a new one.
constexpr char magic[8] = {'V', 'M', 'I', 'N', 'K', 'S', '0', '4'};
// Far beyond any glyph's ink box at any resolution the program takes: a box larger than
// this is a damaged file.
constexpr std::int64_t largestBox = 1 << 16;
constexpr std::int64_t largestReferenceHeight = largestBox / 10; // measuring's scratch is ten of them square
// The file's bytes besides the entries: magic, the conditions' length, the reference
// height, the clock, the count and the checksum.
constexpr std::size_t fixedBytes = sizeof magic + 4 + 8 + 8 + 4 + 8;

// What one entry takes in the file: its length, characters, when it was last used, blank
// flag, box and pixels.
std::size_t entryBytes(const text::GlyphText& ch, const CachedInk& ink)
{
    return 4 + 2 * ch.size() + 8 + 1 + 4 * 8 + ink.pixels().size();
}

// Whether the box can be one that measuring found: drawing happens at the middle of a
// scratch square ten reference heights wide, and a unit of several characters reaches
// no further right than a square for each of them.
bool plausibleBox(const CachedInk& ink, std::size_t units, std::int64_t referenceHeight)
{
    const std::int64_t side = 10 * referenceHeight, origin = side / 2;
    const std::int64_t reach = side * (static_cast<std::int64_t>(units) + 1);
    if (ink.blank)
        return ink.right >= 0 && ink.right <= reach;
    return ink.top >= -origin && ink.bottom < side - origin && ink.left >= -origin && ink.right <= reach;
}

// FNV-1a over eight bytes at a time in four lanes, each word in turn to the next lane
// (the last few bytes alone to the first), the lanes then hashed in order: every run
// hashes the font and the ink file, and one chain of multiplications was most of reading
// them; four chains go side by side. Any one word changed changes the hash, as each step
// is a bijection of the state, and of its input. The bytes may come in pieces of any
// length: the ink file is hashed as it is written.
class Fnv1a {
public:
    void add(const std::uint8_t* bytes, std::size_t length)
    {
        if (held_ > 0) {
            const std::size_t taken = std::min(length, sizeof pending_ - held_);
            std::memcpy(pending_ + held_, bytes, taken);
            held_ += taken;
            bytes += taken;
            length -= taken;
            if (held_ < sizeof pending_)
                return;
            block(pending_);
            held_ = 0;
        }
        for (; length >= sizeof pending_; bytes += sizeof pending_, length -= sizeof pending_)
            block(bytes);
        std::memcpy(pending_, bytes, length);
        held_ = length;
    }

    // The hash of all the bytes added.
    std::uint64_t hash() const
    {
        std::uint64_t lanes[4] = {lanes_[0], lanes_[1], lanes_[2], lanes_[3]};
        std::size_t i = 0;
        for (int lane = 0; i + 8 <= held_; i += 8, ++lane) {
            std::uint64_t word;
            std::memcpy(&word, pending_ + i, 8);
            lanes[lane] = (lanes[lane] ^ word) * prime;
        }
        for (; i < held_; ++i)
            lanes[0] = (lanes[0] ^ pending_[i]) * prime;
        std::uint64_t hash = basis;
        for (const std::uint64_t lane : lanes)
            hash = (hash ^ lane) * prime;
        return hash;
    }

private:
    static constexpr std::uint64_t prime = 1099511628211ULL;
    static constexpr std::uint64_t basis = 14695981039346656037ULL;

    void block(const std::uint8_t* bytes)
    {
        std::uint64_t word[4];
        std::memcpy(word, bytes, sizeof word);
        for (int lane = 0; lane < 4; ++lane)
            lanes_[lane] = (lanes_[lane] ^ word[lane]) * prime;
    }

    std::uint64_t lanes_[4] = {basis, basis, basis, basis};
    std::uint8_t pending_[32];
    std::size_t held_ = 0;
};

std::uint64_t fnv1a(const std::uint8_t* bytes, std::size_t length)
{
    Fnv1a hash;
    hash.add(bytes, length);
    return hash.hash();
}

// Where the file's bytes go as they are made, and their checksum at the end.
class Writer {
public:
    explicit Writer(std::function<void(const std::uint8_t*, std::size_t)> take)
        : take_(std::move(take))
    {
    }
    void bytes(const std::uint8_t* bytes, std::size_t length)
    {
        hash_.add(bytes, length);
        take_(bytes, length);
    }
    void number(std::uint64_t value, int length)
    {
        std::uint8_t little[8];
        for (int i = 0; i < length; ++i)
            little[i] = static_cast<std::uint8_t>(value >> (8 * i));
        bytes(little, static_cast<std::size_t>(length));
    }
    void checksum()
    {
        std::uint8_t little[8];
        const std::uint64_t sum = hash_.hash();
        for (int i = 0; i < 8; ++i)
            little[i] = static_cast<std::uint8_t>(sum >> (8 * i));
        take_(little, sizeof little);
    }

private:
    std::function<void(const std::uint8_t*, std::size_t)> take_;
    Fnv1a hash_;
};

// The inks come with when each was last used (`used(entry)`), on the file's clock.
template <class Inks, class Ink, class Used>
void writeFile(Writer& out, const std::string& conditions, std::int64_t referenceHeight, std::uint64_t clock,
               const Inks& inks, Ink inkOf, Used used)
{
    out.bytes(reinterpret_cast<const std::uint8_t*>(magic), sizeof magic);
    out.number(conditions.size(), 4);
    out.bytes(reinterpret_cast<const std::uint8_t*>(conditions.data()), conditions.size());
    out.number(static_cast<std::uint64_t>(referenceHeight), 8);
    out.number(clock, 8);
    out.number(inks.size(), 4);
    for (const auto& entry : inks) {
        const text::GlyphText& ch = entry.first;
        const CachedInk& ink = inkOf(entry.second);
        out.number(ch.size(), 4);
        for (const char16_t unit : ch)
            out.number(unit, 2);
        out.number(used(entry.second), 8);
        out.number(ink.blank ? 1 : 0, 1);
        for (const std::int64_t v : {ink.left, ink.right, ink.top, ink.bottom})
            out.number(static_cast<std::uint64_t>(v), 8);
        if (!ink.blank)
            out.bytes(ink.pixels().data(), ink.pixels().size());
    }
    out.checksum();
}

// Reads little-endian numbers and byte runs, and fails for good at the first read past
// the end.
class Reader {
public:
    Reader(const std::uint8_t* bytes, std::size_t length)
        : at_(bytes)
        , end_(bytes + length)
    {
    }
    bool ok() const { return ok_; }
    bool atEnd() const { return at_ == end_; }
    std::uint64_t number(int bytes)
    {
        if (!take(static_cast<std::size_t>(bytes)))
            return 0;
        std::uint64_t value = 0;
        for (int i = bytes - 1; i >= 0; --i)
            value = value << 8 | at_[i - bytes];
        return value;
    }
    std::int64_t signedNumber() { return static_cast<std::int64_t>(number(8)); }
    const std::uint8_t* bytes(std::size_t length) { return take(length) ? at_ - length : nullptr; }

private:
    bool take(std::size_t length)
    {
        ok_ = ok_ && static_cast<std::size_t>(end_ - at_) >= length;
        if (ok_)
            at_ += length;
        return ok_;
    }
    const std::uint8_t* at_;
    const std::uint8_t* end_;
    bool ok_ = true;
};

} // namespace

// The file's entries, read: each with when it was last used, and the clock.
struct InkFile {
    static bool read(const std::vector<std::uint8_t>& bytes, const std::function<bool(std::string_view)>& accept,
                     std::int64_t& referenceHeight, std::uint64_t& clock,
                     const std::function<bool(text::GlyphText, CachedInk, std::uint64_t)>& take);
};

std::string inkFileFor(const std::string& fontPath)
{
    if (fontPath.empty())
        return {};
    const std::string folder = files::directoryOf(fontPath);
    std::string name = fontPath.substr(folder.size());
    if (const auto dot = name.rfind('.'); dot != std::string::npos && dot > 0)
        name.resize(dot);
    return folder + name + ".inks";
}

InkCache::InkCache(const std::string& file, std::span<const std::uint8_t> font, const std::string& rasterizer)
{
    if (file.empty() || font.empty())
        return;
    file_ = file;
    fontIdentity_ =
        std::to_string(font.size()) + " bytes, FNV-1a in four lanes " + std::to_string(fnv1a(font.data(), font.size()));
    rasterizer_ = rasterizer;
}

void InkCache::begin(double em, double dpi, double size)
{
    if (!active())
        return;
    // The loader's search path too: it can put another rasterizer in the place of the
    // one whose files are named.
    const char* const libraryPath = std::getenv("LD_LIBRARY_PATH");
    const std::string given = "font " + fontIdentity_ + "; em " + decimal(em, 6) + " px; " + decimal(dpi, 6) +
                              " dpi; size " + decimal(size, 6) + "; library path '" + (libraryPath ? libraryPath : "") +
                              "'; ";
    const std::string conditions = given + rasterizer_;
    if (conditions == conditions_)
        return;
    conditions_ = conditions;
    written_ = conditions;
    inks_.clear();
    pixelBytes_ = 0;
    fileBytes_ = fixedBytes + conditions_.size();
    referenceHeight_.reset();
    changed_ = false;
    std::int64_t height = 0;
    const auto accept = [&](std::string_view written) {
        if (!rasterizer_.empty() && written == conditions_)
            return true;
        if (!rasterizer_.empty() && !shares_)
            return false;
        const bool holds =
            written.substr(0, given.size()) == given && files::fileStampsHold(written.substr(given.size()));
        if (holds)
            written_ = written;
        return holds;
    };
    // A file larger than any this program writes is read as none.
    auto bytes = files::readWholeFile(file_, maxKeptFileBytes);
    read_ = bytes ? std::move(*bytes) : std::vector<std::uint8_t>();
    clock_ = 0;
    if (InkFile::read(read_, accept, height, clock_, [&](text::GlyphText ch, CachedInk ink, std::uint64_t used) {
            return inks_.emplace(std::move(ch), Kept{std::move(ink), used}).second;
        })) {
        referenceHeight_ = height;
        fileBytes_ = fixedBytes + written_.size();
        for (const auto& [ch, kept] : inks_) {
            pixelBytes_ += kept.ink.pixels().size();
            fileBytes_ += entryBytes(ch, kept.ink);
        }
    } else {
        written_ = conditions_;
        clock_ = 0;
        inks_.clear();
        std::vector<std::uint8_t>().swap(read_);
    }
}

void InkCache::setReferenceHeight(std::int64_t height)
{
    if (active() && referenceHeight_ != height) {
        referenceHeight_ = height;
        inks_.clear(); // measured for another line height, if any
        std::vector<std::uint8_t>().swap(read_);
        pixelBytes_ = 0;
        fileBytes_ = fixedBytes + written_.size();
        changed_ = true;
    }
}

const CachedInk* InkCache::find(const text::GlyphText& ch) const
{
    if (!active())
        return nullptr;
    const auto found = inks_.find(ch);
    if (found == inks_.end())
        return nullptr;
    found->second.used = ++clock_;
    return &found->second.ink;
}

namespace {

bool singleCharacter(const text::GlyphText& unit)
{
    return unit.size() == 1 || (unit.size() == 2 && unit[0] >= 0xD800 && unit[0] < 0xDC00);
}

} // namespace

bool InkCache::fits(std::size_t pixels, std::size_t bytes) const
{
    return inks_.size() < maxKeptInks && pixelBytes_ + pixels <= maxKeptPixelBytes &&
           fileBytes_ + bytes <= maxKeptFileBytes;
}

// Lets go of units of several characters, the least recently used first, until an ink
// of these bytes fits; false when it can't.
bool InkCache::makeRoom(const text::GlyphText& ch, std::size_t pixels, std::size_t bytes)
{
    if (pixels > maxKeptPixelBytes || fixedBytes + written_.size() + bytes > maxKeptFileBytes)
        return false;
    while (!fits(pixels, bytes)) {
        auto oldest = inks_.end();
        for (auto it = inks_.begin(); it != inks_.end(); ++it)
            if (!singleCharacter(it->first) && it->first != ch &&
                (oldest == inks_.end() || it->second.used < oldest->second.used))
                oldest = it;
        if (oldest == inks_.end())
            return false;
        pixelBytes_ -= oldest->second.ink.pixels().size();
        fileBytes_ -= entryBytes(oldest->first, oldest->second.ink);
        inks_.erase(oldest);
    }
    return true;
}

void InkCache::add(const text::GlyphText& ch, CachedInk ink)
{
    if (!active() || !referenceHeight_ || ch.size() > maxKeptUnitLength || inks_.count(ch))
        return;
    const std::size_t pixels = ink.pixels().size(), bytes = entryBytes(ch, ink);
    if (!fits(pixels, bytes) && !makeRoom(ch, pixels, bytes))
        return;
    pixelBytes_ += pixels;
    fileBytes_ += bytes;
    inks_.emplace(ch, Kept{std::move(ink), ++clock_});
    changed_ = true;
}

void InkCache::end()
{
    // A reader that draws nothing has nothing new to write.
    if (!active() || rasterizer_.empty() || !changed_ || !referenceHeight_)
        return;
    changed_ = false;
    // Written beside and renamed into place: never half a file, never through a link. The
    // bytes go out as they are made, through a buffer, the inks' pixels straight from
    // where they are: a first run's file is up to a megabyte, made for nothing else.
    const auto opened = files::createOutputFile(files::freshId, file_);
    if (!opened)
        return;
    const int file = *opened;
    // A write that fails is kept by the file, whose close then leaves the old one: the
    // results of the writes themselves tell nothing more.
    std::vector<std::uint8_t> buffer;
    constexpr std::size_t bufferBytes = 64 * 1024;
    buffer.reserve(bufferBytes);
    const auto flush = [&] {
        static_cast<void>(files::writeBytes(file, buffer.data(), static_cast<std::int64_t>(buffer.size())));
        buffer.clear();
    };
    Writer out([&](const std::uint8_t* bytes, std::size_t length) {
        if (buffer.size() + length > bufferBytes)
            flush();
        if (length >= bufferBytes)
            static_cast<void>(files::writeBytes(file, bytes, static_cast<std::int64_t>(length)));
        else
            buffer.insert(buffer.end(), bytes, bytes + length);
    });
    writeFile(
        out, written_, *referenceHeight_, clock_, inks_, [](const Kept& k) -> const CachedInk& { return k.ink; },
        [](const Kept& k) { return k.used; });
    flush();
    static_cast<void>(files::closeOutputFile(file));
}

void InkCache::forget()
{
    end();
    conditions_.clear();
    written_.clear();
    referenceHeight_.reset();
    std::map<text::GlyphText, Kept>().swap(inks_);
    std::vector<std::uint8_t>().swap(read_);
    pixelBytes_ = 0;
    fileBytes_ = 0;
}

std::vector<std::uint8_t> InkCache::serialize(const std::string& conditions, std::int64_t referenceHeight,
                                              const std::map<text::GlyphText, CachedInk>& inks)
{
    std::vector<std::uint8_t> out;
    Writer writer([&](const std::uint8_t* bytes, std::size_t length) { out.insert(out.end(), bytes, bytes + length); });
    writeFile(
        writer, conditions, referenceHeight, 0, inks, [](const CachedInk& ink) -> const CachedInk& { return ink; },
        [](const CachedInk&) { return std::uint64_t{0}; });
    return out;
}

bool InkCache::deserialize(const std::vector<std::uint8_t>& bytes, const std::string& conditions,
                           std::int64_t& referenceHeight, std::map<text::GlyphText, CachedInk>& inks)
{
    return deserialize(
        bytes, [&](std::string_view written) { return written == conditions; }, referenceHeight, inks);
}

bool InkCache::deserialize(const std::vector<std::uint8_t>& bytes, const std::function<bool(std::string_view)>& accept,
                           std::int64_t& referenceHeight, std::map<text::GlyphText, CachedInk>& inks)
{
    inks.clear();
    std::uint64_t clock = 0;
    const bool sound =
        InkFile::read(bytes, accept, referenceHeight, clock, [&](text::GlyphText ch, CachedInk ink, std::uint64_t) {
            return inks.emplace(std::move(ch), std::move(ink)).second;
        });
    if (!sound)
        inks.clear();
    return sound;
}

bool InkFile::read(const std::vector<std::uint8_t>& bytes, const std::function<bool(std::string_view)>& accept,
                   std::int64_t& referenceHeight, std::uint64_t& clock,
                   const std::function<bool(text::GlyphText, CachedInk, std::uint64_t)>& take)
{

    if (bytes.size() < sizeof magic + 8 || bytes.size() > maxKeptFileBytes ||
        std::memcmp(bytes.data(), magic, sizeof magic) != 0)
        return false;
    const std::size_t body = bytes.size() - 8;
    Reader checksum(bytes.data() + body, 8);
    if (checksum.number(8) != fnv1a(bytes.data(), body))
        return false;
    Reader in(bytes.data() + sizeof magic, body - sizeof magic);
    const std::uint64_t conditionsLength = in.number(4);
    const std::uint8_t* written = in.bytes(conditionsLength);
    if (!written || !accept(std::string_view(reinterpret_cast<const char*>(written), conditionsLength)))
        return false;
    referenceHeight = in.signedNumber();
    clock = in.number(8);
    const std::uint64_t count = in.number(4);
    if (count > maxKeptInks || referenceHeight < 1 || referenceHeight > largestReferenceHeight)
        return false;
    std::size_t pixelBytes = 0;
    for (std::uint64_t i = 0; in.ok() && i < count; ++i) {
        const std::uint64_t units = in.number(4);
        if (units == 0 || units > maxKeptUnitLength)
            return false;
        text::GlyphText ch;
        for (std::uint64_t u = 0; u < units; ++u)
            ch.push_back(static_cast<char16_t>(in.number(2)));
        const std::uint64_t used = in.number(8);
        if (used > clock)
            return false;
        CachedInk ink;
        ink.blank = in.number(1) != 0;
        ink.left = in.signedNumber();
        ink.right = in.signedNumber();
        ink.top = in.signedNumber();
        ink.bottom = in.signedNumber();
        if (!plausibleBox(ink, ch.size(), referenceHeight))
            return false;
        if (!ink.blank) {
            const std::int64_t width = ink.right - ink.left + 1, height = ink.bottom - ink.top + 1;
            if (width < 1 || height < 1 || width > largestBox || height > largestBox)
                return false;
            const auto length = static_cast<std::size_t>(width * height * 3);
            pixelBytes += length;
            const std::uint8_t* rgb = pixelBytes <= maxKeptPixelBytes ? in.bytes(length) : nullptr;
            if (!rgb)
                return false;
            ink.read = {rgb, length};
        }
        if (!take(std::move(ch), std::move(ink), used))
            return false; // a unit twice
    }
    return in.ok() && in.atEnd();
}

} // namespace typeset
