/*
 * Lists the family names in an sfnt font (TrueType or OpenType) held in memory, and makes a copy
 * of the font with one family name replaced. Both entry points decode the name table into records
 * through readNames, which finds the table by its directory entry. Renaming edits those records,
 * builds a fresh table from them, appends it to a copy of the font and points the old directory
 * entry at it. No other table moves, so their offsets stay valid. A font that can't be parsed
 * gives an empty result, and the input is left unchanged.
 */
#include "encode/fontnames.h"

#include <algorithm>

namespace encode {

namespace {

std::uint32_t read16(const std::vector<std::uint8_t>& b, std::size_t at)
{
    // Sfnt numbers are big-endian. A read past the end gives 0, so callers can read a header field
    // before checking the size.
    return at + 2 <= b.size() ? (std::uint32_t{b[at]} << 8) | b[at + 1] : 0;
}

std::uint32_t read32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return (read16(b, at) << 16) | read16(b, at + 2);
}

// Writes without a bounds check: the caller must have sized b already.
void put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    b[at] = static_cast<std::uint8_t>(v >> 8);
    b[at + 1] = static_cast<std::uint8_t>(v);
}

void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    put16(b, at, v >> 16);
    put16(b, at + 2, v & 0xFFFF);
}

struct NameRecord {
    std::uint32_t platform, encoding, language, nameId;
    std::u16string text; // decoded
};

struct Table {
    std::size_t directoryEntry; // offset of its entry in the table directory
    std::size_t offset;
    std::size_t length;
};

constexpr std::size_t sfntHeaderSize = 12;
constexpr std::size_t directoryEntrySize = 16;
constexpr std::size_t nameHeaderSize = 6;
constexpr std::size_t nameRecordSize = 12;

bool findTable(const std::vector<std::uint8_t>& font, const char tag[4], Table& table)
{
    const std::size_t count = read16(font, 4);
    // The tag comparison below has no bounds check of its own, so the whole directory must fit
    // first.
    if (font.size() < sfntHeaderSize + count * directoryEntrySize)
        return false;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t entry = sfntHeaderSize + i * directoryEntrySize;
        if (std::equal(tag, tag + 4, font.begin() + static_cast<std::ptrdiff_t>(entry))) {
            table = {entry, read32(font, entry + 8), read32(font, entry + 12)};
            // The first entry with the tag decides: if its table runs past the end of the font,
            // the search fails.
            return table.offset + table.length <= font.size();
        }
    }
    return false;
}

// Names on platforms 0 (Unicode) and 3 (Windows) are stored as big-endian 16-bit units, the others
// here as single bytes.
bool isUnicode(std::uint32_t platform) { return platform == 0 || platform == 3; }

// On false, records may already hold the entries read before the bad one, so callers must not use
// them.
bool readNames(const std::vector<std::uint8_t>& font, std::vector<NameRecord>& records)
{
    Table name{};
    if (!findTable(font, "name", name) || name.length < nameHeaderSize)
        return false;
    const std::size_t count = read16(font, name.offset + 2);
    // String offsets in the records count from this storage area, not from the start of the table.
    const std::size_t strings = name.offset + read16(font, name.offset + 4);
    if (nameHeaderSize + count * nameRecordSize > name.length)
        return false;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = name.offset + nameHeaderSize + i * nameRecordSize;
        NameRecord record{read16(font, at), read16(font, at + 2), read16(font, at + 4), read16(font, at + 6), {}};
        const std::size_t length = read16(font, at + 8);
        const std::size_t start = strings + read16(font, at + 10);
        if (start + length > font.size())
            return false;
        if (isUnicode(record.platform)) {
            // An odd last byte is dropped: length 5 reads the units at 0 and 2.
            for (std::size_t k = 0; k + 1 < length; k += 2)
                record.text.push_back(static_cast<char16_t>(read16(font, start + k)));
        } else {
            for (std::size_t k = 0; k < length; ++k)
                record.text.push_back(font[start + k]); // Latin names are ASCII here
        }
        records.push_back(std::move(record));
    }
    return true;
}

