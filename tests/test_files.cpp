/*
 * Checks reading, writing and cache folders against real files, links, fifos and folders, each
 * test in a temporary directory of its own. Output goes through three steps tied together by an
 * id: createOutputFile opens it, writeBytes adds to it, and closeOutputFile puts the result at the
 * target path and reports any earlier failure. Until that close the old file stays readable, so
 * many tests compare the target and count the directory's entries before and after. The later
 * tests age files by setting their times, because a temporary left by a killed writer is told from
 * a live one by its age.
 */
#include "files/files.h"
#include "gui/gui.h"
#include "pngcheck.h"
#include "tempdir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <thread>
#include <sys/resource.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// The stream is a temporary, so the file is flushed and closed by the end of the statement and can
// be read or aged right after.
void writeText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string readText(const std::string& path)
{
    const auto bytes = pngcheck::readFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// Runs the whole sequence under the default path rule, which replaces a link instead of following
// it. False means either that the path was refused at the start or that a write or the close
// failed.
bool writeOutput(const std::string& path, const std::string& text)
{
    const auto file = files::createOutputFile(gui::freshId, path);
    if (!file)
        return false;
    // A failed write is kept by the file: closing it says so, and leaves the old one.
    static_cast<void>(files::writeBytes(*file, text.data(), static_cast<std::int64_t>(text.size())));
    return files::closeOutputFile(*file).ok();
}

// Counts every kind of entry, links, folders and dot names included, so a hidden temporary file
// would show up in the number.
std::size_t entriesIn(const std::string& dir)
{
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}));
}

// The fault a failed result has; nothing for a value.
template <class T> std::optional<base::Fault> faultOf(const base::Result<T>& result)
{
    // Because the result is optional, a success compares unequal to every fault. A check that
    // expects a fault thus fails, and does not crash, when the call succeeds.
    return result ? std::nullopt : std::optional(result.failure().fault);
}

TEST(FileLength, tellsFilesFromDirectoriesAndLinks)
{
    TempDir dir;
    writeText(dir / "five", "12345");
    fs::create_directory(dir / "folder");
    fs::create_symlink(dir / "five", dir / "link");
    EXPECT_EQ(files::fileLength(dir / "five").value(), 5);
    EXPECT_EQ(faultOf(files::fileLength(dir / "missing")), base::Fault::noFile);
    // A folder has a fault of its own, while a link is reported as if nothing stood at the path.
    EXPECT_EQ(faultOf(files::fileLength(dir / "folder")), base::Fault::notAFile);
    // a link is never taken for the file it names
    EXPECT_EQ(faultOf(files::fileLength(dir / "link")), base::Fault::noFile);
}

// Reading a file whole: its bytes, or the fault with the path, for each kind of thing
// that can stand at the path.
TEST(ReadWholeFile, givesTheBytesOrWhyNot)
{
    TempDir dir;
    writeText(dir / "five", "12345");
    writeText(dir / "empty", "");
    fs::create_directory(dir / "folder");
    fs::create_symlink(dir / "five", dir / "link");
    // Nothing ever writes to this fifo. An ordinary open for reading would wait for a writer
    // forever, so the noFile expected below also shows that the reader does not block on it.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    struct Case {
        const char* name;
        std::size_t maximum;
        std::optional<base::Fault> fault;
    };
    // The maximum is inclusive: five bytes pass with a limit of 5 and are tooLarge with 4. An
    // empty file is a value without bytes, not a fault.
    for (const Case c :
         {Case{"five", 5, std::nullopt}, Case{"empty", 5, std::nullopt}, Case{"five", 4, base::Fault::tooLarge},
          Case{"missing", 5, base::Fault::noFile}, Case{"folder", 5, base::Fault::notAFile},
          Case{"link", 5, base::Fault::noFile}, Case{"fifo", 5, base::Fault::noFile}}) {
        const std::string path = dir / c.name;
        const auto read = files::readWholeFile(path, c.maximum);
        EXPECT_EQ(faultOf(read), c.fault) << c.name;
        // On failure the detail has to be the full path that was asked for, so that a message can
        // name the file.
        if (read)
            EXPECT_EQ(std::string(read->begin(), read->end()), readText(path)) << c.name;
        else
            EXPECT_EQ(read.failure().detail, path) << c.name;
    }
    EXPECT_EQ(faultOf(files::readNamedFile(dir / "folder")), base::Fault::notAFile);
    EXPECT_EQ(faultOf(files::readNamedFile(dir / "missing")), base::Fault::noFile);
    const auto throughLink = files::readNamedFile(dir / "link"); // the user's own name is followed
    ASSERT_TRUE(throughLink);
    EXPECT_EQ(std::string(throughLink->begin(), throughLink->end()), "12345");
}

