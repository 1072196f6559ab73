#pragma once

#include <string>
#include <string_view>

// Typing into the program that has the keyboard focus, as an on-screen keyboard does:
// the window keeps out of the focus and above the others, and what is typed goes to
// whichever program the user is writing in. The caller decides what to type; this part
// knows only how the desktop lets it be done.
namespace gui {

enum class DirectWay {
    off,
    x11Keys, // XTEST key events, each character on a spare keycode for the moment
    waylandKeys, // the compositor's virtual-keyboard protocol
    clipboard, // the desktop allows neither: each character is put on the clipboard
};

// Switches direct mode for the main window and says how typing will go; the window
// keeps its place. Switching off undoes all the platform changes (spare keycodes
// restored, focus and stacking as before).
DirectWay setDirectMode(bool on);
DirectWay directWay();

// What typeInto, eraseBefore and pasteInto did: sent as keys, put on the clipboard in
// their place, nothing because the window itself has the keyboard focus (the keys would
// come back to it), or nothing at all (direct mode off, or the platform refused).
enum class DirectOutcome { typed, onClipboard, ownWindowFocused, failed };

// The text as key presses into the focused program, in order, whatever modifiers are
// held; under DirectWay::clipboard the text becomes the clipboard's content.
DirectOutcome typeInto(std::u16string_view text);
// One Backspace for each count; on the clipboard way nothing can be erased: failed.
DirectOutcome eraseBefore(int count);
// The paste shortcut (Ctrl+V) into the focused program, for what is on the clipboard
// now; on the clipboard way the user pastes: onClipboard.
DirectOutcome pasteInto();

} // namespace gui
