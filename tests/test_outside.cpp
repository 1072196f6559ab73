// Faults from outside the programs: the user's locale, odd files where the programs keep
// theirs, damaged and oversized files, run as a script or a desktop would run them.
#include "pngcheck.h"
#include "tempdir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int status = -1;
    std::string errors;
};

// The typesetter run by the shell, with `environment` before it and its own cache folder
// in `dir`; its standard error is kept.
Outcome typeset(const TempDir& dir, const std::string& environment, const std::string& arguments)
{
    const std::string errors = dir / "errors.txt";
    const std::string command =
        "XDG_CACHE_HOME=" + (dir / "cache") + " " + environment + " " + TYPESETTER + " " + arguments + " 2>" + errors;
    const int status = std::system(command.c_str());
    std::ifstream in(errors);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, std::string(std::istreambuf_iterator<char>(in), {})};
}

std::string inkFile(const TempDir& dir) { return dir / "cache/velomarin/nasin-nanpa-ucsur.inks"; }

ino_t inode(const std::string& path)
{
    struct stat info { };
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// prlimit's words for the limit; none under AddressSanitizer, which reserves terabytes.
std::string addressSpaceLimit(std::size_t bytes)
{
#if defined(__SANITIZE_ADDRESS__)
    (void)bytes;
    return {};
#else
    return "prlimit --as=" + std::to_string(bytes);
#endif
}

// Locales whose decimal separator is a comma: numbers written or keyed on must not
// follow them.
class Locales : public testing::TestWithParam<const char*> { };

TEST_P(Locales, svgAndInkFileAreTheCLocalesBytes)
{
    const std::string locale = std::string("LC_ALL=") + GetParam();
    TempDir dir;
    const std::string text = " 'toki [sona pona] li pona'";
    ASSERT_EQ(typeset(dir, "LC_ALL=C", "--format svg -o " + (dir / "c.svg") + text).status, 0);
    const std::vector<std::uint8_t> inks = pngcheck::readFile(inkFile(dir));
    ASSERT_FALSE(inks.empty());
    const ino_t written = inode(inkFile(dir));
    const Outcome run = typeset(dir, locale, "--format svg -o " + (dir / "local.svg") + text);
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_TRUE(pngcheck::readFile(dir / "local.svg") == pngcheck::readFile(dir / "c.svg")) << "the SVG differs";
    EXPECT_EQ(inode(inkFile(dir)), written) << "the ink file was rewritten under " << GetParam();
    EXPECT_TRUE(pngcheck::readFile(inkFile(dir)) == inks) << "the ink file differs";
}

INSTANTIATE_TEST_SUITE_P(DecimalComma, Locales, testing::Values("de_DE.UTF-8", "fr_FR.UTF-8"),
                         [](const auto& info) { return std::string(info.param).substr(0, 5); });

// What a run leaves in the ink file never changes the next run's picture: everything
// that shapes the inks (here --size, which sets the spacing and the reference height at
// the same em) is in the file's key.
TEST(InkFile, aRunAtAnotherSizeChangesNoLaterPicture)
{
    TempDir fresh, used;
    const std::string options = " --dpi 72 'toki  pona' -o ";
    ASSERT_EQ(typeset(fresh, "", "--size 11" + options + (fresh / "picture.png")).status, 0);
    ASSERT_EQ(typeset(used, "", "--size 10" + options + (used / "picture.png")).status, 0);
    ASSERT_EQ(typeset(used, "", "--size 11" + options + (used / "picture.png")).status, 0);
    EXPECT_TRUE(pngcheck::readFile(fresh / "picture.png") == pngcheck::readFile(used / "picture.png"));
}

// A picture wider or taller than an image can be is refused alike, with its size and
// the bound in the message, and nothing written.
struct TooLarge {
    const char* name;
    std::string (*text)();
    const char* says;
};

void PrintTo(const TooLarge& c, std::ostream* os) { *os << c.name; }

class PicturesTooLarge : public testing::TestWithParam<TooLarge> { };

TEST_P(PicturesTooLarge, areRefusedSayingWhy)
{
    TempDir dir;
    std::ofstream(dir / "text.txt") << GetParam().text();
    const Outcome run =
        typeset(dir, addressSpaceLimit(std::size_t{1} << 30), "-o " + (dir / "x.png") + " - < " + (dir / "text.txt"));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find(GetParam().says), std::string::npos) << run.errors;
    EXPECT_FALSE(fs::exists(dir / "x.png"));
}

