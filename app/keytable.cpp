/*
 * Holds the table of the glyph keys and computes where a key stands and which UTF-16 unit belongs
 * to it. An entry's index in glyphKeys serves both: glyphKeyPlace turns it into a row and a
 * column, and unitOfKey gets back to it from a control's id. Moving an entry therefore moves its
 * key on the keyboard. The units have gaps (index 136 holds 0xDD88, index 137 holds 0xDD90), so a
 * unit must be looked up and can't be counted from the index. The command keys have fixed places
 * instead.
 */
#include "app/keytable.h"

namespace app {

// Captions 336 and 339 follow the character registry's names for U+F19A4 and U+F19AE.
const std::array<GlyphKey, glyphKeyCount> glyphKeys{{
    GlyphKey{0xDD00, "a"}, // 0
    GlyphKey{0xDD01, "akesi"}, // 1
    GlyphKey{0xDD02, "ala"}, // 2
    GlyphKey{0xDD03, "alasa"}, // 3
    GlyphKey{0xDD04, "ale"}, // 4
    GlyphKey{0xDD05, "anpa"}, // 5
    GlyphKey{0xDD06, "ante"}, // 6
    GlyphKey{0xDD07, "anu"}, // 7
    GlyphKey{0xDD08, "awen"}, // 8
    GlyphKey{0xDD09, "e"}, // 9
    GlyphKey{0xDD0A, "en"}, // 10
    GlyphKey{0xDD0B, "esun"}, // 11
    GlyphKey{0xDD0C, "ijo"}, // 12
    GlyphKey{0xDD0D, "ike"}, // 13
    GlyphKey{0xDD0E, "ilo"}, // 14
    GlyphKey{0xDD0F, "insa"}, // 15
    GlyphKey{0xDD10, "jaki"}, // 16
    GlyphKey{0xDD11, "jan"}, // 17
    GlyphKey{0xDD12, "jelo"}, // 18
    GlyphKey{0xDD13, "jo"}, // 19
    GlyphKey{0xDD14, "kala"}, // 20
    GlyphKey{0xDD15, "kalama"}, // 21
    GlyphKey{0xDD16, "kama"}, // 22
    GlyphKey{0xDD17, "kasi"}, // 23
    GlyphKey{0xDD18, "ken"}, // 24
    GlyphKey{0xDD19, "kepeken"}, // 25
    GlyphKey{0xDD1A, "kili"}, // 26
    GlyphKey{0xDD1B, "kiwen"}, // 27
    GlyphKey{0xDD1C, "ko"}, // 28
    GlyphKey{0xDD1D, "kon"}, // 29
    GlyphKey{0xDD1E, "kule"}, // 30
    GlyphKey{0xDD1F, "kulupu"}, // 31
    GlyphKey{0xDD20, "kute"}, // 32
    GlyphKey{0xDD21, "la"}, // 33
    GlyphKey{0xDD22, "lape"}, // 34
    GlyphKey{0xDD23, "laso"}, // 35
    GlyphKey{0xDD24, "lawa"}, // 36
    GlyphKey{0xDD25, "len"}, // 37
    GlyphKey{0xDD26, "lete"}, // 38
    GlyphKey{0xDD27, "li"}, // 39
    GlyphKey{0xDD28, "lili"}, // 40
    GlyphKey{0xDD29, "linja"}, // 41
    GlyphKey{0xDD2A, "lipu"}, // 42
    GlyphKey{0xDD2B, "loje"}, // 43
    GlyphKey{0xDD2C, "lon"}, // 44
    GlyphKey{0xDD2D, "luka"}, // 45
    GlyphKey{0xDD2E, "lukin"}, // 46
    GlyphKey{0xDD2F, "lupa"}, // 47
    GlyphKey{0xDD30, "ma"}, // 48
    GlyphKey{0xDD31, "mama"}, // 49
    GlyphKey{0xDD32, "mani"}, // 50
    GlyphKey{0xDD33, "meli"}, // 51
    GlyphKey{0xDD34, "mi"}, // 52
    GlyphKey{0xDD35, "mije"}, // 53
    GlyphKey{0xDD36, "moku"}, // 54
    GlyphKey{0xDD37, "moli"}, // 55
    GlyphKey{0xDD38, "monsi"}, // 56
    GlyphKey{0xDD39, "mu"}, // 57
    GlyphKey{0xDD3A, "mun"}, // 58
    GlyphKey{0xDD3B, "musi"}, // 59
    GlyphKey{0xDD3C, "mute"}, // 60
    GlyphKey{0xDD3D, "nanpa"}, // 61
    GlyphKey{0xDD3E, "nasa"}, // 62
    GlyphKey{0xDD3F, "nasin"}, // 63
    GlyphKey{0xDD40, "nena"}, // 64
    GlyphKey{0xDD41, "ni"}, // 65
    GlyphKey{0xDD42, "nimi"}, // 66
    GlyphKey{0xDD43, "noka"}, // 67
    GlyphKey{0xDD44, "o"}, // 68
    GlyphKey{0xDD45, "olin"}, // 69
    GlyphKey{0xDD46, "ona"}, // 70
    GlyphKey{0xDD47, "open"}, // 71
    GlyphKey{0xDD48, "pakala"}, // 72
    GlyphKey{0xDD49, "pali"}, // 73
    GlyphKey{0xDD4A, "palisa"}, // 74
    GlyphKey{0xDD4B, "pan"}, // 75
    GlyphKey{0xDD4C, "pana"}, // 76
    GlyphKey{0xDD4D, "pi"}, // 77
    GlyphKey{0xDD4E, "pilin"}, // 78
    GlyphKey{0xDD4F, "pimeja"}, // 79
    GlyphKey{0xDD50, "pini"}, // 80
    GlyphKey{0xDD51, "pipi"}, // 81
    GlyphKey{0xDD52, "poka"}, // 82
    GlyphKey{0xDD53, "poki"}, // 83
    GlyphKey{0xDD54, "pona"}, // 84
    GlyphKey{0xDD55, "pu"}, // 85
    GlyphKey{0xDD56, "sama"}, // 86
    GlyphKey{0xDD57, "seli"}, // 87
    GlyphKey{0xDD58, "selo"}, // 88
    GlyphKey{0xDD59, "seme"}, // 89
    GlyphKey{0xDD5A, "sewi"}, // 90
    GlyphKey{0xDD5B, "sijelo"}, // 91
    GlyphKey{0xDD5C, "sike"}, // 92
    GlyphKey{0xDD5D, "sin"}, // 93
    GlyphKey{0xDD5E, "sina"}, // 94
    GlyphKey{0xDD5F, "sinpin"}, // 95
    GlyphKey{0xDD60, "sitelen"}, // 96
    GlyphKey{0xDD61, "sona"}, // 97
    GlyphKey{0xDD62, "soweli"}, // 98
    GlyphKey{0xDD63, "suli"}, // 99
    GlyphKey{0xDD64, "suno"}, // 100
    GlyphKey{0xDD65, "supa"}, // 101
    GlyphKey{0xDD66, "suwi"}, // 102
    GlyphKey{0xDD67, "tan"}, // 103
    GlyphKey{0xDD68, "taso"}, // 104
    GlyphKey{0xDD69, "tawa"}, // 105
    GlyphKey{0xDD6A, "telo"}, // 106
    GlyphKey{0xDD6B, "tenpo"}, // 107
    GlyphKey{0xDD6C, "toki"}, // 108
    GlyphKey{0xDD6D, "tomo"}, // 109
    GlyphKey{0xDD6E, "tu"}, // 110
    GlyphKey{0xDD6F, "unpa"}, // 111
    GlyphKey{0xDD70, "uta"}, // 112
    GlyphKey{0xDD71, "utala"}, // 113
    GlyphKey{0xDD72, "walo"}, // 114
    GlyphKey{0xDD73, "wan"}, // 115
    GlyphKey{0xDD74, "waso"}, // 116
    GlyphKey{0xDD75, "wawa"}, // 117
    GlyphKey{0xDD76, "weka"}, // 118
    GlyphKey{0xDD77, "wile"}, // 119
    GlyphKey{0xDD78, "namako"}, // 120
    GlyphKey{0xDD79, "kin"}, // 121
    GlyphKey{0xDD7A, "oko"}, // 122
    GlyphKey{0xDD7B, "kipisi"}, // 123
    GlyphKey{0xDD7C, "leko"}, // 124
    GlyphKey{0xDD7D, "monsuta"}, // 125
    GlyphKey{0xDD7E, "tonsi"}, // 126
    GlyphKey{0xDD7F, "jasima"}, // 127
    GlyphKey{0xDD80, "kijetes..."}, // 128
    GlyphKey{0xDD81, "soko"}, // 129
    GlyphKey{0xDD82, "meso"}, // 130
    GlyphKey{0xDD83, "epiku"}, // 131
    GlyphKey{0xDD84, "kokosila"}, // 132
    GlyphKey{0xDD85, "lanpan"}, // 133
    GlyphKey{0xDD86, "n"}, // 134
    GlyphKey{0xDD87, "misikeke"}, // 135
    GlyphKey{0xDD88, "ku"}, // 136
    GlyphKey{0xDD90, "Acart"}, // 137
    GlyphKey{0xDD91, "Ecart"}, // 138
    GlyphKey{0xDD92, "Mcart"}, // 139
    GlyphKey{0xDD9C, "dot"}, // 140
    GlyphKey{0xDD9D, "colon"}, // 141
    GlyphKey{0xDDA0, "pake"}, // 142
    GlyphKey{0xDDA1, "apeja"}, // 143
    GlyphKey{0xDDA2, "majuna"}, // 144
    GlyphKey{0xDDA3, "powe"}, // 145
    GlyphKey{0xDDA4, "linluwi"}, // 146
    GlyphKey{0xDDA5, "kiki"}, // 147
    GlyphKey{0xDDA6, "su"}, // 148
    GlyphKey{0xDDAE, "nja"}, // 149
}};

// The order isn't that of the window, where the row at y 510 runs 135, 370, 605, 900 from the
// left. One entry too few still compiles and leaves a zeroed key at the end, whose id 0 unitOfKey
// takes for glyph key 0.
const std::array<ActionKey, actionKeyCount> actionKeys{{
    {twoSpacesKey, u"Leerzeichen (2x)", {370, 510, 220, 30}},
    {renderKey, u"\u00DCbertrag Bild Clipboard", {900, 510, 280, 30}},
    {clearKey, u"alles L\u00F6schen", {605, 510, 220, 30}},
    {deleteKey, u"ein Zeichen l\u00F6schen", {135, 510, 220, 30}},
    {copyTextKey, u"Text kopieren als Zeichencode", {900, 560, 280, 30}},
}};

namespace {

constexpr int blockKeys = 60;      // two blocks of 12 rows of 5 keys
constexpr int keysPerBlockRow = 5;
// Five columns of 60 and a gap of 20, the same as lowerGroupGap, so that the right half of a lower
// row lines up with the second block: keys 60 and 125 both get x 330. Change it together with
// columnStride and lowerGroupGap.
constexpr int blockStride = 320;
// Must stay twice blockKeys, or glyphKeyPlace would count a third block or hand part of the second
// to the lower rows.
constexpr int lowerRowsStart = 120; // three rows of ten below the blocks
constexpr int lowerRowKeys = 10;
// The last row of the blocks starts at 10 + 30 * 11 = 340, so 400 leaves one row's space free.
constexpr int lowerRowsY = 400;
constexpr int lowerGroupGap = 20;   // between the two halves of a lower row
constexpr int margin = 10;
constexpr int columnStride = 60;
constexpr int rowStride = 30;

} // namespace

// The index i must be from 0 to glyphKeyCount - 1. It isn't checked here: 150 would simply get a
// place one row further down, at y 490.
KeyPlace glyphKeyPlace(int i)
{
    const int height = i < keysPerBlockRow ? topRowKeyHeight : keyHeight;
    if (i < lowerRowsStart) {
        const int block = i / blockKeys;
        const int row = (i % blockKeys) / keysPerBlockRow;
        // Works on i itself because blockKeys is a multiple of keysPerBlockRow. Key 67: block 1,
        // row 7 / 5 = 1, column 2, so x = 10 + 320 + 120 = 450 and y = 40.
        const int column = i % keysPerBlockRow;
        return {margin + blockStride * block + columnStride * column, margin + rowStride * row, keyWidth, height};
    }
    const int row = (i - lowerRowsStart) / lowerRowKeys;
    const int place = (i - lowerRowsStart) % lowerRowKeys;
    // The division gives 0 in the left half and 1 in the right, which adds the gap once. Key 127:
    // row 0, place 7, so x = 10 + 420 + 20 = 450, the same as key 67.
    return {margin + columnStride * place + lowerGroupGap * (place / keysPerBlockRow), lowerRowsY + rowStride * row,
            keyWidth, height};
}

KeyPlace wordKeyPlace(int i)
{
    const KeyPlace glyph = glyphKeyPlace(i);
    // The height isn't taken from the glyph key, so word keys 0 to 4 don't get topRowKeyHeight.
    return {glyph.x + wordKeyOffsetX, glyph.y, keyWidth, keyHeight};
}

// The units are low surrogates, the second half of a UTF-16 pair and no character alone: U+F19A4
// is 0xDB86 0xDDA4, and index 146 holds the 0xDDA4. Text made from one needs the first half before
// it.
std::optional<char16_t> unitOfKey(int gadgetId)
{
    // A glyph key's id is its index. The test against 0 keeps a negative id from reading before
    // the table.
    if (gadgetId >= 0 && gadgetId < glyphKeyCount)
        return glyphKeys[gadgetId].unit;
    // firstWordKeyId must not be less than glyphKeyCount, or the test above would take some word
    // keys for glyph keys. firstWordKeyId + 17 gives index 17, so the same 0xDD11 as glyph key 17.
    if (gadgetId >= firstWordKeyId && gadgetId < firstWordKeyId + glyphKeyCount)
        return glyphKeys[gadgetId - firstWordKeyId].unit;
    return std::nullopt;
}

} // namespace app
