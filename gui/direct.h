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
    engine, // a Velomarin input method engine serves the focused program: it commits them
};

// Switches direct mode for the main window and says how typing will go; the window
// keeps its place. Switching off undoes all the platform changes (spare keycodes
// restored, focus and stacking as before).
DirectWay setDirectMode(bool on);
// The way the last keys went: the engine while the focused program types through it, else
// the desktop's.
DirectWay directWay();
// Whether the widget being typed into says it is a password field (AT-SPI's password-text
// role, where the desktop has an accessibility bus); directTargetEvent says it changed.
bool targetIsPassword();
// Under DirectWay::clipboard: what the clipboard holds of what was typed.
std::u16string_view directlyCollected();
// True once after the keys began to go another way than before (the writer switched input
// methods, or moved to a program that uses another).
bool takeDirectWayChange();

// What typeInto, eraseBefore and pasteInto did: sent as keys, put on the clipboard in
// their place, nothing because the window itself has the keyboard focus (the keys would
// come back to it), nothing because the focused program is a terminal, which takes no
// picture and reads Ctrl+V as a key of its own (pasteInto), or nothing at all (direct
// mode off, or the platform refused).
enum class DirectOutcome { typed, onClipboard, ownWindowFocused, terminalFocused, failed };

// The text as key presses into the focused program, in order, whatever modifiers are
// held; under DirectWay::clipboard it is added to what was typed since that way began,
// which the clipboard then holds whole.
DirectOutcome typeInto(std::u16string_view text);
// One Backspace for each count; on the clipboard way the last characters come off the
// clipboard's text.
DirectOutcome eraseBefore(int count);
// The paste shortcut (Ctrl+V) into the focused program, for what is on the clipboard
// now, unless that program is a terminal; on the clipboard way the user pastes:
// onClipboard.
DirectOutcome pasteInto();

} // namespace gui
