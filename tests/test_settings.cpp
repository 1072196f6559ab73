/*
 * Drives the settings store through real files: a test puts exact bytes where the program looks,
 * reads them with app::readSettings, app::loadSettings or a SettingsSession, and checks the
 * values, the bytes left on disk or both. The SettingsFile fixture gives each test its own
 * configuration folder and the paths in it. A session is started first, which reads what is there;
 * change() then applies one choice to the file as it stands at that moment. DamagedSettings runs
 * one test body over a table of broken and unusual files.
 */
#include "app/settings.h"
#include "tempdir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

namespace {

using Values = std::map<std::string, std::string, std::less<>>;

// A file that cannot be opened gives an empty string, just as an empty file does, so a match with
// non-empty bytes also proves that the file is there.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void writeFile(const std::string& path, std::string_view bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// XDG_CONFIG_HOME in a folder of the test's own.
class SettingsFile : public testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
        // Only names are put together here. The folder is not made, since saving has to work
        // without it and missingMeansDefaultsAndNoFileIsMade checks that it stays absent.
        folder = config / "velomarin";
        path = folder + "/settings.ini";
        earlier = folder + "/settings.conf";
        copy = folder + "/settings.bak";
    }
    void TearDown() override { ::unsetenv("XDG_CONFIG_HOME"); }

    void writeSettings(std::string_view bytes, const std::string& where)
    {
        ::mkdir(folder.c_str(), 0700);
        writeFile(where, bytes);
    }
    void writeSettings(std::string_view bytes) { writeSettings(bytes, path); }

    TempDir config;
    std::string folder;
    std::string path; // the file this version writes
    std::string earlier; // the earlier versions' file
    std::string copy; // where a damaged file is kept
};

// The colour value gathers what an INI file could mistake for its own syntax: =, a comma, a
// semicolon, quotes and a backslash, with a non-ASCII letter besides.
app::Settings sample()
{
    app::Settings s;
    s.set("language", "tok");
    s.set("picture.size", 38);
    s.set("window.width", 1000);
    s.set("picture.colour", "#ff8800 with spaces = and equals, a comma; \"quotes\" \\ and \u00FC");
    return s;
}

TEST_F(SettingsFile, roundTripKeepsEveryKey)
{
    ASSERT_TRUE(app::saveSettings(sample()));
    const app::LoadedSettings loaded = app::readSettings();
    EXPECT_EQ(loaded.problem, app::SettingsProblem::none);
    EXPECT_EQ(loaded.settings, sample());
    // number() takes the lowest and highest value allowed. 38 passes here, but with 50 to 100
    // below it gives nothing rather than 50, so the caller supplies any default.
    EXPECT_EQ(loaded.settings.number("picture.size", 1, 100), 38);
    EXPECT_EQ(loaded.settings.number("picture.size", 50, 100), std::nullopt) << "out of range";
    EXPECT_EQ(loaded.settings.number("language", 0, 100), std::nullopt) << "not a number";
    EXPECT_EQ(app::loadSettings().settings, sample()) << "read the same without Qt";
    EXPECT_NE(readFile(path).find("[General]\n"), std::string::npos) << "Qt's INI format";
    struct stat info { };
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u) << "the folder is the user's alone";
}

TEST_F(SettingsFile, keysOfALaterProgramSurviveAChange)
{
    // A save limited to the keys the program uses would drop some.later.key, and one limited to
    // [General] would drop the [Later] section.
    writeSettings("[General]\nversion=1\nlanguage=en\nsome.later.key=kept\n\n[Later]\nthing=1\n");
    app::SettingsSession session;
    ASSERT_EQ(session.start(), app::SettingsProblem::none);
    EXPECT_TRUE(session.change("language", "tok"));
    EXPECT_NE(readFile(path).find("\nversion=1\n"), std::string::npos);
    EXPECT_NE(readFile(path).find("[Later]\nthing=1\n"), std::string::npos) << "another section kept";
    const app::LoadedSettings loaded = app::readSettings();
    EXPECT_EQ(loaded.settings.text("language"), "tok");
    EXPECT_EQ(loaded.settings.text("some.later.key"), "kept");
}

