#pragma once

#include "app/intent.h"
#include "app/keyplaces.h"
#include "app/state.h"

// Direct mode: a click on a key types into the program being written in as well as into
// the line, and the picture key pastes the picture there. Off by default, remembered in
// the settings; the switch key stands right of the copy key, where no key of the
// keyboard is.
namespace app {

class Settings;
class SettingsSession;

// Right of the copy key (which ends at x 1180), below the options menu.
constexpr KeyPlace directSwitchPlace{1190, 560, 140, 30};

bool directModeOn();
// Direct mode on a desktop that lets no program type into another: the clipboard holds
// what was typed.
bool directModeOnClipboard();
// Switches it, marks the switch key and says on the status line how typing will go.
void setDirectMode(StatusLine& status, bool on);
// The switch key: direct mode the other way, remembered for the next start.
void switchDirectMode(StatusLine& status, SettingsSession& settings);
// The switch key's caption and tooltip anew, in the language of the run.
void labelDirectSwitch();
// At start-up, before the window is made: when direct mode will be on, the window is made
// for it. Asked for on the command line (--direct), it is on from the start whatever the
// settings say.
void prepareDirectMode(bool asked, const Settings& settings);
// At start-up, once the keyboard and the settings are there: on when asked for or
// remembered.
void startDirectMode(StatusLine& status, bool asked, const Settings& settings);

// What a clicked key does in the focused program once it has done its part in the line:
// characters typed, one Backspace; nothing for the keys that only touch the line.
void typeDirectly(StatusLine& status, const Intent& intent);
// Whether the intent's characters go only to the program being typed into: a password
// field has the focus there, and the window keeps no copy of what is typed into it.
bool typesOnlyElsewhere(const Intent& intent);
// The field being typed into became a password field or stopped being one: the status
// line says what the keys do now.
void noteDirectTarget(StatusLine& status);
// After the picture key has put the picture on the clipboard: the paste shortcut.
void pasteDirectly(StatusLine& status);

} // namespace app
