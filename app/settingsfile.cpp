#include "app/settings.h"

#include "files/files.h"

#include <charconv>
#include <vector>

// The file alone, without the window: the input method engines read it too.
namespace app {

namespace {

constexpr char programFolder[] = "velomarin";
constexpr char fileName[] = "settings.conf";
constexpr std::string_view versionKey = "version";
constexpr char header[] = "# Velomarin's settings, rewritten by the program when they change.\n";

bool validKey(std::string_view key)
{
    if (key.empty())
        return false;
    for (const char c : key)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'))
            return false;
    return true;
}

bool validValue(std::string_view value)
{
    for (const char c : value)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
    return true;
}

std::optional<int> wholeNumber(std::string_view text)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

} // namespace

std::optional<std::string> Settings::text(std::string_view key) const
{
    const auto found = values_.find(key);
    if (found == values_.end())
        return std::nullopt;
    return found->second;
}

std::optional<int> Settings::number(std::string_view key, int lowest, int highest) const
{
    const auto found = values_.find(key);
    if (found == values_.end())
        return std::nullopt;
    const std::optional<int> value = wholeNumber(found->second);
    if (!value || *value < lowest || *value > highest)
        return std::nullopt;
    return value;
}

bool Settings::set(std::string_view key, std::string_view value)
{
    if (!validKey(key) || key == versionKey || !validValue(value))
        return false;
    values_.insert_or_assign(std::string(key), std::string(value));
    return true;
}

bool Settings::set(std::string_view key, int value) { return set(key, std::to_string(value)); }

void Settings::erase(std::string_view key)
{
    if (const auto found = values_.find(key); found != values_.end())
        values_.erase(found);
}

LoadedSettings parseSettings(std::string_view bytes)
{
    const LoadedSettings corrupt{{}, SettingsProblem::corrupt};
    if (static_cast<std::int64_t>(bytes.size()) > maximumSettingsBytes)
        return corrupt;
    Settings settings;
    std::optional<int> version;
    while (!bytes.empty()) {
        const std::size_t end = std::min(bytes.find('\n'), bytes.size());
        const std::string_view line = bytes.substr(0, end);
        bytes.remove_prefix(std::min(end + 1, bytes.size()));
        if (line.empty() || line.front() == '#')
            continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            return corrupt;
        const std::string_view key = line.substr(0, equals);
        const std::string_view value = line.substr(equals + 1);
        if (!version) {
            // The version comes first: what follows it is read by its rules.
            version = key == versionKey ? wholeNumber(value) : std::nullopt;
            if (!version || *version < 1)
                return corrupt;
            if (*version > settingsVersion)
                return {{}, SettingsProblem::future};
            continue;
        }
        if (!settings.set(key, value))
            return corrupt;
    }
    if (!version)
        return corrupt;
    return {settings, SettingsProblem::none};
}

std::string formatSettings(const Settings& settings)
{
    std::string text = header;
    text += std::string(versionKey) + "=" + std::to_string(settingsVersion) + "\n";
    for (const auto& [key, value] : settings.values())
        text += key + "=" + value + "\n";
    return text;
}

std::string settingsPath()
{
    const std::string folder = files::configDirectoryName(programFolder);
    return folder.empty() ? std::string() : folder + fileName;
}

LoadedSettings loadSettings()
{
    const std::string path = settingsPath();
    if (path.empty())
        return {{}, SettingsProblem::missing};
    const auto bytes = files::readWholeFile(path, static_cast<std::size_t>(maximumSettingsBytes));
    if (!bytes) {
        switch (bytes.failure().fault) {
        case base::Fault::noFile: return {{}, SettingsProblem::missing};
        case base::Fault::notAFile:
        case base::Fault::tooLarge: return {{}, SettingsProblem::corrupt};
        default: return {{}, SettingsProblem::unreadable};
        }
    }
    return parseSettings(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

bool saveSettings(const Settings& settings)
{
    const auto folder = files::privateConfigDirectory(programFolder);
    if (!folder)
        return false;
    const std::string text = formatSettings(settings);
    return files::writeWholeFile(*folder + fileName, std::vector<std::uint8_t>(text.begin(), text.end()),
                                 files::PathRule::replaceLink)
        .ok();
}

} // namespace app
