#include "encode/deflate.h"
#include "encode/huffman.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace encode {

namespace {

constexpr std::uint16_t matchBase = 254; // symbols from 257 are match lengths 3.. and up
constexpr std::uint32_t adlerModulus = 65521;
// Small enough for the allocator to hand the same memory to every slice's deflater.
constexpr std::size_t symbolsPerBlock = std::size_t{1} << 14;

// zlib's bound: the most bytes whose Adler-32 sums fit 32 bits before they are reduced.
constexpr std::size_t adlerChunk = 5552;

#if defined(__x86_64__) && defined(__GNUC__)
#define VELOMARIN_AVX2 1
__attribute__((target("avx2"))) std::uint64_t total(__m256i v)
{
    __m128i w = _mm_add_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    w = _mm_add_epi32(w, _mm_shuffle_epi32(w, _MM_SHUFFLE(1, 0, 3, 2)));
    w = _mm_add_epi32(w, _mm_shuffle_epi32(w, _MM_SHUFFLE(2, 3, 0, 1)));
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_cvtsi128_si32(w)));
}

// The Adler-32 sums of whole 32-byte blocks, for processors with AVX2; returns the bytes
// it took. Bytes are weighted by their distance from the block's end in one multiply.
__attribute__((target("avx2"))) std::size_t adlerWide(std::uint32_t& a, std::uint32_t& b, const std::uint8_t* bytes,
                                                      std::size_t length)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i weights = _mm256_setr_epi8(32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14,
                                             13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1);
    const __m256i ones = _mm256_set1_epi16(1);
    std::size_t taken = 0;
    while (length - taken >= 32) {
        const std::size_t blocks = std::min(length - taken, adlerChunk) / 32;
        __m256i sum = zero, before = zero, weighted = zero;
        for (std::size_t k = 0; k < blocks; ++k, taken += 32) {
            const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + taken));
            before = _mm256_add_epi32(before, sum);
            sum = _mm256_add_epi32(sum, _mm256_sad_epu8(x, zero));
            weighted = _mm256_add_epi32(weighted, _mm256_madd_epi16(_mm256_maddubs_epi16(x, weights), ones));
        }
        const std::uint64_t bSum = b + std::uint64_t{a} * 32 * blocks + 32 * total(before) + total(weighted);
        a = static_cast<std::uint32_t>((a + total(sum)) % adlerModulus);
        b = static_cast<std::uint32_t>(bSum % adlerModulus);
    }
    return taken;
}
#endif

} // namespace

// The Adler-32 sums after `bytes`: 32 at a time where the processor has AVX2, else 16
// at a time where it has SSE2.
void adlerUpdate(std::uint32_t& a, std::uint32_t& b, const std::uint8_t* bytes, std::size_t length)
{
#if defined(VELOMARIN_AVX2)
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide) {
        const std::size_t taken = adlerWide(a, b, bytes, length);
        bytes += taken;
        length -= taken;
    }
#endif
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i firstWeights = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
    const __m128i secondWeights = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
    auto total = [](__m128i v) {
        v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
        v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)));
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_cvtsi128_si32(v)));
    };
    while (length >= 16) {
        const std::size_t blocks = std::min(length, adlerChunk) / 16;
        // The bytes' sum, the sums before each block (each weighs 16 in b), and the
        // bytes weighted by their distance from the block's end.
        __m128i sum = zero, before = zero, weighted = zero;
        for (std::size_t k = 0; k < blocks; ++k, bytes += 16) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
            before = _mm_add_epi32(before, sum);
            sum = _mm_add_epi32(sum, _mm_sad_epu8(x, zero));
            weighted =
                _mm_add_epi32(weighted, _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(x, zero), firstWeights),
                                                      _mm_madd_epi16(_mm_unpackhi_epi8(x, zero), secondWeights)));
        }
        const std::uint64_t bSum = b + std::uint64_t{a} * 16 * blocks + 16 * total(before) + total(weighted);
        a = static_cast<std::uint32_t>((a + total(sum)) % adlerModulus);
        b = static_cast<std::uint32_t>(bSum % adlerModulus);
        length -= blocks * 16;
    }
