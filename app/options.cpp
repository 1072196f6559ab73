#include "app/options.h"

#include "app/app.h"
#include "app/direct.h"
#include "app/ids.h"
#include "app/keymode.h"
#include "app/keyplaces.h"
#include "app/language.h"
#include "app/settings.h"
#include "app/spoken.h"
#include "app/status.h"
#include "app/typing.h"
#include "gui/gui.h"

#include <cstdlib>
#include <iterator>

namespace app {

namespace {

constexpr int languageCount = static_cast<int>(std::size(languages));
static_assert(firstLanguageItem + languageCount - 1 <= lastMenuItemId);

constexpr int sizeCount = static_cast<int>(std::size(pictureSizes));
constexpr int lookCount = static_cast<int>(std::size(pictureLooks));
static_assert(firstPictureSizeItem + sizeCount <= firstPictureLookItem);
static_assert(firstPictureLookItem + lookCount <= helpItem);

// Light on dark as chats in dark mode show their text; the blue of the README's example.
constexpr std::uint32_t lightInk = 0xE6E6E6, darkPaper = 0x221F1E, blueInk = 0xC06020; // packed red lowest

} // namespace

const PictureLook pictureLooks[5] = {
    {"black-on-white", german("schwarz auf weiß"), {}},
    {"light-on-dark", german("hell auf dunkel"), {lightInk, darkPaper, false}},
    {"transparent-black", german("durchsichtig, Schrift schwarz"), {0x000000, 0xFFFFFF, true}},
    {"transparent-white", german("durchsichtig, Schrift weiß"), {0xFFFFFF, 0xFFFFFF, true}},
    {"transparent-blue", german("durchsichtig, Schrift blau"), {blueInk, 0xFFFFFF, true}},
};

typeset::Setting pictureSetting(const Settings& settings)
{
    typeset::Setting setting;
    const std::optional<int> size = settings.number(pictureSizeSetting, 1, 1000);
    for (const int step : pictureSizes)
        if (size == step)
            setting.em = step;
    return setting;
}

const PictureLook& pictureLook(const Settings& settings)
{
    const std::optional<std::string> name = settings.text(pictureLookSetting);
    for (const PictureLook& look : pictureLooks)
        if (name && look.name == *name)
            return look;
    return pictureLooks[0];
}

namespace {

constexpr std::string_view placeKeys[] = {"window.x", "window.y", "window.width", "window.height"};

} // namespace

std::optional<gui::WindowPlace> restoreWindowPlace(const Settings& settings)
{
    int values[4];
    bool all = true;
    for (int i = 0; i < 4; ++i) {
        const std::optional<int> value = settings.number(placeKeys[i], i < 2 ? -100000 : 1, 100000);
        all = all && value;
        values[i] = value.value_or(0);
    }
    if (all)
        gui::placeWindow({values[0], values[1], values[2], values[3]});
    return gui::windowPlace();
}

void rememberWindowPlace(const std::optional<gui::WindowPlace>& opened, SettingsSession& settings)
{
    // Moved by less than a frame is where the window manager put it, not the writer.
    constexpr int unmoved = 40;
    const std::optional<gui::WindowPlace> now = gui::windowPlace();
    if (!now || !opened || !settings.savable())
        return;
    if (now->width == opened->width && now->height == opened->height && std::abs(now->x - opened->x) < unmoved &&
        std::abs(now->y - opened->y) < unmoved)
        return;
    const int values[] = {now->x, now->y, now->width, now->height};
    Settings place;
    for (int i = 0; i < 4; ++i)
        place.set(placeKeys[i], values[i]);
    settings.change(place);
}

std::optional<Intent> intentOfMenuItem(int id)
{
    if (id >= firstPictureSizeItem && id < firstPictureSizeItem + sizeCount)
        return intents::ChoosePictureSize{pictureSizes[id - firstPictureSizeItem]};
    if (id >= firstPictureLookItem && id < firstPictureLookItem + lookCount)
        return intents::ChoosePictureLook{pictureLooks[id - firstPictureLookItem].name};
    if (id >= firstLanguageItem && id < firstLanguageItem + languageCount)
        return intents::ChooseLanguage{languages[id - firstLanguageItem].code};
    if (id == keyModeItem)
        return intents::FocusKeys{};
    if (id == helpItem)
        return intents::ShowHelp{};
    return std::nullopt;
}

void Shell::buildOptionsMenu()
{
    gui::addMenuButton(optionsMenuId, optionsX, optionsY, optionsWidth, optionsHeight, say("Optionen"));
    gui::setControlTooltip(optionsMenuId, say("Sprache des Fensters, Größe und Farben des Bildes"));
    const std::u16string languageHeading = say("Sprache");
    for (int i = 0; i < languageCount; ++i)
        gui::addMenuItem(optionsMenuId, firstLanguageItem + i, languageHeading, languages[i].name,
                         languages[i].code == language_.code());
    const Settings& settings = settings_.settings;
    const std::u16string sizeHeading = say("Bildgröße");
    const double em = pictureSetting(settings).em;
    for (int i = 0; i < sizeCount; ++i) {
        const std::string digits = std::to_string(pictureSizes[i]);
        gui::addMenuItem(optionsMenuId, firstPictureSizeItem + i, sizeHeading,
                         say("%1 Pixel", std::u16string(digits.begin(), digits.end())), em == pictureSizes[i]);
    }
    const std::u16string lookHeading = say("Bildfarben");
    const PictureLook& chosen = pictureLook(settings);
    for (int i = 0; i < lookCount; ++i)
        gui::addMenuItem(optionsMenuId, firstPictureLookItem + i, lookHeading, say(pictureLooks[i].caption),
                         &pictureLooks[i] == &chosen);
    gui::addMenuItem(optionsMenuId, keyModeItem, {}, say("Tasten mit der Tastatur wählen (F6)"), false);
    gui::addMenuItem(optionsMenuId, helpItem, {}, say("Hilfe: Tippen und Tastenkürzel (F1)"), false);
}

void Shell::labelKeys()
{
    for (const ActionKey& key : actionKeys)
        gui::setControlText(key.id, say(key.caption));
    labelDirectSwitch();
    describeKeys();
    nameKeys();
}

Shell::Refresh Shell::chooseLanguage(std::string_view code)
{
    if (!language_.set(code))
        return Refresh::none;
    labelKeys();
    sayStatusAgain(state_.status);
    if (previewName_)
        gui::setControlAccessibleName(previewId, previewName_());
    if (gui::controlExists(helpPanelId)) { // made anew in the new language
        toggleHelp();
        toggleHelp();
    }
    afterChoice(changeSetting(languageSetting, code));
    return Refresh::all; // the display's hint in the new language too
}

Shell::Refresh Shell::afterChoice(bool saved)
{
    // A picture option makes the next picture so; the one shown stays as it was made.
    if (!saved)
        showNotice(state_.status, say("Einstellungen nicht gespeichert: %1", gui::pathForDisplay(settingsPath())));
    buildOptionsMenu();
    // The menu's key is made anew: back in its place for screen readers, with the focus.
    orderControlsForReaders();
    gui::keepKeyGridFocus();
    return Refresh::none;
}

} // namespace app