TEST_F(SettingsFile, missingMeansDefaultsAndNoFileIsMade)
{
    app::SettingsSession session;
    // A missing file is a result of its own, apart from none and corrupt. Looking for the folder
    // below, not just the file, also catches a helper file made while reading.
    EXPECT_EQ(session.start(), app::SettingsProblem::missing);
    EXPECT_TRUE(session.settings.values().empty());
    EXPECT_EQ(::access(folder.c_str(), F_OK), -1) << "only a change writes";
}

// Two windows, each with the settings it started with: each change goes into the file as
// it is then, so neither loses the other's.
TEST_F(SettingsFile, twoWindowsKeepEachOthersChoices)
{
    app::SettingsSession first, second;
    first.start();
    second.start();
    ASSERT_TRUE(first.change("picture.size", 50));
    ASSERT_TRUE(second.change("language", "en"));
    // The first session still holds no language, as it started before the second wrote one. If
    // change() wrote only the session's own values, this save would take language=en out again.
    ASSERT_TRUE(first.change("picture.look", "light-on-dark"));
    const app::Settings onDisk = app::readSettings().settings;
    EXPECT_EQ(onDisk.text("picture.size"), "50");
    EXPECT_EQ(onDisk.text("language"), "en");
    EXPECT_EQ(onDisk.text("picture.look"), "light-on-dark");
    EXPECT_EQ(second.settings.text("picture.size"), std::nullopt) << "a window keeps its own choices meanwhile";
}

// Two processes changing the file at the same moment, over and over: the lock every
// writer takes keeps each change, as a file read and replaced without it would not.
TEST_F(SettingsFile, writersAtTheSameTimeLoseNothing)
{
    constexpr int changes = 30;
    std::vector<pid_t> writers;
    for (const char* prefix : {"first", "second"}) {
        const pid_t pid = ::fork();
        ASSERT_NE(pid, -1);
        if (pid == 0) {
            app::SettingsSession session;
            // The result is left unchecked: one child may find the file missing and the other find
            // it already written.
            session.start();
            bool all = true;
            // change() stands left of &&, so a failed save is remembered without skipping the ones
            // after it.
            for (int i = 0; i < changes; ++i)
                all = session.change(std::string(prefix) + "." + std::to_string(i), i) && all;
            // Returning from the test body would let the child tear down the fixture the parent
            // still uses and go on with the remaining tests. _Exit also skips the exit handlers.
            std::_Exit(all ? 0 : 1);
        }
        writers.push_back(pid);
    }
    for (const pid_t pid : writers) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a change was not saved";
    }
    const app::Settings onDisk = app::readSettings().settings;
    // Sixty keys in all. The range i to i admits a single value, so second.7 has to read as
    // exactly 7, and a lost change shows as no value.
    for (const char* prefix : {"first", "second"})
        for (int i = 0; i < changes; ++i)
            EXPECT_EQ(onDisk.number(std::string(prefix) + "." + std::to_string(i), i, i), i) << prefix << " " << i;
}

// Damaged files as found: each read as far as it can be.
struct DamageCase {
    const char* name;
    // True writes settings.conf, with plain key=value lines; false writes settings.ini, with a
    // [General] section. The other file does not exist, so the true cases also show that reading
    // falls back to the earlier file.
    bool earlierFormat;
    std::string bytes;
    app::SettingsProblem problem;
    Values kept;
};

class DamagedSettings : public SettingsFile, public testing::WithParamInterface<DamageCase> { };

TEST_P(DamagedSettings, readWhatCanBeRead)
{
    writeSettings(GetParam().bytes, GetParam().earlierFormat ? earlier : path);
    const app::LoadedSettings loaded = app::readSettings();
    EXPECT_EQ(loaded.problem, GetParam().problem);
    EXPECT_EQ(loaded.settings.values(), GetParam().kept);
    // Each case goes through both readers, so a rule changed in one of them alone fails here.
    const app::LoadedSettings withoutQt = app::loadSettings();
    EXPECT_EQ(withoutQt.problem, GetParam().problem) << "the input method engines read it so too";
    EXPECT_EQ(withoutQt.settings.values(), GetParam().kept);
}