// The typesetter trusts kept inks while the rasterizer's library files are the ones
// they were drawn with: a file replaced (a package upgraded) or gone ends that.
TEST(FileStamps, holdOnlyWhileEveryFileNamedIsUnchanged)
{
    TempDir dir;
    std::ofstream(dir / "libone.so") << "one";
    // The space in this name matters, because the stamps are joined with spaces below and must
    // still be told apart.
    std::ofstream(dir / "lib two.so") << "two";
    // The text before the first stamp names no file and must not disturb the check. On its own, as
    // in "Qt 6", it does not count as holding.
    const std::string stamps =
        "Qt 6; " + files::fileStamp(dir / "libone.so") + " " + files::fileStamp(dir / "lib two.so");
    EXPECT_TRUE(files::fileStampsHold(stamps)) << stamps;
    EXPECT_FALSE(files::fileStampsHold("Qt 6")) << "no file named";
    EXPECT_FALSE(files::fileStampsHold(stamps.substr(0, stamps.size() - 1))) << "cut short";
    // A missing file yields an empty stamp instead of a fault.
    EXPECT_EQ(files::fileStamp(dir / "missing.so"), "");
    // Replaced by a file of the same length and time, as an upgrade's rename leaves it.
    const struct stat before = [&] {
        struct stat info { };
        ::stat((dir / "libone.so").c_str(), &info);
        return info;
    }();
    // "uno" is three bytes like "one", and the next lines copy the old times onto it. Length and
    // modification time are then equal, so a stamp made of those two alone would wrongly hold
    // after the rename.
    std::ofstream(dir / "new.so") << "uno";
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "new.so").c_str(), times, 0), 0);
    fs::rename(dir / "new.so", dir / "libone.so");
    EXPECT_FALSE(files::fileStampsHold(stamps));
    // The stamps still name this file, and a file that is gone must fail the check just as a
    // changed one does.
    fs::remove(dir / "libone.so");
    EXPECT_FALSE(files::fileStampsHold(stamps));
}

TEST(OutputFile, replacesTheFileWholeAndLeavesNothingBeside)
{
    TempDir dir;
    const std::string path = dir / "out.bin";
    ASSERT_TRUE(writeOutput(path, "first"));
    EXPECT_EQ(readText(path), "first");
    const auto opened = files::createOutputFile(gui::freshId, path);
    ASSERT_TRUE(opened);
    // The id stays usable across calls until the close; the writes and the close below refer to
    // the unfinished file by this number alone.
    const int file = *opened;
    ASSERT_TRUE(files::writeBytes(file, "second", 6));
    EXPECT_EQ(readText(path), "first") << "the old file stays until the new one is complete";
    // Written without a name: a process killed now leaves nothing, and no file of the
    // user's could ever be taken for its leftover.
    EXPECT_EQ(entriesIn(dir.path()), 1u) << "a named temporary while writing";
    // The close is the step that makes the new content visible: the same path read "first" just
    // before it and reads "second" after it, and the entry count stays at one throughout.
    ASSERT_TRUE(files::closeOutputFile(file));
    EXPECT_EQ(readText(path), "second");
    EXPECT_EQ(entriesIn(dir.path()), 1u);
}

