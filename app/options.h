#pragma once

#include "app/intent.h"
#include "gui/gui.h"
#include "typeset/colours.h"
#include "typeset/typeset.h"

#include <optional>
#include <string_view>

// The options menu: one button right of the render and copy keys, clear of every key,
// whose menu chooses the language and the picture's size and look. Room below it stays free for other switches.
namespace app {

constexpr int optionsX = 1190, optionsY = 510, optionsWidth = 140, optionsHeight = 30;

// The menu's choices (its submenus) and its own commands, in their order there.
enum MenuChoice : std::size_t {
    languageChoice,
    pictureSizeChoice,
    pictureLookChoice,
    compactKeysChoice, // the compact strip's glyph keys or word keys
    compactEdgeChoice, // the edge it stands at
    scanModeChoice, // scanning's three (app/keymode.h)
    scanPaceChoice,
    scanSwitchChoice,
    pictureWidthChoice,
    pictureAlignChoice,
    keepPicturesChoice, // its items: only the last, every one
};
enum MenuCommand : std::size_t {
    keyModeCommand, // the keyboard's focus to the keys
    helpCommand, // the typing rules and shortcuts, as F1 shows them
    compactCommand, // the compact strip in the window's place; the menu's last item
};

// The picture's em in pixels at the standard dpi, as velomarin-typeset --size takes it;
// the first is the window's own.
inline constexpr int pictureSizes[] = {25, 38, 50, 75};
constexpr std::string_view pictureSizeSetting = "picture.size";

// The picture's look, as velomarin-typeset's --fg, --bg and --transparent make it; the
// first is the window's own black on white.
struct PictureLook {
    std::string_view name; // in the settings
    std::string_view caption; // German, said in the language of the run
    typeset::Colours colours;
};
extern const PictureLook pictureLooks[5];
constexpr std::string_view pictureLookSetting = "picture.look";

// The picture's greatest width in pixels at the standard dpi, as velomarin-typeset
// --width takes it, its lines broken into rows to fit; the first, none, is the window's own.
inline constexpr int pictureWidths[] = {0, 400, 600, 800};
constexpr std::string_view pictureWidthSetting = "picture.width";

// How the lines of a picture of several stand, as velomarin-typeset --align sets them.
struct PictureAlign {
    std::string_view name; // in the settings, and --align's word
    std::string_view caption; // German
    typeset::Align align;
};
extern const PictureAlign pictureAligns[3];
constexpr std::string_view pictureAlignSetting = "picture.align";

// Whether each picture is kept as a copy named by its date and time as well, beside the
// picture file that every picture rewrites.
constexpr std::string_view keepPicturesSetting = "picture.keep-every";

class Settings;
class SettingsSession;
// The picture as the settings choose it; the window's own for anything else.
typeset::Setting pictureSetting(const Settings& settings);
const PictureLook& pictureLook(const Settings& settings);
bool keepsEveryPicture(const Settings& settings);

// The window's size and place: put where the settings remember it, at start-up, and
// remembered on the way out when the writer moved or resized it.
// The place it opened at is given back, for rememberWindowPlace to compare with.
std::optional<gui::WindowPlace> restoreWindowPlace(const Settings& settings);
void rememberWindowPlace(const std::optional<gui::WindowPlace>& opened, SettingsSession& settings);

// What choosing the menu's item asks for; nothing for an item it has not.
std::optional<Intent> intentOfOption(const gui::OptionPick& pick);

} // namespace app