#endif
    while (length > 0) {
        const std::size_t take = std::min(length, adlerChunk);
        for (std::size_t i = 0; i < take; ++i) {
            a += bytes[i];
            b += a;
        }
        a %= adlerModulus;
        b %= adlerModulus;
        bytes += take;
        length -= take;
    }
}

namespace {

// The sums after `count` more bytes of one value, at once: a grows by count x byte, b by
// count x a plus byte x (1 + 2 + ... + count).
void adlerRun(std::uint32_t& a, std::uint32_t& b, std::uint8_t byte, std::size_t count)
{
    const std::uint64_t k = count % adlerModulus;
    const std::uint64_t triangle = count % 2 == 0 ? (count / 2 % adlerModulus) * ((count + 1) % adlerModulus)
                                                  : (count % adlerModulus) * ((count + 1) / 2 % adlerModulus);
    b = static_cast<std::uint32_t>((b + k * a + byte * (triangle % adlerModulus)) % adlerModulus);
    a = static_cast<std::uint32_t>((a + k * byte) % adlerModulus);
}

// Runs at least this long have their Adler-32 sums made at once, in a few divisions,
// rather than summed byte by byte.
constexpr std::size_t longRun = 256;

// The first byte from `at` on that differs from `value`, or `end`.
std::size_t runEnd(const std::uint8_t* bytes, std::size_t at, std::size_t end, std::uint8_t value)
{
#if defined(__SSE2__)
    const __m128i pattern = _mm_set1_epi8(static_cast<char>(value));
    auto same = [&](std::size_t from) {
        return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + from)), pattern);
    };
    auto equalAt = [&](std::size_t from) {
        return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(same(from))));
    };
    // 64 bytes at a time, with one branch: the white inside and between glyphs ends
    // within them, the margins' white goes on.
    for (; at + 64 <= end; at += 64) {
        const std::uint64_t unlike =
            ~(equalAt(at) | equalAt(at + 16) << 16 | equalAt(at + 32) << 32 | equalAt(at + 48) << 48);
        if (unlike != 0)
            return at + static_cast<std::size_t>(std::countr_zero(unlike));
    }
    for (; at + 16 <= end; at += 16) {
        const auto unlike = static_cast<unsigned>(equalAt(at)) ^ 0xFFFFu;
        if (unlike != 0)
            return at + static_cast<std::size_t>(std::countr_zero(unlike));
    }
#endif
    while (at < end && bytes[at] == value)
        ++at;
    return at;
}

// Where the literals that start at `at` end: the first byte after `at` that is the
// first of three in a row equal to the byte before them (the parse's next match), or
// `end` when the input ends first. With it, where that run ends when it was seen to
// end (a byte unlike it), else 0.
struct Literals {
    std::size_t end, runEnd;
};

Literals literalsEnd(const std::uint8_t* bytes, std::size_t at, std::size_t end)
{
    std::size_t k = at + 1;
#if defined(__SSE2__)
    // Bit t: byte from + t equals the byte before it.
    auto repeatsAt = [&](std::size_t from) {
        return static_cast<std::uint32_t>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + from)),
                                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + from - 1)))));
    };
    // 64 bytes at a time, with one branch: the next match and, mostly, its end are
    // within them. Starts are whole answers for the first 62 bytes.
    for (; k + 64 <= end; k += 62) {
        const std::uint64_t repeats = std::uint64_t{repeatsAt(k)} | std::uint64_t{repeatsAt(k + 16)} << 16 |
                                      std::uint64_t{repeatsAt(k + 32)} << 32 | std::uint64_t{repeatsAt(k + 48)} << 48;
        const std::uint64_t starts = repeats & repeats >> 1 & repeats >> 2 & ((std::uint64_t{1} << 62) - 1);
        if (starts != 0) {
            const int first = std::countr_zero(starts);
            const int length = std::countr_one(repeats >> first);
            const std::size_t run = k + static_cast<std::size_t>(first);
            return {run, first + length < 64 ? run + static_cast<std::size_t>(length) : 0};
        }
    }
#endif
    for (; k + 2 < end; ++k)
        if (bytes[k] == bytes[k - 1] && bytes[k + 1] == bytes[k] && bytes[k + 2] == bytes[k])
            return {k, 0};
    return {end, 0};
}