TEST(OutputFile, aFailedWriteKeepsThePreviousFile)
{
    TempDir dir;
    const std::string path = dir / "out.bin";
    ASSERT_TRUE(writeOutput(path, "previous"));
    // Writes past the size limit fail as on a full disk.
    std::signal(SIGXFSZ, SIG_IGN);
    // Lowers just the soft limit, so the old value can be set again without special rights. The
    // signal is ignored above because its default action ends the process, whereas an ignored one
    // lets the write return an error.
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit tiny = old;
    tiny.rlim_cur = 4;
    ::setrlimit(RLIMIT_FSIZE, &tiny);
    // Of the 27 bytes at most 4 fit. The result is kept in a variable and the limit raised again
    // before anything is checked, because the limit holds for the whole process and would also hit
    // other files it writes.
    const bool written = writeOutput(path, "much longer than four bytes");
    ::setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_FALSE(written);
    EXPECT_EQ(readText(path), "previous");
    EXPECT_EQ(entriesIn(dir.path()), 1u) << "no temporary file is left behind";
}

TEST(OutputFile, replacesASymbolicLinkWithoutFollowingIt)
{
    TempDir dir;
    writeText(dir / "target", "untouched");
    fs::create_symlink(dir / "target", dir / "out.bin");
    // The link itself is replaced by a regular file. Writing through it would have changed the
    // target, which the next check rules out.
    ASSERT_TRUE(writeOutput(dir / "out.bin", "new"));
    EXPECT_EQ(readText(dir / "target"), "untouched");
    EXPECT_FALSE(fs::is_symlink(dir / "out.bin"));
    EXPECT_EQ(readText(dir / "out.bin"), "new");
}

TEST(OutputFile, refusesADirectoryOrAMissingFolder)
{
    TempDir dir;
    fs::create_directory(dir / "folder");
    // A folder standing at the path and a folder missing on the way to it are different faults,
    // and both are found when the file is created, before anything is written.
    EXPECT_EQ(faultOf(files::createOutputFile(gui::freshId, dir / "folder")), base::Fault::notAFile);
    EXPECT_EQ(faultOf(files::createOutputFile(gui::freshId, dir / "no/such/file")), base::Fault::noFolder);
    // The one entry is the folder made above, so the refused calls left nothing behind.
    EXPECT_EQ(entriesIn(dir.path()), 1u);
    // No file was opened under this id. Writing and closing must report a failure for such an id.
    EXPECT_FALSE(files::writeBytes(12345, "x", 1));
    EXPECT_FALSE(files::closeOutputFile(12345));
}

TEST(OutputFile, aReusedIdDiscardsTheUnfinishedFile)
{
    TempDir dir;
    // The caller may choose the id instead of passing freshId, and gets the same one back.
    ASSERT_EQ(files::createOutputFile(77, dir / "a").valueOr(0), 77);
    ASSERT_TRUE(files::writeBytes(77, "half", 4));
    // The id is still in use for "a" here. Creating "b" under it drops the four bytes written so
    // far, and they never appear under any name, while the later write and close apply to "b".
    ASSERT_EQ(files::createOutputFile(77, dir / "b").valueOr(0), 77);
    ASSERT_TRUE(files::writeBytes(77, "bee", 3));
    ASSERT_TRUE(files::closeOutputFile(77));
    EXPECT_FALSE(fs::exists(dir / "a"));
    EXPECT_EQ(readText(dir / "b"), "bee");
    EXPECT_EQ(entriesIn(dir.path()), 1u);
}

TEST(OutputFile, keepsTheModeOfTheFileItReplaces)
{
    TempDir dir;
    const std::string path = dir / "private.png";
    writeText(path, "old");
    ::chmod(path.c_str(), 0600);
    ASSERT_TRUE(writeOutput(path, "new"));
    struct stat info { };
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask leaves out the file type that st_mode also carries. A new file would usually get
    // wider rights from the umask, so 0600 shows that the mode was taken over from the old file.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(readText(path), "new");
}

