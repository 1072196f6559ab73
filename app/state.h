#pragma once

#include "text/glyphtext.h"
#include "text/history.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// What the window keeps from one event to the next, in one object the shell owns. Only
// the shell changes it; typing reads the pending word to know what a key means.
namespace app {

// A word typed in Latin letters: it waits at the cursor until Space or Enter puts its
// character there, as a click on its key would, or, when no key has it, its letters.
struct PendingWord {
    std::string letters; // as typed
    // While Tab steps through the words the letters fit: the letters typed before it, of
    // which these are the words. Any other change of the word ends the stepping.
    std::string stem;
};

// The one line of words between the action keys and the text display.
struct StatusLine {
    std::optional<std::u16string> lasting; // where the last picture went; stays until replaced
    bool notice = false; // a notice shows instead, until the next key, click or text
    // Says the lasting words again, in the window's language then: after a switch of
    // language they are said in the new one. None for words that are said once.
    std::function<std::u16string()> sayLasting;
};

struct WindowState {
    text::GlyphText line; // the line being written
    text::Selection selection; // where the next character goes, and what it replaces
    text::History history; // every change of the line in this run, for undo and redo
    PendingWord pending;
    std::u16string composing; // what an input method shows before it commits
    StatusLine status;
    std::vector<int> markedKeys; // glyph key ids whose keys are marked as fits of the pending word
    bool picturesFolderCleaned = false; // its stale temporaries removed, once it was first needed
};

} // namespace app