constexpr std::uint64_t byteSwapped(std::uint64_t word)
{
    std::uint64_t swapped = 0;
    for (int i = 0; i < 8; ++i, word >>= 8)
        swapped = swapped << 8 | (word & 0xFF);
    return swapped;
}

// Room after a block's symbols for widen's last 16, which may go past them.
constexpr std::size_t widenSpill = 15;

// Bytes as literal symbols, 16 at a time while `readable` bytes allow it: the symbols
// written after `count` are written over by the next ones.
void widen(const std::uint8_t* bytes, std::size_t count, std::size_t readable, std::uint16_t* symbols)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i < count && i + 16 <= readable; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(symbols + i), _mm_unpacklo_epi8(x, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(symbols + i + 8), _mm_unpackhi_epi8(x, zero));
    }
#endif
    for (; i < count; ++i)
        symbols[i] = bytes[i];
}

} // namespace

// Huffman code lengths of at most `limit` bits for the symbols that occur. Codes that
// would come out longer are avoided by flattening the counts until they fit. One symbol
// alone still gets a complete code: a second symbol of one bit beside it.
void codeLengths(const std::uint32_t* counts, int n, int limit, std::uint8_t* lengths)
{
    std::fill(lengths, lengths + n, 0);
    std::array<std::uint32_t, literalCodes> weight{};
    std::array<std::uint16_t, literalCodes> used{};
    std::size_t leafCount = 0;
    for (int s = 0; s < n; ++s)
        if (counts[s] > 0) {
            weight[static_cast<std::size_t>(s)] = counts[s];
            used[leafCount++] = static_cast<std::uint16_t>(s);
        }
    if (leafCount < 2) {
        const int first = leafCount == 0 ? 0 : used[0];
        lengths[first] = 1;
        lengths[first == 0 ? 1 : 0] = 1;
        return;
    }
    // Leaves by weight, equal weights in the order of their symbols: the symbols, taken in
    // order, sorted stably by their weights' low byte and then their high byte.
    static_assert(symbolsPerBlock + 3 < 1 << 16);
    std::array<std::uint16_t, literalCodes> byLowByte{}, leaves{};
    auto sortByByte = [&](const auto& from, std::array<std::uint16_t, literalCodes>& to, int shift) {
        std::array<std::uint16_t, 257> start{};
        for (std::size_t k = 0; k < leafCount; ++k)
            ++start[(weight[from[k]] >> shift & 0xFF) + 1];
        for (std::size_t v = 1; v < start.size(); ++v)
            start[v] = static_cast<std::uint16_t>(start[v] + start[v - 1]);
        for (std::size_t k = 0; k < leafCount; ++k)
            to[start[weight[from[k]] >> shift & 0xFF]++] = static_cast<std::uint16_t>(from[k]);
    };
    // The code lengths' own code and small blocks need one pass; halving keeps it so.
    const bool weightsInOneByte = *std::max_element(counts, counts + n) < 256;
    std::array<std::uint32_t, literalCodes> innerWeight{};
    std::array<std::uint16_t, 2 * literalCodes> parent{}; // leaves first, then inner nodes
    std::array<std::uint8_t, 2 * literalCodes> depth{};
    for (;;) {
        if (weightsInOneByte) {
            sortByByte(used, leaves, 0);
        } else {
            sortByByte(used, byLowByte, 0);
            sortByByte(byLowByte, leaves, 8);
        }
        // Two queues: leaves by weight, then the inner nodes in the order they are made.
        std::size_t nextLeaf = 0, nextInner = 0, made = 0;
        auto take = [&]() -> std::pair<std::size_t, std::uint32_t> {
            if (nextLeaf < leafCount && (nextInner >= made || weight[leaves[nextLeaf]] <= innerWeight[nextInner])) {
                const std::size_t leaf = nextLeaf++;
                return {leaf, weight[leaves[leaf]]};
            }
            const std::size_t inner = nextInner++;
            return {leafCount + inner, innerWeight[inner]};
        };
        for (; made + 1 < leafCount; ++made) {
            const auto [a, aWeight] = take();
            const auto [b, bWeight] = take();
            innerWeight[made] = aWeight + bWeight;
            parent[a] = parent[b] = static_cast<std::uint16_t>(leafCount + made);
        }
        // Depths from the root (the last inner node) down: parents come after children.
        const std::size_t nodes = leafCount + leafCount - 1;
        depth[nodes - 1] = 0;
        int deepest = 0;
        for (std::size_t node = nodes - 1; node-- > 0;) {
            depth[node] = static_cast<std::uint8_t>(depth[parent[node]] + 1);
            deepest = std::max<int>(deepest, depth[node]);
        }
        if (deepest <= limit) {
            for (std::size_t k = 0; k < leafCount; ++k)
                lengths[leaves[k]] = depth[k];
            return;
        }
        for (std::size_t k = 0; k < leafCount; ++k)
            weight[static_cast<std::size_t>(used[k])] = weight[static_cast<std::size_t>(used[k])] / 2 + 1;
    }
}

