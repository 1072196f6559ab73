#include "encode/matching.h"

#include "encode/huffman.h"

#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <vector>

namespace encode {

namespace {

constexpr std::size_t shortestMatch = 3;
// The hash tables' size: two entries for each byte of a small input, so that small
// pictures clear and fill small tables.
constexpr int mostHashBits = 15;
constexpr int fewestHashBits = 10;
// Blocks of up to this many symbols: each block's codes are the next one's costs, and
// short blocks follow the picture's changes along the line. Measured on line pictures:
// 4,000 symbols gave streams 2 to 4 % smaller than 16,000 or 32,000.
constexpr std::size_t blockSymbols = 4000;
// The first block's costs come from a parse of its first symbols: a quarter of a block
// gave codes nearly as good as a whole one, in a quarter of the time. Small pictures,
// where that parse is most of the work, need it as well: without it a few words'
// picture came out over zlib's level 9.
constexpr std::size_t probeSymbols = 1000;
// Candidates tried from the chain of eight-byte sequences (a third of that once a match
// this long is found), and from the chain of three-byte ones. Deeper chains found almost
// nothing more on line pictures (16 against 4,096: 0.1 %).
constexpr int chainDepth = 16;
constexpr int shortChainDepth = 4;
constexpr std::uint32_t goodLength = 16;
// The positions inside a match shorter than this are hashed, as the later marks start
// there; a longest match is mostly a run, or the same stretch as one seen before.
constexpr std::uint32_t longEnough = longestMatch;
// Costs are kept in sixteenths of a bit.
constexpr int costScale = 16;

std::uint32_t load32(const std::uint8_t* at)
{
    std::uint32_t v;
    std::memcpy(&v, at, 4);
    return v;
}

std::uint64_t load64(const std::uint8_t* at)
{
    std::uint64_t v;
    std::memcpy(&v, at, 8);
    return v;
}

int distanceCode(std::uint32_t distance)
{
    if (distance <= 4)
        return static_cast<int>(distance) - 1;
    const int k = std::bit_width(distance - 1) - 1;
    return 2 * k + static_cast<int>((distance - 1) >> (k - 1) & 1);
}

int distanceExtraBits(int code) { return code < 4 ? 0 : code / 2 - 1; }

std::uint32_t distanceBase(int code)
{
    if (code < 4)
        return static_cast<std::uint32_t>(code) + 1;
    const int extra = distanceExtraBits(code);
    return ((std::uint32_t{2} + static_cast<std::uint32_t>(code & 1)) << extra) + 1;
}

// A literal byte, or a match of length 3..258 at a distance of 1..32768.
struct Symbol {
    std::uint16_t length; // 0: a literal
    std::uint16_t value; // the literal, or the distance
};

class BitWriter {
public:
    void put(std::uint32_t value, int count)
    {
        bits_ |= std::uint64_t{value} << count_;
        count_ += count;
        while (count_ >= 8) {
            out_.push_back(static_cast<std::uint8_t>(bits_));
            bits_ >>= 8;
            count_ -= 8;
        }
    }
    void align()
    {
        if (count_ > 0)
            put(0, 8 - count_);
    }
    std::vector<std::uint8_t>& bytes() { return out_; }

private:
    std::vector<std::uint8_t> out_;
    std::uint64_t bits_ = 0;
    int count_ = 0;
};

// What each symbol is expected to cost, from the codes of the block before.
struct Costs {
    std::array<int, 256> literal;
    std::array<int, literalCodes> lengthCode;
    std::array<int, distanceCodes> distance;
    int averageLiteral;

    // The guess the first block's start is parsed with: a literal at 9 bits (a line
    // picture's many greys cost more than 8).
    Costs()
    {
        literal.fill(9 * costScale);
        lengthCode.fill(7 * costScale);
        distance.fill(5 * costScale);
        averageLiteral = 9 * costScale;
    }

