#include "app/settings.h"

#include "app/language.h"
#include "gui/gui.h"

namespace app {

std::u16string settingsNote(SettingsProblem problem)
{
    const std::u16string path = gui::pathForDisplay(settingsPath());
    switch (problem) {
    case SettingsProblem::unreadable: return say("Einstellungen nicht lesbar, es gilt die Voreinstellung: %1", path);
    case SettingsProblem::corrupt: return say("Einstellungen beschädigt, es gilt die Voreinstellung: %1", path);
    case SettingsProblem::future: return say("Einstellungen einer neueren Version, hier nicht gelesen: %1", path);
    case SettingsProblem::none:
    case SettingsProblem::missing: break;
    }
    return {};
}

SettingsSession& settingsSession()
{
    static SettingsSession session;
    return session;
}

SettingsProblem startSettings()
{
    LoadedSettings loaded = loadSettings();
    settingsSession() = {std::move(loaded.settings), loaded.problem};
    return loaded.problem;
}

namespace {

bool saveChange(std::string_view key, const std::optional<std::string>& before)
{
    SettingsSession& session = settingsSession();
    if (session.settings.text(key) == before)
        return true;
    return session.savable() && saveSettings(session.settings);
}

} // namespace

bool changeSetting(std::string_view key, std::string_view value)
{
    const std::optional<std::string> before = settingsSession().settings.text(key);
    if (!settingsSession().settings.set(key, value))
        return false;
    return saveChange(key, before);
}

bool changeSetting(std::string_view key, int value) { return changeSetting(key, std::to_string(value)); }

} // namespace app