const Values english{{"language", "en"}};
const Values englishAt50{{"language", "en"}, {"picture.size", "50"}};
constexpr auto corrupt = app::SettingsProblem::corrupt;
constexpr auto none = app::SettingsProblem::none;

// A corrupt file can still give values: a bad, absent or misplaced version, a line without = or a
// key with a capital marks the file, and its good lines are kept. The NUL and PNG cases pass their
// lengths, 23 and 16, since a string built from the literal alone would end at the first NUL. The
// two large cases exceed the limit by 10 and 21 bytes and give no values. Windows line ends and a
// byte order mark are no damage.
INSTANTIATE_TEST_SUITE_P(
    SettingsFile, DamagedSettings,
    testing::Values(
        // The earlier versions' lines.
        DamageCase{"empty", true, "", corrupt, {}}, DamageCase{"noVersion", true, "language=en\n", corrupt, english},
        DamageCase{"versionNotFirst", true, "language=en\nversion=1\n", corrupt, english},
        DamageCase{"versionZero", true, "version=0\nlanguage=en\n", corrupt, english},
        DamageCase{"versionWord", true, "version=one\n", corrupt, {}},
        DamageCase{"versionMinusOne", true, "version=-1\nlanguage=en\npicture.size=50\n", corrupt, englishAt50},
        DamageCase{"lineWithoutEquals",
                   true,
                   "version=1\nlanguage en\npicture.size=50\n",
                   corrupt,
                   {{"picture.size", "50"}}},
        DamageCase{"badKey", true, "version=1\nLanguage=en\nlanguage=tok\n", corrupt, {{"language", "tok"}}},
        DamageCase{"nulInValue", true, std::string("version=1\nlanguage=e\0n\n", 23), corrupt, {}},
        DamageCase{"binary", true, std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), corrupt, {}},
        DamageCase{"tooLarge", true, "version=1\n" + std::string(app::maximumSettingsBytes, '#'), corrupt, {}},
        DamageCase{"windowsLineEnds", true, "version=1\r\nlanguage=en\r\npicture.size=50\r\n", none, englishAt50},
        DamageCase{"byteOrderMark", true, "\xEF\xBB\xBFversion=1\nlanguage=en\n", none, english},
        // Qt's INI format.
        DamageCase{"iniWindowsLineEnds", false, "[General]\r\nversion=1\r\nlanguage=en\r\npicture.size=50\r\n", none,
                   englishAt50},
        DamageCase{"iniByteOrderMark", false, "\xEF\xBB\xBF[General]\nversion=1\nlanguage=en\n", none, english},
        DamageCase{"iniVersionMinusOne", false, "[General]\nversion=-1\nlanguage=en\npicture.size=50\n", corrupt,
                   englishAt50},
        DamageCase{"iniNoVersion", false, "[General]\nlanguage=en\n", corrupt, english},
        DamageCase{"iniBadKey", false, "[General]\nversion=1\nLanguage=tok\nlanguage=en\n", corrupt, english},
        DamageCase{"iniTooLarge",
                   false,
                   "[General]\nversion=1\n;" + std::string(app::maximumSettingsBytes, ' '),
                   corrupt,
                   {}}),
    [](const testing::TestParamInfo<DamageCase>& info) { return info.param.name; });

// One bad line no longer costs every other setting: the next choice keeps them, and the
// file as it was is kept beside it.
TEST_F(SettingsFile, aChangeToADamagedFileKeepsWhatWasReadAndACopy)
{
    // Only the version is bad. The Windows line ends serve the last check: the copy must hold
    // these very bytes, not a rewritten form.
    const std::string damaged = "[General]\r\nversion=-1\r\nlanguage=en\r\npicture.size=50\r\n";
    writeSettings(damaged);
    app::SettingsSession session;
    ASSERT_EQ(session.start(), app::SettingsProblem::corrupt);
    ASSERT_TRUE(session.change("picture.look", "light-on-dark"));
    const app::LoadedSettings after = app::readSettings();
    EXPECT_EQ(after.problem, app::SettingsProblem::none) << "written whole";
    EXPECT_EQ(after.settings.values(),
              (Values{{"language", "en"}, {"picture.look", "light-on-dark"}, {"picture.size", "50"}}));
    EXPECT_EQ(readFile(copy), damaged);
}

