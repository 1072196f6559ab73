#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// Deflate with real matching (RFC 1951), made for pictures' rows: long runs of one pixel,
// and the same few marks repeated along the row. Each position is tried against the run
// of the pixel before, the same column one row up, the distances used last and a hash
// chain of the earlier positions that start something other than a run; the parse
// looks one byte ahead before it takes a match, and each block gets Huffman codes made
// for its own symbols. The bytes depend on the input alone.
namespace encode {

struct MatchShape {
    std::size_t pixelBytes = 3;
    std::size_t rowBytes = 0; // 0: no rows
};

// Raw deflate blocks of the `length` bytes at `bytes`. The `history` bytes before them
// (the input before, in the same buffer) may be matched, the last 32 KiB of them. The
// last piece of a stream ends with the final block; any other ends on a byte boundary
// after an empty stored block, where the next piece's blocks can follow.
std::vector<std::uint8_t> deflateMatching(const std::uint8_t* bytes, std::size_t history, std::size_t length,
                                          const MatchShape& shape, bool last);

// Hash tables for matching. A thread of its own lends its tables to the matching it does
// while a MatchTablesInUse lives, so that they go with it; a thread that lends none keeps
// tables of its own from one picture to the next.
struct MatchTables {
    std::array<std::vector<std::int32_t>, 4> kept;
};

class MatchTablesInUse {
public:
    explicit MatchTablesInUse(MatchTables& lent);
    ~MatchTablesInUse();
    MatchTablesInUse(const MatchTablesInUse&) = delete;
    MatchTablesInUse& operator=(const MatchTablesInUse&) = delete;

private:
    MatchTables* before_;
};

// The most bytes of history a piece can use: deflate's window.
inline constexpr std::size_t matchWindow = std::size_t{1} << 15;

} // namespace encode
