#pragma once

#include "base/result.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The program's files, folders and standard streams, on POSIX alone: every read and
// write of the program goes through files.cpp.
namespace files {

// Asks createOutputFile for a fresh id, which it returns.
constexpr int freshId = -1;

// Bytes of the regular file at the path; or noFile when there is none (a symbolic link,
// a FIFO or a device counts as none), notAFile for a folder (with the path).
base::Result<std::int64_t> fileLength(const std::string& path);
// Output files are written beside their path and replace it only when closed after
// every write succeeded: readers never see a half-written file, a failed write (a full
// disk, the file-size limit) leaves the previous file as it was, and the new file keeps
// the mode of the one it replaces.
enum class PathRule {
    // The program's own files: a symbolic link at the path is replaced, never followed.
    replaceLink,
    // A path the user named, taken as command-line tools take it: a link is followed and
    // its target replaced as above; an existing FIFO, device or other file that is
    // neither regular nor a directory, and /dev/stdout, /dev/fd/N and the like, are
    // written into directly, where a failed write can't be undone.
    userNamed,
    // A new file of the program's own: put in place only where no file or link is at the
    // path yet (alreadyThere otherwise), so that nothing is ever replaced.
    newFile,
};
// The file's id (the one asked for, or a fresh one for freshId), or why it can't be
// written (with the path): as writeWholeFile says, notAFile for a folder at the path.
base::Result<int> createOutputFile(int id, const std::string& path, PathRule rule = PathRule::replaceLink);
// The file that createOutputFile replaces for the path; nothing when it writes into a
// file directly.
std::optional<std::string> outputTarget(const std::string& path, PathRule rule);
// The folder that createOutputFile writes in for the path, ending in '/'; nothing when
// it writes into a file directly.
std::optional<std::string> outputFolder(const std::string& path, PathRule rule);
// Removes what writers of the file at the path left behind when killed before they
// could finish it: regular files of this user under the temporary names that path gives,
// untouched for some minutes. Links and anything else are left alone, and the folder is
// never read.
void removeStaleTemporaryFiles(const std::string& path);
// The temporary names a writer of the file at the path uses, as paths (for tests).
std::vector<std::string> temporaryPaths(const std::string& path);
// All the bytes written, or why not. A failed write is kept: the file's later writes do
// nothing, and closing it says the same and leaves the old file.
base::Result<void> writeBytes(int file, const void* bytes, std::int64_t length);
// The file in its place, or why not (the old file then stays).
base::Result<void> closeOutputFile(int file);
// The bytes of the regular file at the path, read through a descriptor opened without
// following links or waiting, so that they are those of the file at this very path. Or
// why not (with the path): noFile when there is none (a symbolic link, a FIFO or a device
// counts as none), notAFile for a folder, tooLarge beyond `maximum` bytes, readFailed.
base::Result<std::vector<std::uint8_t>> readWholeFile(const std::string& path, std::size_t maximum);
// All the bytes to standard output, through interruptions and short writes; or why not
// (a full disk, a closed pipe: with "standard output" as the detail).
base::Result<void> writeStandardOutput(const std::vector<std::uint8_t>& bytes);
bool standardInputIsTerminal();
// Everything until the end of standard input; or readFailed.
base::Result<std::vector<std::uint8_t>> readStandardInput();
// Everything in the file the user named, as command-line tools read it: through a
// symbolic link, from a FIFO or a device too; or why not (noFile, notAFile for a folder,
// readFailed; with the path).
base::Result<std::vector<std::uint8_t>> readNamedFile(const std::string& path);
std::string programPath();
// Up to and including the last '\' or '/'; empty when there is none.
std::string directoryOf(std::string_view path);
// The user's own cache folder for this program (created owner-only when missing), ending
// in '/'; or why it can't be had safely: none named (noFolder, no detail), it can't be
// made (as a write fails), or what is there is a link, no folder or someone else's
// (notOurs).
base::Result<std::string> privateCacheDirectory(std::string_view program);
// The folder privateCacheDirectory stands for, whether or not it can be had; empty when
// neither XDG_CACHE_HOME nor the home folder names one.
std::string cacheDirectoryName(std::string_view program);
// The same for the user's settings: XDG_CONFIG_HOME, else ~/.config.
base::Result<std::string> privateConfigDirectory(std::string_view program);
std::string configDirectoryName(std::string_view program);
// Whether this process may create and replace files in the folder.
bool folderWritable(const std::string& folder);
// The user's pictures folder, ending in '/': XDG_PICTURES_DIR from the environment, else
// as the desktop defines it in $XDG_CONFIG_HOME/user-dirs.dirs (~/.config), else
// ~/Pictures. Created owner-only when missing; or why it can't be had safely, as for
// privateCacheDirectory.
base::Result<std::string> picturesDirectory();

// The bytes as the file at the path, whole or not at all, as createOutputFile writes; or
// why not (with the path).
base::Result<void> writeWholeFile(const std::string& path, std::span<const std::uint8_t> bytes, PathRule rule);
// A file's identity as "[file SIZE MODIFIED INODE PATH]": another file put in its place
// (a library upgraded) has another. Empty when there is no such file.
std::string fileStamp(const std::string& path);
// The stamps of the libraries this process has loaded whose file names begin with one of
// these, in the order of their paths, each after a space: what a drawing was made with.
std::string loadedLibraryStamps(std::initializer_list<std::string_view> names);
// Whether the text names at least one file stamp and every file it names still has it.
bool fileStampsHold(std::string_view text);

// For the platform layer: the helpers behind writeImageFile and shutdown.
void closeAllOutputFiles();
// A copy's place among the copies of the program that run for the user: held while the
// object lives, and let go when it goes or the process ends, however it ends.
class CopySlot {
public:
    CopySlot() = default;
    CopySlot(int number, int lock)
        : number_(number)
        , lock_(lock)
    {
    }
    CopySlot(CopySlot&& other) noexcept;
    CopySlot& operator=(CopySlot&& other) noexcept;
    ~CopySlot();
    // How many copies run before this one; 0 for an empty slot.
    int number() const { return number_; }

private:
    int number_ = 0;
    int lock_ = -1;
};
// The lowest slot no live copy holds; an empty one when the slots can't be had.
CopySlot claimCopySlot(std::string_view program);
// Unlinks the temporary files of output files still open, and nothing else: safe at exit().
void removeTemporaryFiles();

} // namespace files
