// The shell's side of the key grid: the keyboard's panels, F6 and F7, scanning as the
// settings ask, and what screen readers hear of the keys and the line.
#include "app/keymode.h"

#include "app/app.h"
#include "app/direct.h"
#include "app/language.h"
#include "app/options.h"
#include "app/spoken.h"
#include "app/status.h"
#include "words/textinput.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace app {

namespace {

std::u16string latin(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

gui::Place placeOf(const KeyPlace& p) { return {p.x, p.y, p.width, p.height}; }

// A range of glyph keys' places, as glyph keys or as the word keys beside them.
void addKeys(gui::KeyPanel& panel, int offset, KeyPlace (*place)(int))
{
    int b = 0;
    for (const KeyBlock& block : keyBlocks) {
        for (int i = block.first; i < block.end; ++i)
            panel.keys.push_back({offset + i, placeOf(place(i)), latin(fullWord(i)), b});
        ++b;
    }
}

} // namespace

gui::KeyGridLayout keyboardGrid()
{
    gui::KeyGridLayout grid(3);
    grid[0].name = say("Glyphen");
    addKeys(grid[0], firstGlyphKeyId, &glyphKeyPlace);
    grid[1].name = say("Wörter");
    addKeys(grid[1], firstWordKeyId, &wordKeyPlace);
    grid[1].scanned = false; // the glyph keys' words again: scanning once is enough
    grid[2].name = say("Befehle");
    std::vector<gui::GridKey>& commands = grid[2].keys;
    for (const ActionKey& key : actionKeys)
        commands.push_back({key.id, placeOf(key.place), say(key.caption)});
    commands.push_back({optionsMenuId, {optionsX, optionsY, optionsWidth, optionsHeight}, say("Optionen")});
    commands.push_back({directModeKey, placeOf(directSwitchPlace), say("direkt tippen")});
    std::sort(commands.begin(), commands.end(), [](const gui::GridKey& a, const gui::GridKey& b) {
        return a.place.y != b.place.y ? a.place.y < b.place.y : a.place.x < b.place.x;
    });
    return grid;
}

bool Shell::steerFocus(const gui::KeyPress& key)
{
    // With Ctrl or Alt a key is a shortcut.
    if (key.modifiers & (gui::controlModifier | gui::altModifier))
        return false;
    if (key.key == gui::Key::f6) {
        enterKeyMode();
        return true;
    }
    return false;
}

void Shell::enterKeyMode()
{
    gui::focusKeyGrid();
    showNotice(
        state_.status,
        say("Tasten wählen: Pfeiltasten, Pos1/Ende, Bild auf/ab; Eingabe oder Leertaste drückt, Escape beendet"));
}

void Shell::speakLine(bool pendingUnknown)
{
    // The words of a long line cost a pass over it for each key: only for a listener.
    if (!gui::accessibilityActive())
        return;
    const SpokenDisplay spoken =
        spokenDisplay(state_.line, state_.selection.cursor, state_.pending.letters, pendingUnknown, state_.composing);
    gui::setControlSpokenText(textDisplayId, spoken.text, spoken.caret);
}

void orderControlsForReaders()
{
    gui::arrangeKeyGrid(keyboardGrid());
    // The code point where a reader asks for more, not with every step over the keys.
    for (int i = 0; i < glyphKeyCount; ++i) {
        const std::u16string point = codePointName(glyphKeys[i].codePoint);
        gui::describeKey(firstGlyphKeyId + i, point);
        gui::describeKey(firstWordKeyId + i, point);
    }
    // The status line, when there is one, gui/ keeps between the commands and the
    // display, and help, when it shows, over the keys.
    const int after[] = {textDisplayId, previewId};
    gui::orderControls(after);
}

} // namespace app
