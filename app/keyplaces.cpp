#include "app/keyplaces.h"

#include "app/language.h"

namespace app {

const std::array<ActionKey, actionKeyCount> actionKeys{{
    {twoSpacesKey, german("Leerzeichen (2x)"), {370, 510, 220, 30}},
    {renderKey, german("Übertrag Bild Clipboard"), {900, 510, 280, 30}},
    {clearKey, german("alles Löschen"), {605, 510, 220, 30}},
    {deleteKey, german("ein Zeichen löschen"), {135, 510, 220, 30}},
    {copyTextKey, german("Text kopieren als Zeichencode"), {900, 560, 280, 30}},
}};

namespace {

constexpr int blockKeys = 60; // two blocks of 12 rows of 5 keys
constexpr int keysPerBlockRow = 5;
constexpr int blockStride = 320;
constexpr int lowerRowsStart = 120; // three rows of ten below the blocks
constexpr int lowerRowKeys = 10;
constexpr int lowerRowsY = 400;
constexpr int lowerGroupGap = 20; // between the two halves of a lower row
constexpr int margin = 10;
constexpr int columnStride = 60;
constexpr int rowStride = 30;

} // namespace

KeyPlace glyphKeyPlace(int i)
{
    const int height = i < keysPerBlockRow ? topRowKeyHeight : keyHeight;
    if (i < lowerRowsStart) {
        const int block = i / blockKeys;
        const int row = (i % blockKeys) / keysPerBlockRow;
        const int column = i % keysPerBlockRow;
        return {margin + blockStride * block + columnStride * column, margin + rowStride * row, keyWidth, height};
    }
    const int row = (i - lowerRowsStart) / lowerRowKeys;
    const int place = (i - lowerRowsStart) % lowerRowKeys;
    return {margin + columnStride * place + lowerGroupGap * (place / keysPerBlockRow), lowerRowsY + rowStride * row,
            keyWidth, height};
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
