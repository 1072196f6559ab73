#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// A zlib stream (RFC 1950/1951) made by run-length matching alone: a byte that repeats
// the one before it starts a match at distance 1, as zlib's Z_RLE strategy parses, and
// every block gets Huffman codes made for its own symbols. Line pictures are long white
// runs with small glyphs between, which this parse compresses about eightfold at a small
// part of zlib's time; the bytes depend on the input alone.
namespace encode {

class RunLengthDeflater {
public:
    RunLengthDeflater();
    // Appends bytes to the stream's input.
    void add(const std::uint8_t* bytes, std::size_t length);
    // The whole zlib stream: header, blocks, Adler-32 of the input. Ends this deflater.
    std::vector<std::uint8_t> finish();

    // A piece of a longer stream instead: raw deflate blocks with no header and no
    // checksum. A piece that is not the last ends on a byte boundary (with an empty
    // stored block), where the next piece's blocks can follow; no match reaches back
    // into an earlier piece. Ends this deflater.
    std::vector<std::uint8_t> finishPiece(bool last);
    // The Adler-32 of the input so far.
    std::uint32_t adler();

private:
    void literal(std::uint8_t byte);
    void endRun();
    void match(std::uint32_t length);
    void writeBlock(bool last);
    void putBits(std::uint32_t value, int count);
    void finishBlocks(bool last);
    void reserveOut(std::size_t bytes);

    // Symbols of the block being gathered: a literal byte below 256, or a match's
    // length (3..258) + 254.
    std::unique_ptr<std::uint16_t[]> symbols_;
    std::size_t symbolCount_ = 0;
    std::unique_ptr<std::uint8_t[]> out_;
    std::size_t outCapacity_ = 0;
    std::size_t outAt_ = 0; // bytes of out_ written
    std::uint64_t bits_ = 0; // not yet written, lowest first
    int bitCount_ = 0;
    // Adler-32 sums of the input, modulo 65521.
    std::uint32_t adlerA_ = 1, adlerB_ = 0;
    bool haveLast_ = false;
    std::uint8_t last_ = 0;
    std::uint32_t run_ = 0; // bytes equal to last_ after it, not yet in a symbol
};

} // namespace encode