// The canonical codes for the lengths, bit-reversed: deflate sends a code's first bit
// first, into the low end of each byte.
void canonicalCodes(const std::uint8_t* lengths, int n, std::uint16_t* codes)
{
    std::array<int, longestCode + 2> perLength{};
    for (int s = 0; s < n; ++s)
        ++perLength[lengths[s]];
    perLength[0] = 0;
    std::array<int, longestCode + 2> next{};
    for (int bits = 1, code = 0; bits <= longestCode; ++bits) {
        code = (code + perLength[static_cast<std::size_t>(bits - 1)]) << 1;
        next[static_cast<std::size_t>(bits)] = code;
    }
    for (int s = 0; s < n; ++s) {
        const int length = lengths[s];
        if (length == 0)
            continue;
        unsigned code = static_cast<unsigned>(next[static_cast<std::size_t>(length)]++);
        code = (code & 0x5555u) << 1 | (code >> 1 & 0x5555u);
        code = (code & 0x3333u) << 2 | (code >> 2 & 0x3333u);
        code = (code & 0x0F0Fu) << 4 | (code >> 4 & 0x0F0Fu);
        code = (code & 0x00FFu) << 8 | (code >> 8 & 0x00FFu);
        codes[s] = static_cast<std::uint16_t>(code >> (16 - length));
    }
}

// A step of the gathering loop adds at most three symbols before it looks for a full
// block. Neither buffer is cleared: only what is written is read.
RunLengthDeflater::RunLengthDeflater()
    : symbols_(std::make_unique_for_overwrite<std::uint16_t[]>(symbolsPerBlock + 3 + widenSpill))
{
    reserveOut(1 << 12);
}

void RunLengthDeflater::reserveOut(std::size_t bytes)
{
    if (bytes <= outCapacity_)
        return;
    const std::size_t capacity = std::max(bytes, 2 * outCapacity_);
    auto grown = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
    if (outAt_ > 0)
        std::memcpy(grown.get(), out_.get(), outAt_);
    out_ = std::move(grown);
    outCapacity_ = capacity;
}

