#include "gui/gui.h"
#include "pngcheck.h"
#include "tempdir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

void writeText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string readText(const std::string& path)
{
    const auto bytes = pngcheck::readFile(path);
    return std::string(bytes.begin(), bytes.end());
}

bool writeOutput(const std::string& path, const std::string& text)
{
    const int file = gui::createOutputFile(gui::freshId, path);
    if (file == 0)
        return false;
    gui::writeBytes(file, text.data(), static_cast<std::int64_t>(text.size()));
    return gui::closeOutputFile(file);
}

std::size_t entriesIn(const std::string& dir)
{
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}));
}

TEST(FileLength, tellsFilesFromDirectoriesAndLinks)
{
    TempDir dir;
    writeText(dir / "five", "12345");
    fs::create_directory(dir / "folder");
    fs::create_symlink(dir / "five", dir / "link");
    EXPECT_EQ(gui::fileLength(dir / "five"), 5);
    EXPECT_EQ(gui::fileLength(dir / "missing"), -1);
    EXPECT_EQ(gui::fileLength(dir / "folder"), -2);
    EXPECT_EQ(gui::fileLength(dir / "link"), -1); // a link is never taken for the file it names
}

TEST(OutputFile, replacesTheFileWholeAndLeavesNothingBeside)
{
    TempDir dir;
    const std::string path = dir / "out.bin";
    ASSERT_TRUE(writeOutput(path, "first"));
    EXPECT_EQ(readText(path), "first");
    const int file = gui::createOutputFile(gui::freshId, path);
    ASSERT_NE(file, 0);
    gui::writeBytes(file, "second", 6);
    EXPECT_EQ(readText(path), "first") << "the old file stays until the new one is complete";
    ASSERT_TRUE(gui::closeOutputFile(file));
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
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit tiny = old;
    tiny.rlim_cur = 4;
    ::setrlimit(RLIMIT_FSIZE, &tiny);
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
    ASSERT_TRUE(writeOutput(dir / "out.bin", "new"));
    EXPECT_EQ(readText(dir / "target"), "untouched");
    EXPECT_FALSE(fs::is_symlink(dir / "out.bin"));
    EXPECT_EQ(readText(dir / "out.bin"), "new");
}

TEST(OutputFile, refusesADirectoryOrAMissingFolder)
{
    TempDir dir;
    fs::create_directory(dir / "folder");
    EXPECT_EQ(gui::createOutputFile(gui::freshId, dir / "folder"), 0);
    EXPECT_EQ(gui::createOutputFile(gui::freshId, dir / "no/such/file"), 0);
    EXPECT_EQ(entriesIn(dir.path()), 1u);
    EXPECT_EQ(gui::writeBytes(12345, "x", 1), 0);
    EXPECT_FALSE(gui::closeOutputFile(12345));
}

TEST(OutputFile, aReusedIdDiscardsTheUnfinishedFile)
{
    TempDir dir;
    ASSERT_EQ(gui::createOutputFile(77, dir / "a"), 77);
    gui::writeBytes(77, "half", 4);
    ASSERT_EQ(gui::createOutputFile(77, dir / "b"), 77);
    gui::writeBytes(77, "bee", 3);
    ASSERT_TRUE(gui::closeOutputFile(77));
    EXPECT_FALSE(fs::exists(dir / "a"));
    EXPECT_EQ(readText(dir / "b"), "bee");
    EXPECT_EQ(entriesIn(dir.path()), 1u);
}

TEST(Paths, directoryOfCutsAfterTheLastSeparator)
{
    EXPECT_EQ(gui::directoryOf("/usr/bin/velomarin"), "/usr/bin/");
    EXPECT_EQ(gui::directoryOf("c:\\tools\\velomarin.exe"), "c:\\tools\\");
    EXPECT_EQ(gui::directoryOf("/velomarin"), "/");
    EXPECT_EQ(gui::directoryOf("velomarin"), "");
    EXPECT_EQ(gui::directoryOf(""), "");
    EXPECT_EQ(gui::directoryOf(gui::programPath()) + "x", fs::path(gui::programPath()).parent_path().string() + "/x");
}

class CacheDirectory : public testing::Test {
protected:
    void SetUp() override { ::setenv("XDG_CACHE_HOME", dir.path().c_str(), 1); }
    void TearDown() override { ::unsetenv("XDG_CACHE_HOME"); }
    TempDir dir;
};

TEST_F(CacheDirectory, isCreatedForTheOwnerOnly)
{
    EXPECT_EQ(gui::privateCacheDirectory("velomarin"), dir / "velomarin/");
    struct stat info {};
    ASSERT_EQ(::stat((dir / "velomarin").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(CacheDirectory, tightensLooseRightsOnItsOwnFolder)
{
    fs::create_directory(dir / "velomarin");
    ::chmod((dir / "velomarin").c_str(), 0777);
    EXPECT_EQ(gui::privateCacheDirectory("velomarin"), dir / "velomarin/");
    struct stat info {};
    ::stat((dir / "velomarin").c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(CacheDirectory, refusesALinkOrAFileInItsPlace)
{
    fs::create_directory(dir / "elsewhere");
    fs::create_directory_symlink(dir / "elsewhere", dir / "velomarin");
    EXPECT_EQ(gui::privateCacheDirectory("velomarin"), "");
    fs::remove(dir / "velomarin");
    writeText(dir / "velomarin", "a file");
    EXPECT_EQ(gui::privateCacheDirectory("velomarin"), "");
}

} // namespace