TEST(OutputFile, takesANameOfTheLongestLengthAFolderAllows)
{
    TempDir dir;
    // 251 letters and ".png" make 255 bytes, the usual limit for one name on Linux. A temporary
    // name made by adding to the target's name would be too long here.
    const std::string path = dir / (std::string(251, 'n') + ".png");
    ASSERT_TRUE(writeOutput(path, "long name"));
    EXPECT_EQ(readText(path), "long name");
    EXPECT_EQ(entriesIn(dir.path()), 1u);
}

// The same sequence as writeOutput, but for a path the user named: links are followed to their
// target, and a fifo is written to directly.
bool writeUserOutput(const std::string& path, const std::string& text)
{
    const auto file = files::createOutputFile(gui::freshId, path, files::PathRule::userNamed);
    if (!file)
        return false;
    // A failed write is kept by the file: closing it says so, and leaves the old one.
    static_cast<void>(files::writeBytes(*file, text.data(), static_cast<std::int64_t>(text.size())));
    return files::closeOutputFile(*file).ok();
}

TEST(UserNamedOutput, followsALinkAndReplacesItsTargetInTheTargetsFolder)
{
    TempDir dir;
    fs::create_directory(dir / "there");
    writeText(dir / "there/picture.png", "old");
    // A relative target counts from the folder of the link, not from the working directory, so
    // resolving it wrongly would miss the picture.
    fs::create_symlink("there/picture.png", dir / "link.png"); // relative, as users make them
    ASSERT_TRUE(writeUserOutput(dir / "link.png", "new"));
    EXPECT_TRUE(fs::is_symlink(dir / "link.png"));
    EXPECT_EQ(readText(dir / "there/picture.png"), "new");
    // The two entries are the folder and the link. Together with the single entry in "there" this
    // shows that no temporary was left on either side.
    EXPECT_EQ(entriesIn(dir.path()), 2u);
    EXPECT_EQ(entriesIn(dir / "there"), 1u);
    // The folder reported is the target's, with a separator at its end, because the replacing
    // happens there and not beside the link.
    EXPECT_EQ(files::outputFolder(dir / "link.png", files::PathRule::userNamed), dir / "there/");
    // A link to no file yet makes its target.
    fs::create_symlink("there/new.png", dir / "dangling.png");
    ASSERT_TRUE(writeUserOutput(dir / "dangling.png", "made"));
    EXPECT_EQ(readText(dir / "there/new.png"), "made");
}

TEST(UserNamedOutput, writesIntoAFifoDirectly)
{
    TempDir dir;
    const std::string fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    // Opening a fifo for writing normally waits for a reader, and the reader gets its end of file
    // when the writer closes. Each side needs the other, so the reading has to run in a second
    // thread.
    std::thread reader([&] { received = readText(fifo); });
    const bool written = writeUserOutput(fifo, "through the pipe");
    // Joins before looking at the received text, because the other thread fills it and it is
    // complete only when that thread has ended.
    reader.join();
    EXPECT_TRUE(written);
    EXPECT_EQ(received, "through the pipe");
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(entriesIn(dir.path()), 1u);
    // A fifo is not replaced by a finished file, so there is no folder for the output and the
    // answer is empty.
    EXPECT_EQ(files::outputFolder(fifo, files::PathRule::userNamed), std::nullopt);
}

// Leftovers of a killed writer are under the temporary names the target's own name
// gives: only those are tried, the folder is never read. A user's ".velomarin-Ab12cZ"
// is the user's, and a temporary of another name is left to its own file's writer.
struct StaleCase {
    const char* label;
    int slot; // of the target's temporary names; -1: the name below
    const char* name;
    enum Kind { file, link, folder } kind;
    int ageMinutes;
    // What the test expects, not an input: true if the entry must be gone after the clean-up.
    bool removed;
};