    int match(std::uint32_t length, std::uint32_t distanceValue) const
    {
        const LengthCode& l = lengthTable[length];
        const int code = distanceCode(distanceValue);
        return lengthCode[l.code] + l.extraBits * costScale + distance[static_cast<std::size_t>(code)] +
               distanceExtraBits(code) * costScale;
    }
};

// Huffman codes of one block, and the header that sends them.
struct BlockCodes {
    std::array<std::uint8_t, literalCodes + distanceCodes> lengths{};
    std::array<std::uint16_t, literalCodes + distanceCodes> codes{};
    int literalCount = 257, distanceCount = 1;
};

// The code lengths of deflate's fixed literal/length codes (its distances' are all 5).
int fixedLiteralLength(int symbol) { return symbol < 144 ? 8 : symbol < 256 ? 9 : symbol < 280 ? 7 : 8; }

void writeBlock(BitWriter& out, const Symbol* symbols, std::size_t count, bool last, Costs& costs)
{
    std::array<std::uint32_t, literalCodes> literalCounts{};
    std::array<std::uint32_t, distanceCodes> distanceCounts{};
    for (std::size_t i = 0; i < count; ++i) {
        const Symbol& s = symbols[i];
        if (s.length == 0) {
            ++literalCounts[s.value];
        } else {
            ++literalCounts[lengthTable[s.length].code];
            ++distanceCounts[static_cast<std::size_t>(distanceCode(s.value))];
        }
    }
    literalCounts[endOfBlock] = 1;
    BlockCodes c;
    codeLengths(literalCounts.data(), literalCodes, longestCode, c.lengths.data());
    std::array<std::uint8_t, distanceCodes> distanceLengths{};
    codeLengths(distanceCounts.data(), distanceCodes, longestCode, distanceLengths.data());
    c.literalCount = literalCodes;
    while (c.literalCount > 257 && c.lengths[static_cast<std::size_t>(c.literalCount - 1)] == 0)
        --c.literalCount;
    c.distanceCount = distanceCodes;
    while (c.distanceCount > 1 && distanceLengths[static_cast<std::size_t>(c.distanceCount - 1)] == 0)
        --c.distanceCount;
    std::copy_n(distanceLengths.begin(), c.distanceCount, c.lengths.begin() + c.literalCount);
    const int all = c.literalCount + c.distanceCount;

    // The code lengths in runs: 16 repeats the one before 3..6 times, 17 and 18 give
    // 3..10 and 11..138 zeros.
    struct LengthSymbol {
        std::uint8_t symbol, extra;
    };
    std::array<LengthSymbol, literalCodes + distanceCodes> runs{};
    std::size_t runCount = 0;
    for (int i = 0; i < all;) {
        const std::uint8_t value = c.lengths[static_cast<std::size_t>(i)];
        int same = 1;
        while (i + same < all && c.lengths[static_cast<std::size_t>(i + same)] == value)
            ++same;
        if (value == 0) {
            int left = same;
            while (left >= 11) {
                const int take = std::min(left, 138);
                runs[runCount++] = {18, static_cast<std::uint8_t>(take - 11)};
                left -= take;
            }
            if (left >= 3) {
                runs[runCount++] = {17, static_cast<std::uint8_t>(left - 3)};
                left = 0;
            }
            for (; left > 0; --left)
                runs[runCount++] = {0, 0};
        } else {
            runs[runCount++] = {value, 0};
            int left = same - 1;
            while (left >= 3) {
                const int take = std::min(left, 6);
                runs[runCount++] = {16, static_cast<std::uint8_t>(take - 3)};
                left -= take;
            }
            for (; left > 0; --left)
                runs[runCount++] = {value, 0};
        }
        i += same;
    }
    std::array<std::uint32_t, lengthCodeLengths> runCounts{};
    for (std::size_t i = 0; i < runCount; ++i)
        ++runCounts[runs[i].symbol];
    std::array<std::uint8_t, lengthCodeLengths> runLengths{};
    codeLengths(runCounts.data(), lengthCodeLengths, longestLengthCode, runLengths.data());
    std::array<std::uint16_t, lengthCodeLengths> runCodes{};
    canonicalCodes(runLengths.data(), lengthCodeLengths, runCodes.data());
    int sent = lengthCodeLengths;
    while (sent > 4 && runLengths[lengthCodeOrder[sent - 1]] == 0)
        --sent;

    // A few symbols send their own codes for less than the header costs: deflate's fixed
    // codes may then be the smaller block. The extra bits are the same in both.
    std::uint64_t headerBits = 14 + 3 * static_cast<std::uint64_t>(sent), ownBits = 0, fixedBits = 0;
    for (std::size_t i = 0; i < runCount; ++i)
        headerBits += runLengths[runs[i].symbol] + (runs[i].symbol == 16   ? 2
                                                    : runs[i].symbol == 17 ? 3
                                                    : runs[i].symbol == 18 ? 7
                                                                           : 0);
    for (int s = 0; s < literalCodes; ++s) {
        ownBits += std::uint64_t{literalCounts[static_cast<std::size_t>(s)]} * c.lengths[static_cast<std::size_t>(s)];
        fixedBits += std::uint64_t{literalCounts[static_cast<std::size_t>(s)]} * fixedLiteralLength(s);
    }
    for (int d = 0; d < distanceCodes; ++d) {
        ownBits +=
            std::uint64_t{distanceCounts[static_cast<std::size_t>(d)]} * distanceLengths[static_cast<std::size_t>(d)];
        fixedBits += std::uint64_t{distanceCounts[static_cast<std::size_t>(d)]} * 5;
    }
    const bool fixed = fixedBits < headerBits + ownBits;
    if (fixed) {
        c.literalCount = literalCodes;
        c.distanceCount = distanceCodes;
        for (int s = 0; s < literalCodes; ++s)
            c.lengths[static_cast<std::size_t>(s)] = static_cast<std::uint8_t>(fixedLiteralLength(s));
        std::fill_n(c.lengths.begin() + literalCodes, distanceCodes, std::uint8_t{5});
    }
    if (fixed) {
        // The fixed code has 288 literal/length symbols: the last two, never sent, still
        // come before the 9-bit codes.
        std::array<std::uint8_t, 288> fixedLengths{};
        std::array<std::uint16_t, 288> fixedCodes{};
        for (int s = 0; s < 288; ++s)
            fixedLengths[static_cast<std::size_t>(s)] = static_cast<std::uint8_t>(fixedLiteralLength(s));
        canonicalCodes(fixedLengths.data(), 288, fixedCodes.data());
        std::copy_n(fixedCodes.begin(), literalCodes, c.codes.begin());
    } else {
        canonicalCodes(c.lengths.data(), c.literalCount, c.codes.data());
    }
    canonicalCodes(c.lengths.data() + c.literalCount, c.distanceCount, c.codes.data() + c.literalCount);

    out.put(last ? 1 : 0, 1);
    out.put(fixed ? 1 : 2, 2);
    if (!fixed) {
        out.put(static_cast<std::uint32_t>(c.literalCount - 257), 5);
        out.put(static_cast<std::uint32_t>(c.distanceCount - 1), 5);
        out.put(static_cast<std::uint32_t>(sent - 4), 4);
        for (int i = 0; i < sent; ++i)
            out.put(runLengths[lengthCodeOrder[i]], 3);
        for (std::size_t i = 0; i < runCount; ++i) {
            const LengthSymbol& r = runs[i];
            out.put(runCodes[r.symbol], runLengths[r.symbol]);
            if (r.symbol == 16)
                out.put(r.extra, 2);
            else if (r.symbol == 17)
                out.put(r.extra, 3);
            else if (r.symbol == 18)
                out.put(r.extra, 7);
        }
    }
    const std::uint16_t* distanceCodesOut = c.codes.data() + c.literalCount;
    const std::uint8_t* distanceLengthsOut = c.lengths.data() + c.literalCount;
    for (std::size_t i = 0; i < count; ++i) {
        const Symbol& s = symbols[i];
        if (s.length == 0) {
            out.put(c.codes[s.value], c.lengths[s.value]);
            continue;
        }
        const LengthCode& l = lengthTable[s.length];
        out.put(c.codes[l.code], c.lengths[l.code]);
        if (l.extraBits > 0)
            out.put(l.extra, l.extraBits);
        const int code = distanceCode(s.value);
        out.put(distanceCodesOut[code], distanceLengthsOut[code]);
        if (const int extra = distanceExtraBits(code); extra > 0)
            out.put(s.value - distanceBase(code), extra);
    }
    out.put(c.codes[endOfBlock], c.lengths[endOfBlock]);

    // The next block is parsed with these codes' lengths as its costs; a symbol unused
    // here is taken to cost as much as the longest code.
    std::uint32_t literalBits = 0, literals = 0;
    for (int s = 0; s < 256; ++s) {
        const int bits = c.lengths[static_cast<std::size_t>(s)] ? c.lengths[static_cast<std::size_t>(s)] : longestCode;
        costs.literal[static_cast<std::size_t>(s)] = bits * costScale;
        literalBits += literalCounts[static_cast<std::size_t>(s)] * static_cast<std::uint32_t>(bits);
        literals += literalCounts[static_cast<std::size_t>(s)];
    }
    costs.averageLiteral = literals > 0 ? static_cast<int>(literalBits * costScale / literals) : 8 * costScale;
    for (int s = 257; s < literalCodes; ++s)
        costs.lengthCode[static_cast<std::size_t>(s)] =
            (s < c.literalCount && c.lengths[static_cast<std::size_t>(s)] ? c.lengths[static_cast<std::size_t>(s)]
                                                                          : longestCode) *
            costScale;
    for (int d = 0; d < distanceCodes; ++d)
        costs.distance[static_cast<std::size_t>(d)] =
            (d < c.distanceCount && distanceLengthsOut[d] ? distanceLengthsOut[d] : longestCode) * costScale;
}

struct Match {
    std::uint32_t length = 0, distance = 0;
    int gain = 0; // bits saved against literals, in sixteenths
};

// The hash tables in use on this thread: those a MatchTablesInUse lends it, or else the
// thread's own, kept from one picture to the next (allocated anew, their pages were a
// fifth of a small picture's time). A plain pointer: a thread-local object that needs a
// destructor has glibc register one on first use, and short of memory glibc ends the
// program there instead of failing the allocation.
thread_local MatchTables* tablesInUse = nullptr;

std::int32_t* tables(std::size_t which, std::size_t entries)
{
    if (!tablesInUse)
        tablesInUse = new MatchTables; // the encoding thread's own, for as long as it runs
    std::vector<std::int32_t>& table = tablesInUse->kept[which];
    if (table.size() < entries)
        table.resize(entries);
    return table.data();
}

class Matcher {
public:
    Matcher(const std::uint8_t* input, std::size_t start, std::size_t end, const MatchShape& shape)
        : b_(input)
        , start_(start)
        , end_(end)
        , pixel_(std::max<std::size_t>(1, shape.pixelBytes))
        , row_(shape.rowBytes <= matchWindow ? shape.rowBytes : 0)
        , hashBits_(std::clamp(static_cast<int>(std::bit_width(end)) + 1, fewestHashBits, mostHashBits))
        , chainMask_(std::min(matchWindow, std::bit_ceil(std::max<std::size_t>(end, 1))) - 1)
        , head_(tables(0, std::size_t{1} << hashBits_))
        , chain_(tables(1, chainMask_ + 1))
        , shortHead_(tables(2, std::size_t{1} << hashBits_))
        , shortChain_(tables(3, chainMask_ + 1))
    {
        std::fill_n(head_, std::size_t{1} << hashBits_, -1);
        std::fill_n(shortHead_, std::size_t{1} << hashBits_, -1);
        for (std::size_t p = 0; p < start_; ++p)
            insert(p);
    }

