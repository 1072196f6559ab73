// velomarin-typeset from the outside: where -o puts the picture, and what start-up
// clears away.
#include "files/files.h"
#include "font/place.h"
#include "pngcheck.h"
#include "tempdir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>

namespace fs = std::filesystem;

namespace {

// The single quotes are part of the string: it is pasted into shell commands, where they keep the
// words together as one argument.
const std::string text = "'toki pona. mi moku'";

void writeFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// std::system returns a wait status, not an exit code. A death by signal is given as 128 plus its
// number, as shells do, so signal 9 gives 137 and can't pass for an ordinary 0 or 1.
int run(const std::string& shellCommand)
{
    const int status = std::system(shellCommand.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The font goes to a cache folder of the test's own, never the user's.
const TempDir& testCache()
{
    // Made at the first call and removed when the test program exits, so runs that don't name a
    // cache share one.
    static const TempDir cache;
    return cache;
}

// The variable is set for this one command only. Paths go in unquoted, so they must hold no spaces
// or other characters special to the shell.
std::string typesetter(const std::string& output, const std::string& cache = testCache().path())
{
    return "XDG_CACHE_HOME=" + cache + " " + TYPESETTER + " -o " + output + " " + text;
}

// Uses EXPECT because GoogleTest's ASSERT macros need a function returning void; the caller must
// check that the bytes aren't empty.
std::vector<std::uint8_t> normalPicture(const TempDir& dir)
{
    const std::string path = dir / "normal.png";
    EXPECT_EQ(run(typesetter(path)), 0);
    return pngcheck::readFile(path);
}

// Each target, made in the test's folder; the result checked against an ordinary run.
struct Target {
    const char* name;
    // Sets the target up and returns the command that writes there.
    std::string (*prepare)(const TempDir& dir);
    // The bytes that reached the target's reader or file.
    std::vector<std::uint8_t> (*result)(const TempDir& dir);
};

// GoogleTest would otherwise describe a parameter by the raw bytes of the struct.
void PrintTo(const Target& t, std::ostream* out) { *out << t.name; }

std::vector<std::uint8_t> captured(const TempDir& dir) { return pngcheck::readFile(dir / "captured.png"); }

// Opening a fifo to write blocks until someone reads, so that case starts cat in the background,
// with a timeout in case no writer comes. The typesetter's status is saved before `wait`, which
// lets cat finish captured.png. The final `-p` test fails the command if the fifo was replaced by
// a file.
const Target targets[] = {
    {"fifo",
     [](const TempDir& dir) {
         ::mkfifo((dir / "fifo").c_str(), 0600);
         // The reader is the shell's cat, started beside the writer.
         return "timeout 20 cat " + (dir / "fifo") + " > " + (dir / "captured.png") + " & " + typesetter(dir / "fifo") +
                "; status=$?; wait; [ -p " + (dir / "fifo") + " ] && exit $status";
     },
     captured},
    {"linkToAFileElsewhere",
     [](const TempDir& dir) {
         fs::create_directory(dir / "there");
         // A relative target is resolved from the link's own folder. The file doesn't exist yet,
         // so the typesetter has to create it through the link; the `-L` test then makes sure the
         // link is still one.
         fs::create_symlink("there/captured.png", dir / "link.png");
         return typesetter(dir / "link.png") + " && [ -L " + (dir / "link.png") + " ]";
     },
     [](const TempDir& dir) { return pngcheck::readFile(dir / "there/captured.png"); }},
    {"devStdout", [](const TempDir& dir) { return typesetter("/dev/stdout") + " > " + (dir / "captured.png"); },
     captured},
    {"devStdoutIntoAPipe",
     [](const TempDir& dir) { return typesetter("/dev/stdout") + " | cat > " + (dir / "captured.png"); }, captured},
    {"linkToProcSelfFd1",
     [](const TempDir& dir) {
         // /proc/self is resolved by the process that opens it, so this leads to the typesetter's
         // own standard output, which the shell has sent to captured.png.
         fs::create_symlink("/proc/self/fd/1", dir / "out");
         return typesetter(dir / "out") + " > " + (dir / "captured.png") + " && [ -L " + (dir / "out") + " ]";
     },
     captured},
};

class OutputTarget : public testing::TestWithParam<Target> { };

TEST_P(OutputTarget, getsTheSamePictureAsAFile)
{
    TempDir dir;
    const std::vector<std::uint8_t> expected = normalPicture(dir);
    // Two empty results would compare equal and prove nothing.
    ASSERT_FALSE(expected.empty());
    ASSERT_EQ(run(GetParam().prepare(dir)), 0);
    EXPECT_EQ(GetParam().result(dir), expected);
}

INSTANTIATE_TEST_SUITE_P(Targets, OutputTarget, testing::ValuesIn(targets),
                         [](const testing::TestParamInfo<Target>& info) { return std::string(info.param.name); });

TEST(OutputTarget, aCharacterDeviceIsWrittenIntoNotReplaced)
{
    TempDir dir;
    const std::string device = dir / "null";
    // The kernel's null device, made in the test's own folder.
    if (::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0)
        GTEST_SKIP() << "mknod of a character device failed here (" << std::strerror(errno)
                     << "): it needs root outside a restricted container";
    ASSERT_EQ(run(typesetter(device)), 0);
    struct stat info { };
    // lstat doesn't follow links, so a link put in the device's place would show too.
    ASSERT_EQ(::lstat(device.c_str(), &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
    EXPECT_EQ(fs::directory_iterator(dir.path())->path().filename(), "null");
}

void age(const std::string& path, int minutes)
{
    const std::time_t then = std::time(nullptr) - minutes * 60;
    const timespec times[2] = {{then, 0}, {then, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

// Each under the temporary names of the file the run writes there: the picture, the
// font and its ink file. Another file's temporary is its own writer's to clear.
TEST(StartUp, removesOldTemporariesFromTheOutputAndFontFolders)
{
    TempDir dir, cache;
    const std::string fontFolder = cache / "velomarin";
    fs::create_directory(fontFolder);
    ::chmod(fontFolder.c_str(), 0700);
    std::vector<std::string> old, kept;
    for (const std::string& file :
         {dir / "out.png", fontFolder + "/nasin-nanpa-ucsur.otf", fontFolder + "/nasin-nanpa-ucsur.inks"}) {
        const std::vector<std::string> names = files::temporaryPaths(file);
        writeFile(names[0], "old");
        age(names[0], 60);
        old.push_back(names[0]);
        writeFile(names[1], "fresh");
        kept.push_back(names[1]);
        const std::string folder = files::directoryOf(file);
        writeFile(folder + ".other-Old123", "other");
        age(folder + ".other-Old123", 60);
        writeFile(folder + ".velomarin~Old123~partial", "another file's");
        age(folder + ".velomarin~Old123~partial", 60);
        kept.insert(kept.end(), {folder + ".other-Old123", folder + ".velomarin~Old123~partial"});
    }
    ASSERT_EQ(run(typesetter(dir / "out.png", cache.path())), 0);
    for (const std::string& path : old)
        EXPECT_FALSE(fs::exists(path)) << path;
    for (const std::string& path : kept)
        EXPECT_TRUE(fs::exists(path)) << path;
}

// libpng refuses pictures wider than a million pixels unless told otherwise: this line's
// picture is 1.25 million.
TEST(LongLines, makeTheirPictureBeyondAMillionPixels)
{
    TempDir dir;
    std::string words;
    // At 25 pixels a word, 50000 words make the 1.25 million.
    for (int i = 0; i < 50000; ++i)
        words += "akesi ";
    // Through a file: a command line of one argument may not be this long.
    writeFile(dir / "words", words);
    const std::string path = dir / "long.png";
    // The unquoted $(cat ...) is split at the spaces, so the typesetter gets 50000 short arguments
    // instead of one of 300000 bytes.
    ASSERT_EQ(run("XDG_CACHE_HOME=" + testCache().path() + " " + TYPESETTER + " -o " + path + " $(cat " +
                  (dir / "words") + ")"),
              0);
    const std::vector<std::uint8_t> png = pngcheck::readFile(path);
    ASSERT_GT(png.size(), 24u);
    // The width is read straight from the PNG header, with no decoder's limit in the way: after 8
    // bytes of signature and 8 of chunk length and type come four bytes, highest first. 1250000 is
    // 00 13 12 D0.
    const std::uint32_t width =
        std::uint32_t{png[16]} << 24 | std::uint32_t{png[17]} << 16 | std::uint32_t{png[18]} << 8 | png[19];
    EXPECT_GT(width, 1000000u);
}

TEST(Failures, nameTheFontPathAndKeepTheOldFile)
{
    TempDir dir;
    writeFile(dir / "old.png", "old");
    // A file where the cache folder should be: the font can't be installed.
    writeFile(dir / "cache", "x");
    const std::string errors = dir / "errors";
    // Only the error output is redirected, so the path looked for below must have been reported
    // there.
    EXPECT_EQ(run(typesetter(dir / "old.png", dir / "cache") + " 2> " + errors), 1);
    const std::vector<std::uint8_t> said = pngcheck::readFile(errors);
    EXPECT_NE(std::string(said.begin(), said.end()).find(dir / "cache/velomarin/nasin-nanpa-ucsur.otf"),
              std::string::npos)
        << std::string(said.begin(), said.end());
    EXPECT_EQ(pngcheck::readFile(dir / "old.png"), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
}

} // namespace