// GoogleTest finds this function by the argument's type and prints the label in its messages
// instead of the raw bytes of the struct.
void PrintTo(const StaleCase& c, std::ostream* out) { *out << c.label; }

class StaleTemporaries : public testing::TestWithParam<StaleCase> { };

TEST_P(StaleTemporaries, onlyOldRegularFilesUnderTheTargetsNamesGo)
{
    const StaleCase c = GetParam();
    TempDir dir;
    const std::string target = dir / "picture.png";
    // A slot picks one of the names derived from the target, and at() throws if there is no such
    // slot. With -1 the case's own name is used, which is not one of those derived.
    const std::string path =
        c.slot >= 0 ? files::temporaryPaths(target).at(static_cast<std::size_t>(c.slot)) : dir / c.name;
    writeText(dir / "elsewhere", "kept");
    switch (c.kind) {
    case StaleCase::file: writeText(path, "left over"); break;
    // Points at a file whose text is checked at the end, so a clean-up that followed the link
    // would be noticed.
    case StaleCase::link: fs::create_symlink(dir / "elsewhere", path); break;
    case StaleCase::folder: fs::create_directory(path); break;
    }
    // The times are set after the entry is made, since making it would stamp it with the present.
    // Access and modification time get the same age.
    const timespec times[2] = {{std::time(nullptr) - c.ageMinutes * 60, 0},
                               {std::time(nullptr) - c.ageMinutes * 60, 0}};
    // Without the no-follow flag this would age the file behind the link and leave the link itself
    // fresh. The next line ages that file too, so the link is not spared merely because its target
    // looks young.
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "elsewhere").c_str(), times, 0), 0);
    files::removeStaleTemporaryFiles(target);
    // Uses symlink_status so that the entry at the path is looked at, and not what a link there
    // points to.
    EXPECT_EQ(fs::exists(fs::symlink_status(path)), !c.removed);
    EXPECT_EQ(readText(dir / "elsewhere"), "kept");
}

// Thirty minutes count as old and one minute as fresh, so the age limit lies between them. The
// labels become part of the test names and must therefore be unique and consist of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, StaleTemporaries,
    testing::Values(StaleCase{"oldOwnFile", 0, "", StaleCase::file, 30, true},
                    StaleCase{"oldInTheLastSlot", 3, "", StaleCase::file, 30, true},
                    StaleCase{"freshOwnFile", 0, "", StaleCase::file, 1, false},
                    StaleCase{"oldLink", 0, "", StaleCase::link, 30, false},
                    StaleCase{"oldFolder", 1, "", StaleCase::folder, 30, false},
                    StaleCase{"anotherFilesTemporary", -1, ".velomarin~Ab12cZ~partial", StaleCase::file, 30, false},
                    StaleCase{"usersOwnLookalike", -1, ".velomarin-ab12cd", StaleCase::file, 30, false}),
    [](const testing::TestParamInfo<StaleCase>& info) { return std::string(info.param.label); });

TEST(StaleTemporariesOfOthers, areLeftAlone)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "making a file of another user needs root";
    TempDir dir;
    const std::string path = files::temporaryPaths(dir / "picture.png").front();
    writeText(path, "someone else's");
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    // An hour is more than the thirty minutes at which the user's own leftovers are removed, so it
    // is the foreign owner and not the age that keeps this file.
    const timespec old[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), old, 0);
    files::removeStaleTemporaryFiles(dir / "picture.png");
    EXPECT_TRUE(fs::exists(path));
}