void RunLengthDeflater::add(const std::uint8_t* bytes, std::size_t length)
{
    if (length == 0)
        return;
    // The loop works on local copies, given back before a block is written and at the end.
    std::uint8_t last = last_;
    std::size_t run = run_;
    if (!haveLast_) {
        // The first byte starts literals as a byte unlike the one before does: nothing is pending.
        haveLast_ = true;
        last = static_cast<std::uint8_t>(~bytes[0]);
    }
    std::uint16_t* const symbols = symbols_.get();
    std::size_t count = symbolCount_;
    auto writeFull = [&] {
        symbolCount_ = count;
        writeBlock(false);
        count = 0;
    };
    // The Adler-32 of the bytes before `summed` is done: long runs at once, the rest in bulk.
    std::size_t summed = 0;
    std::size_t i = 0;
    // The bytes from `first` to `end` (not included), equal to `last`.
    auto takeRun = [&](std::size_t first, std::size_t end) {
        if (end - first >= longRun) {
            adlerUpdate(adlerA_, adlerB_, bytes + summed, first - summed);
            adlerRun(adlerA_, adlerB_, last, end - first);
            summed = end;
        }
        for (run += end - first; run >= longestMatch; run -= longestMatch) {
            symbols[count++] = static_cast<std::uint16_t>(matchBase + longestMatch);
            if (count >= symbolsPerBlock)
                writeFull();
        }
    };
    while (i < length) {
        if (bytes[i] == last) {
            const std::size_t j = runEnd(bytes, i, length, last);
            takeRun(i, j);
            i = j;
            continue;
        }
        // A byte unlike the one before: the run before it becomes a match, or literals
        // when it is shorter than three.
        if (run >= 3) {
            symbols[count++] = static_cast<std::uint16_t>(matchBase + run);
        } else {
            for (std::size_t k = 0; k < run; ++k)
                symbols[count++] = last;
        }
        run = 0;
        // Every byte up to the next match is a literal, but repeats at the input's end
        // stay pending: the next bytes may make them a match.
        const auto [end, knownRunEnd] = literalsEnd(bytes, i, length);
        std::size_t literalEnd = end;
        if (end == length)
            while (literalEnd - 1 > i && bytes[literalEnd - 1] == bytes[literalEnd - 2])
                --literalEnd;
        // A block is full at the first byte unlike the one before that brings it to
        // symbolsPerBlock, as when each byte is taken alone.
        for (std::size_t from = i;;) {
            std::size_t full = from + (count < symbolsPerBlock ? symbolsPerBlock - 1 - count : 0);
            if (full >= literalEnd) {
                widen(bytes + from, literalEnd - from, length - from, symbols + count);
                count += literalEnd - from;
                break;
            }
            while (full > i && bytes[full] == bytes[full - 1])
                ++full;
            widen(bytes + from, full + 1 - from, length - from, symbols + count);
            count += full + 1 - from;
            writeFull();
            from = full + 1;
        }
        run = end - literalEnd;
        last = bytes[end - 1];
        i = end;
        if (knownRunEnd != 0) {
            takeRun(end, knownRunEnd);
            i = knownRunEnd;
        }
    }
    adlerUpdate(adlerA_, adlerB_, bytes + summed, length - summed);
    last_ = last;
    run_ = static_cast<std::uint32_t>(run);
    symbolCount_ = count;
}

void RunLengthDeflater::literal(std::uint8_t byte)
{
    symbols_[symbolCount_++] = byte;
    if (symbolCount_ >= symbolsPerBlock)
        writeBlock(false);
}

void RunLengthDeflater::match(std::uint32_t length)
{
    symbols_[symbolCount_++] = static_cast<std::uint16_t>(matchBase + length);
    if (symbolCount_ >= symbolsPerBlock)
        writeBlock(false);
}

void RunLengthDeflater::endRun()
{
    if (run_ >= 3)
        match(run_);
    else
        for (std::uint32_t k = 0; k < run_; ++k)
            literal(last_);
    run_ = 0;
}

std::uint32_t RunLengthDeflater::adler() { return adlerB_ << 16 | adlerA_; }

void RunLengthDeflater::putBits(std::uint32_t value, int count)
{
    reserveOut(outAt_ + 16);
    bits_ |= std::uint64_t{value} << bitCount_;
    for (bitCount_ += count; bitCount_ >= 8; bitCount_ -= 8, bits_ >>= 8)
        out_[outAt_++] = static_cast<std::uint8_t>(bits_);
}

// The blocks, the last one closed, then byte-aligned.
void RunLengthDeflater::finishBlocks(bool last)
{
    endRun();
    writeBlock(last);
    if (!last) {
        putBits(0, 1); // an empty stored block, not the last:
        putBits(0, 2); // its header, padding to the byte, then length 0 and its complement
        putBits(0, (8 - bitCount_) % 8);
        for (const std::uint8_t b : {0x00, 0x00, 0xFF, 0xFF})
            putBits(b, 8);
    }
    reserveOut(outAt_ + 8);
    for (; bitCount_ > 0; bitCount_ -= 8, bits_ >>= 8)
        out_[outAt_++] = static_cast<std::uint8_t>(bits_);
    bitCount_ = 0;
}

// The stream is copied out at its size: the deflater's own buffer is sized for the
// longest blocks, and is used again by the next deflater once this one is gone.
std::vector<std::uint8_t> RunLengthDeflater::finishPiece(bool last)
{
    finishBlocks(last);
    return {out_.get(), out_.get() + outAt_};
}

