/*
 * Finds the key that takes the keyboard's focus next, from the places of the keys alone; nothing
 * is remembered between calls. movedFocus builds the blocks anew and looks up the key it was
 * given. The arrows then search the keys of all blocks by their coordinates, while the other moves
 * step by position in the block lists. The arrows compare y for equality, so keys meant as one row
 * need exactly the same y.
 */
#include "app/keyfocus.h"

#include "app/direct.h"
#include "app/options.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace app {

namespace {

struct Spot {
    std::size_t block, index;
};

using Blocks = std::vector<std::vector<FocusKey>>;

std::optional<Spot> spotOf(const Blocks& blocks, int id)
{
    for (std::size_t b = 0; b < blocks.size(); ++b)
        for (std::size_t i = 0; i < blocks[b].size(); ++i)
            if (blocks[b][i].id == id)
                return Spot{b, i};
    return std::nullopt;
}

int centreX(const KeyPlace& p) { return 2 * p.x + p.width; } // doubled: no halves

// A range of glyph keys and the word keys beside them.
void addKeys(std::vector<std::vector<FocusKey>>& blocks, int first, int end, int offset, KeyPlace (*place)(int))
{
    std::vector<FocusKey> block;
    for (int i = first; i < end; ++i)
        block.push_back({offset + i, place(i)});
    blocks.push_back(std::move(block));
}

std::vector<std::vector<FocusKey>> makeBlocks()
{
    std::vector<std::vector<FocusKey>> blocks;
    for (const auto& [offset, place] : {std::pair{firstGlyphKeyId, &glyphKeyPlace}, {firstWordKeyId, &wordKeyPlace}})
        for (const KeyBlock& block : keyBlocks)
            addKeys(blocks, block.first, block.end, offset, place);
    std::vector<FocusKey> commands;
    for (const ActionKey& key : actionKeys)
        commands.push_back({key.id, key.place});
    // These two aren't in actionKeys, so without these lines no move would reach them;
    // keyboardGrid adds the same two places.
    commands.push_back({optionsMenuId, {optionsX, optionsY, optionsWidth, optionsHeight}});
    commands.push_back({directModeKey, directSwitchPlace});
    // actionKeys is in creation order, with x 370, 900, 605 and 135 in its row at y 510;
    // blockStart and blockEnd need the order of reading.
    std::sort(commands.begin(), commands.end(), [](const FocusKey& a, const FocusKey& b) {
        return a.place.y != b.place.y ? a.place.y < b.place.y : a.place.x < b.place.x;
    });
    blocks.push_back(std::move(commands));
    return blocks;
}

// The key in the nearest row above (rising) or below whose centre is nearest in x.
int alongColumn(const Blocks& blocks, const FocusKey& from, bool rising)
{
    // The first pass settles the row: of rows at 400 and 430, going up from 460 picks 430, the
    // larger y.
    std::optional<int> rowY;
    for (const auto& block : blocks)
        for (const FocusKey& k : block) {
            const bool beyond = rising ? k.place.y < from.place.y : k.place.y > from.place.y;
            if (beyond && (!rowY || (rising ? k.place.y > *rowY : k.place.y < *rowY)))
                rowY = k.place.y;
        }
    if (!rowY)
        return from.id;
    // rowY came from one of these keys, so the second pass finds at least one. Of two equally
    // near, the earlier in the blocks wins.
    const FocusKey* best = nullptr;
    for (const auto& block : blocks)
        for (const FocusKey& k : block)
            if (k.place.y == *rowY && (!best || std::abs(centreX(k.place) - centreX(from.place)) <
                                                    std::abs(centreX(best->place) - centreX(from.place))))
                best = &k;
    return best->id;
}

// The next key in the same row to the right (or left).
int alongRow(const Blocks& blocks, const FocusKey& from, bool right)
{
    const FocusKey* best = nullptr;
    for (const auto& block : blocks)
        for (const FocusKey& k : block) {
            // Strict in x, which leaves out the key itself. Right of glyph key 4 (x 250) the
            // nearest glyph key is 60 (x 330), in the next block.
            if (k.place.y != from.place.y || (right ? k.place.x <= from.place.x : k.place.x >= from.place.x))
                continue;
            if (!best || (right ? k.place.x < best->place.x : k.place.x > best->place.x))
                best = &k;
        }
    return best ? best->id : from.id;
}

} // namespace

std::vector<std::vector<FocusKey>> focusBlocks() { return makeBlocks(); }

int movedFocus(int from, FocusMove move)
{
    const Blocks blocks = focusBlocks();
    const std::optional<Spot> spot = spotOf(blocks, from);
    if (!spot)
        return firstFocusKey;
    const std::vector<FocusKey>& block = blocks[spot->block];
    const FocusKey& key = block[spot->index];
    switch (move) {
    case FocusMove::left: return alongRow(blocks, key, false);
    case FocusMove::right: return alongRow(blocks, key, true);
    case FocusMove::up: return alongColumn(blocks, key, true);
    case FocusMove::down: return alongColumn(blocks, key, false);
    case FocusMove::blockStart: return block.front().id;
    case FocusMove::blockEnd: return block.back().id;
    case FocusMove::nextBlock:
    case FocusMove::previousBlock: {
        const std::size_t count = blocks.size();
        // Adding count - 1 steps back without the unsigned sum falling below zero: of seven
        // blocks, 0 goes to (0 + 6) % 7 = 6, the commands.
        const std::size_t b = (spot->block + (move == FocusMove::nextBlock ? 1 : count - 1)) % count;
        // Position 45 in a block of 60 becomes 29, the last, in one of 30. An empty block would
        // make size() - 1 wrap, so each needs a key.
        return blocks[b][std::min(spot->index, blocks[b].size() - 1)].id;
    }
    }
    return from;
}

} // namespace app
