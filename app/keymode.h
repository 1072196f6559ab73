#pragma once

#include "gui/keygrid.h"

// The keyboard as the key grid has it (gui/keygrid.h): its panels, the glyph keys, the
// word keys and the commands, each in reading order, from the one table of the keys'
// places; and the scanning the settings ask for.
namespace app {

gui::KeyGridLayout keyboardGrid();

} // namespace app