std::vector<std::uint8_t> RunLengthDeflater::finish()
{
    finishBlocks(true);
    const std::uint32_t sum = adler();
    std::vector<std::uint8_t> stream;
    stream.reserve(2 + outAt_ + 4);
    // Deflate, 32 KiB window, no dictionary, "fastest".
    stream.push_back(0x78);
    stream.push_back(0x01);
    stream.insert(stream.end(), out_.get(), out_.get() + outAt_);
    for (int shift = 24; shift >= 0; shift -= 8)
        stream.push_back(static_cast<std::uint8_t>(sum >> shift));
    return stream;
}

void RunLengthDeflater::writeBlock(bool last)
{
    // Room for the longest block these symbols can make: a header, and 21 bits a symbol.
    reserveOut(outAt_ + 1024 + symbolCount_ * 3);
    std::uint8_t* out = out_.get() + outAt_;
    std::uint64_t bits = bits_;
    int bitCount = bitCount_;
    // Whole bytes go out eight at a time, whatever follows them in `bits` overwritten by
    // the next store: at most 7 bits stay behind, so two symbols of 21 bits always fit.
    auto store = [&] {
        std::uint64_t word = bits;
        if constexpr (std::endian::native == std::endian::big)
            word = byteSwapped(word);
        std::memcpy(out, &word, 8);
        out += bitCount >> 3;
        bits >>= bitCount & ~7;
        bitCount &= 7;
    };
    auto put = [&](std::uint32_t value, int count) {
        bits |= std::uint64_t{value} << bitCount;
        bitCount += count;
        store();
    };

    // Every match is at distance 1, distance code 0: two one-bit distance codes make a
    // complete code, as every inflater accepts.
    constexpr int distanceCodesUsed = 2;
    // Four tallies side by side: a grey pixel's equal bytes would otherwise wait on each
    // other's increments of one count.
    constexpr std::size_t tallies = 4;
    std::array<std::array<std::uint32_t, matchBase + longestMatch + 1>, tallies> symbolCounts{};
    {
        const std::uint16_t* const symbols = symbols_.get();
        const std::size_t n = symbolCount_;
        std::size_t i = 0;
        for (; i + tallies <= n; i += tallies) {
            ++symbolCounts[0][symbols[i]];
            ++symbolCounts[1][symbols[i + 1]];
            ++symbolCounts[2][symbols[i + 2]];
            ++symbolCounts[3][symbols[i + 3]];
        }
        for (; i < n; ++i)
            ++symbolCounts[0][symbols[i]];
    }
    auto occurrences = [&](std::size_t symbol) {
        std::uint32_t sum = 0;
        for (const auto& tally : symbolCounts)
            sum += tally[symbol];
        return sum;
    };
    std::array<std::uint32_t, literalCodes> counts{};
    for (std::size_t s = 0; s < 256; ++s)
        counts[s] = occurrences(s);
    for (std::uint32_t length = 3; length <= longestMatch; ++length)
        counts[lengthTable[length].code] += occurrences(matchBase + length);
    counts[endOfBlock] = 1;
    std::array<std::uint8_t, literalCodes + distanceCodesUsed> lengths{};
    codeLengths(counts.data(), literalCodes, longestCode, lengths.data());
    int literalCount = literalCodes;
    while (literalCount > 257 && lengths[static_cast<std::size_t>(literalCount - 1)] == 0)
        --literalCount;
    lengths[static_cast<std::size_t>(literalCount)] = 1;
    lengths[static_cast<std::size_t>(literalCount + 1)] = 1;
    const int allLengths = literalCount + distanceCodesUsed;

    // The code lengths themselves, zeros in runs (17: 3..10, 18: 11..138).
    struct LengthSymbol {
        std::uint8_t symbol, extra;
    };
    std::array<LengthSymbol, literalCodes + distanceCodesUsed> lengthSymbols{};
    std::size_t lengthSymbolCount = 0;
    for (int i = 0; i < allLengths;) {
        int zeros = 0;
        while (i + zeros < allLengths && lengths[static_cast<std::size_t>(i + zeros)] == 0 && zeros < 138)
            ++zeros;
        if (zeros >= 11) {
            lengthSymbols[lengthSymbolCount++] = LengthSymbol{18, static_cast<std::uint8_t>(zeros - 11)};
            i += zeros;
        } else if (zeros >= 3) {
            lengthSymbols[lengthSymbolCount++] = LengthSymbol{17, static_cast<std::uint8_t>(zeros - 3)};
            i += zeros;
        } else {
            lengthSymbols[lengthSymbolCount++] = LengthSymbol{lengths[static_cast<std::size_t>(i)], 0};
            ++i;
        }
    }
    std::array<std::uint32_t, lengthCodeLengths> lengthCounts{};
    for (std::size_t i = 0; i < lengthSymbolCount; ++i)
        ++lengthCounts[lengthSymbols[i].symbol];
    std::array<std::uint8_t, lengthCodeLengths> lengthLengths{};
    codeLengths(lengthCounts.data(), lengthCodeLengths, longestLengthCode, lengthLengths.data());
    std::array<std::uint16_t, lengthCodeLengths> lengthCodesOut{};
    canonicalCodes(lengthLengths.data(), lengthCodeLengths, lengthCodesOut.data());
    int sentLengthLengths = lengthCodeLengths;
    while (sentLengthLengths > 4 && lengthLengths[lengthCodeOrder[sentLengthLengths - 1]] == 0)
        --sentLengthLengths;

    std::array<std::uint16_t, literalCodes + distanceCodesUsed> codes{};
    canonicalCodes(lengths.data(), literalCount, codes.data());
    canonicalCodes(lengths.data() + literalCount, distanceCodesUsed, codes.data() + literalCount);
    const std::uint32_t distanceOne = codes[static_cast<std::size_t>(literalCount)];

    put(last ? 1 : 0, 1);
    put(2, 2); // dynamic Huffman codes
    put(static_cast<std::uint32_t>(literalCount - 257), 5);
    put(distanceCodesUsed - 1, 5);
    put(static_cast<std::uint32_t>(sentLengthLengths - 4), 4);
    for (int i = 0; i < sentLengthLengths; ++i)
        put(lengthLengths[lengthCodeOrder[i]], 3);
    for (std::size_t i = 0; i < lengthSymbolCount; ++i) {
        const LengthSymbol& l = lengthSymbols[i];
        put(lengthCodesOut[l.symbol], lengthLengths[l.symbol]);
        if (l.symbol == 17)
            put(l.extra, 3);
        else if (l.symbol == 18)
            put(l.extra, 7);
    }
    // Each symbol's whole bits at once: a match's length code, its extra bits and the
    // distance code together are at most 21 bits.
    struct Bits {
        std::uint32_t value;
        int count;
    };
    std::array<Bits, matchBase + longestMatch + 1> symbolBits{};
    for (int s = 0; s < 256; ++s)
        symbolBits[static_cast<std::size_t>(s)] = {codes[static_cast<std::size_t>(s)],
                                                   lengths[static_cast<std::size_t>(s)]};
    for (std::uint32_t length = 3; length <= longestMatch; ++length) {
        const LengthCode& l = lengthTable[length];
        const int codeBits = lengths[l.code];
        symbolBits[matchBase + length] = {codes[l.code] | std::uint32_t{l.extra} << codeBits |
                                              distanceOne << (codeBits + l.extraBits),
                                          codeBits + l.extraBits + 1};
    }
    // Locals: writes through the byte pointer could otherwise be taken to change them.
    const std::uint16_t* const symbols = symbols_.get();
    const std::size_t symbolCount = symbolCount_;
    std::size_t i = 0;
    for (; i + 2 <= symbolCount; i += 2) {
        const Bits& first = symbolBits[symbols[i]];
        const Bits& second = symbolBits[symbols[i + 1]];
        bits |= std::uint64_t{first.value} << bitCount;
        bitCount += first.count;
        bits |= std::uint64_t{second.value} << bitCount;
        bitCount += second.count;
        store();
    }
    if (i < symbolCount)
        put(symbolBits[symbols[i]].value, symbolBits[symbols[i]].count);
    put(codes[endOfBlock], lengths[endOfBlock]);
    symbolCount_ = 0;
    outAt_ = static_cast<std::size_t>(out - out_.get());
    bits_ = bits;
    bitCount_ = bitCount;
}

} // namespace encode
