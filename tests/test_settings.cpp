/*
 * Checks how settings are saved, loaded and changed on a real disk, with each file test run
 * against a temporary configuration folder. A test plants a file, folder or link where the
 * settings belong, calls loadSettings or startSettings, and compares the reported problem and the
 * values left in use. Tests that go through changeSetting call startSettings first, because they
 * then look at the session it fills. The last test needs no disk and covers the rules for keys and
 * values.
 */
#include "app/settings.h"
#include "tempdir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// A file that cannot be opened gives an empty string, the same as an empty file, so callers
// compare with text that is not empty.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The temporary stream is closed at the end of the statement, so the bytes can be read back by the
// next one.
void writeFile(const std::string& path, std::string_view bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// XDG_CONFIG_HOME in a folder of the test's own.
class SettingsFile : public testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
        folder = config / "velomarin";
        path = folder + "/settings.conf";
    }
    void TearDown() override { ::unsetenv("XDG_CONFIG_HOME"); }

    // The result of mkdir is ignored because a folder that already exists serves as well.
    void writeSettings(std::string_view bytes)
    {
        ::mkdir(folder.c_str(), 0700);
        writeFile(path, bytes);
    }

    TempDir config;
    std::string folder;
    std::string path;
};

// The colour value holds an equals sign and spaces, so a round trip succeeds only if a line is
// split at its first equals sign.
app::Settings sample()
{
    app::Settings s;
    s.set("language", "tok");
    s.set("picture.size", 38);
    s.set("window.width", 1000);
    s.set("picture.colour", "#ff8800 with spaces = and equals");
    return s;
}

TEST_F(SettingsFile, roundTripKeepsEveryKey)
{
    ASSERT_TRUE(app::saveSettings(sample()));
    const app::LoadedSettings loaded = app::loadSettings();
    EXPECT_EQ(loaded.problem, app::SettingsProblem::none);
    EXPECT_EQ(loaded.settings, sample());
    EXPECT_EQ(loaded.settings.number("picture.size", 1, 100), 38);
    // A number outside the range is refused, not clamped: 38 asked for within 50 to 100 gives
    // nothing, not 50.
    EXPECT_EQ(loaded.settings.number("picture.size", 50, 100), std::nullopt) << "out of range";
    EXPECT_EQ(loaded.settings.number("language", 0, 100), std::nullopt) << "not a number";
    struct stat info { };
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u) << "the folder is the user's alone";
}

TEST_F(SettingsFile, keysOfALaterProgramSurviveAChange)
{
    writeSettings("version=1\nlanguage=en\nsome.later.key=kept\n");
    ASSERT_EQ(app::startSettings(), app::SettingsProblem::none);
    EXPECT_TRUE(app::changeSetting("language", "tok"));
    // The newline before the version shows that some line precedes it in a saved file, yet a
    // setting there makes the file corrupt, as the versionNotFirst case shows.
    EXPECT_NE(readFile(path).find("\nversion=1\n"), std::string::npos);
    const app::LoadedSettings loaded = app::loadSettings();
    EXPECT_EQ(loaded.settings.text("language"), "tok");
    EXPECT_EQ(loaded.settings.text("some.later.key"), "kept");
}

TEST_F(SettingsFile, missingMeansDefaultsAndNoFileIsMade)
{
    EXPECT_EQ(app::startSettings(), app::SettingsProblem::missing);
    EXPECT_TRUE(app::settingsSession().settings.values().empty());
    EXPECT_EQ(::access(folder.c_str(), F_OK), -1) << "only a change writes";
}

struct CorruptCase {
    const char* name;
    // A std::string, not a pointer, so that a case can hold NUL bytes.
    std::string bytes;
};

class CorruptSettings : public SettingsFile, public testing::WithParamInterface<CorruptCase> { };

TEST_P(CorruptSettings, meanDefaults)
{
    writeSettings(GetParam().bytes);
    const app::LoadedSettings loaded = app::loadSettings();
    EXPECT_EQ(loaded.problem, app::SettingsProblem::corrupt);
    EXPECT_TRUE(loaded.settings.values().empty());
}

