#pragma once

#include "app/intent.h"
#include "gui/gui.h"
#include "gui/keygrid.h"

#include <cstddef>

#include <optional>
#include <string_view>

// The keyboard as the key grid has it (gui/keygrid.h): its panels, the glyph keys, the
// word keys and the commands, each in reading order, from the one table of the keys'
// places; and the scanning the settings ask for.
namespace app {

gui::KeyGridLayout keyboardGrid();

class Settings;

// Scanning's settings: off, one switch or two; the pace of one switch's steps; the switch.
constexpr std::string_view scanModeSetting = "scan.mode";
constexpr std::string_view scanPaceSetting = "scan.pace";
constexpr std::string_view scanSwitchSetting = "scan.switch";
// Scanning as the settings ask for it; one switch where they ask for none.
gui::Scanning scanningOf(const Settings& settings);
// Whether the settings ask for scanning from the start.
bool scanningAsked(const Settings& settings);

// Scanning's choices in the options menu, the mode, the pace and the switch, after its
// other choices; what item `item` of the first, second or third of them sets.
void addScanningChoices(gui::OptionsMenu& menu, const Settings& settings);
std::optional<Intent> intentOfScanningChoice(std::size_t scanChoice, std::size_t item);

} // namespace app
