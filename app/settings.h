#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// What the window remembers between runs: settings.ini under $XDG_CONFIG_HOME/velomarin/
// (~/.config/velomarin/ when unset), in Qt's INI format, its keys in [General] beside
// `version=N`. Each feature reads and writes its own keys through the typed accessors;
// keys this program does not know are kept as they were read, so that a file shared by
// two versions loses nothing. A change is merged into the file as it is on disk, so that
// two windows keep each other's choices. The file of earlier versions, settings.conf in
// lines `key=value` after a first line `version=N`, is read while there is no
// settings.ini, and its choices go into the first one written.
namespace app {

constexpr int settingsVersion = 1;
// A settings file is a few lines: anything larger is not one, and none is written.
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
    corrupt, // damaged: no version, a line that is no setting, too large to be one
    future, // written by a later version, whose meaning this one can't know
};

struct LoadedSettings {
    // What could be read: the defaults (empty) for a file that is missing, unreadable,
    // too large or from a later version, and every good setting of a damaged one.
    Settings settings;
    SettingsProblem problem = SettingsProblem::none;
};

// The settings a file's keys and values give (its version among them), whether every
// line of it could be read or not.
LoadedSettings settingsOf(const std::map<std::string, std::string, std::less<>>& values, bool wholeFileRead);
// The earlier versions' file: lines `key=value`, `version=N` first.
LoadedSettings parseSettings(std::string_view bytes);
// What Qt's INI format holds, read without Qt as far as this program writes it: keys of
// [General] by their names, those of another section as SECTION/KEY; values plain or in
// quotes with \" \\ \t \n \r and \xHHHH escapes. Whether each line could be read.
struct IniRead {
    std::map<std::string, std::string, std::less<>> values;
    bool wholeFileRead = true;
};
IniRead parseIni(std::string_view bytes);

// The files' paths; empty when neither XDG_CONFIG_HOME nor a home folder names one.
std::string settingsPath();
std::string earlierSettingsPath();
// Where a file that could not be read whole is kept before it is written over.
std::string settingsCopyPath();
// settings.ini, or while there is none the earlier versions' file, read without Qt (for
// the input method engines).
LoadedSettings loadSettings();
LoadedSettings loadEarlierSettings();
// The settings' folder, made private to the user when missing; empty when it can't be had.
std::string privateSettingsFolder();

// The settings of this run, which the window's shell owns: loaded at start-up, changed by
// the window's menus, each change merged into the file at once (app/settings.cpp).
class SettingsSession {
public:
    // Loads the file, through Qt's QSettings; the problem, if any.
    SettingsProblem start();
    // Sets the keys and merges them into the file when a value changed: the file as it is
    // on disk then, with these keys changed and nothing else. False when it could not be
    // saved (the run keeps the change all the same): a later version's file, a read-only
    // folder, a file that would be too large, one that could not be kept a copy of.
    bool change(std::string_view key, std::string_view value);
    bool change(std::string_view key, int value);
    bool change(const Settings& changes);
    // A file from a later version is left as it is: writing ours would lose its settings.
    bool savable() const { return loaded != SettingsProblem::future; }

    Settings settings;
    SettingsProblem loaded = SettingsProblem::missing;
};

// Writes the settings into the file as SettingsSession::change does: merged into what is
// there. False when it could not be written.
bool saveSettings(const Settings& settings);
// The same file through QSettings, as the window reads it at start-up.
LoadedSettings readSettings();

// The one line the status shows for a problem at start-up; empty for none and missing.
std::u16string settingsNote(SettingsProblem problem);

} // namespace app
