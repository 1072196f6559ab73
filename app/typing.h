#pragma once

#include "gui/gui.h"

#include <string>
#include <string_view>

// Writing with the physical keyboard, an input method or paste. A word typed in Latin
// letters waits at the end of the display until Space or Enter puts its character in the
// line, as a click on its key would; the keys it can still become are marked meanwhile.
namespace app {

struct PendingWord {
    std::string letters; // as typed
    bool unknown = false; // committed, and no key has this word
};

const PendingWord& pendingWord();
void dropPendingWord();

// What a key pressed in the window does: letters, Space, Enter, ".", Backspace, Escape,
// Tab and the shortcuts of the action keys.
void pressKey(const gui::KeyPress& key);
// Text committed by an input method or pasted: key characters and words go in the line,
// spaces as the space key makes them; the rest is left out and the status line says what
// until the next key, click or text.
void takeInText(std::u16string_view text);

// What an input method is composing, shown where the pending word is until it commits.
void showComposing(std::u16string_view text);

// The pending word after the line in the display, and the marks on the keys it can still
// become; part of every refresh of the display.
void showPendingWord();

// Tooltips (word and code point; what an action key does and its shortcut) and the glyph
// keys' accessible names.
void describeKeys();

} // namespace app