std::vector<std::uint8_t> buildNameTable(const std::vector<NameRecord>& records)
{
    std::vector<std::uint8_t> strings;
    // The zero fill also sets the format field, which is never written below, to 0.
    std::vector<std::uint8_t> table(nameHeaderSize + records.size() * nameRecordSize);
    put16(table, 2, static_cast<std::uint32_t>(records.size()));
    // Strings start right after the records: with two records, at 6 + 2 * 12 = 30.
    put16(table, 4, static_cast<std::uint32_t>(table.size()));
    for (std::size_t i = 0; i < records.size(); ++i) {
        const NameRecord& r = records[i];
        const std::size_t start = strings.size();
        for (char16_t unit : r.text) {
            if (isUnicode(r.platform)) {
                strings.push_back(static_cast<std::uint8_t>(unit >> 8));
                strings.push_back(static_cast<std::uint8_t>(unit));
            } else {
                strings.push_back(static_cast<std::uint8_t>(unit < 0x80 ? unit : '?'));
            }
        }
        const std::size_t at = nameHeaderSize + i * nameRecordSize;
        put16(table, at, r.platform);
        put16(table, at + 2, r.encoding);
        put16(table, at + 4, r.language);
        put16(table, at + 6, r.nameId);
        // Lengths and offsets count bytes, not characters: a four-letter name takes 8 bytes on a
        // Unicode platform and 4 elsewhere.
        put16(table, at + 8, static_cast<std::uint32_t>(strings.size() - start));
        put16(table, at + 10, static_cast<std::uint32_t>(start));
    }
    table.insert(table.end(), strings.begin(), strings.end());
    return table;
}

// Sums the table as big-endian 32-bit words, wrapping on overflow, with a short last word filled
// up with zeros. Bytes 01 02 03 04 05 give 0x01020304 + 0x05000000 = 0x06020304.
std::uint32_t tableChecksum(const std::vector<std::uint8_t>& bytes, std::size_t offset, std::size_t length)
{
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < length; i += 4) {
        std::uint32_t word = 0;
        for (std::size_t k = 0; k < 4; ++k)
            word = (word << 8) | (i + k < length ? bytes[offset + i + k] : 0);
        sum += word;
    }
    return sum;
}

} // namespace

std::vector<std::u16string> fontFamilyNames(const std::vector<std::uint8_t>& font)
{
    std::vector<NameRecord> records;
    std::vector<std::u16string> families;
    if (!readNames(font, records))
        return families;
    for (const NameRecord& r : records) {
        // Name 1 is the family and 16 the typographic family. Fonts often repeat a name per
        // platform or language, so each distinct text is kept once, in record order.
        if ((r.nameId == 1 || r.nameId == 16) && std::find(families.begin(), families.end(), r.text) == families.end())
            families.push_back(r.text);
    }
    return families;
}

std::vector<std::uint8_t> withFamilyName(const std::vector<std::uint8_t>& font, const std::u16string& from,
                                         const std::u16string& to)
{
    std::vector<NameRecord> records;
    Table name{};
    if (!readNames(font, records) || !findTable(font, "name", name))
        return {};
    for (NameRecord& r : records) {
        // Name 4 is the full name. Only an exact match is replaced: with from "Foo", a full name
        // "Foo Bold" stays as it is.
        if ((r.nameId == 1 || r.nameId == 4 || r.nameId == 16) && r.text == from)
            r.text = to;
    }
    // The new table goes at the end, 4-byte aligned; the old bytes stay unreferenced.
    std::vector<std::uint8_t> out = font;
    // Rounds up to a multiple of 4: size 10 becomes 13 & ~3 = 12.
    out.resize((out.size() + 3) & ~std::size_t{3}, 0);
    const std::size_t offset = out.size();
    const std::vector<std::uint8_t> table = buildNameTable(records);
    out.insert(out.end(), table.begin(), table.end());
    out.resize((out.size() + 3) & ~std::size_t{3}, 0);
    // The directory entry holds tag, checksum, offset and length, four bytes each. Its position
    // found in font also holds in out, since bytes were only added at the end. The length leaves
    // out the padding.
    put32(out, name.directoryEntry + 4, tableChecksum(out, offset, table.size()));
    put32(out, name.directoryEntry + 8, static_cast<std::uint32_t>(offset));
    put32(out, name.directoryEntry + 12, static_cast<std::uint32_t>(table.size()));
    return out;
}

} // namespace encode