// The explicit lengths 23 and 16 carry the literals past their NUL bytes, where a plain conversion
// would stop. The tooLarge case is ten bytes over the limit: its version line is ten bytes long
// and the filler alone reaches the maximum. An empty file counts as corrupt, not as missing.
INSTANTIATE_TEST_SUITE_P(
    SettingsFile, CorruptSettings,
    testing::Values(CorruptCase{"empty", ""}, CorruptCase{"noVersion", "language=en\n"},
                    CorruptCase{"versionNotFirst", "language=en\nversion=1\n"},
                    CorruptCase{"versionZero", "version=0\n"}, CorruptCase{"versionWord", "version=one\n"},
                    CorruptCase{"lineWithoutEquals", "version=1\nlanguage en\n"},
                    CorruptCase{"badKey", "version=1\nLanguage=en\n"},
                    CorruptCase{"nulInValue", std::string("version=1\nlanguage=e\0n\n", 23)},
                    CorruptCase{"binary", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
                    CorruptCase{"tooLarge", "version=1\n" + std::string(app::maximumSettingsBytes, '#')}),
    [](const testing::TestParamInfo<CorruptCase>& info) { return info.param.name; });

TEST_F(SettingsFile, aFolderInItsPlaceIsCorrupt)
{
    ::mkdir(folder.c_str(), 0700);
    ::mkdir(path.c_str(), 0700);
    EXPECT_EQ(app::loadSettings().problem, app::SettingsProblem::corrupt);
    EXPECT_FALSE(app::saveSettings(sample()));
}

TEST_F(SettingsFile, aFutureVersionIsNeitherReadNorOverwritten)
{
    const std::string later = "version=2\nlanguage=en\n";
    writeSettings(later);
    EXPECT_EQ(app::startSettings(), app::SettingsProblem::future);
    EXPECT_TRUE(app::settingsSession().settings.values().empty());
    // False means that nothing was written; the value is still set in the session.
    EXPECT_FALSE(app::changeSetting("language", "tok"));
    EXPECT_EQ(app::settingsSession().settings.text("language"), "tok") << "the run still uses the change";
    EXPECT_EQ(readFile(path), later);
}

TEST_F(SettingsFile, aLinkInItsPlaceIsNeverFollowed)
{
    const std::string target = config / "elsewhere.conf";
    const std::string theirs = "version=1\nlanguage=en\n";
    writeFile(target, theirs);
    ::mkdir(folder.c_str(), 0700);
    ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0);
    // A link is reported as missing, not corrupt, so the change below may write a file in its
    // place.
    EXPECT_EQ(app::startSettings(), app::SettingsProblem::missing);
    EXPECT_EQ(app::settingsSession().settings.text("language"), std::nullopt);
    ASSERT_TRUE(app::changeSetting("language", "tok"));
    EXPECT_EQ(readFile(target), theirs) << "written through the link";
    struct stat info { };
    // Here lstat is needed: stat would follow a link left in place and report the regular file
    // behind it.
    ASSERT_EQ(::lstat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode)) << "the link is replaced by the file";
}

TEST_F(SettingsFile, aReadOnlyFolderIsReadAndLeftAlone)
{
    writeSettings("version=1\nlanguage=en\n");
    ::chmod(folder.c_str(), 0500);
    // Permission bits do not stop root, so root needs the immutable attribute as well. The user
    // check comes first, so chattr runs for root alone.
    if (::geteuid() == 0 && std::system(("chattr +i " + folder + " 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "root writes anywhere, and chattr +i failed here";
    EXPECT_EQ(app::startSettings(), app::SettingsProblem::none);
    EXPECT_EQ(app::settingsSession().settings.text("language"), "en");
    EXPECT_FALSE(app::changeSetting("language", "tok"));
    EXPECT_EQ(app::settingsSession().settings.text("language"), "tok");
    // The checks above are EXPECTs, so a failed one still reaches this point and the folder
    // becomes writable again; until then its entries could not be deleted.
    if (::geteuid() == 0)
        std::system(("chattr -i " + folder).c_str());
    ::chmod(folder.c_str(), 0700);
    EXPECT_EQ(readFile(path), "version=1\nlanguage=en\n");
}

TEST(Settings, refusesKeysAndValuesThatCouldNotBeReadBack)
{
    app::Settings s;
    EXPECT_FALSE(s.set("", "x"));
    EXPECT_FALSE(s.set("Language", "x"));
    EXPECT_FALSE(s.set("a=b", "x"));
    EXPECT_FALSE(s.set("version", 3)) << "the file's own line";
    EXPECT_FALSE(s.set("language", "two\nlines"));
    // A refused set leaves nothing behind, not even an empty entry.
    EXPECT_TRUE(s.values().empty());
    EXPECT_TRUE(s.set("language", "")) << "an empty value is one";
    EXPECT_EQ(app::parseSettings(app::formatSettings(s)).settings, s);
}

} // namespace