    std::vector<std::uint8_t> run(bool last);
    // Parses the first symbols only, for their codes: the costs the real parse starts from.
    Costs firstBlockCosts()
    {
        probe_ = true;
        run(false);
        return costs_;
    }
    void startFrom(const Costs& costs) { costs_ = costs; }

private:
    // Whether the four bytes at p repeat the pixel before: inside a run, which the run's
    // own candidate finds.
    bool inRun(std::size_t p) const { return p >= pixel_ && load32(b_ + p) == load32(b_ + p - pixel_); }

    // Eight bytes tell apart what three don't: a grey pixel's three bytes are all alike,
    // and a transparent picture's pixels differ in their fourth byte alone.
    std::uint32_t hashAt(std::size_t p) const
    {
        return static_cast<std::uint32_t>(load64(b_ + p) * 0x9E3779B97F4A7C15ull >> (64 - hashBits_));
    }
    std::uint32_t shortHashAt(std::size_t p) const
    {
        return (load32(b_ + p) & 0xFFFFFFu) * 2654435761u >> (32 - hashBits_);
    }

    void insert(std::size_t p)
    {
        if (p + 8 > end_ || inRun(p))
            return;
        const std::uint32_t h = hashAt(p);
        chain_[p & chainMask_] = head_[h];
        head_[h] = static_cast<std::int32_t>(p);
        const std::uint32_t h3 = shortHashAt(p);
        shortChain_[p & chainMask_] = shortHead_[h3];
        shortHead_[h3] = static_cast<std::int32_t>(p);
    }

