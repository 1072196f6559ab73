#include "app/options.h"

#include "app/app.h"
#include "app/compact.h"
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
constexpr int sizeCount = static_cast<int>(std::size(pictureSizes));
constexpr int lookCount = static_cast<int>(std::size(pictureLooks));
constexpr int widthCount = static_cast<int>(std::size(pictureWidths));
constexpr int alignCount = static_cast<int>(std::size(pictureAligns));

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

const PictureAlign pictureAligns[3] = {
    {"left", german("linksbündig"), typeset::Align::left},
    {"center", german("zentriert"), typeset::Align::center},
    {"right", german("rechtsbündig"), typeset::Align::right},
};

typeset::Setting pictureSetting(const Settings& settings)
{
    typeset::Setting setting;
    const std::optional<int> size = settings.number(pictureSizeSetting, 1, 1000);
    for (const int step : pictureSizes)
        if (size == step)
            setting.em = step;
    const std::optional<int> width = settings.number(pictureWidthSetting, 0, 100000);
    for (const int step : pictureWidths)
        if (width == step)
            setting.width = step;
    const std::optional<std::string> align = settings.text(pictureAlignSetting);
    for (const PictureAlign& choice : pictureAligns)
        if (align && choice.name == *align)
            setting.align = choice.align;
    return setting;
}

bool keepsEveryPicture(const Settings& settings) { return settings.number(keepPicturesSetting, 0, 1) == 1; }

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

std::optional<Intent> intentOfOption(const gui::OptionPick& pick)
{
    if (pick.command) {
        switch (pick.item) {
        case keyModeCommand: return intents::FocusKeys{};
        case helpCommand: return intents::ShowHelp{};
        case compactCommand: return intents::SwitchCompact{true};
        default: return std::nullopt;
        }
    }
    switch (pick.choice) {
    case languageChoice:
        if (pick.item < std::size(languages))
            return intents::ChooseLanguage{languages[pick.item].code};
        break;
    case pictureSizeChoice:
        if (pick.item < std::size(pictureSizes))
            return intents::ChoosePictureSize{pictureSizes[pick.item]};
        break;
    case pictureLookChoice:
        if (pick.item < std::size(pictureLooks))
            return intents::ChoosePictureLook{pictureLooks[pick.item].name};
        break;
    case scanModeChoice:
    case scanPaceChoice:
    case scanSwitchChoice: return intentOfScanningChoice(pick.choice - scanModeChoice, pick.item);
    case pictureWidthChoice:
        if (pick.item < std::size(pictureWidths))
            return intents::ChoosePictureWidth{pictureWidths[pick.item]};
        break;
    case pictureAlignChoice:
        if (pick.item < std::size(pictureAligns))
            return intents::ChoosePictureAlign{pictureAligns[pick.item].name};
        break;
    case keepPicturesChoice:
        if (pick.item < 2)
            return intents::ChooseKeepEveryPicture{pick.item == 1};
        break;
    default: return intentOfCompactChoice(pick);
    }
    return std::nullopt;
}

void Shell::buildOptionsMenu()
{
    gui::OptionsMenu menu;
    menu.caption = say("Optionen");
    menu.tooltip = say("Sprache des Fensters, Größe und Farben des Bildes");
    menu.choices.resize(keepPicturesChoice + 1);
    gui::OptionsMenu::Choice& language = menu.choices[languageChoice];
    language.heading = say("Sprache");
    for (int i = 0; i < languageCount; ++i) {
        language.items.push_back(std::u16string(languages[i].name));
        if (languages[i].code == language_.code())
            language.chosen = static_cast<std::size_t>(i);
    }
    const Settings& settings = settings_.settings;
    gui::OptionsMenu::Choice& size = menu.choices[pictureSizeChoice];
    size.heading = say("Bildgröße");
    const double em = pictureSetting(settings).em;
    for (int i = 0; i < sizeCount; ++i) {
        const std::string digits = std::to_string(pictureSizes[i]);
        size.items.push_back(say("%1 Pixel", std::u16string(digits.begin(), digits.end())));
        if (em == pictureSizes[i])
            size.chosen = static_cast<std::size_t>(i);
    }
    gui::OptionsMenu::Choice& look = menu.choices[pictureLookChoice];
    look.heading = say("Bildfarben");
    const PictureLook& chosen = pictureLook(settings);
    for (int i = 0; i < lookCount; ++i) {
        look.items.push_back(say(pictureLooks[i].caption));
        if (&pictureLooks[i] == &chosen)
            look.chosen = static_cast<std::size_t>(i);
    }
    gui::OptionsMenu::Choice& width = menu.choices[pictureWidthChoice];
    width.heading = say("Bildbreite höchstens");
    const std::int64_t greatest = pictureSetting(settings).width;
    for (int i = 0; i < widthCount; ++i) {
        const std::string digits = std::to_string(pictureWidths[i]);
        width.items.push_back(i == 0 ? say("unbegrenzt (eine Reihe je Zeile)")
                                     : say("%1 Pixel", std::u16string(digits.begin(), digits.end())));
        if (greatest == pictureWidths[i])
            width.chosen = static_cast<std::size_t>(i);
    }
    gui::OptionsMenu::Choice& align = menu.choices[pictureAlignChoice];
    align.heading = say("Zeilen im Bild");
    const typeset::Align aligned = pictureSetting(settings).align;
    for (int i = 0; i < alignCount; ++i) {
        align.items.push_back(say(pictureAligns[i].caption));
        if (aligned == pictureAligns[i].align)
            align.chosen = static_cast<std::size_t>(i);
    }
    gui::OptionsMenu::Choice& keep = menu.choices[keepPicturesChoice];
    keep.heading = say("Bilder behalten");
    keep.items = {say("nur das letzte (vavazoduv.png)"), say("jedes, dazu mit Datum und Uhrzeit im Namen")};
    keep.chosen = keepsEveryPicture(settings) ? 1 : 0;
    addCompactChoices(menu, settings);
    addScanningChoices(menu, settings);
    menu.commands.resize(compactCommand + 1);
    menu.commands[compactCommand] = say("Kompakte Leiste am Bildschirmrand (direkt tippen)");
    menu.commands[keyModeCommand] = say("Tasten mit der Tastatur wählen (F6)");
    menu.commands[helpCommand] = say("Hilfe: Tippen und Tastenkürzel (F1)");
    gui::showOptionsMenu(gui::optionsButton, optionsX, optionsY, optionsWidth, optionsHeight, menu);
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
    if (gui::helpShown()) { // made anew in the new language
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
