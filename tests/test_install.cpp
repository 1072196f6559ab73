#include "font/fontdata.h"
#include "font/place.h"
#include "typeset/install.h"
#include "pngcheck.h"
#include "program.h"

#include <cstring>
#include <fstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Where these installations put the font: not the window's slots.
constexpr int installSlot = 42;

enum class Found { written, keptAsItWas, nothingWritten };

struct InstallCase {
    const char* name;
    void (*prepare)(const TempDir& dir, const std::string& path);
    Found expect;
    bool registered;
};

void PrintTo(const InstallCase& c, std::ostream* os) { *os << c.name; }

std::vector<std::uint8_t> embedded() { return {font::glyphFontBytes, font::glyphFontBytes + font::glyphFontLength}; }

void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A file of the right length whose bytes differ from ours: the embedded font with its
// last byte changed (in its padding, so that it is still a font that would load).
std::vector<std::uint8_t> sameLengthOtherContent()
{
    std::vector<std::uint8_t> bytes = embedded();
    bytes.back() ^= 0x01;
    return bytes;
}

class FontFiles : public testing::TestWithParam<InstallCase> {
protected:
    void SetUp() override { program::start(); }
};

TEST_P(FontFiles, installLeavesTheRightFile)
{
    const InstallCase& c = GetParam();
    TempDir dir;
    const std::string path = dir / "nasin-nanpa-ucsur.otf";
    c.prepare(dir, path);
    const std::vector<std::uint8_t> before =
        fs::is_regular_file(fs::symlink_status(path)) ? pngcheck::readFile(path) : std::vector<std::uint8_t>{};
    EXPECT_EQ(typeset::installGlyphFontAt(path, {installSlot}).has_value(), c.registered);
    switch (c.expect) {
    case Found::written:
        EXPECT_FALSE(fs::is_symlink(path));
        EXPECT_EQ(pngcheck::readFile(path), embedded());
        break;
    case Found::keptAsItWas: EXPECT_EQ(pngcheck::readFile(path), before); break;
    case Found::nothingWritten: EXPECT_TRUE(fs::is_directory(path)); break;
    }
    // Nothing but the font (and what the case made) is left in the folder.
    for (const auto& entry : fs::directory_iterator(dir.path()))
        EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
}

INSTANTIATE_TEST_SUITE_P(
    Table, FontFiles,
    testing::Values(
        InstallCase{"missing", [](const TempDir&, const std::string&) {}, Found::written, true},
        InstallCase{"otherLength",
                    [](const TempDir&, const std::string& path) {
                        writeBytes(path, {'O', 'T', 'T', 'O', 0});
                    },
                    Found::written, true},
        InstallCase{"truncatedOlderWrite",
                    [](const TempDir&, const std::string& path) {
                        auto half = embedded();
                        half.resize(half.size() / 2);
                        writeBytes(path, half);
                    },
                    Found::written, true},
        // Damaged to the right length: told by the content, and replaced.
        InstallCase{"sameLengthOtherContent",
                    [](const TempDir&, const std::string& path) { writeBytes(path, sameLengthOtherContent()); },
                    Found::written, true},
        InstallCase{"sameLengthGarbage",
                    [](const TempDir&, const std::string& path) {
                        writeBytes(path, std::vector<std::uint8_t>(font::glyphFontLength, 0x5A));
                    },
                    Found::written, true},
        InstallCase{"sameLengthZeros",
                    [](const TempDir&, const std::string& path) {
                        writeBytes(path, std::vector<std::uint8_t>(font::glyphFontLength, 0));
                    },
                    Found::written, true},
        InstallCase{"oneByteChanged",
                    [](const TempDir&, const std::string& path) {
                        auto bytes = embedded();
                        bytes[bytes.size() / 2] ^= 0x01;
                        writeBytes(path, bytes);
                    },
                    Found::written, true},
        InstallCase{"directory", [](const TempDir&, const std::string& path) { fs::create_directory(path); },
                    Found::nothingWritten, false},
        // A link planted at the path is replaced by our own file; what it names is untouched.
        InstallCase{"symbolicLink",
                    [](const TempDir& dir, const std::string& path) {
                        writeBytes(dir / "victim", embedded());
                        fs::create_symlink(dir / "victim", path);
                    },
                    Found::written, true}),
    [](const testing::TestParamInfo<InstallCase>& info) { return info.param.name; });

TEST(FontFilesAgain, aSymbolicLinkIsNeitherFollowedNorRegistered)
{
    program::start();
    TempDir dir;
    const std::string path = dir / "nasin-nanpa-ucsur.otf";
    writeBytes(dir / "victim", {'k', 'e', 'e', 'p'});
    fs::create_symlink(dir / "victim", path);
    EXPECT_TRUE(typeset::installGlyphFontAt(path, {installSlot}));
    EXPECT_EQ(pngcheck::readFile(dir / "victim"), (std::vector<std::uint8_t>{'k', 'e', 'e', 'p'}));
    // A link put there after the write is not registered either.
    fs::remove(path);
    fs::create_symlink(dir / "victim", path);
    const auto linked = gui::addPrivateFont(path);
    ASSERT_FALSE(linked);
    EXPECT_EQ(linked.failure().fault, base::Fault::noFile) << "a link is no file";
    EXPECT_EQ(gui::addPrivateFont(dir / "victim").failure().fault, base::Fault::badFont) << "no font in it";
}

TEST(FontFilesAgain, aSecondInstanceFindsTheFileAndWritesNothing)
{
    program::start();
    TempDir dir;
    const std::string path = dir / "nasin-nanpa-ucsur.otf";
    ASSERT_TRUE(typeset::installGlyphFontAt(path, {installSlot}));
    struct stat first { };
    ::stat(path.c_str(), &first);
    ASSERT_TRUE(typeset::installGlyphFontAt(path, {installSlot}));
    struct stat second { };
    ::stat(path.c_str(), &second);
    EXPECT_EQ(first.st_ino, second.st_ino) << "the file was written again";
    EXPECT_EQ(first.st_mtim.tv_nsec, second.st_mtim.tv_nsec);
}

TEST(FontFilesAgain, theInstalledFontIsInTheUsersOwnCacheFolder)
{
    program::start();
    const std::string path = font::glyphFontPath();
    EXPECT_EQ(path, std::string(std::getenv("XDG_CACHE_HOME")) + "/velomarin/nasin-nanpa-ucsur.otf");
    EXPECT_EQ(files::fileLength(path).value(), static_cast<std::int64_t>(font::glyphFontLength));
    EXPECT_NE(gui::fontHandle(app::glyphsLargeFont), nullptr);
    EXPECT_NE(gui::fontHandle(app::glyphsSmallFont), nullptr);
}

} // namespace
