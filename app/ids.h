#pragma once

#include "gui/gui.h"
#include "words/keytable.h"

#include <iterator>

// Every platform object the program names, by the integer gui/ knows it by: the window's
// controls, the image slots and the font slots, each kind in one table whose ranges are
// checked here not to overlap.
namespace app {

// An inclusive range of ids.
struct IdRange {
    int first;
    int last;
};

constexpr bool apart(IdRange a, IdRange b) { return a.last < b.first || b.last < a.first; }

// --- Controls --------------------------------------------------------------------------
constexpr int mainWindowId = 0; // windows have ids of their own
constexpr int firstGlyphKeyId = 0;
constexpr int textDisplayId = 185;
constexpr int firstWordKeyId = 190; // word key firstWordKeyId + i inserts what glyph key i does
constexpr int previewId = 360;

enum ActionId : int {
    twoSpacesKey = 370,
    renderKey = 371,
    clearKey = 372,
    deleteKey = 373,
    copyTextKey = 374,
};
constexpr int actionKeyCount = 5;

constexpr IdRange glyphKeyIds{firstGlyphKeyId, firstGlyphKeyId + glyphKeyCount - 1};
constexpr IdRange textDisplayIds{textDisplayId, textDisplayId};
constexpr IdRange wordKeyIds{firstWordKeyId, firstWordKeyId + glyphKeyCount - 1};
constexpr IdRange previewIds{previewId, previewId};
constexpr IdRange actionKeyIds{twoSpacesKey, twoSpacesKey + actionKeyCount - 1};
static_assert(copyTextKey == actionKeyIds.last);
// The window's own controls, which gui/ names: app/'s must keep clear of them.
constexpr IdRange windowControlIds{gui::optionsButton, gui::stripBackKey};
static_assert(gui::directSwitch > gui::optionsButton && gui::directSwitch < gui::stripBackKey);

constexpr IdRange controlRanges[] = {glyphKeyIds, textDisplayIds, wordKeyIds,
                                     previewIds,  actionKeyIds,   windowControlIds};

constexpr bool allApart(const IdRange* ranges, int count)
{
    for (int i = 0; i < count; ++i) {
        if (ranges[i].first < 0 || ranges[i].last >= gui::firstFreshId)
            return false;
        for (int j = i + 1; j < count; ++j)
            if (!apart(ranges[i], ranges[j]))
                return false;
    }
    return true;
}
static_assert(allApart(controlRanges, std::size(controlRanges)), "two controls share an id");

// --- Image slots -----------------------------------------------------------------------
// The line's picture, from typesetting to delivery; the blank preview after clearing.
constexpr int pictureSlot = 0;
static_assert(pictureSlot >= 0 && pictureSlot < gui::firstFreshId, "the picture's slot is one gui/ may hand out");

// --- Font slots ------------------------------------------------------------------------
enum FontSlot : int {
    glyphsSmallFont = 1, // the glyph keys, and the display before the first key
    wordsFont = 2, // the word keys
    glyphsLargeFont = 3, // the display, and the font the line picture is typeset in
    typedWordFont = 4, // the word being typed, after the line in the display
};
static_assert(glyphsSmallFont != wordsFont && wordsFont != glyphsLargeFont && glyphsLargeFont != glyphsSmallFont);
static_assert(typedWordFont != glyphsSmallFont && typedWordFont != wordsFont && typedWordFont != glyphsLargeFont);

} // namespace app