    std::uint32_t extend(std::size_t p, std::size_t q, std::size_t limit) const
    {
        std::size_t n = 0;
        for (; n + 8 <= limit; n += 8) {
            const std::uint64_t differ = load64(b_ + p + n) ^ load64(b_ + q + n);
            if (differ != 0) {
                if constexpr (std::endian::native == std::endian::little)
                    return static_cast<std::uint32_t>(n + static_cast<std::size_t>(std::countr_zero(differ)) / 8);
                else
                    return static_cast<std::uint32_t>(n + static_cast<std::size_t>(std::countl_zero(differ)) / 8);
            }
        }
        while (n < limit && b_[p + n] == b_[q + n])
            ++n;
        return static_cast<std::uint32_t>(n);
    }

    Match search(std::size_t p, int depth) const;
    // What the bytes would cost as literals: a short match's own, a long one's at the average.
    int literalsCost(std::size_t p, std::uint32_t length) const
    {
        if (length > 16)
            return static_cast<int>(length) * costs_.averageLiteral;
        int sum = 0;
        for (std::uint32_t i = 0; i < length; ++i)
            sum += costs_.literal[b_[p + i]];
        return sum;
    }
    void extendBack(std::size_t& p, Match& match);
    void take(const Symbol& s);

    const std::uint8_t* b_;
    std::size_t start_, end_;
    std::size_t pixel_, row_;
    int hashBits_;
    std::size_t chainMask_; // positions this far apart share a place in the chains
    std::int32_t *head_, *chain_, *shortHead_, *shortChain_;
    std::array<std::uint32_t, 2> recent_{0, 0}; // distances used last
    Costs costs_;
    bool probe_ = false, probed_ = false;
    std::vector<Symbol> symbols_;
    BitWriter out_;
};

Match Matcher::search(std::size_t p, int depth) const
{
    Match best;
    const std::size_t limit = std::min<std::size_t>(longestMatch, end_ - p);
    if (limit < shortestMatch)
        return best;
    auto consider = [&](std::size_t distance) __attribute__((always_inline))
    {
        if (distance == 0 || distance > p || distance > matchWindow)
            return;
        const std::size_t q = p - distance;
        if (best.length >= limit)
            return;
        if (best.length >= shortestMatch && b_[q + best.length] != b_[p + best.length])
            return;
        const std::uint32_t length = extend(p, q, limit);
        if (length < shortestMatch)
            return;
        const int gain = literalsCost(p, length) - costs_.match(length, static_cast<std::uint32_t>(distance));
        if (gain > best.gain)
            best = {length, static_cast<std::uint32_t>(distance), gain};
    };
    consider(1);
    if (pixel_ != 1)
        consider(pixel_);
    consider(row_);
    for (const std::uint32_t d : recent_)
        consider(d);
    if (best.length >= limit || p + 8 > end_ || inRun(p))
        return best;
    if (best.length >= goodLength)
        depth /= 3;
    const std::size_t oldest = p > matchWindow ? p - matchWindow : 0;
    // The earlier positions of the same hash, nearest first, as far as the window goes.
    auto walk = [&](std::int32_t candidate, const std::int32_t* chain, int tries) {
        while (candidate >= 0 && tries-- > 0 && best.length < limit) {
            const auto q = static_cast<std::size_t>(candidate);
            if (q < oldest)
                return;
            consider(p - q);
            const std::int32_t next = chain[q & chainMask_];
            if (next >= candidate)
                return;
            candidate = next;
        }
    };
    walk(shortHead_[shortHashAt(p)], shortChain_, shortChainDepth);
    walk(head_[hashAt(p)], chain_, depth);
    return best;
}

// A match found where a run ends often goes on backwards, over the run's end and the
// literals before it: the same marks, with the same white before them, were seen
// before. The symbols it takes over are taken back, a match only as far as it stays a
// match.
void Matcher::extendBack(std::size_t& p, Match& match)
{
    const std::size_t distance = match.distance;
    if (distance <= pixel_)
        return; // a run: what it takes over would be runs too
    const std::size_t most = std::min<std::size_t>(longestMatch - match.length, p - distance);
    std::size_t same = 0;
    while (same + 8 <= most && load64(b_ + p - same - 8) == load64(b_ + p - distance - same - 8))
        same += 8;
    while (same < most && b_[p - same - 1] == b_[p - distance - same - 1])
        ++same;
    auto takeOver = [&](std::size_t bytes) {
        p -= bytes;
        match.length += static_cast<std::uint32_t>(bytes);
        same -= bytes;
    };
    while (same > 0 && !symbols_.empty()) {
        Symbol& last = symbols_.back();
        if (last.length == 0) {
            symbols_.pop_back();
            takeOver(1);
        } else if (last.value == distance) {
            break;
        } else if (same >= last.length) {
            const std::size_t length = last.length;
            symbols_.pop_back();
            takeOver(length);
        } else {
            const std::size_t bytes = std::min<std::size_t>(same, last.length - shortestMatch);
            last.length = static_cast<std::uint16_t>(last.length - bytes);
            takeOver(bytes);
            break;
        }
    }
}

void Matcher::take(const Symbol& s)
{
    symbols_.push_back(s);
    if (probe_ && symbols_.size() >= probeSymbols) {
        BitWriter scratch;
        writeBlock(scratch, symbols_.data(), symbols_.size(), false, costs_);
        probed_ = true;
        return;
    }
    if (symbols_.size() >= blockSymbols) {
        writeBlock(out_, symbols_.data(), symbols_.size(), false, costs_);
        symbols_.clear();
    }
}

std::vector<std::uint8_t> Matcher::run(bool last)
{
    symbols_.reserve(std::min(blockSymbols, end_ - start_ + 1));
    out_.bytes().reserve((end_ - start_) / 16 + 64);
    std::size_t p = start_;
    Match current = p < end_ ? search(p, chainDepth) : Match{};
    while (p < end_ && !probed_) {
        insert(p);
        if (current.length < shortestMatch) {
            take({0, b_[p]});
            ++p;
            if (p < end_)
                current = search(p, chainDepth);
            continue;
        }
        // The match one byte on may be better: then this byte goes as a literal. Not
        // where this one is as long as a match can be at the distance used last, nor
        // where it is a long run: one byte on is the same run, a byte shorter.
        const bool longest = current.length == longestMatch && current.distance == recent_[0];
        const bool longRun = current.distance <= pixel_ && current.length >= goodLength;
        if (p + 1 < end_ && !longest && !longRun) {
            const Match next = search(p + 1, chainDepth);
            if (next.gain > current.gain) {
                take({0, b_[p]});
                ++p;
                current = next;
                continue;
            }
        }
        const std::size_t found = p, matchEnd = p + current.length;
        extendBack(p, current);
        take({static_cast<std::uint16_t>(current.length), static_cast<std::uint16_t>(current.distance)});
        if (current.distance != recent_[0]) {
            recent_[1] = recent_[0];
            recent_[0] = current.distance;
        }
        // Inside a run every position but its first few and last few repeats the pixel
        // before; inside a long match the positions were mostly hashed where it was seen.
        std::size_t from = found + 1;
        if (current.distance <= pixel_ || current.length >= longEnough) {
            for (; from < std::min(matchEnd, found + pixel_); ++from)
                insert(from);
            from = std::max(from, matchEnd - shortestMatch);
        }
        for (; from < matchEnd; ++from)
            insert(from);
        p = matchEnd;
        if (p < end_)
            current = search(p, chainDepth);
    }
    if (probe_) {
        if (!probed_)
            writeBlock(out_, symbols_.data(), symbols_.size(), last, costs_);
        return {};
    }
    if (!symbols_.empty() || last) {
        writeBlock(out_, symbols_.data(), symbols_.size(), last, costs_);
        symbols_.clear();
    }
    if (!last) {
        out_.put(0, 3); // an empty stored block, not the last: header, padding, 0 and ~0
        out_.align();
        for (const std::uint8_t b : {0x00, 0x00, 0xFF, 0xFF})
            out_.put(b, 8);
    }
    out_.align();
    return std::move(out_.bytes());
}

} // namespace

std::vector<std::uint8_t> deflateMatching(const std::uint8_t* bytes, std::size_t history, std::size_t length,
                                          const MatchShape& shape, bool last)
{
    const std::size_t used = std::min(history, matchWindow);
    // The first block's start is parsed twice: first with costs guessed, then with the
    // costs of the codes that parse gave, as each block after it is with the codes of the
    // one before.
    Costs costs;
    {
        Matcher probe(bytes - used, used, used + length, shape);
        costs = probe.firstBlockCosts();
    }
    Matcher matcher(bytes - used, used, used + length, shape);
    matcher.startFrom(costs);
    return matcher.run(last);
}

MatchTablesInUse::MatchTablesInUse(MatchTables& lent)
    : before_(tablesInUse)
{
    tablesInUse = &lent;
}

MatchTablesInUse::~MatchTablesInUse() { tablesInUse = before_; }

} // namespace encode
