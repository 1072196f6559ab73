#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// What the window remembers between runs: one small text file, settings.conf under
// $XDG_CONFIG_HOME/velomarin/ (~/.config/velomarin/ when unset), of lines `key=value`
// after a first line `version=N`. Each feature reads and writes its own keys through the
// typed accessors; keys this program does not know are kept as they were read, so that
// a file shared by two versions loses nothing.
namespace app {

constexpr int settingsVersion = 1;
// A settings file is a few lines: anything larger is not one.
constexpr std::int64_t maximumSettingsBytes = 64 * 1024;

class Settings {
public:
    std::optional<std::string> text(std::string_view key) const;
    // The value when it is a whole number in [lowest, highest]; else nothing.
    std::optional<int> number(std::string_view key, int lowest, int highest) const;
    // False, with nothing changed, for a key that is not [a-z0-9.-]+ or a value with a
    // control character in it.
    bool set(std::string_view key, std::string_view value);
    bool set(std::string_view key, int value);
    void erase(std::string_view key);

    const std::map<std::string, std::string, std::less<>>& values() const { return values_; }
    bool operator==(const Settings&) const = default;

private:
    std::map<std::string, std::string, std::less<>> values_;
};

enum class SettingsProblem {
    none,
    missing, // no file (a symbolic link in its place counts as none: it is never followed)
    unreadable, // there, but its bytes can't be read
    corrupt, // not a settings file: no version, a line that is no setting, too large
    future, // written by a later version, whose meaning this one can't know
};

struct LoadedSettings {
    Settings settings; // the defaults (empty) unless the problem is none
    SettingsProblem problem = SettingsProblem::none;
};

LoadedSettings parseSettings(std::string_view bytes);
std::string formatSettings(const Settings& settings);

// The file's path; empty when neither XDG_CONFIG_HOME nor a home folder names one.
std::string settingsPath();
LoadedSettings loadSettings();
// Written atomically, the folder made private to the user when missing. False when it
// could not be written (a read-only folder, a full disk, no home).
bool saveSettings(const Settings& settings);

// The one line the status shows for a problem at start-up; empty for none and missing.
std::u16string settingsNote(SettingsProblem problem);

// The settings of this run: loaded at start-up (startSettings), changed by the window's
// menus, each change saved at once.
struct SettingsSession {
    Settings settings;
    SettingsProblem loaded = SettingsProblem::missing;
    // A file from a later version is left as it is: writing ours would lose its settings.
    bool savable() const { return loaded != SettingsProblem::future; }
};
SettingsSession& settingsSession();
// Loads the file into the session; the problem, if any.
SettingsProblem startSettings();
// Sets the key and saves the file when the value changed; false when it could not be
// saved.
bool changeSetting(std::string_view key, std::string_view value);
bool changeSetting(std::string_view key, int value);

} // namespace app
