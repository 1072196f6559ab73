#pragma once

#include <string_view>

// Direct mode: the keys type into the program being written in as well as into the line,
// and the picture key pastes the picture there. Off by default; the switch key stands
// right of the copy key, where no key of the keyboard is.
namespace app {

bool directModeOn();
// Switches it, marks the switch key and says on the status line how typing will go.
void setDirectMode(bool on);
void switchDirectMode();
// Asked for on the command line (--direct): direct mode from the start, whatever the
// settings say.
void askForDirectMode();
// At start-up, once the keyboard exists: on when asked for or remembered.
void startDirectMode();

// What the keys do in the focused program, nothing when direct mode is off: characters
// typed, one Backspace, the picture on the clipboard pasted.
void typeDirectly(std::u16string_view text);
void eraseDirectly();
void pasteDirectly();

} // namespace app
