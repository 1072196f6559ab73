#pragma once

#include "app/intent.h"
#include "app/state.h"
#include "gui/gui.h"

#include <optional>
#include <string_view>

// The compact keyboard: in direct mode, the glyph keys alone or the word keys alone in a
// strip along the screen's edge in the window's place, and one key there that brings the
// window back. Which keys and which edge are kept in the settings; the strip itself is a
// choice of the moment (`velomarin --compact` starts with it).
namespace app {

class Settings;
class SettingsSession;

// The choices, each carried by its intent and kept under its setting by name.
struct CompactChoice {
    std::string_view name; // in the settings
    std::string_view caption; // German, said in the language of the run
};
extern const CompactChoice compactKeyChoices[2]; // glyphs (the default), words
extern const CompactChoice compactEdgeChoices[2]; // bottom (the default), top
constexpr std::string_view compactKeysSetting = "compact.keys";
constexpr std::string_view compactEdgeSetting = "compact.edge";

bool compactOn();
// The strip in the window's place, direct mode switched on first when it is off; the
// status line says so where it can't be shown.
void showCompact(StatusLine& status, SettingsSession& settings);
// The window back in the strip's place, direct mode on as before.
void leaveCompact();
// The strip made anew after a choice changed, when it is shown.
void refreshCompact(const Settings& settings);

// The options menu's choices of the strip's keys and edge (its command is the menu's own).
void addCompactChoices(gui::OptionsMenu& menu, const Settings& settings);
std::optional<Intent> intentOfCompactChoice(const gui::OptionPick& pick);

} // namespace app
