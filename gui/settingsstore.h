#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

// The settings file in Qt's INI format, read and replaced through QSettings, safely: a
// symbolic link in its place is never followed, a change is merged into what is on disk
// under a lock that every writer takes, and what is written is read back before it takes
// the file's place.
namespace gui {

using SettingsValues = std::map<std::string, std::string, std::less<>>;

struct IniFile {
    enum class State {
        missing, // no file, or a symbolic link or FIFO in its place
        read, // every line read
        damaged, // some lines not understood: the others read
        unreadable, // its bytes can't be read
        notSettings, // a folder, or larger than a settings file can be
    };
    State state = State::missing;
    SettingsValues values; // keys of [General] by name, others as SECTION/KEY; values as UTF-8
};

IniFile readIniFile(const std::string& path, std::int64_t maximumBytes);

// What a change writes: every value of the file (what is not named here is not in it), and
// whether the file as it was is to be kept as a copy before it is replaced.
struct IniChange {
    SettingsValues values;
    bool keepCopy = false;
};

enum class IniWritten { written, declined, failed };

// Under the lock (path.lock): reads the file, asks `decide` what to write instead (nothing
// declines), writes it beside the file and renames it over the file once it reads back as
// the values, through QSettings and through `readsBack`, and no larger than maximumBytes.
// With keepCopy the file as it was is first linked (or copied) to copyPath; when that
// fails, nothing is written. The folder must exist.
IniWritten changeIniFile(const std::string& path, const std::string& copyPath, std::int64_t maximumBytes,
                         const std::function<std::optional<IniChange>(const IniFile&)>& decide,
                         const std::function<bool(const std::string& written, const SettingsValues&)>& readsBack);

} // namespace gui