// The earlier versions' file as the fault was found: one bad line, and the next choice
// wrote a file of defaults.
TEST_F(SettingsFile, aDamagedEarlierFileGivesItsChoicesToTheNextOneWritten)
{
    writeSettings("version=-1\r\nlanguage=en\r\npicture.size=50\r\n", earlier);
    app::SettingsSession session;
    ASSERT_EQ(session.start(), app::SettingsProblem::corrupt);
    ASSERT_TRUE(session.change("picture.look", "light-on-dark"));
    EXPECT_EQ(app::readSettings().settings.values(),
              (Values{{"language", "en"}, {"picture.look", "light-on-dark"}, {"picture.size", "50"}}));
}

TEST_F(SettingsFile, aFileTooLargeToReadIsKeptBeforeItIsReplaced)
{
    const std::string large = "[General]\nversion=1\n;" + std::string(app::maximumSettingsBytes, ' ');
    writeSettings(large);
    app::SettingsSession session;
    ASSERT_EQ(session.start(), app::SettingsProblem::corrupt);
    ASSERT_TRUE(session.change("language", "tok"));
    // The copy must be complete although reading refused the file, so it cannot be made from the
    // values that were read.
    EXPECT_EQ(readFile(copy), large);
    EXPECT_EQ(app::readSettings().settings.values(), (Values{{"language", "tok"}}));
}

TEST_F(SettingsFile, theEarlierFileIsReadOnceAndItsChoicesCarriedOver)
{
    const std::string theirs = "# Velomarin's settings\nversion=1\nlanguage=en\npicture.size=50\n";
    writeSettings(theirs, earlier);
    app::SettingsSession session;
    ASSERT_EQ(session.start(), app::SettingsProblem::none);
    EXPECT_EQ(session.settings.values(), englishAt50);
    EXPECT_EQ(::access(path.c_str(), F_OK), -1) << "only a change writes";
    ASSERT_TRUE(session.change("direct", 1));
    EXPECT_EQ(app::readSettings().settings.values(),
              (Values{{"direct", "1"}, {"language", "en"}, {"picture.size", "50"}}));
    EXPECT_EQ(readFile(earlier), theirs) << "left to the earlier versions";
    // Once the first change has made settings.ini, that file wins, so putting tok into the earlier
    // one must not alter what is read.
    writeFile(earlier, "version=1\nlanguage=tok\n");
    EXPECT_EQ(app::readSettings().settings.text("language"), "en") << "read no more";
}

// A valid file of 65,510 bytes that one more choice would take past the size the program
// reads: the choice is not saved, and the file stays one it reads.
TEST_F(SettingsFile, neverWritesAFileItWouldRefuse)
{
    std::string full = "[General]\nversion=1\n";
    // Entries grow from 53 to 56 bytes with the digits of i, and 1,189 of them end the loop at
    // 65,494. The last line needs 12 bytes besides its value, which leaves 4 for the value. The
    // loop has to end at 65,498 or less, because the subtraction is unsigned and would wrap.
    for (int i = 0; full.size() < 65510 - 40; ++i)
        full += "later.key." + std::to_string(i) + "=" + std::string(40, 'x') + "\n";
    full += "later.last=" + std::string(65510 - full.size() - 12, 'y') + "\n";
    ASSERT_EQ(full.size(), 65510u);
    writeSettings(full);
    app::SettingsSession session;
    ASSERT_EQ(session.start(), app::SettingsProblem::none);
    EXPECT_FALSE(session.change("picture.colour", std::string(40, 'z')));
    EXPECT_EQ(readFile(path), full);
    EXPECT_EQ(app::readSettings().problem, app::SettingsProblem::none);
    EXPECT_EQ(::access((path + ".new").c_str(), F_OK), -1) << "nothing left behind";
}

TEST_F(SettingsFile, aFolderInItsPlaceIsCorrupt)
{
    ::mkdir(folder.c_str(), 0700);
    ::mkdir(path.c_str(), 0700);
    EXPECT_EQ(app::readSettings().problem, app::SettingsProblem::corrupt);
    EXPECT_FALSE(app::saveSettings(sample()));
}

