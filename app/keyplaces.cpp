/*
 * Computes the places of the glyph and word keys from keyBlocks and finds the character that a
 * key's id stands for. A word key takes its glyph key's place, moved to the right, and shares its
 * entry in glyphKeys.
 */
#include "app/keyplaces.h"

#include "app/language.h"

#include <iterator>

namespace app {

const std::array<ActionKey, actionKeyCount> actionKeys{{
    {twoSpacesKey, german("Leerzeichen (2x)"), {370, 510, 220, 30}},
    {renderKey, german("Übertrag Bild Clipboard"), {900, 510, 280, 30}},
    {clearKey, german("alles Löschen"), {605, 510, 220, 30}},
    {deleteKey, german("ein Zeichen löschen"), {135, 510, 220, 30}},
    {copyTextKey, german("Text kopieren als Zeichencode"), {900, 560, 280, 30}},
}};

namespace {

constexpr int columnStride = 60;
constexpr int rowStride = 30;

// Checks the two ends only. The blocks between must meet as well, each starting where the one
// before ends, or glyphKeyPlace puts the keys in the gap at 0, 0.
static_assert(keyBlocks[0].first == 0 && std::size(keyBlocks) > 0 &&
              keyBlocks[std::size(keyBlocks) - 1].end == glyphKeyCount);

} // namespace

KeyPlace glyphKeyPlace(int i)
{
    const int height = i < keyBlocks[0].columns ? topRowKeyHeight : keyHeight;
    for (const KeyBlock& block : keyBlocks) {
        if (i < block.first || i >= block.end)
            continue;
        const int row = (i - block.first) / block.columns;
        const int column = (i - block.first) % block.columns;
        // Key 127 is number 7 of the third block: row 0, column 7, one gap, so x = 10 + 420 + 20 =
        // 450 and y = 400.
        return {block.x + columnStride * column + groupGap * (column / block.groupColumns), block.y + rowStride * row,
                keyWidth, height};
    }
    return {0, 0, keyWidth, height};
}

KeyPlace wordKeyPlace(int i)
{
    const KeyPlace glyph = glyphKeyPlace(i);
    return {glyph.x + wordKeyOffsetX, glyph.y, keyWidth, keyHeight};
}

std::optional<char32_t> codePointOfKey(int controlId)
{
    if (controlId >= glyphKeyIds.first && controlId <= glyphKeyIds.last)
        return glyphKeys[controlId - glyphKeyIds.first].codePoint;
    if (controlId >= wordKeyIds.first && controlId <= wordKeyIds.last)
        return glyphKeys[controlId - wordKeyIds.first].codePoint;
    return std::nullopt;
}

} // namespace app
