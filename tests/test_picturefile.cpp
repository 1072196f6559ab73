// Where the render key's picture file goes when the program's folder can't take it, and
// what the window's status line says about it.
#include "app/picturefile.h"
#include "pngcheck.h"
#include "gui/gui.h"
#include "gui/testsupport.h"
#include "tempdir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Sets an environment variable (or removes it, for nullopt) for one scope.
class ScopedEnv {
public:
    // The name is kept as a pointer and used again by the destructor, so it must outlive the
    // object; the callers here pass string literals.
    ScopedEnv(const char* name, std::optional<std::string> value)
        : name_(name)
    {
        // Copied into a string before the environment changes, as the pointer from getenv may not
        // survive setenv or unsetenv. A variable set to an empty string still counts as set and is
        // put back as such.
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv()
    {
        // Scopes for one variable unwind in reverse order: a test's own XDG_PICTURES_DIR goes back
        // to unset, which FreshHome had made it, and then FreshHome puts back the caller's value.
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    // A copy would restore the variable a second time, at the end of some other scope.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// A home of its own: HOME, no XDG_CONFIG_HOME and no XDG_PICTURES_DIR of the caller's.
struct FreshHome {
    // Declared before the variables because HOME is set from its path; destroyed after them, so
    // HOME names the caller's home again before this folder's object goes.
    TempDir dir;
    ScopedEnv home{"HOME", dir.path()};
    ScopedEnv config{"XDG_CONFIG_HOME", std::nullopt};
    ScopedEnv pictures{"XDG_PICTURES_DIR", std::nullopt};

    // With XDG_CONFIG_HOME unset, the XDG default of .config below HOME is where the settings file
    // belongs. Calling it again replaces the text.
    void userDirs(const std::string& text)
    {
        fs::create_directories(dir / ".config");
        std::ofstream(dir / ".config/user-dirs.dirs") << text;
    }
};

// Permission bits of the entry itself, since lstat doesn't follow a link; 0 where nothing is
// there, which matches none of the rights expected below. The mask takes in the setuid, setgid and
// sticky bits, so a stray one fails a comparison too.
unsigned modeOf(const std::string& path)
{
    struct stat info { };
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777u : 0u;
}

struct PicturesCase {
    const char* name;
    const char* userDirs; // the file's text; null for no file
    const char* environment; // XDG_PICTURES_DIR, "~" standing for the home; null for unset
    const char* expected; // below the home
};

// The escapes case has the setting on its second line, indented, with \" inside the quotes
// standing for a plain quote. A value without quotes counts as no setting, so that case ends in
// Pictures/ and not in Bilder/.
const PicturesCase picturesCases[] = {
    {"noSetting", nullptr, nullptr, "Pictures/"},
    {"userDirsHome", "# written by xdg-user-dirs-update\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n", nullptr, "Bilder/"},
    {"userDirsEscapes", "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n  XDG_PICTURES_DIR=\"$HOME/Meine \\\"Bilder\\\"\"\n",
     nullptr, "Meine \"Bilder\"/"},
    {"userDirsAbsolute", "XDG_PICTURES_DIR=\"~/absolute\"\n", nullptr, "absolute/"},
    {"userDirsUnquoted", "XDG_PICTURES_DIR=$HOME/Bilder\n", nullptr, "Pictures/"},
    {"environmentFirst", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "~/Fotos", "Fotos/"},
    // Named before it exists: made, with the folders above it, as the XDG rules ask.
    {"environmentNotYetMade", nullptr, "~/Medien/Bilder/2026", "Medien/Bilder/2026/"},
    {"userDirsNotYetMade", "XDG_PICTURES_DIR=\"$HOME/Medien/Bilder\"\n", nullptr, "Medien/Bilder/"},
};

// Found by GoogleTest through the argument's type; without it a failing case would be printed as
// the struct's raw bytes.
void PrintTo(const PicturesCase& c, std::ostream* out) { *out << c.name; }

class PicturesDirectory : public testing::TestWithParam<PicturesCase> { };

TEST_P(PicturesDirectory, followsTheDesktopsSettingAndMakesAPrivateFolder)
{
    const PicturesCase& c = GetParam();
    FreshHome home;
    // Puts the home's path for each "~", so "~/Fotos" becomes the Fotos folder below the temporary
    // home. The search starts over after each replacement, so the home's path must hold no "~"
    // itself or the loop would not end.
    const auto inHome = [&](std::string text) {
        for (std::size_t at; (at = text.find('~')) != std::string::npos;)
            text.replace(at, 1, home.dir.path());
        return text;
    };
    if (c.userDirs)
        home.userDirs(inHome(c.userDirs));
    // Declared after FreshHome, so it is undone first. A null environment becomes nullopt and
    // leaves the variable unset.
    ScopedEnv env("XDG_PICTURES_DIR", c.environment ? std::optional(inHome(c.environment)) : std::nullopt);
    const std::string expected = home.dir / c.expected;
    // A failure turns into an empty string here, which equals none of the expected paths.
    EXPECT_EQ(files::picturesDirectory().valueOr(""), expected);
    // The final slash is cut off so that lstat looks at the entry itself; with the slash it would
    // go through a link. Of several folders made, only the innermost is checked.
    EXPECT_EQ(modeOf(expected.substr(0, expected.size() - 1)), 0700u) << "made owner-only";
}

INSTANTIATE_TEST_SUITE_P(Settings, PicturesDirectory, testing::ValuesIn(picturesCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PicturesDirectory, keepsAnExistingFoldersRightsAndRefusesALinkOrAFile)
{
    FreshHome home;
    fs::create_directory(home.dir / "Pictures");
    ::chmod((home.dir / "Pictures").c_str(), 0755);
    EXPECT_EQ(files::picturesDirectory().valueOr(""), home.dir / "Pictures/");
    EXPECT_EQ(modeOf(home.dir / "Pictures"), 0755u);

    // The target is an ordinary folder, so the refusal can only be due to the link. No fallback to
    // Pictures/ follows either, although that folder exists by now.
    fs::create_directory(home.dir / "elsewhere");
    fs::create_directory_symlink(home.dir / "elsewhere", home.dir / "Linked");
    {
        ScopedEnv env("XDG_PICTURES_DIR", home.dir / "Linked");
        EXPECT_EQ(files::picturesDirectory().valueOr(""), "") << "a symbolic link is never gone through";
    }
    // A regular file where a parent folder would have to be: making a folder below it fails even
    // for root, so the case doesn't depend on who runs the tests.
    std::ofstream(home.dir / "plain") << "x";
    {
        // A folder that can't be made at all: ~/Pictures instead.
        ScopedEnv env("XDG_PICTURES_DIR", home.dir / "plain/Bilder");
        EXPECT_EQ(files::picturesDirectory().valueOr(""), home.dir / "Pictures/");
    }
    // Here the setting names the file itself. Something of the wrong kind in the very place named
    // gives no folder at all, unlike the path below it, which falls back to Pictures/.
    ScopedEnv env("XDG_PICTURES_DIR", home.dir / "plain");
    EXPECT_EQ(files::picturesDirectory().valueOr(""), "");
}

// A user-dirs.dirs that is a FIFO, or far larger than any the desktop writes, is taken
// for none: the pictures go to ~/Pictures. Asked in a child process, so that a hang or a
// crash fails the case instead of the whole test program.
struct OddUserDirs {
    const char* name;
    void (*make)(const std::string& path);
};

void PrintTo(const OddUserDirs& c, std::ostream* out) { *out << c.name; }

class OddUserDirsFile : public testing::TestWithParam<OddUserDirs> { };

TEST_P(OddUserDirsFile, isTakenForNone)
{
    FreshHome home;
    fs::create_directories(home.dir / ".config");
    GetParam().make(home.dir / ".config/user-dirs.dirs");
    const std::string expected = home.dir / "Pictures/";
    // The child inherits the environment FreshHome has set, so it looks in the same temporary
    // home.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        try {
            // _Exit skips destructors and exit handlers: the temporary home and the test program's
            // state belong to the parent, which still needs them.
            std::_Exit(files::picturesDirectory().valueOr("") == expected ? 0 : 1);
        } catch (...) {
            // An exception must not leave this block, or the child would go on inside the test
            // framework beside its parent. Status 2 tells it from a wrong folder, which is 1.
            std::_Exit(2);
        }
    }
    int status = 0;
    pid_t ended = 0;
    // At most 300 waits of 100,000 microseconds, which makes 30 seconds. With WNOHANG, waitpid
    // gives 0 while the child is still running, so 0 after the loop means that time ran out.
    for (int tenths = 0; tenths < 300 && (ended = ::waitpid(child, &status, WNOHANG)) == 0; ++tenths)
        ::usleep(100000);
    // The second waitpid blocks until the killed child is reaped, so no zombie stays behind. FAIL
    // then returns, and the status check below is left to children that ended by themselves.
    if (ended == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        FAIL() << "still reading after 30 s";
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

// Opening a FIFO to read blocks until someone opens it to write, and nobody does here: a plain
// open would hang until the 30 seconds are over.
INSTANTIATE_TEST_SUITE_P(
    Table, OddUserDirsFile,
    testing::Values(OddUserDirs{"fifo", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
                    // The setting at its start, then a terabyte of nothing.
                    OddUserDirs{"terabyte",
                                [](const std::string& path) {
                                    // A valid setting, so a reader that took just the start of the
                                    // file would answer Bilder/ and the child would exit with 1.
                                    std::ofstream(path) << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
                                    // Grows the file to 2^40 bytes without writing them; on a file
                                    // system with sparse files it takes up next to no space.
                                    fs::resize_file(path, std::uintmax_t{1} << 40);
                                }}),
    [](const auto& info) { return std::string(info.param.name); });

class SavePicture : public testing::Test {
protected:
    // Draws a white picture of 26 by 66 pixels. The fill has to come between beginRaster and
    // endRaster to land in the image, and a failed ASSERT here keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(gui::makeImage(image, 26, 66));
        ASSERT_TRUE(gui::beginRaster(image));
        gui::fillRect(0, 0, 26, 66, gui::packRgb(255, 255, 255));
        gui::endRaster();
    }
    void TearDown() override { gui::dropImage(image); }

    static constexpr int image = 77;
    FreshHome home;
    // GoogleTest builds a new fixture for each test, so this starts out false every time.
    bool picturesFolderCleaned = false;
};

TEST_F(SavePicture, besideTheProgramWhereItsFolderIsWritable)
{
    fs::create_directory(home.dir / "bin");
    const app::PictureSaved saved = app::savePicture(image, home.dir / "bin/", "vavazoduv.png", picturesFolderCleaned);
    EXPECT_EQ(saved.path, home.dir / "bin/vavazoduv.png");
    EXPECT_TRUE(saved.written.ok());
    EXPECT_TRUE(fs::is_regular_file(saved.path));
    EXPECT_FALSE(fs::exists(home.dir / "Pictures")) << "no pictures folder made when none is needed";
    EXPECT_EQ(app::saveReport(saved), u"Bild gespeichert: " + gui::pathForDisplay(saved.path));
}

TEST_F(SavePicture, inThePicturesFolderWhereTheProgramsFolderCantTakeIt)
{
    // A folder that is not there is as unwritable as any, even to root.
    const app::PictureSaved saved =
        app::savePicture(image, home.dir / "gone/bin/", "vavazoduv.png", picturesFolderCleaned);
    EXPECT_EQ(saved.path, home.dir / "Pictures/vavazoduv.png");
    EXPECT_TRUE(saved.written.ok());
    EXPECT_TRUE(fs::is_regular_file(saved.path));
    EXPECT_EQ(app::saveReport(saved), u"Bild gespeichert: " + gui::pathForDisplay(saved.path));
}

// Both places fail: the program's folder doesn't exist, and Pictures is a symbolic link, which is
// refused. The link's target must stay empty, which shows that nothing was written through it.
TEST_F(SavePicture, nowhereSaysWhy)
{
    fs::create_directory(home.dir / "elsewhere");
    fs::create_directory_symlink(home.dir / "elsewhere", home.dir / "Pictures");
    const app::PictureSaved saved = app::savePicture(image, home.dir / "gone/", "vavazoduv.png", picturesFolderCleaned);
    EXPECT_TRUE(saved.noFolder);
    EXPECT_FALSE(saved.written.ok());
    EXPECT_TRUE(fs::is_empty(home.dir / "elsewhere"));
    EXPECT_EQ(app::saveReport(saved),
              u"Bild nicht gespeichert: kein beschreibbarer Ordner (weder beim Programm noch für Bilder)");
}

// Each copy is named by the time it was made; a name already taken, by a file, a link or
// a folder, is left as it is and the next suffix taken.
TEST_F(SavePicture, aKeptCopyNeverReplacesAFile)
{
    const std::vector<std::uint8_t> png = gui::encodedImage(image, gui::ImageFormat::png);
    // The names below are appended straight to this string, so it has to end in a slash.
    const std::string folder = home.dir / "";
    std::tm local{};
    // tm_year counts from 1900 and tm_mon from 0, so 127 and 0 mean January 2027. A tm_isdst of -1
    // leaves it to mktime whether summer time applies.
    local.tm_year = 2027 - 1900, local.tm_mon = 0, local.tm_mday = 4, local.tm_hour = 19, local.tm_min = 45,
    local.tm_sec = 12, local.tm_isdst = -1;
    // Made from local fields because the name shows local time; the expected 2027-01-04-194512
    // then holds in whatever time zone the test runs.
    const std::time_t made = std::mktime(&local);
    const app::KeptCopy first = app::keepCopy(png, folder, "vavazoduv.png", made);
    EXPECT_EQ(first.path, folder + "vavazoduv-2027-01-04-194512.png");
    ASSERT_TRUE(first.written.ok());
    EXPECT_EQ(pngcheck::readFile(first.path), png);
    std::ofstream(folder + "vavazoduv-2027-01-04-194512-3.png") << "mine";
    // The link points to nothing, so a check that follows links would take the name for free and
    // create "elsewhere". With the plain name, -2 and -3 all taken, the second copy gets -4.
    fs::create_symlink(folder + "elsewhere", folder + "vavazoduv-2027-01-04-194512-2.png");
    const app::KeptCopy second = app::keepCopy(png, folder, "vavazoduv.png", made);
    EXPECT_EQ(second.path, folder + "vavazoduv-2027-01-04-194512-4.png");
    EXPECT_TRUE(second.written.ok());
    EXPECT_EQ(pngcheck::readFile(first.path), png);
    EXPECT_EQ(pngcheck::readFile(folder + "vavazoduv-2027-01-04-194512-3.png"),
              std::vector<std::uint8_t>({'m', 'i', 'n', 'e'}));
    EXPECT_FALSE(fs::exists(folder + "elsewhere")) << "the link was followed";
    // The report gives the main picture's whole path but only the file name of the kept copy.
    EXPECT_EQ(app::saveReport({folder + "vavazoduv.png", {}, false, second}),
              u"Bild gespeichert: " + gui::pathForDisplay(folder + "vavazoduv.png") +
                  u", auch behalten als vavazoduv-2027-01-04-194512-4.png");
    const app::KeptCopy nowhere = app::keepCopy(png, home.dir / "gone/", "vavazoduv.png", made);
    EXPECT_EQ(nowhere.written.failure().fault, base::Fault::noFolder);
}

// Faults of the folder or the disk name the folder, cut from the file's path; a failed write names
// the whole file, and a missing image names neither.
TEST(SaveReport, namesTheReasonInOneLine)
{
    const struct {
        base::Fault fault;
        std::u16string text;
    } cases[] = {
        {base::Fault::noPermission, u"Bild nicht gespeichert: keine Schreibrechte in /srv/bilder/"},
        {base::Fault::noSpace, u"Bild nicht gespeichert: kein Platz mehr auf dem Datenträger (/srv/bilder/)"},
        {base::Fault::readOnlyFileSystem, u"Bild nicht gespeichert: Datenträger nur lesbar (/srv/bilder/)"},
        {base::Fault::noFolder, u"Bild nicht gespeichert: Ordner fehlt: /srv/bilder/"},
        {base::Fault::noImage, u"Bild nicht gespeichert: es gibt kein Bild"},
        {base::Fault::writeFailed, u"Bild nicht gespeichert: Schreibfehler bei /srv/bilder/vavazoduv.png"},
    };
    for (const auto& c : cases) {
        const std::string path = "/srv/bilder/vavazoduv.png";
        const std::u16string text = app::saveReport({path, base::Failure{c.fault, path}, false, {}});
        EXPECT_EQ(text, c.text) << static_cast<int>(c.fault);
        EXPECT_EQ(text.find(u'\n'), std::u16string::npos);
    }
}

TEST(WriteImageFile, saysWhyItFailed)
{
    TempDir dir;
    ASSERT_TRUE(gui::makeImage(78, 4, 4));
    const auto missingFolder = gui::writeImageFile(78, dir / "missing/x.png", gui::ImageFormat::png);
    ASSERT_FALSE(missingFolder);
    EXPECT_EQ(missingFolder.failure().fault, base::Fault::noFolder);
    EXPECT_EQ(missingFolder.failure().detail, dir / "missing/x.png") << "the path it concerns";
    // No image was made under 79, and the folder is there, so the fault can only be the image's.
    // The last write joins the good number to the good folder and succeeds.
    const auto noImage = gui::writeImageFile(79, dir / "x.png", gui::ImageFormat::png);
    ASSERT_FALSE(noImage);
    EXPECT_EQ(noImage.failure().fault, base::Fault::noImage);
    EXPECT_TRUE(gui::writeImageFile(78, dir / "x.png", gui::ImageFormat::png));
    gui::dropImage(78);
}

} // namespace