INSTANTIATE_TEST_SUITE_P(Table, PicturesTooLarge,
                         testing::Values(
                             // Ink at both ends of 3.6 million full-width spaces.
                             TooLarge{"wide",
                                      [] {
                                          std::string text = "a";
                                          for (int i = 0; i < 3'600'000; ++i)
                                              text += "\u3000";
                                          return text + "a";
                                      },
                                      "at most 89478484 pixels wide"},
                             TooLarge{"tall",
                                      [] {
                                          std::string text;
                                          for (int i = 0; i < 100'000; ++i)
                                              text += "a\n";
                                          return text;
                                      },
                                      "at most 1000000 pixels tall"}),
                         [](const auto& info) { return std::string(info.param.name); });

// What a message echoes of TEXT or an option's value reaches the terminal escaped: no
// ESC to start a terminal sequence, no NUL.
TEST(Messages, escapeControlBytesTheyEcho)
{
    TempDir dir;
    const std::string cases[] = {
        "-o " + (dir / "x.png") + " \"$(printf 'toki\\033]0;owned\\007')\"",
        "--fg \"$(printf '\\033[31m')\" -o " + (dir / "x.png") + " toki",
        "-o " + (dir / "x.png") + " - < " + (dir / "nul.txt"),
    };
    std::ofstream(dir / "nul.txt") << std::string("toki\0", 5);
    for (const std::string& arguments : cases) {
        const Outcome run = typeset(dir, "", arguments);
        EXPECT_EQ(run.status, 2) << arguments;
        EXPECT_EQ(run.errors.find('\033'), std::string::npos) << arguments << ": " << run.errors;
        EXPECT_EQ(run.errors.find('\0'), std::string::npos) << arguments;
        EXPECT_NE(run.errors.find("\\x"), std::string::npos) << arguments << ": " << run.errors;
    }
}

// Outside a login session (no XDG_RUNTIME_DIR) the drawing library has things to say;
// the typesetter's standard error stays for its own messages.
TEST(Messages, areTheTypesettersOwnOnly)
{
    TempDir dir;
    const Outcome run = typeset(dir, "env -u XDG_RUNTIME_DIR", "-o " + (dir / "x.png") + " 'toki [sona pona]'");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, "");
}

// The punctuation of Latin writing that no key has is read by the typesetter as the
// window's paste reads it: left out, the words around it taken.
TEST(Punctuation, isLeftOutAsThePasteLeavesItOut)
{
    TempDir dir;
    ASSERT_EQ(typeset(dir, "", "-o " + (dir / "plain.png") + " 'toki pona mi moku'").status, 0);
    for (const char* text : {"'toki, pona! mi moku?'", "'toki: pona, mi moku!'", "'toki,pona?mi:moku'"}) {
        const Outcome run = typeset(dir, "", "-o " + (dir / "x.png") + " " + text);
        ASSERT_EQ(run.status, 0) << text << ": " << run.errors;
        EXPECT_TRUE(pngcheck::readFile(dir / "x.png") == pngcheck::readFile(dir / "plain.png")) << text;
    }
}

// Every CSS colour name works, in any case, as its #rrggbb does.
TEST(ColourNames, areTheCssOnes)
{
    const std::pair<const char*, const char*> names[] = {{"rebeccapurple", "#663399"},
                                                         {"RebeccaPurple", "#663399"},
                                                         {"darkslategrey", "#2f4f4f"},
                                                         {"lightgoldenrodyellow", "#fafad2"},
                                                         {"navy", "#000080"}};
    TempDir dir;
    for (const auto& [name, hex] : names) {
        const Outcome named = typeset(dir, "", "--bg " + std::string(name) + " -o " + (dir / "named.png") + " toki");
        ASSERT_EQ(named.status, 0) << name << ": " << named.errors;
        ASSERT_EQ(typeset(dir, "", "--bg '" + std::string(hex) + "' -o " + (dir / "hex.png") + " toki").status, 0);
        EXPECT_TRUE(pngcheck::readFile(dir / "named.png") == pngcheck::readFile(dir / "hex.png")) << name;
    }
    EXPECT_EQ(typeset(dir, "", "--bg transparent -o " + (dir / "x.png") + " toki").status, 2);
}

// A FIFO, or a file far larger than the program ever writes, where the typesetter keeps
// its font or its inks: the run goes on as if there were none there, and leaves its own
// file in that place.
struct OddFile {
    const char* name;
    const char* file; // in the cache folder
    void (*make)(const std::string& path);
};

void PrintTo(const OddFile& c, std::ostream* os) { *os << c.name; }

class OddCacheFiles : public testing::TestWithParam<OddFile> { };

TEST_P(OddCacheFiles, areTakenForNoneAndReplaced)
{
    TempDir dir;
    fs::create_directories(dir / "cache/velomarin");
    const std::string path = dir / ("cache/velomarin/" + std::string(GetParam().file));
    GetParam().make(path);
    // A run that hangs is killed, as it would otherwise hang the test for good; one that
    // reads a huge file whole runs out of its gigabyte of address space.
    const Outcome run =
        typeset(dir, "timeout -s KILL 30 " + addressSpaceLimit(1 << 30), "-o " + (dir / "x.png") + " toki pona");
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_TRUE(fs::is_regular_file(dir / "x.png"));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path))) << "the odd file is still there";
    EXPECT_LT(fs::file_size(path), std::uintmax_t{64} << 20);
}

void makeFifo(const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }

void makeSparse(const std::string& path, std::uintmax_t size)
{
    std::ofstream(path) << "VMINKS03";
    fs::resize_file(path, size);
}

INSTANTIATE_TEST_SUITE_P(
    Table, OddCacheFiles,
    testing::Values(OddFile{"inkFileFifo", "nasin-nanpa-ucsur.inks", makeFifo},
                    OddFile{"fontFileFifo", "nasin-nanpa-ucsur.otf", makeFifo},
                    // Zeros of the font's own length: told by the content.
                    OddFile{"fontFileZerosOfItsLength", "nasin-nanpa-ucsur.otf",
                            [](const std::string& path) {
                                std::ofstream(path) << "";
                                fs::resize_file(path, fs::file_size(BUILT_FONT));
                            }},
                    OddFile{"inkFileTerabyte", "nasin-nanpa-ucsur.inks",
                            [](const std::string& path) { makeSparse(path, std::uintmax_t{1} << 40); }},
                    OddFile{"inkFileFourGigabytes", "nasin-nanpa-ucsur.inks",
                            [](const std::string& path) { makeSparse(path, std::uintmax_t{4} << 30); }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
