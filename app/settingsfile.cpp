/*
 * Reads the program's settings from disk and checks each key and value before it is kept.
 * loadSettings takes the INI file through readFileSettings and parseIni, and turns to the earlier
 * file, read by parseSettings, only when the first is missing. Both parsers collect raw pairs and
 * note whether each line made sense; settingsOf then judges the version and fills a Settings
 * through Settings::set. A damaged file therefore still yields its valid settings, marked corrupt,
 * while one of a newer version yields none.
 */
#include "app/settings.h"

#include "files/files.h"

#include <cctype>
#include <charconv>
#include <string>
#include <vector>

// The file alone, without the window: the input method engines read it too.
namespace app {

namespace {

constexpr char programFolder[] = "velomarin";
constexpr char fileName[] = "settings.ini";
constexpr char earlierFileName[] = "settings.conf";
constexpr char copyFileName[] = "settings.bak";
constexpr std::string_view versionKey = "version";
constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

// Capitals, spaces and '/' are refused, so a key that carries an INI section in front can never
// become a setting.
bool validKey(std::string_view key)
{
    if (key.empty())
        return false;
    for (const char c : key)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'))
            return false;
    return true;
}

// Refuses control characters, line breaks among them, so a value always fits on one line. The cast
// matters where char is signed: bytes from 0x80 up, as in UTF-8 text, would be negative there and
// count as below 0x20.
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
    // The whole text must be the number: "12a" stops at the a and gives nothing, as do a leading
    // space or plus sign and a number too large for int. A minus sign is accepted, so callers
    // check the range.
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

// The lines of a text file, each without its line end (\n, or \r\n as Windows editors
// write it).
template <typename EachLine> void forEachLine(std::string_view bytes, EachLine&& eachLine)
{
    if (bytes.starts_with(byteOrderMark))
        bytes.remove_prefix(byteOrderMark.size());
    while (!bytes.empty()) {
        const std::size_t end = std::min(bytes.find('\n'), bytes.size());
        std::string_view line = bytes.substr(0, end);
        // The last line may lack its \n; the bound keeps remove_prefix within the view. Blank
        // lines are passed on too, and the parsers skip them.
        bytes.remove_prefix(std::min(end + 1, bytes.size()));
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        eachLine(line);
    }
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// iniValue reads at most four hex digits, so three bytes are enough. For example 0xE9 takes the
// second branch and becomes 0xC3 0xA9.
void appendUtf8(std::string& text, char32_t c)
{
    if (c < 0x80) {
        text += static_cast<char>(c);
    } else if (c < 0x800) {
        text += static_cast<char>(0xC0 | (c >> 6));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The character must already be a hex digit. Setting bit 0x20 makes a capital small, so 'B' and
// 'b' both give 11.
char32_t hexDigit(char c) { return static_cast<char32_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10); }

// A value as Qt's INI format writes one: plain, or in quotes; a ';' outside quotes
// begins a comment.
std::optional<std::string> iniValue(std::string_view value)
{
    std::string text;
    bool quoted = false;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        // Quotes are dropped and may open in the middle of a value: a"b;c"d gives ab;cd, its ';'
        // kept because it stands inside them.
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ';' && !quoted) {
            break;
        } else if (c != '\\') {
            text += c;
        } else if (++i == value.size()) {
            return std::nullopt;
        } else if (value[i] == 'x') {
            char32_t code = 0;
            std::size_t digits = 0;
            // Takes as many digits as follow, up to four: \xe9 before a space is 0xE9, but \xe9a
            // is the single code 0xE9A.
            for (; digits < 4 && i + 1 < value.size() && std::isxdigit(static_cast<unsigned char>(value[i + 1]));
                 ++digits)
                code = code * 16 + hexDigit(value[++i]);
            if (digits == 0)
                return std::nullopt;
            appendUtf8(text, code);
        } else {
            const std::string_view from = "tnr", to = "\t\n\r";
            const std::size_t escape = from.find(value[i]);
            text += escape == std::string_view::npos ? value[i] : to[escape];
        }
    }
    if (quoted)
        return std::nullopt;
    return text;
}

// A regular file's settings as the parser reads its bytes; none and a symbolic link are
// missing, a folder or a file too large to be one damaged.
template <typename Parse> LoadedSettings readFileSettings(const std::string& path, Parse&& parse)
{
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
    // The view is of bytes, which end with this call, so a parser has to copy what it keeps, as
    // both do by storing strings.
    return parse(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

// The name is appended as it is, so the folder must end in its separator. Without a folder the
// path stays empty, which readFileSettings reports as missing.
std::string inConfigFolder(const char* name)
{
    const std::string folder = files::configDirectoryName(programFolder);
    return folder.empty() ? std::string() : folder + name;
}

} // namespace

std::optional<std::string> Settings::text(std::string_view key) const
{
    const auto found = values_.find(key);
    if (found == values_.end())
        return std::nullopt;
    return found->second;
}

// Both bounds are allowed values. A value that is no number or lies outside them looks to the
// caller just like an absent one.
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

// The version belongs to the file's format and cannot be set as a setting. On false, a value
// already stored under the key stays.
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

LoadedSettings settingsOf(const std::map<std::string, std::string, std::less<>>& values, bool wholeFileRead)
{
    // A version that is absent, no number or below 1 does not stop the reading but marks the
    // result corrupt; an empty file ends up so. A newer one stops it at once, before a key is read
    // by the wrong rules.
    const auto version = values.find(versionKey);
    const std::optional<int> number = version == values.end() ? std::nullopt : wholeNumber(version->second);
    if (number && *number > settingsVersion)
        return {{}, SettingsProblem::future};
    // Damaged: what can be read of it is used all the same.
    bool whole = wholeFileRead && number && *number >= 1;
    Settings settings;
    for (const auto& [key, value] : values) {
        // Another section's keys are not this version's: kept in the file, not read.
        if (key == versionKey || key.find('/') != std::string::npos)
            continue;
        // set stands before whole so that it still runs after a bad pair; the other way round, the
        // first failure would keep out the good settings after it.
        whole = settings.set(key, value) && whole;
    }
    return {settings, whole ? SettingsProblem::none : SettingsProblem::corrupt};
}

LoadedSettings parseSettings(std::string_view bytes)
{
    if (static_cast<std::int64_t>(bytes.size()) > maximumSettingsBytes)
        return {{}, SettingsProblem::corrupt};
    std::map<std::string, std::string, std::less<>> values;
    bool whole = true, first = true;
    forEachLine(bytes, [&](std::string_view line) {
        if (line.empty() || line.front() == '#')
            return;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            whole = false;
            return;
        }
        // The split is at the first '=', so a=b=c gives the value b=c. Nothing is trimmed: a space
        // before the '=' stays in the key, and validKey later refuses it.
        const std::string_view key = line.substr(0, equals);
        // The version comes first: what follows it is read by its rules.
        whole = whole && (!first || key == versionKey);
        // Comments and blank lines return earlier, so they may stand above the version. When a key
        // comes twice, the later value wins without counting as damage.
        first = false;
        values.insert_or_assign(std::string(key), std::string(line.substr(equals + 1)));
    });
    return settingsOf(values, whole);
}

IniRead parseIni(std::string_view bytes)
{
    IniRead read;
    std::string section;
    forEachLine(bytes, [&](std::string_view line) {
        line = trimmed(line);
        if (line.empty() || line.front() == ';' || line.front() == '#')
            return;
        if (line.front() == '[') {
            // A header without its ']' marks the file damaged but still opens the section, so the
            // keys below it are not taken for the previous section's.
            read.wholeFileRead = read.wholeFileRead && line.back() == ']';
            section = line.substr(1, line.size() - (line.back() == ']' ? 2 : 1));
            // Keys under [General] are stored bare, like those before any header. Others get their
            // section in front, as in Window/x, and settingsOf passes over them by the '/'.
            if (section == "General")
                section.clear();
            return;
        }
        const std::size_t equals = line.find('=');
        const std::string_view key = trimmed(line.substr(0, std::min(equals, line.size())));
        const std::optional<std::string> value =
            equals == std::string_view::npos ? std::nullopt : iniValue(trimmed(line.substr(equals + 1)));
        // A line without '=' or a key, or with a broken escape or an open quote, is left out, and
        // reading goes on with the next.
        if (key.empty() || !value) {
            read.wholeFileRead = false;
            return;
        }
        read.values.insert_or_assign(section.empty() ? std::string(key) : section + "/" + std::string(key), *value);
    });
    return read;
}

std::string privateSettingsFolder()
{
    const auto folder = files::privateConfigDirectory(programFolder);
    return folder ? *folder : std::string();
}
std::string settingsPath() { return inConfigFolder(fileName); }
std::string earlierSettingsPath() { return inConfigFolder(earlierFileName); }
std::string settingsCopyPath() { return inConfigFolder(copyFileName); }

LoadedSettings loadEarlierSettings() { return readFileSettings(earlierSettingsPath(), parseSettings); }

LoadedSettings loadSettings()
{
    const LoadedSettings loaded = readFileSettings(settingsPath(), [](std::string_view bytes) {
        const IniRead read = parseIni(bytes);
        return settingsOf(read.values, read.wholeFileRead);
    });
    // Only a missing file leads to the earlier one. A corrupt, unreadable or newer one is reported
    // as it is, so old values do not silently take its place.
    return loaded.problem == SettingsProblem::missing ? loadEarlierSettings() : loaded;
}

} // namespace app