// A writer whose first names are taken passes a live writer's temporary by and takes
// over a killed one's: the file is written either way, the live one's left as it was.
TEST(TemporaryNames, aWriterPassesLiveOnesAndTakesOverStaleOnes)
{
    TempDir dir;
    const std::string target = dir / "picture.png";
    // The names come in the order a writer tries them, so the first two stand in the way of the
    // writer below.
    const std::vector<std::string> names = files::temporaryPaths(target);
    writeText(names[0], "live");
    writeText(names[1], "killed");
    // Only the second file is aged. The first keeps the time of its writing a moment ago, which
    // makes it look like the work of a writer still running.
    const timespec old[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, names[1].c_str(), old, 0), 0);
    const auto file = files::createOutputFile(gui::freshId, target);
    ASSERT_TRUE(file);
    ASSERT_TRUE(files::writeBytes(*file, "picture", 7));
    ASSERT_TRUE(files::closeOutputFile(*file));
    EXPECT_EQ(readText(target), "picture");
    EXPECT_EQ(readText(names[0]), "live");
    // The stale name is free again after the close: what stood there was taken over or removed,
    // and nothing was left in its place.
    EXPECT_FALSE(fs::exists(names[1]));
}

TEST(Paths, directoryOfCutsAfterTheLastSeparator)
{
    // The separator stays on the result, so a file name can be appended directly. Both slash and
    // backslash count, and a name without either gives an empty string, not ".".
    EXPECT_EQ(files::directoryOf("/usr/bin/velomarin"), "/usr/bin/");
    EXPECT_EQ(files::directoryOf("c:\\tools\\velomarin.exe"), "c:\\tools\\");
    EXPECT_EQ(files::directoryOf("/velomarin"), "/");
    EXPECT_EQ(files::directoryOf("velomarin"), "");
    EXPECT_EQ(files::directoryOf(""), "");
    // parent_path drops the separator that directoryOf keeps, hence the "/x" on the right and the
    // bare "x" on the left.
    EXPECT_EQ(files::directoryOf(files::programPath()) + "x",
              fs::path(files::programPath()).parent_path().string() + "/x");
}

class CacheDirectory : public testing::Test {
protected:
    // Points the cache lookup into the temporary directory, so the tests neither touch nor depend
    // on the real cache of whoever runs them. The directory is a member, so it exists before SetUp
    // and is removed after TearDown.
    void SetUp() override { ::setenv("XDG_CACHE_HOME", dir.path().c_str(), 1); }
    void TearDown() override { ::unsetenv("XDG_CACHE_HOME"); }
    TempDir dir;
};

TEST_F(CacheDirectory, isCreatedForTheOwnerOnly)
{
    EXPECT_EQ(files::privateCacheDirectory("velomarin").valueOr(""), dir / "velomarin/");
    struct stat info { };
    ASSERT_EQ(::stat((dir / "velomarin").c_str(), &info), 0);
    // Compares the exact mode: the owner has all rights, group and others none.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(CacheDirectory, tightensLooseRightsOnItsOwnFolder)
{
    // The rights are widened with chmod afterwards, because the umask would have narrowed a mode
    // given while creating the folder.
    fs::create_directory(dir / "velomarin");
    ::chmod((dir / "velomarin").c_str(), 0777);
    EXPECT_EQ(files::privateCacheDirectory("velomarin").valueOr(""), dir / "velomarin/");
    struct stat info { };
    ::stat((dir / "velomarin").c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(CacheDirectory, refusesALinkOrAFileInItsPlace)
{
    fs::create_directory(dir / "elsewhere");
    // The link leads to a real folder of the same user, which would do if it were followed. It has
    // to be refused for being a link.
    fs::create_directory_symlink(dir / "elsewhere", dir / "velomarin");
    EXPECT_EQ(files::privateCacheDirectory("velomarin").valueOr(""), "");
    EXPECT_EQ(faultOf(files::privateCacheDirectory("velomarin")), base::Fault::notOurs);
    // Removes the link and not the folder behind it, which frees the name for a plain file as the
    // second obstacle.
    fs::remove(dir / "velomarin");
    writeText(dir / "velomarin", "a file");
    EXPECT_EQ(files::privateCacheDirectory("velomarin").valueOr(""), "");
}

} // namespace
