#pragma once

#include "text/glyphtext.h"

#include <optional>
#include <string>
#include <vector>

// What the window keeps from one event to the next, in one object the shell owns. Only
// the shell changes it; typing reads the pending word to know what a key means.
namespace app {

// A word typed in Latin letters: it waits at the end of the display until Space or Enter
// puts its character in the line, as a click on its key would.
struct PendingWord {
    std::string letters;  // as typed
    bool unknown = false; // committed, and no key has this word
};

// The one line of words between the action keys and the text display.
struct StatusLine {
    std::optional<std::u16string> lasting; // where the last picture went; stays until replaced
    bool notice = false;                   // a notice shows instead, until the next key, click or text
};

// The keyboard's focus on the keys (app/keyfocus.h): while `on`, `key` has it; the key
// it had last when off, where it starts again.
struct KeyFocus {
    bool on = false;
    int key = 0; // the first glyph key
};

struct WindowState {
    text::GlyphText line; // the line being written
    PendingWord pending;
    std::u16string composing; // what an input method shows before it commits
    StatusLine status;
    std::vector<int> markedKeys;        // glyph key ids whose keys are marked as fits of the pending word
    bool picturesFolderCleaned = false; // its stale temporaries removed, once it was first needed
    KeyFocus keyFocus;
};

} // namespace app
