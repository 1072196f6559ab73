#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Reading and rewriting, on bytes alone, the family name of an OpenType (sfnt) font held in memory.
namespace encode {

// The family names (name ids 1 and 16, Windows Unicode or Macintosh Roman) in the font.
std::vector<std::u16string> fontFamilyNames(const std::vector<std::uint8_t>& font);

// The font with every family, full-name and typographic-family record (ids 1, 4, 16)
// equal to `from` replaced by `to`; empty when the font can't be read.
std::vector<std::uint8_t> withFamilyName(const std::vector<std::uint8_t>& font, const std::u16string& from,
                                         const std::u16string& to);

} // namespace encode
