// Files and paths, on POSIX calls alone.
#include "files/files.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <link.h>
#include <map>
#include <optional>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace files {

namespace {

struct OutputFile {
    int descriptor = -1;
    std::string temporaryPath; // empty when written into directly or while nameless
    std::string finalPath;
    bool failed = false;
    int error = 0; // errno of the first failure
    bool nameless = false; // an O_TMPFILE, given a name only to be renamed into place
    bool keepExisting = false; // PathRule::newFile: put in place only where nothing is
};

// Never destroyed: the exit-time cleanup reads it after static destructors have run.
std::map<int, OutputFile>& outputFiles()
{
    static auto* const files = new std::map<int, OutputFile>;
    return *files;
}

constexpr int firstFreshFileId = 10000;
// A file is written without a name where the file system allows (O_TMPFILE): a process
// killed on the way leaves nothing. It is named only to be renamed into place, and
// elsewhere it is written under a name. Either name is one of a few the target's own name
// gives: this prefix, five letters or digits of a hash of the target's name and a slot
// digit, and this suffix. A name of 255 bytes still has room for its temporary, and a run
// can clear what a killed writer of its own files left by trying those names alone,
// without reading the folder (which may hold thousands of files).
constexpr char temporaryPrefix[] = ".velomarin~";
constexpr char temporarySuffix[] = "~partial";
constexpr int temporarySlots = 4; // writers of one file at the same moment, before a random name
// A temporary untouched for this long belongs to no live writer: every write touches it,
// and it is renamed right after the last one.
constexpr time_t staleAfterSeconds = 5 * 60;
constexpr int maximumLinkHops = 40; // as the kernel's own limit on a path's links

void discard(OutputFile& file)
{
    if (file.descriptor >= 0)
        ::close(file.descriptor);
    if (!file.temporaryPath.empty())
        ::unlink(file.temporaryPath.c_str());
    file.descriptor = -1;
}

int freshFileId()
{
    int id = firstFreshFileId;
    while (outputFiles().count(id))
        ++id;
    return id;
}

mode_t creationMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// The temporary's name in the slot, for the file of this name: FNV-1a of the name, in
// five base-36 digits.
std::string temporaryName(std::string_view name, int slot)
{
    std::uint32_t hash = 2166136261u;
    for (const char c : name)
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    std::string code;
    for (int digit = 0; digit < 5; ++digit, hash /= 36)
        code += "0123456789abcdefghijklmnopqrstuvwxyz"[hash % 36];
    return temporaryPrefix + code + static_cast<char>('0' + slot) + temporarySuffix;
}

std::string baseName(const std::string& path) { return path.substr(directoryOf(path).size()); }

// What a killed writer left: a regular file of this user, untouched for some minutes.
bool stale(int folder, const char* name)
{
    struct stat info { };
    return ::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
           info.st_uid == ::geteuid() && ::time(nullptr) - info.st_mtime > staleAfterSeconds;
}

// Makes a name for the file to be written at finalPath: `make` tries one (true when it
// took it, else errno says why not). The slots' names first, a stale leftover in one of
// them taken over; when live writers hold them all, a random name.
int takeTemporaryName(const std::string& finalPath, const std::function<bool(const std::string&)>& make,
                      std::string& taken)
{
    const std::string folder = directoryOf(finalPath);
    const std::string name = baseName(finalPath);
    for (int slot = 0; slot < temporarySlots; ++slot) {
        const std::string candidate = folder + temporaryName(name, slot);
        if (make(candidate)) {
            taken = candidate;
            return 0;
        }
        if (errno != EEXIST)
            return errno;
        if (stale(AT_FDCWD, candidate.c_str()) && ::unlink(candidate.c_str()) == 0 && make(candidate)) {
            taken = candidate;
            return 0;
        }
    }
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string candidate = folder + temporaryPrefix + "XXXXXX" + temporarySuffix;
        // A fresh random name, as mkostemps makes one, without the file it would make.
        const int probe = ::mkostemps(candidate.data(), static_cast<int>(std::strlen(temporarySuffix)), O_CLOEXEC);
        if (probe < 0)
            return errno;
        ::close(probe);
        ::unlink(candidate.c_str());
        if (make(candidate)) {
            taken = std::move(candidate);
            return 0;
        }
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

// Gives the nameless file a temporary name in its folder, to be renamed over its place.
int nameTemporary(OutputFile& file)
{
    const std::string from = "/proc/self/fd/" + std::to_string(file.descriptor);
    return takeTemporaryName(
        file.finalPath,
        [&](const std::string& name) {
            return ::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
        },
        file.temporaryPath);
}

// /dev/stdout, /dev/stderr, /dev/fd/N and /proc/self/fd/N name a descriptor the process
// already has: N, else -1.
int namedDescriptor(const std::string& path)
{
    if (path == "/dev/stdin")
        return STDIN_FILENO;
    if (path == "/dev/stdout")
        return STDOUT_FILENO;
    if (path == "/dev/stderr")
        return STDERR_FILENO;
    for (const std::string_view prefix : {"/dev/fd/", "/proc/self/fd/"}) {
        if (path.compare(0, prefix.size(), prefix) != 0 || path.size() == prefix.size())
            continue;
        int number = 0;
        for (std::size_t i = prefix.size(); i < path.size(); ++i) {
            if (!std::isdigit(static_cast<unsigned char>(path[i])) || number > 100000)
                return -1;
            number = number * 10 + (path[i] - '0');
        }
        return number;
    }
    return -1;
}

// The path with every symbolic link at its end followed, as open() would; the path itself
// when it is not a link or a link can't be read.
std::string followLinks(std::string path)
{
    for (int hop = 0; hop < maximumLinkHops; ++hop) {
        struct stat info { };
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return path;
        char target[PATH_MAX];
        const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
        if (n <= 0)
            return path;
        const std::string link(target, static_cast<std::size_t>(n));
        path = link.front() == '/' ? link : directoryOf(path) + link;
    }
    return path;
}

// What a path the user named comes to: a descriptor the process has, a file to write
// into directly, or the regular file (or no file yet) to replace.
struct UserTarget {
    int descriptor = -1;
    std::string path;
    bool direct = false;
};

UserTarget userTarget(const std::string& path)
{
    if (const int named = namedDescriptor(path); named >= 0)
        return {named, {}, true};
    std::string target = followLinks(path);
    if (const int named = namedDescriptor(target); named >= 0)
        return {named, {}, true};
    struct stat info { };
    const bool direct = ::stat(target.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
    return {-1, std::move(target), direct};
}

int openDirectly(const UserTarget& target)
{
    if (target.descriptor >= 0)
        return ::fcntl(target.descriptor, F_DUPFD_CLOEXEC, 0);
    return ::open(target.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
}

int registerOutput(int id, OutputFile file)
{
    if (id == freshId || id == 0) // 0 means failure to callers, so it is never a file id
        id = freshFileId();
    if (auto old = outputFiles().find(id); old != outputFiles().end()) {
        discard(old->second);
        outputFiles().erase(old);
    }
    outputFiles()[id] = std::move(file);
    return id;
}

// The one write loop: a signal may cut a write short or interrupt it before any byte.
// Returns how many bytes went out; short of all, errno says why.
std::int64_t writeAll(int descriptor, const void* bytes, std::int64_t length)
{
    const auto* cursor = static_cast<const char*>(bytes);
    std::int64_t written = 0;
    while (written < length) {
        const ssize_t n = ::write(descriptor, cursor + written, static_cast<std::size_t>(length - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            errno = ENOSPC; // a regular file takes no bytes only when there is no room
        if (n <= 0)
            break;
        written += n;
    }
    return written;
}

// Why writing the file at the path failed with this errno; done for 0.
base::Result<void> writeResult(int error, const std::string& path)
{
    const auto failed = [&](base::Fault fault) { return base::Result<void>(base::Failure{fault, path}); };
    switch (error) {
    case 0: return {};
    case EACCES:
    case EPERM: return failed(base::Fault::noPermission);
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return failed(base::Fault::noSpace);
    case EROFS: return failed(base::Fault::readOnlyFileSystem);
    case ENOENT:
    case ENOTDIR:
    case ELOOP: return failed(base::Fault::noFolder);
    case EEXIST: return failed(base::Fault::alreadyThere);
    default: return failed(base::Fault::writeFailed);
    }
}

// The one read loop: up to `expected` bytes, fewer when the file ends first or a read
// fails.
std::vector<std::uint8_t> readAll(int descriptor, std::size_t expected)
{
    std::vector<std::uint8_t> bytes(expected);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(descriptor, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    return bytes;
}

} // namespace

base::Result<std::int64_t> fileLength(const std::string& path)
{
    struct stat info { };
    if (::lstat(path.c_str(), &info) != 0 || (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)))
        return base::Failure{base::Fault::noFile, path};
    if (S_ISDIR(info.st_mode))
        return base::Failure{base::Fault::notAFile, path};
    return static_cast<std::int64_t>(info.st_size);
}

base::Result<int> createOutputFile(int id, const std::string& path, PathRule rule)
{
    const auto failed = [&](int error) { return writeResult(error == 0 ? EIO : error, path).failure(); };
    std::string finalPath = path;
    if (rule == PathRule::userNamed) {
        UserTarget target = userTarget(path);
        if (target.direct) {
            const int descriptor = openDirectly(target);
            if (descriptor < 0)
                return failed(errno);
            return registerOutput(id, OutputFile{descriptor, {}, path, false});
        }
        finalPath = std::move(target.path);
    }
    if (finalPath.empty() || finalPath.back() == '/')
        return base::Failure{base::Fault::notAFile, path};
    if (const auto length = fileLength(finalPath); !length && length.failure().fault == base::Fault::notAFile)
        return length.failure();
    if (struct stat there{}; rule == PathRule::newFile && ::lstat(finalPath.c_str(), &there) == 0)
        return failed(EEXIST);
    // A temporary beside the target, so that rename() can replace it whole: nameless
    // where the file system allows, else hidden under our pattern. It takes the mode of
    // the file it replaces.
    const std::string folder = directoryOf(finalPath);
    std::string temporary;
    bool nameless = true;
    int descriptor = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (descriptor < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        nameless = false;
        const int error = takeTemporaryName(
            finalPath,
            [&](const std::string& name) {
                descriptor = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
                return descriptor >= 0;
            },
            temporary);
        if (error != 0)
            return failed(error);
    }
    if (descriptor < 0)
        return failed(errno);
    struct stat old { };
    const bool replacing = ::lstat(finalPath.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    ::fchmod(descriptor, replacing && rule != PathRule::newFile ? old.st_mode & 0777 : creationMode());
    return registerOutput(id, OutputFile{descriptor, std::move(temporary), std::move(finalPath), false, 0, nameless,
                                         rule == PathRule::newFile});
}

std::optional<std::string> outputTarget(const std::string& path, PathRule rule)
{
    if (rule != PathRule::userNamed)
        return path;
    UserTarget target = userTarget(path);
    if (target.direct)
        return std::nullopt;
    return std::move(target.path);
}

std::optional<std::string> outputFolder(const std::string& path, PathRule rule)
{
    const auto target = outputTarget(path, rule);
    if (!target)
        return std::nullopt;
    const std::string folder = directoryOf(*target);
    return folder.empty() ? std::string("./") : folder;
}

void removeStaleTemporaryFiles(const std::string& path)
{
    const std::string folder = directoryOf(path);
    const std::string name = baseName(path);
    for (int slot = 0; slot < temporarySlots; ++slot) {
        const std::string candidate = folder + temporaryName(name, slot);
        if (stale(AT_FDCWD, candidate.c_str()))
            ::unlink(candidate.c_str());
    }
}

std::vector<std::string> temporaryPaths(const std::string& path)
{
    std::vector<std::string> paths;
    for (int slot = 0; slot < temporarySlots; ++slot)
        paths.push_back(directoryOf(path) + temporaryName(baseName(path), slot));
    return paths;
}

base::Result<void> writeBytes(int file, const void* bytes, std::int64_t length)
{
    auto found = outputFiles().find(file);
    if (found == outputFiles().end() || length < 0)
        return writeResult(EBADF, {});
    OutputFile& out = found->second;
    if (!out.failed && writeAll(out.descriptor, bytes, length) != length) {
        out.failed = true;
        out.error = errno; // ENOSPC, or EFBIG past the file-size limit
    }
    return out.failed ? writeResult(out.error == 0 ? EIO : out.error, out.finalPath) : base::Result<void>();
}

base::Result<void> writeStandardOutput(const std::vector<std::uint8_t>& bytes)
{
    const auto length = static_cast<std::int64_t>(bytes.size());
    errno = 0;
    if (writeAll(STDOUT_FILENO, bytes.data(), length) == length)
        return {};
    return writeResult(errno == 0 ? EIO : errno, "standard output");
}

bool standardInputIsTerminal() { return ::isatty(STDIN_FILENO) == 1; }

namespace {

base::Result<std::vector<std::uint8_t>> readToEnd(int descriptor, const std::string& what)
{
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[1 << 16];
    for (;;) {
        const ssize_t n = ::read(descriptor, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return base::Failure{base::Fault::readFailed, what};
        if (n == 0)
            return bytes;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
}

} // namespace

base::Result<std::vector<std::uint8_t>> readStandardInput() { return readToEnd(STDIN_FILENO, "standard input"); }

base::Result<std::vector<std::uint8_t>> readNamedFile(const std::string& path)
{
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return base::Failure{errno == ENOENT || errno == ENOTDIR ? base::Fault::noFile : base::Fault::readFailed, path};
    struct stat info { };
    base::Result<std::vector<std::uint8_t>> bytes = base::Failure{base::Fault::readFailed, path};
    if (::fstat(descriptor, &info) == 0)
        bytes = S_ISDIR(info.st_mode) ? base::Failure{base::Fault::notAFile, path} : readToEnd(descriptor, path);
    ::close(descriptor);
    return bytes;
}

base::Result<std::vector<std::uint8_t>> readWholeFile(const std::string& path, std::size_t maximum)
{
    // Non-blocking, so that opening a FIFO does not wait for a writer that never comes;
    // anything but a regular file or a folder is then taken for no file. A link is none.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        const bool none = errno == ENOENT || errno == ENOTDIR || errno == ELOOP || errno == ENXIO;
        return base::Failure{none ? base::Fault::noFile : base::Fault::readFailed, path};
    }
    struct stat info { };
    base::Result<std::vector<std::uint8_t>> bytes = base::Failure{base::Fault::readFailed, path};
    if (::fstat(descriptor, &info) != 0)
        bytes = base::Failure{base::Fault::readFailed, path};
    else if (S_ISDIR(info.st_mode))
        bytes = base::Failure{base::Fault::notAFile, path};
    else if (!S_ISREG(info.st_mode))
        bytes = base::Failure{base::Fault::noFile, path};
    else if (static_cast<std::uint64_t>(info.st_size) > maximum)
        bytes = base::Failure{base::Fault::tooLarge, path};
    else
        bytes = readAll(descriptor, static_cast<std::size_t>(info.st_size));
    ::close(descriptor);
    return bytes;
}

namespace {

// The temporary renamed to the path where nothing is there (EEXIST where something is),
// in one step, so that a file another writer put there meanwhile is never replaced; by a
// second link where the file system can't rename so.
int putInPlaceOfNothing(const std::string& temporary, const std::string& path)
{
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    if (::link(temporary.c_str(), path.c_str()) != 0)
        return errno;
    ::unlink(temporary.c_str());
    return 0;
}

// Closes the file and puts it in place; the errno of what failed, or 0.
int finishOutputFile(int file)
{
    auto found = outputFiles().find(file);
    if (found == outputFiles().end())
        return EBADF;
    OutputFile out = found->second;
    outputFiles().erase(found);
    int error = out.failed ? out.error : 0;
    if (error == 0 && out.nameless)
        error = nameTemporary(out);
    if (::close(out.descriptor) != 0 && error == 0)
        error = errno;
    out.descriptor = -1;
    if (error == 0 && !out.temporaryPath.empty() && out.keepExisting)
        error = putInPlaceOfNothing(out.temporaryPath, out.finalPath);
    else if (error == 0 && !out.temporaryPath.empty() &&
             ::rename(out.temporaryPath.c_str(), out.finalPath.c_str()) != 0)
        error = errno;
    if (error != 0)
        discard(out);
    return error;
}

} // namespace

base::Result<void> closeOutputFile(int file)
{
    const auto found = outputFiles().find(file);
    const std::string path = found == outputFiles().end() ? std::string() : found->second.finalPath;
    return writeResult(finishOutputFile(file), path);
}

void closeAllOutputFiles()
{
    for (auto& [id, file] : outputFiles())
        discard(file);
    outputFiles().clear();
}

void removeTemporaryFiles()
{
    for (const auto& [id, file] : outputFiles())
        if (!file.temporaryPath.empty())
            ::unlink(file.temporaryPath.c_str());
}

base::Result<void> writeWholeFile(const std::string& path, std::span<const std::uint8_t> bytes, PathRule rule)
{
    const auto file = createOutputFile(freshId, path, rule);
    if (!file)
        return file.failure();
    // A failed write is kept, and finishing the file says it.
    static_cast<void>(writeBytes(*file, bytes.data(), static_cast<std::int64_t>(bytes.size())));
    return writeResult(finishOutputFile(*file), path);
}

std::string programPath()
{
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

std::string directoryOf(std::string_view path)
{
    const auto separator = path.find_last_of("\\/");
    return separator == std::string_view::npos ? std::string() : std::string(path.substr(0, separator + 1));
}

namespace {

// A directory of our own: created 0700 when missing; refused when it is a link, not a
// directory, or someone else's. Loosened rights on our own folder are tightened.
base::Result<void> ensurePrivateDirectory(const std::string& path)
{
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return writeResult(errno, path);
    struct stat info { };
    if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return base::Failure{base::Fault::notOurs, path};
    if ((info.st_mode & 0077) != 0 && ::chmod(path.c_str(), 0700) != 0)
        return base::Failure{base::Fault::noPermission, path};
    return {};
}

std::string homeDirectory()
{
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir && entry->pw_dir[0] == '/')
        return entry->pw_dir;
    return {};
}

} // namespace

namespace {

// $VARIABLE/program/ when the variable names an absolute folder, else ~/fallback/program/.
std::string userDirectoryName(const char* variable, std::string_view fallback, std::string_view program)
{
    std::string base;
    if (const char* xdg = std::getenv(variable); xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const std::string home = homeDirectory();
        if (home.empty())
            return {};
        base = home + "/" + std::string(fallback);
    }
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    return base + "/" + std::string(program) + "/";
}

// The folder of userDirectoryName made when missing, private to the user.
base::Result<std::string> privateUserDirectory(std::string folder)
{
    if (folder.empty())
        return base::Failure{base::Fault::noFolder, {}};
    folder.pop_back();
    // The root may be shared with other programs: it only has to exist.
    const std::string base = directoryOf(folder);
    if (::mkdir(base.c_str(), 0700) != 0 && errno != EEXIST)
        return writeResult(errno, base).failure();
    if (auto made = ensurePrivateDirectory(folder); !made)
        return made.failure();
    return folder + "/";
}

} // namespace

std::string cacheDirectoryName(std::string_view program)
{
    return userDirectoryName("XDG_CACHE_HOME", ".cache", program);
}

base::Result<std::string> privateCacheDirectory(std::string_view program)
{
    return privateUserDirectory(cacheDirectoryName(program));
}

std::string configDirectoryName(std::string_view program)
{
    return userDirectoryName("XDG_CONFIG_HOME", ".config", program);
}

base::Result<std::string> privateConfigDirectory(std::string_view program)
{
    return privateUserDirectory(configDirectoryName(program));
}

bool folderWritable(const std::string& folder)
{
    // The effective ids decide, and an immutable or read-only-mounted folder answers no
    // even to root.
    return !folder.empty() && ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

namespace {

// The desktop writes a few hundred bytes there: anything much larger is not its file.
constexpr std::size_t maximumUserDirsBytes = 16 * 1024;

// XDG_PICTURES_DIR as user-dirs.dirs writes it: "$HOME/Folder" or "/absolute/folder",
// in double quotes, with backslash escapes. Empty when the file does not set it.
std::string picturesFromUserDirs(const std::string& home)
{
    std::string config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
        config = xdg;
    else
        config = home + "/.config";
    const std::string file = config + "/user-dirs.dirs";
    const auto bytes = readWholeFile(file, maximumUserDirsBytes);
    if (!bytes && bytes.failure().fault == base::Fault::tooLarge)
        std::fprintf(stderr, "%s: %s is larger than %zu bytes and was ignored\n", program_invocation_short_name,
                     file.c_str(), maximumUserDirsBytes);
    const std::string text = bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    const std::string key = "XDG_PICTURES_DIR=\"";
    std::string found;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line(text.data() + start, end - start);
        start = end + 1;
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        if (line.substr(0, key.size()) != key)
            continue;
        line.remove_prefix(key.size());
        std::string value;
        bool closed = false;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '"') {
                closed = true;
                break;
            }
            if (line[i] == '\\' && i + 1 < line.size())
                ++i;
            value += line[i];
        }
        if (!closed)
            continue;
        if (value.rfind("$HOME", 0) == 0 && (value.size() == 5 || value[5] == '/'))
            found = home + value.substr(5);
        else if (!value.empty() && value[0] == '/')
            found = value;
    }
    return found; // the last setting counts, as for the shell that sources the file
}

} // namespace

namespace {

// The folder and those above it that are missing, made owner-only as the XDG rules ask
// of a user's folder named before it exists; those already there are left as they are.
base::Result<void> makeFolders(const std::string& folder)
{
    for (std::size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
        const std::string part = folder.substr(0, end);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return writeResult(errno, part);
        if (end == std::string::npos)
            return {};
    }
}

} // namespace

base::Result<std::string> picturesDirectory()
{
    const std::string home = homeDirectory();
    std::string folder;
    if (const char* xdg = std::getenv("XDG_PICTURES_DIR"); xdg && xdg[0] == '/')
        folder = xdg;
    else if (!home.empty())
        folder = picturesFromUserDirs(home);
    const std::string standard = home.empty() ? std::string() : home + "/Pictures";
    if (folder.empty())
        folder = standard;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (folder.empty())
        return base::Failure{base::Fault::noFolder, {}};
    // A folder the desktop names that can't be made: the standard one instead.
    if (auto made = makeFolders(folder); !made) {
        if (folder == standard || standard.empty())
            return made.failure();
        if (made = makeFolders(folder = standard); !made)
            return made.failure();
    }
    // The user's own folder, as it is: never a link to somewhere else, never another
    // user's. Its rights are the user's business; only a new one is made private.
    struct stat info { };
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return base::Failure{base::Fault::notOurs, folder};
    return folder + "/";
}

std::string loadedLibraryStamps(std::initializer_list<std::string_view> names)
{
    struct Search {
        std::initializer_list<std::string_view> names;
        std::vector<std::string> files;
    } search{names, {}};
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            auto* found = static_cast<Search*>(data);
            const std::string_view name = info->dlpi_name ? info->dlpi_name : "";
            const std::string_view base =
                name.substr(name.rfind('/') == std::string_view::npos ? 0 : name.rfind('/') + 1);
            for (const std::string_view library : found->names)
                if (base.substr(0, library.size()) == library)
                    found->files.push_back(std::string(name));
            return 0;
        },
        &search);
    std::sort(search.files.begin(), search.files.end());
    std::string stamps;
    for (const std::string& file : search.files) {
        char real[PATH_MAX];
        stamps += " " + fileStamp(::realpath(file.c_str(), real) ? real : file);
    }
    return stamps;
}

std::string fileStamp(const std::string& path)
{
    struct stat info { };
    if (::stat(path.c_str(), &info) != 0)
        return {};
    const long long modified = static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
    return "[file " + std::to_string(info.st_size) + " " + std::to_string(modified) + " " +
           std::to_string(info.st_ino) + " " + path + "]";
}

bool fileStampsHold(std::string_view text)
{
    constexpr std::string_view opening = "[file ";
    bool any = false;
    for (std::size_t at = text.find(opening); at != std::string_view::npos; at = text.find(opening, at)) {
        const std::size_t end = text.find(']', at);
        if (end == std::string_view::npos)
            return false;
        // The path follows the three numbers.
        const std::string_view inside = text.substr(at + opening.size(), end - at - opening.size());
        std::size_t path = 0;
        for (int number = 0; number < 3; ++number) {
            path = inside.find(' ', path);
            if (path == std::string_view::npos)
                return false;
            ++path;
        }
        if (fileStamp(std::string(inside.substr(path))) != text.substr(at, end + 1 - at))
            return false;
        any = true;
        at = end;
    }
    return any;
}

CopySlot::CopySlot(CopySlot&& other) noexcept
    : number_(std::exchange(other.number_, 0))
    , lock_(std::exchange(other.lock_, -1))
{
}

CopySlot& CopySlot::operator=(CopySlot&& other) noexcept
{
    if (this != &other) {
        if (lock_ >= 0)
            ::close(lock_);
        number_ = std::exchange(other.number_, 0);
        lock_ = std::exchange(other.lock_, -1);
    }
    return *this;
}

CopySlot::~CopySlot()
{
    if (lock_ >= 0)
        ::close(lock_);
}

CopySlot claimCopySlot(std::string_view program)
{
    // A lock per slot in the user's runtime folder: the kernel lets it go when its copy
    // ends, however it ends.
    constexpr int slots = 16;
    std::string folder;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/')
        folder = std::string(runtime) + "/";
    else
        folder = privateCacheDirectory(program).valueOr({});
    if (folder.empty())
        return {};
    for (int slot = 0; slot < slots; ++slot) {
        const std::string path = folder + std::string(program) + "-window-" + std::to_string(slot) + ".lock";
        const int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (descriptor < 0)
            return {};
        if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0)
            return {slot, descriptor};
        ::close(descriptor);
    }
    return {};
}

} // namespace files
