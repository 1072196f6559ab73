#include "gui/settingsstore.h"

#include <QLockFile>
#include <QSettings>
#include <QStringList>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace gui {

namespace {

// Long enough for another window's write, a few milliseconds, on a busy machine; a lock
// its dead writer left is taken over at once.
constexpr int lockWaitMs = 5000;

QString qPath(const std::string& path) { return QString::fromStdString(path); }

std::string valueText(const QVariant& value)
{
    // An unquoted value with commas in it is a list to QSettings.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(u',').toStdString();
    return value.toString().toStdString();
}

bool removeIfThere(const std::string& path) { return ::unlink(path.c_str()) == 0 || errno == ENOENT; }

// The file as it was, at copyPath: a second name for it (it may be unreadable, or huge),
// else its bytes.
bool keepCopy(const std::string& path, const std::string& copyPath)
{
    if (!removeIfThere(copyPath))
        return false;
    if (::link(path.c_str(), copyPath.c_str()) == 0)
        return true;
    std::error_code failed;
    return std::filesystem::copy_file(path, copyPath, failed) && !failed;
}

} // namespace

IniFile readIniFile(const std::string& path, std::int64_t maximumBytes)
{
    struct stat info { };
    if (::lstat(path.c_str(), &info) != 0 || S_ISLNK(info.st_mode) || S_ISFIFO(info.st_mode))
        return {};
    if (!S_ISREG(info.st_mode) || info.st_size > maximumBytes)
        return {IniFile::State::notSettings, {}};
    const QSettings file(qPath(path), QSettings::IniFormat);
    IniFile read{IniFile::State::read, {}};
    for (const QString& key : file.allKeys())
        read.values.emplace(key.toStdString(), valueText(file.value(key)));
    if (file.status() == QSettings::AccessError)
        return {IniFile::State::unreadable, {}};
    if (file.status() == QSettings::FormatError)
        read.state = IniFile::State::damaged;
    return read;
}

IniWritten changeIniFile(const std::string& path, const std::string& copyPath, std::int64_t maximumBytes,
                         const std::function<std::optional<IniChange>(const IniFile&)>& decide,
                         const std::function<bool(const std::string& written, const SettingsValues&)>& readsBack)
{
    QLockFile lock(qPath(path + ".lock"));
    if (!lock.tryLock(lockWaitMs))
        return IniWritten::failed;
    const IniFile before = readIniFile(path, maximumBytes);
    const std::optional<IniChange> change = decide(before);
    if (!change)
        return IniWritten::declined;
    const std::string written = path + ".new";
    if (!removeIfThere(written))
        return IniWritten::failed;
    {
        QSettings file(qPath(written), QSettings::IniFormat);
        for (const auto& [key, value] : change->values)
            file.setValue(QString::fromStdString(key), QString::fromStdString(value));
        file.sync();
        if (file.status() != QSettings::NoError) {
            removeIfThere(written);
            return IniWritten::failed;
        }
    }
    const IniFile after = readIniFile(written, maximumBytes);
    const bool sound =
        after.state == IniFile::State::read && after.values == change->values && readsBack(written, change->values);
    struct stat info { };
    if (sound && ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        ::chmod(written.c_str(), info.st_mode & 07777); // the mode the user gave it stays
    else if (sound)
        ::chmod(written.c_str(), S_IRUSR | S_IWUSR);
    // rename() replaces a symbolic link in the file's place, never its target.
    if (!sound || (change->keepCopy && !keepCopy(path, copyPath)) || ::rename(written.c_str(), path.c_str()) != 0) {
        removeIfThere(written);
        return IniWritten::failed;
    }
    return IniWritten::written;
}

} // namespace gui
