// The shell's side of the key grid: the keyboard's panels, F6 and F7, scanning as the
// settings ask, and what screen readers hear of the keys and the line.
#include "app/keymode.h"

#include "app/app.h"
#include "app/direct.h"
#include "app/language.h"
#include "app/options.h"
#include "app/settings.h"
#include "app/spoken.h"
#include "app/status.h"
#include "words/textinput.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <vector>

namespace app {

namespace {

std::u16string latin(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

gui::Place placeOf(const KeyPlace& p) { return {p.x, p.y, p.width, p.height}; }

// A range of glyph keys' places, as glyph keys or as the word keys beside them.
void addKeys(gui::KeyPanel& panel, int offset, KeyPlace (*place)(int))
{
    int b = 0;
    for (const KeyBlock& block : keyBlocks) {
        for (int i = block.first; i < block.end; ++i)
            panel.keys.push_back({offset + i, placeOf(place(i)), latin(fullWord(i)), b});
        ++b;
    }
}

} // namespace

gui::KeyGridLayout keyboardGrid()
{
    gui::KeyGridLayout grid(3);
    grid[0].name = say("Glyphen");
    addKeys(grid[0], firstGlyphKeyId, &glyphKeyPlace);
    grid[1].name = say("Wörter");
    addKeys(grid[1], firstWordKeyId, &wordKeyPlace);
    grid[1].scanned = false; // the glyph keys' words again: scanning once is enough
    grid[2].name = say("Befehle");
    std::vector<gui::GridKey>& commands = grid[2].keys;
    for (const ActionKey& key : actionKeys)
        commands.push_back({key.id, placeOf(key.place), say(key.caption)});
    commands.push_back({gui::optionsButton, {optionsX, optionsY, optionsWidth, optionsHeight}, say("Optionen")});
    commands.push_back({gui::directSwitch, placeOf(directSwitchPlace), say("direkt tippen")});
    std::sort(commands.begin(), commands.end(), [](const gui::GridKey& a, const gui::GridKey& b) {
        return a.place.y != b.place.y ? a.place.y < b.place.y : a.place.x < b.place.x;
    });
    return grid;
}

namespace {

struct ScanChoice {
    std::string_view value;
    GermanText caption;
};
struct ScanSetting {
    std::string_view setting;
    GermanText heading;
    std::vector<ScanChoice> choices; // the first the default
};

// In the menu's order, after its other choices.
const ScanSetting scanSettings[] = {
    {scanModeSetting,
     german("Scannen (F7)"),
     {{"off", german("aus")},
      {"one", german("ein Schalter: er wählt, die Zeit geht weiter")},
      {"two", german("zwei Schalter: einer geht weiter, einer wählt")}}},
    {scanPaceSetting,
     german("Scan-Tempo"),
     {{"1000", german("1 Sekunde")},
      {"500", german("0,5 Sekunden")},
      {"1500", german("1,5 Sekunden")},
      {"2500", german("2,5 Sekunden")},
      {"4000", german("4 Sekunden")}}},
    {scanSwitchSetting,
     german("Scan-Schalter"),
     {{"keys", german("Leertaste oder Eingabe (zwei: Leertaste geht weiter)")},
      {"mouse", german("Maustaste (zwei: die rechte geht weiter)")},
      {"key", german("eine eigene Taste: die nächste gedrückte (zwei: Leertaste geht weiter)")}}},
};

const ScanSetting& scanSetting(std::string_view setting)
{
    for (const ScanSetting& s : scanSettings)
        if (s.setting == setting)
            return s;
    return scanSettings[0];
}

// A key of its own as the switch: "key:" and the platform's code of the key.
constexpr std::string_view ownKeyPrefix = "key:";

std::optional<int> ownSwitchKey(const Settings& settings)
{
    const std::optional<std::string> value = settings.text(scanSwitchSetting);
    int code = 0;
    if (!value || !value->starts_with(ownKeyPrefix))
        return std::nullopt;
    const char* digits = value->data() + ownKeyPrefix.size();
    const auto [end, error] = std::from_chars(digits, value->data() + value->size(), code);
    if (error != std::errc() || end != value->data() + value->size() || code <= 0)
        return std::nullopt;
    return code;
}

// The index of the choice the settings hold: the default where they hold none of its values.
std::size_t chosenIndex(const Settings& settings, const ScanSetting& s)
{
    const std::optional<std::string> value = settings.text(s.setting);
    for (std::size_t i = 0; value && i < s.choices.size(); ++i)
        if (*value == s.choices[i].value || (s.choices[i].value == "key" && ownSwitchKey(settings)))
            return i;
    return 0;
}

std::string_view chosen(const Settings& settings, std::string_view setting)
{
    const ScanSetting& s = scanSetting(setting);
    return s.choices[chosenIndex(settings, s)].value;
}

} // namespace

gui::Scanning scanningOf(const Settings& settings)
{
    gui::Scanning scanning;
    scanning.twoSwitches = chosen(settings, scanModeSetting) == "two";
    const std::string_view pace = chosen(settings, scanPaceSetting);
    std::from_chars(pace.data(), pace.data() + pace.size(), scanning.paceMilliseconds);
    if (chosen(settings, scanSwitchSetting) == "mouse")
        scanning.pick.kind = gui::ScanSwitch::mouse;
    if (const std::optional<int> key = ownSwitchKey(settings))
        scanning.pick = {gui::ScanSwitch::key, *key};
    scanning.rowSaid = say("Reihe %1: %2");
    return scanning;
}

bool scanningAsked(const Settings& settings) { return chosen(settings, scanModeSetting) != "off"; }

void addScanningChoices(gui::OptionsMenu& menu, const Settings& settings)
{
    static_assert(scanSwitchChoice == scanModeChoice + std::size(scanSettings) - 1);
    menu.choices.resize(std::max<std::size_t>(menu.choices.size(), scanSwitchChoice + 1));
    std::size_t at = scanModeChoice;
    for (const ScanSetting& s : scanSettings) {
        gui::OptionsMenu::Choice& choice = menu.choices[at++];
        choice.heading = say(s.heading);
        for (const ScanChoice& c : s.choices)
            choice.items.push_back(say(c.caption));
        choice.chosen = chosenIndex(settings, s);
    }
}

std::optional<Intent> intentOfScanningChoice(std::size_t scanChoice, std::size_t item)
{
    if (scanChoice >= std::size(scanSettings) || item >= scanSettings[scanChoice].choices.size())
        return std::nullopt;
    const ScanSetting& s = scanSettings[scanChoice];
    return intents::ChooseScanning{s.setting, s.choices[item].value};
}

bool Shell::steerFocus(const gui::KeyPress& key)
{
    // With Ctrl or Alt a key is a shortcut.
    if (key.modifiers & (gui::controlModifier | gui::altModifier))
        return false;
    // The grid moved the focus or switched scanning as the key came, in the order of the
    // keys around it; what is left is saying so.
    if (key.key == gui::Key::f6) {
        enterKeyMode(); // where the key came by another widget than the window, the grid did not see it
        return true;
    }
    if (key.key == gui::Key::f7) {
        if (gui::scanningOn())
            noteScanning();
        else
            showNotice(state_.status, say("Scannen beendet"));
        return true;
    }
    return false;
}

void Shell::scanAsSet()
{
    gui::prepareScanning(scanningOf(settings_.settings));
    if (!scanningAsked(settings_.settings)) {
        gui::stopScanning();
        return;
    }
    gui::startScanning(scanningOf(settings_.settings));
    noteScanning();
}

Shell::Refresh Shell::chooseScanning(const intents::ChooseScanning& choice)
{
    if (choice.setting == scanSwitchSetting && choice.value == "key") {
        // The setting waits for the key itself (scanSwitchEvent).
        gui::learnScanSwitch();
        showNotice(state_.status, say("Scan-Schalter: Drücke die Taste, die wählen soll (Escape: keine)"));
        return afterChoice(true);
    }
    const bool saved = changeSetting(choice.setting, choice.value);
    if (choice.setting == scanModeSetting) {
        scanAsSet();
    } else {
        // The pace or the switch: scanning goes on, so.
        gui::prepareScanning(scanningOf(settings_.settings));
        if (gui::scanningOn())
            gui::startScanning(scanningOf(settings_.settings));
    }
    return afterChoice(saved);
}

void Shell::learnedScanSwitch(int keyCode)
{
    const bool saved = changeSetting(scanSwitchSetting, std::string(ownKeyPrefix) + std::to_string(keyCode));
    gui::prepareScanning(scanningOf(settings_.settings));
    if (gui::scanningOn())
        gui::startScanning(scanningOf(settings_.settings));
    showNotice(state_.status, say("Scan-Schalter: diese Taste wählt"));
    afterChoice(saved);
}

void Shell::noteScanning()
{
    // What the switches do, by the switch (Space or Enter, a mouse button, a key of its
    // own) and by one switch or two.
    constexpr GermanText how[3][2] = {
        {german("Scannen: Leertaste oder Eingabe wählt die Reihe, dann die Taste; Escape oder F7 beendet"),
         german("Scannen: Leertaste geht weiter, Eingabe wählt; Escape oder F7 beendet")},
        {german("Scannen: eine Maustaste wählt die Reihe, dann die Taste; Escape oder F7 beendet"),
         german("Scannen: die rechte Maustaste geht weiter, die linke wählt; Escape oder F7 beendet")},
        {german("Scannen: die eigene Taste wählt die Reihe, dann die Taste; Escape oder F7 beendet"),
         german("Scannen: Leertaste geht weiter, die eigene Taste wählt; Escape oder F7 beendet")},
    };
    const gui::Scanning scanning = scanningOf(settings_.settings);
    const int kind = scanning.pick.kind == gui::ScanSwitch::mouse ? 1
                     : scanning.pick.kind == gui::ScanSwitch::key ? 2
                                                                  : 0;
    showNotice(state_.status, say(how[kind][scanning.twoSwitches ? 1 : 0]));
}

void Shell::enterKeyMode()
{
    gui::focusKeyGrid();
    showNotice(
        state_.status,
        say("Tasten wählen: Pfeiltasten, Pos1/Ende, Bild auf/ab; Eingabe oder Leertaste drückt, Escape beendet"));
}

void Shell::speakLine(bool pendingUnknown)
{
    // The words of a long line cost a pass over it for each key: only for a listener.
    if (!gui::accessibilityActive())
        return;
    gui::setControlSpokenView(textDisplayId,
                              spokenDisplay(state_.line, state_.selection.cursor, state_.selection.anchor,
                                            state_.pending.letters, pendingUnknown, state_.composing));
}

void orderControlsForReaders()
{
    gui::arrangeKeyGrid(keyboardGrid());
    // The code point where a reader asks for more, not with every step over the keys.
    for (int i = 0; i < glyphKeyCount; ++i) {
        const std::u16string point = codePointName(glyphKeys[i].codePoint);
        gui::describeKey(firstGlyphKeyId + i, point);
        gui::describeKey(firstWordKeyId + i, point);
    }
    // The status line, when there is one, gui/ keeps between the commands and the
    // display, and help, when it shows, over the keys.
    const int after[] = {textDisplayId, previewId};
    gui::orderControls(after);
}

} // namespace app
