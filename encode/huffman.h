#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

// What the deflaters share: the format's codes, a block's Huffman codes and the
// stream's Adler-32.
namespace encode {

inline constexpr std::uint32_t longestMatch = 258;
inline constexpr int endOfBlock = 256;
inline constexpr int literalCodes = 286;
inline constexpr int distanceCodes = 30;
inline constexpr int lengthCodeLengths = 19;
inline constexpr int longestCode = 15;
inline constexpr int longestLengthCode = 7;
// The order in which a block's header sends the code lengths' own code lengths.
inline constexpr std::uint8_t lengthCodeOrder[lengthCodeLengths] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                                    11, 4,  12, 3, 13, 2, 14, 1, 15};

struct LengthCode {
    std::uint16_t code;
    std::uint8_t extraBits;
    std::uint16_t extra;
};

// Length 3..258 to its code (257..285) and extra bits.
constexpr std::array<LengthCode, longestMatch + 1> lengthCodes()
{
    constexpr std::uint16_t base[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    constexpr std::uint8_t extra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    std::array<LengthCode, longestMatch + 1> table{};
    for (int i = 0; i < 29; ++i) {
        const int end = i == 28 ? 259 : std::min<int>(base[i] + (1 << extra[i]), 258);
        for (int length = base[i]; length < end; ++length)
            table[static_cast<std::size_t>(length)] = {static_cast<std::uint16_t>(257 + i), extra[i],
                                                       static_cast<std::uint16_t>(length - base[i])};
    }
    return table;
}

inline constexpr auto lengthTable = lengthCodes();

// Code lengths of at most `limit` bits (n at most 286) for the symbols that occur; one
// symbol alone gets a second one beside it, so that every code is complete.
void codeLengths(const std::uint32_t* counts, int n, int limit, std::uint8_t* lengths);
// The canonical codes of those lengths, bit-reversed as deflate sends them.
void canonicalCodes(const std::uint8_t* lengths, int n, std::uint16_t* codes);
// The Adler-32 sums a and b after `length` more bytes.
void adlerUpdate(std::uint32_t& a, std::uint32_t& b, const std::uint8_t* bytes, std::size_t length);

} // namespace encode
