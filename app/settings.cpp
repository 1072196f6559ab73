#include "app/settings.h"

#include "app/language.h"
#include "files/files.h"
#include "gui/gui.h"
#include "gui/settingsstore.h"

#include <vector>

namespace app {

namespace {

constexpr std::string_view versionKey = "version";

IniRead readWithoutQt(const std::string& path)
{
    const auto bytes = files::readWholeFile(path, static_cast<std::size_t>(maximumSettingsBytes));
    if (!bytes)
        return {{}, false};
    return parseIni(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

// Qt's reading says a file that starts with a byte-order mark is damaged, though it reads
// every line of it: such a file is whole when read so without Qt too.
bool wholeAfterAll(const std::string& path, const gui::IniFile& file)
{
    const IniRead read = readWithoutQt(path);
    return read.wholeFileRead && read.values == file.values;
}

LoadedSettings loadedOf(const gui::IniFile& file, const std::string& path)
{
    switch (file.state) {
    case gui::IniFile::State::missing: return {{}, SettingsProblem::missing};
    case gui::IniFile::State::unreadable: return {{}, SettingsProblem::unreadable};
    case gui::IniFile::State::notSettings: return {{}, SettingsProblem::corrupt};
    case gui::IniFile::State::read:
    case gui::IniFile::State::damaged: break;
    }
    return settingsOf(file.values, file.state == gui::IniFile::State::read || wholeAfterAll(path, file));
}

// What a change writes over the file as it is on disk: all of it, with the changes.
std::optional<gui::IniChange> merged(const gui::IniFile& disk, const Settings& changes)
{
    gui::IniChange change;
    if (disk.state == gui::IniFile::State::missing) {
        // The first settings.ini: the earlier versions' choices go into it.
        const LoadedSettings earlier = loadEarlierSettings();
        if (earlier.problem == SettingsProblem::future)
            return std::nullopt;
        change.values.insert(earlier.settings.values().begin(), earlier.settings.values().end());
    } else {
        const LoadedSettings read = loadedOf(disk, settingsPath());
        if (read.problem == SettingsProblem::future)
            return std::nullopt;
        // What could be read stays, even what this version does not know; the file as it
        // was is kept when it could not be read whole.
        change.values = disk.values;
        change.keepCopy = read.problem != SettingsProblem::none;
    }
    for (const auto& [key, value] : changes.values())
        change.values.insert_or_assign(key, value);
    change.values.insert_or_assign(std::string(versionKey), std::to_string(settingsVersion));
    return change;
}

// The input method engines read the file without Qt: it must read the same to them.
bool readsTheSameWithoutQt(const std::string& written, const gui::SettingsValues& values)
{
    const IniRead read = readWithoutQt(written);
    return read.wholeFileRead && read.values == values;
}

} // namespace

LoadedSettings readSettings()
{
    const std::string path = settingsPath();
    if (path.empty())
        return {{}, SettingsProblem::missing};
    const LoadedSettings loaded = loadedOf(gui::readIniFile(path, maximumSettingsBytes), path);
    return loaded.problem == SettingsProblem::missing ? loadEarlierSettings() : loaded;
}

bool saveSettings(const Settings& changes)
{
    if (privateSettingsFolder().empty())
        return false;
    return gui::changeIniFile(
               settingsPath(), settingsCopyPath(), maximumSettingsBytes,
               [&](const gui::IniFile& disk) { return merged(disk, changes); },
               readsTheSameWithoutQt) == gui::IniWritten::written;
}

SettingsProblem SettingsSession::start()
{
    LoadedSettings read = readSettings();
    settings = std::move(read.settings);
    loaded = read.problem;
    return loaded;
}

bool SettingsSession::change(const Settings& changes)
{
    bool changed = false;
    for (const auto& [key, value] : changes.values()) {
        changed = changed || settings.text(key) != value;
        settings.set(key, value);
    }
    if (!changed)
        return true;
    return savable() && saveSettings(changes);
}

bool SettingsSession::change(std::string_view key, std::string_view value)
{
    Settings one;
    return one.set(key, value) && change(one);
}

bool SettingsSession::change(std::string_view key, int value) { return change(key, std::to_string(value)); }

std::u16string settingsNote(SettingsProblem problem)
{
    const std::u16string path = gui::pathForDisplay(settingsPath());
    switch (problem) {
    case SettingsProblem::unreadable: return say("Einstellungen nicht lesbar, es gilt die Voreinstellung: %1", path);
    case SettingsProblem::corrupt:
        return say("Einstellungen beschädigt, es gilt, was davon lesbar ist, sonst die Voreinstellung: %1", path);
    case SettingsProblem::future: return say("Einstellungen einer neueren Version, hier nicht gelesen: %1", path);
    case SettingsProblem::none:
    case SettingsProblem::missing: break;
    }
    return {};
}

} // namespace app