TEST_F(SettingsFile, aFutureVersionIsNeitherReadNorOverwritten)
{
    // The language line is well formed, yet nothing is taken from a file of a later version,
    // unlike a damaged one, whose good lines are kept.
    const std::string later = "[General]\nversion=2\nlanguage=en\n";
    writeSettings(later);
    app::SettingsSession session;
    EXPECT_EQ(session.start(), app::SettingsProblem::future);
    EXPECT_TRUE(session.settings.values().empty());
    EXPECT_FALSE(session.change("language", "tok"));
    EXPECT_EQ(session.settings.text("language"), "tok") << "the run still uses the change";
    EXPECT_EQ(readFile(path), later);
    app::SettingsSession before; // started before the later version wrote its file
    ::unlink(path.c_str());
    // This session finds no file and so has no reason to hold back. Only a version check made
    // again within change() can protect the later file.
    before.start();
    writeFile(path, later);
    EXPECT_FALSE(before.change("language", "tok"));
    EXPECT_EQ(readFile(path), later);
}

TEST_F(SettingsFile, aLinkInItsPlaceIsNeverFollowed)
{
    const std::string target = config / "elsewhere.ini";
    const std::string theirs = "[General]\nversion=1\nlanguage=en\n";
    writeFile(target, theirs);
    ::mkdir(folder.c_str(), 0700);
    ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0);
    app::SettingsSession session;
    EXPECT_EQ(session.start(), app::SettingsProblem::missing);
    EXPECT_EQ(session.settings.text("language"), std::nullopt);
    ASSERT_TRUE(session.change("language", "tok"));
    EXPECT_EQ(readFile(target), theirs) << "written through the link";
    struct stat info { };
    // lstat looks at the entry itself; stat would follow a link and report a regular file even
    // with the link still in place.
    ASSERT_EQ(::lstat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode)) << "the link is replaced by the file";
}

TEST_F(SettingsFile, aReadOnlyFolderIsReadAndLeftAlone)
{
    const std::string mine = "[General]\nversion=1\nlanguage=en\n";
    writeSettings(mine);
    ::chmod(folder.c_str(), 0500);
    // Mode 0500 lets the folder be read and entered, but no file be made in it. Root is not bound
    // by that, so for root the folder is made immutable instead, and the test is skipped where
    // that fails.
    if (::geteuid() == 0 && std::system(("chattr +i " + folder + " 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "root writes anywhere, and chattr +i failed here";
    app::SettingsSession session;
    // These checks are EXPECT, not ASSERT: leaving early would skip the lines below that make the
    // folder writable again.
    EXPECT_EQ(session.start(), app::SettingsProblem::none);
    EXPECT_EQ(session.settings.text("language"), "en");
    EXPECT_FALSE(session.change("language", "tok"));
    EXPECT_EQ(session.settings.text("language"), "tok");
    if (::geteuid() == 0)
        std::system(("chattr -i " + folder).c_str());
    ::chmod(folder.c_str(), 0700);
    EXPECT_EQ(readFile(path), mine);
}

TEST_F(SettingsFile, refusesKeysAndValuesThatCouldNotBeReadBack)
{
    app::Settings s;
    // A refused set() returns false and stores nothing, as the emptiness check below shows. Bad
    // keys and values are thus stopped before there is a file to spoil.
    EXPECT_FALSE(s.set("", "x"));
    EXPECT_FALSE(s.set("Language", "x"));
    EXPECT_FALSE(s.set("a=b", "x"));
    EXPECT_FALSE(s.set("a/b", "x")) << "a section of its own in the file";
    EXPECT_FALSE(s.set("version", 3)) << "the file's own line";
    EXPECT_FALSE(s.set("language", "two\nlines"));
    EXPECT_TRUE(s.values().empty());
    EXPECT_TRUE(s.set("language", "")) << "an empty value is one";
    // The empty value has to come back as a key with empty text; a key dropped on the way would
    // fail the comparison.
    ASSERT_TRUE(app::saveSettings(s));
    EXPECT_EQ(app::readSettings().settings, s);
}

} // namespace
