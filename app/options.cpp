#include "app/options.h"

#include "app/app.h"
#include "app/direct.h"
#include "app/ids.h"
#include "app/keytable.h"
#include "app/language.h"
#include "app/settings.h"
#include "app/spoken.h"
#include "app/status.h"
#include "app/typing.h"
#include "gui/gui.h"

#include <iterator>

namespace app {

namespace {

constexpr int languageCount = static_cast<int>(std::size(languages));
static_assert(firstLanguageItem + languageCount - 1 <= lastMenuItemId);

std::u16string wide(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }
std::string narrow(std::u16string_view ascii) { return std::string(ascii.begin(), ascii.end()); }

} // namespace

std::optional<Intent> intentOfMenuItem(int id)
{
    if (id >= firstLanguageItem && id < firstLanguageItem + languageCount)
        return Intent{Act::chooseLanguage, wide(languages[id - firstLanguageItem].code)};
    if (id == keyModeItem)
        return Intent{Act::focusKeys};
    if (id == helpItem)
        return Intent{Act::showHelp};
    return std::nullopt;
}

void Shell::buildOptionsMenu()
{
    gui::addMenuButton(optionsMenuId, optionsX, optionsY, optionsWidth, optionsHeight, say(u"Optionen"));
    gui::setControlTooltip(optionsMenuId, say(u"Sprache des Fensters, Gr\u00F6\u00DFe und Farben des Bildes"));
    const std::u16string languageHeading = say(u"Sprache");
    for (int i = 0; i < languageCount; ++i)
        gui::addMenuItem(optionsMenuId, firstLanguageItem + i, languageHeading, languages[i].name,
                         languages[i].code == currentLanguage());
    gui::addMenuItem(optionsMenuId, keyModeItem, {}, say(u"Tasten mit der Tastatur w\u00E4hlen (F6)"), false);
    gui::addMenuItem(optionsMenuId, helpItem, {}, say(u"Hilfe: Tippen und Tastenk\u00FCrzel (F1)"), false);
}

void Shell::labelKeys()
{
    for (const ActionKey& key : actionKeys)
        gui::setControlText(key.id, say(key.caption));
    labelDirectSwitch();
    describeKeys();
    nameKeys();
}

Shell::Refresh Shell::chooseOption(const Intent& intent)
{
    if (intent.act == Act::chooseLanguage) {
        const std::string code = narrow(intent.text);
        if (!setLanguage(code))
            return Refresh::none;
        labelKeys();
        if (!changeSetting(languageSetting, code))
            showNotice(state_.status, say(u"Einstellungen nicht gespeichert: %1", gui::pathForDisplay(settingsPath())));
    }
    buildOptionsMenu();
    // The menu's key is made anew: back in its place for screen readers, with the focus.
    orderControlsForReaders();
    if (state_.keyFocus.on)
        gui::focusControl(state_.keyFocus.key);
    return Refresh::none;
}

} // namespace app
