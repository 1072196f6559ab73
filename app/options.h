#pragma once

#include "app/intent.h"

#include <optional>

// The options menu: one button right of the render and copy keys, clear of every key,
// whose menu chooses the language. Room below it stays free for other switches.
namespace app {

constexpr int optionsX = 1190, optionsY = 510, optionsWidth = 140, optionsHeight = 30;

// The item ids: each kind of choice a block of its own.
constexpr int firstLanguageItem = 400;
constexpr int keyModeItem = 420; // the keyboard's focus to the keys
constexpr int helpItem = 460; // the typing rules and shortcuts, as F1 shows them

// What choosing the menu item asks for; nothing for any other id.
std::optional<Intent> intentOfMenuItem(int id);

} // namespace app
