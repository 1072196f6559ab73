// velomarin-typeset: the window's "Übertrag Bild Clipboard" picture, from the command line.
#include "app/app.h"
#include "app/textinput.h"
#include "font/install.h"
#include "gui/gui.h"
#include "typeset/typeset.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>

namespace {

constexpr int exitOk = 0;
constexpr int exitFailed = 1;
constexpr int exitUsage = 2;
constexpr double lowestDpi = 24, highestDpi = 2400;

const char usage[] =
    "usage: velomarin-typeset [-o FILE] [--dpi N] TEXT...\n"
    "       velomarin-typeset --help | --version\n"
    "\n"
    "Typesets a line of sitelen pona into the same cropped PNG picture as Velomarin's\n"
    "\"Übertrag Bild Clipboard\" key, with the same font, and writes it to FILE\n"
    "(default: vavazoduv.png in the current directory; '-' writes to standard output).\n"
    "A FILE that is a symbolic link is followed: its target is replaced. A regular FILE\n"
    "is replaced whole, keeping its mode, only once the picture is complete; a FIFO, a\n"
    "device or /dev/stdout is written into directly.\n"
    "\n"
    "--dpi N makes the picture for a screen of N device pixels per inch, as the window\n"
    "makes it there: 144 on a standard screen scaled to 150 %, 192 at 200 % (default 96).\n"
    "The glyphs grow with N; the margins and the gaps between glyphs stay in pixels.\n"
    "\n"
    "TEXT is Toki Pona. Words are written in Latin letters as on the word keys (a, akesi,\n"
    "..., kijetes... or kijetesantakalu, Acart, Ecart, Mcart, dot, colon, ..., nja), or as\n"
    "sitelen pona characters (U+F1900 onward) as they are. Words are matched without\n"
    "regard to case: toki, Toki and TOKI are the same word. Words are joined without\n"
    "spaces, as the keys join them; a single space or a new argument only separates them.\n"
    "A '.' or a run of two or more spaces gives two spaces, as the space key does.\n"
    "'[' and ']' around words are a cartouche, as Acart and Ecart are: 'jan [sona pona]'.\n"
    "The font's other characters are taken as they are: long pi (U+F1993, U+F1994), the\n"
    "stacking and scaling joiners (U+F1995, U+F1996) and U+200D, U+200C, long glyphs\n"
    "(U+F1997..U+F199B), the selectors of alternates (U+FE00..U+FE08), the arrows that\n"
    "point ni, the full-width space U+3000.\n"
    "\n"
    "A cartouche, a long-glyph run and a joined pair are set as one character: drawn\n"
    "whole, as the window's line shows them. A start with no end, or an end with no start,\n"
    "is set as a character of its own.\n"
    "\n"
    "The picture's length is bounded by memory (about 4 KB for each character while\n"
    "it is made) and by the widest image the drawing library can hold, 89,478,484\n"
    "pixels: about 3 million characters at 96 dpi.\n"
    "\n"
    "Exit status: 0 written; 1 drawing could not be set up, the glyph font could not be\n"
    "installed, or the picture could not be made or written in full (out of memory, disk\n"
    "full, file-size limit: a regular FILE then stays as it was); 2 bad usage or an\n"
    "unknown word (nothing is written).\n"
    "\n"
    "example: velomarin-typeset -o toki.png 'toki pona. mi moku'\n";

int fail(const std::string& message, int status)
{
    std::fprintf(stderr, "velomarin-typeset: %s\n", message.c_str());
    return status;
}

std::string whyNoPicture(const text::GlyphText& line)
{
    std::optional<typeset::PictureSize> size;
    try {
        size = typeset::pictureSize(line);
    } catch (const std::bad_alloc&) {
    }
    if (!size)
        return "the picture could not be made: not enough memory";
    const std::string pixels = std::to_string(size->width) + " x " + std::to_string(size->height) + " pixels";
    if (size->width > gui::maximumImageWidth)
        return "the line is too long: its picture would be " + pixels + ", and an image can be at most " +
               std::to_string(gui::maximumImageWidth) + " pixels wide";
    return "the picture of " + pixels + " could not be made: not enough memory";
}

// Dots per inch in the range a screen may have; nothing otherwise.
std::optional<double> parseDpi(const std::string& text)
{
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc{} || stop != end || !(value >= lowestDpi && value <= highestDpi))
        return std::nullopt;
    return value;
}

int typesetCommand(int argc, char** argv)
{
    std::string output = app::pictureFileName;
    double dpi = gui::standardDpi;
    std::string input;
    bool haveText = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(usage, stdout);
            return exitOk;
        }
        if (arg == "--version") {
            std::puts("velomarin-typeset " VELOMARIN_VERSION);
            return exitOk;
        }
        if (arg == "-o") {
            if (i + 1 >= argc)
                return fail("-o needs a file name (see --help)", exitUsage);
            output = argv[++i];
            continue;
        }
        if (arg == "--dpi") {
            const std::optional<double> value = i + 1 < argc ? parseDpi(argv[++i]) : std::nullopt;
            if (!value)
                return fail("--dpi needs a resolution from 24 to 2400 (see --help)", exitUsage);
            dpi = *value;
            continue;
        }
        if (arg == "--") {
            for (++i; i < argc; ++i, haveText = true)
                input += (haveText ? " " : "") + std::string(argv[i]);
            break;
        }
        if (arg.size() > 1 && arg[0] == '-')
            return fail("unknown option " + arg + " (see --help)", exitUsage);
        input += (haveText ? " " : "") + arg;
        haveText = true;
    }
    if (!haveText)
        return fail("no text given (see --help)", exitUsage);
    const auto parsed = app::parseTokiPona(input);
    if (const auto* unknown = std::get_if<app::UnknownWord>(&parsed))
        return fail("unknown word \"" + unknown->word + "\" (see --help for what TEXT may hold)", exitUsage);

    // Every character accepted is in the glyph font, so no system font is needed: the
    // headless runtime takes the font configuration beside the program, which names none.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    gui::start(qtArgc, qtArgv, gui::Mode::headless, dpi);
    if (output != "-")
        if (const auto folder = gui::outputFolder(output, gui::PathRule::userNamed))
            gui::removeStaleTemporaryFiles(*folder);
    if (!font::installGlyphFont()) {
        gui::shutdown();
        return fail("the glyph font could not be installed in " + font::glyphFontPlace(), exitFailed);
    }
    const auto picture = typeset::typesetLine(std::get<text::GlyphText>(parsed), app::pictureSlot);
    const std::vector<std::uint8_t> png =
        picture ? gui::encodedImage(picture->image, gui::ImageFormat::png) : std::vector<std::uint8_t>{};
    int status = exitOk;
    if (png.empty())
        status = fail(whyNoPicture(std::get<text::GlyphText>(parsed)), exitFailed);
    else if (output == "-" ? !gui::writeStandardOutput(png)
                           : !gui::writeImageFile(picture->image, output, gui::ImageFormat::png,
                                                  gui::PathRule::userNamed))
        status = fail("could not write " + output, exitFailed);
    gui::shutdown();
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    // Out of memory somewhere on the way, the command fails as a command, with no file
    // written (files are only ever renamed into place whole).
    try {
        return typesetCommand(argc, argv);
    } catch (const std::bad_alloc&) {
        return fail("out of memory", exitFailed);
    }
}
