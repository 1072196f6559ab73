// velomarin-typeset: the window's "Übertrag Bild Clipboard" picture, from the command line,
// and the same typesetting larger, in other colours, on several lines or as SVG.
#include "app/app.h"
#include "app/textinput.h"
#include "encode/picture.h"
#include "font/install.h"
#include "gui/gui.h"
#include "typeset/colours.h"
#include "typeset/inkcache.h"
#include "typeset/svg.h"
#include "typeset/typeset.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace {

constexpr int exitOk = 0;
constexpr int exitFailed = 1;
constexpr int exitUsage = 2;

// Below this the glyphs are smudges; above it the measuring's scratch image alone takes
// about a hundred megabytes.
constexpr int smallestSize = 8;
constexpr int largestSize = 400;
constexpr double lowestDpi = 24, highestDpi = 2400;
// The largest em --dpi alone makes, and the most --size and --dpi may make together.
constexpr double largestDeviceEm = typeset::glyphEmPixels * highestDpi / gui::standardDpi;
constexpr char svgFileName[] = "vavazoduv.svg";

const char usage[] =
    "usage: velomarin-typeset [OPTION]... [TEXT...]\n"
    "       velomarin-typeset --help | --version\n"
    "\n"
    "Typesets sitelen pona into the same cropped PNG picture as Velomarin's\n"
    "\"Übertrag Bild Clipboard\" key, with the same font. With no option the picture is\n"
    "the window's, byte for byte.\n"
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
    "A newline starts a new line of the picture. TEXT '-', or no TEXT when standard input\n"
    "is not a terminal, reads the text from standard input, as UTF-8.\n"
    "\n"
    "Options:\n"
    "  -o FILE          write to FILE (default vavazoduv.png, or vavazoduv.svg for SVG, in\n"
    "                   the current directory; '-' writes to standard output). A FILE that\n"
    "                   is a symbolic link is followed: its target is replaced. A regular\n"
    "                   FILE is replaced whole, keeping its mode, only once the picture is\n"
    "                   complete; a FIFO, a device or /dev/stdout is written into directly\n"
    "  --format FORMAT  png or svg; without it a FILE ending in .svg gives SVG, all else PNG\n"
    "  --size PX        the em in pixels, 8 to 400 (default 25, the window's picture). The\n"
    "                   margin of 6 pixels, the 4 white columns between glyphs and the 8\n"
    "                   white rows between lines keep their pixels at and below 25 and grow\n"
    "                   in proportion above it, rounded: at 50, 12, 8 and 16\n"
    "  --dpi N          the picture for a screen of N device pixels per inch, 24 to 2400,\n"
    "                   as the window makes it there: 144 on a screen scaled to 150 %, 192\n"
    "                   at 200 % (default 96). The glyphs grow with N, the spacing stays in\n"
    "                   pixels; with --size the em is PX x N / 96 pixels, at most 625\n"
    "  --fg COLOUR      the glyphs' colour (default black)\n"
    "  --bg COLOUR      the background's colour (default white)\n"
    "                   COLOUR is a name as in SVG and CSS (navy, white, ...) or #rrggbb\n"
    "  --transparent    no background: an RGBA PNG whose background is fully transparent\n"
    "                   and whose glyph edges fade as alpha (an SVG without a background)\n"
    "  --align WHERE    left (default), center or right: the lines within the widest\n"
    "  -h, --help       this help\n"
    "  --version        the program's version\n"
    "An option's value may also follow an '=' (--size=50). '--' ends the options.\n"
    "\n"
    "The picture is cut to the ink with the margin around it; the lines are stacked with\n"
    "the same pitch; a text without ink gives the blank picture (26 x 66 at 25).\n"
    "The SVG is the same layout as vector paths from the font's outlines: each glyph\n"
    "stands where the PNG puts its pixels.\n"
    "\n"
    "The picture's length is bounded by memory (about 4 KB for each character while\n"
    "it is made) and by the widest image the drawing library can hold, 89,478,484\n"
    "pixels: about 3 million characters at 96 dpi.\n"
    "\n"
    "Exit status: 0 written; 1 drawing could not be set up, the glyph font could not be\n"
    "installed, or the picture could not be made or written in full (out of memory, disk\n"
    "full, file-size limit: a regular FILE then stays as it was); 2 bad usage, an unknown\n"
    "word or standard input that is not UTF-8 (nothing is written).\n"
    "\n"
    "examples:\n"
    "  velomarin-typeset -o toki.png 'toki pona. mi moku'\n"
    "  velomarin-typeset --size 50 --fg '#e6e6e6' --bg '#1e1f22' -o dark.png 'toki pona'\n"
    "  printf 'mi moku\\nmi lape\\n' | velomarin-typeset --transparent --align center -o - > chat.png\n"
    "  velomarin-typeset -o toki.svg 'toki pona'\n";

int fail(const std::string& message, int status)
{
    std::fprintf(stderr, "velomarin-typeset: %s\n", message.c_str());
    return status;
}

std::string whyNoPicture(const std::vector<text::GlyphText>& lines, const typeset::Setting& setting)
{
    std::optional<typeset::PictureSize> size;
    try {
        size = typeset::pictureSize(lines, setting);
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

enum class Format { png, svg };

struct Request {
    std::string output;
    std::optional<Format> format;
    typeset::Setting setting;
    typeset::Colours colours;
    double dpi = gui::standardDpi;
    bool paperGiven = false;
    std::vector<std::string> words;
    bool help = false;
    bool version = false;
};

std::optional<int> parseSize(const std::string& text)
{
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc{} || stop != end || value < smallestSize || value > largestSize)
        return std::nullopt;
    return value;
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

bool endsWithSvg(const std::string& path)
{
    if (path.size() < 4)
        return false;
    std::string end = path.substr(path.size() - 4);
    for (char& c : end)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return end == ".svg";
}

// The options and the words of the text; a message for bad usage.
std::variant<Request, std::string> parseArguments(int argc, char** argv)
{
    Request r;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--") {
            for (++i; i < argc; ++i)
                r.words.push_back(argv[i]);
            break;
        }
        if (arg.size() < 2 || arg[0] != '-') {
            r.words.push_back(arg);
            continue;
        }
        std::optional<std::string> attached;
        if (const auto equals = arg.find('='); arg.rfind("--", 0) == 0 && equals != std::string::npos) {
            attached = arg.substr(equals + 1);
            arg.resize(equals);
        }
        const auto value = [&]() -> std::optional<std::string> {
            if (attached)
                return attached;
            if (i + 1 < argc)
                return std::string(argv[++i]);
            return std::nullopt;
        };
        const auto takesNoValue = [&] { return !attached; };
        if ((arg == "--help" || arg == "-h") && takesNoValue()) {
            r.help = true;
        } else if (arg == "--version" && takesNoValue()) {
            r.version = true;
        } else if (arg == "--transparent" && takesNoValue()) {
            r.colours.transparent = true;
        } else if (arg == "-o") {
            const auto v = value();
            if (!v || v->empty())
                return std::string("-o needs a file name");
            r.output = *v;
        } else if (arg == "--format") {
            const auto v = value();
            if (v == "png")
                r.format = Format::png;
            else if (v == "svg")
                r.format = Format::svg;
            else
                return "--format takes png or svg, not '" + v.value_or("") + "'";
        } else if (arg == "--size") {
            const auto v = value();
            const auto size = v ? parseSize(*v) : std::nullopt;
            if (!size)
                return "--size takes a whole number of pixels from " + std::to_string(smallestSize) + " to " +
                       std::to_string(largestSize) + ", not '" + v.value_or("") + "'";
            r.setting.em = *size;
        } else if (arg == "--dpi") {
            const auto v = value();
            const auto dpi = v ? parseDpi(*v) : std::nullopt;
            if (!dpi)
                return "--dpi needs a resolution from 24 to 2400, not '" + v.value_or("") + "'";
            r.dpi = *dpi;
        } else if (arg == "--fg" || arg == "--bg") {
            const auto v = value();
            const auto colour = v ? gui::colourByName(*v) : std::nullopt;
            if (!colour)
                return arg + " takes a colour name or #rrggbb, not '" + v.value_or("") + "'";
            (arg == "--fg" ? r.colours.ink : r.colours.paper) = *colour;
            r.paperGiven = r.paperGiven || arg == "--bg";
        } else if (arg == "--align") {
            const auto v = value();
            if (v == "left")
                r.setting.align = typeset::Align::left;
            else if (v == "center" || v == "centre")
                r.setting.align = typeset::Align::center;
            else if (v == "right")
                r.setting.align = typeset::Align::right;
            else
                return "--align takes left, center or right, not '" + v.value_or("") + "'";
        } else {
            return "unknown option " + arg;
        }
    }
    if (typeset::pictureEmPixels(r.dpi, r.setting.em) > largestDeviceEm)
        return "--size " + std::to_string(static_cast<int>(r.setting.em)) + " at --dpi " +
               std::to_string(static_cast<int>(r.dpi)) + " makes an em of more than " +
               std::to_string(static_cast<int>(largestDeviceEm)) + " pixels";
    if (r.colours.transparent && r.paperGiven)
        return std::string("--bg and --transparent contradict each other");
    return r;
}

// The text's lines, each parsed as the window's one line is; a message for an unknown word.
std::variant<std::vector<text::GlyphText>, std::string> parseLines(const std::string& input)
{
    std::vector<text::GlyphText> lines;
    std::size_t at = 0;
    for (std::size_t number = 1;; ++number) {
        const std::size_t end = std::min(input.find('\n', at), input.size());
        std::string_view line(input.data() + at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const auto parsed = app::parseTokiPona(line);
        if (const auto* unknown = std::get_if<app::UnknownWord>(&parsed)) {
            const std::string where = input.find('\n') == std::string::npos ? "" : " on line " + std::to_string(number);
            return "unknown word \"" + unknown->word + "\"" + where + " (see --help for what TEXT may hold)";
        }
        lines.push_back(std::get<text::GlyphText>(parsed));
        if (end == input.size())
            return lines;
        at = end + 1;
    }
}

// The PNG of the picture in the request's colours.
std::vector<std::uint8_t> encodedPng(const typeset::Picture& picture, const typeset::Colours& colours)
{
    if (colours.isWindows())
        return gui::encodedImage(picture.image, gui::ImageFormat::png);
    const int channels = colours.channels();
    const auto stride = static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(channels);
    std::vector<std::uint8_t> rows(stride * static_cast<std::size_t>(picture.height));
    for (int y = 0; y < picture.height; ++y) {
        const std::uint8_t* row = gui::imageRow(picture.image, y);
        if (!row)
            return {};
        typeset::paintRow(row, picture.width, colours, rows.data() + stride * static_cast<std::size_t>(y));
    }
    return encode::encodePng(
        {rows.data(), static_cast<std::int64_t>(stride), picture.width, picture.height, channels});
}

int typesetCommand(int argc, char** argv)
{
    auto parsedArguments = parseArguments(argc, argv);
    if (const auto* message = std::get_if<std::string>(&parsedArguments))
        return fail(*message + " (see --help)", exitUsage);
    Request& request = std::get<Request>(parsedArguments);
    if (request.help) {
        std::fputs(usage, stdout);
        return exitOk;
    }
    if (request.version) {
        std::puts("velomarin-typeset " VELOMARIN_VERSION);
        return exitOk;
    }
    const Format format = request.format.value_or(endsWithSvg(request.output) ? Format::svg : Format::png);
    if (request.output.empty())
        request.output = format == Format::svg ? svgFileName : app::pictureFileName;

    std::string input;
    const bool fromStandardInput = (request.words.size() == 1 && request.words[0] == "-") ||
                                   (request.words.empty() && !gui::standardInputIsTerminal());
    if (fromStandardInput) {
        const auto bytes = gui::readStandardInput();
        if (!bytes)
            return fail("could not read standard input", exitFailed);
        input.assign(bytes->begin(), bytes->end());
        if (const auto bad = app::firstInvalidUtf8(input))
            return fail("standard input is not UTF-8 at byte offset " + std::to_string(*bad),
                        exitUsage);
        if (input.rfind("\xEF\xBB\xBF", 0) == 0) // a byte order mark says nothing here
            input.erase(0, 3);
    } else if (request.words.empty()) {
        return fail("no text given (see --help)", exitUsage);
    } else {
        for (std::size_t i = 0; i < request.words.size(); ++i)
            input += (i ? " " : "") + request.words[i];
    }
    auto parsedLines = parseLines(input);
    if (const auto* message = std::get_if<std::string>(&parsedLines))
        return fail(*message, exitUsage);
    const auto& lines = std::get<std::vector<text::GlyphText>>(parsedLines);

    // Every character accepted is in the glyph font, so no system font is needed: the
    // headless runtime takes the font configuration beside the program, which names none.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    gui::start(qtArgc, qtArgv, gui::Mode::headless, request.dpi);
    if (request.output != "-")
        if (const auto folder = gui::outputFolder(request.output, gui::PathRule::userNamed))
            gui::removeStaleTemporaryFiles(*folder);
    if (!font::installGlyphFont()) {
        gui::shutdown();
        return fail("the glyph font could not be installed in " + font::glyphFontPlace(), exitFailed);
    }
    typeset::keepInksBeside(font::glyphFontPath(), font::glyphFontData());
    std::vector<std::uint8_t> bytes;
    if (format == Format::svg) {
        if (const auto set = typeset::setLines(lines, request.setting)) {
            const std::string svg = typeset::svgPicture(set->layout, request.setting.em, request.colours);
            bytes.assign(svg.begin(), svg.end());
        }
    } else if (const auto picture = typeset::typesetLines(lines, app::pictureSlot, request.setting)) {
        bytes = encodedPng(*picture, request.colours);
    }
    int status = exitOk;
    if (bytes.empty())
        status = fail(whyNoPicture(lines, request.setting), exitFailed);
    else if (request.output == "-" ? !gui::writeStandardOutput(bytes)
                                   : gui::writeWholeFile(request.output, bytes, gui::PathRule::userNamed) !=
                                         gui::FileError::none)
        status = fail("could not write " + request.output, exitFailed);
    gui::shutdown();
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    // Out of memory somewhere on the way, the command fails as a command, with no file
    // written (files are only ever renamed into place whole).
    int status = exitFailed;
    try {
        status = typesetCommand(argc, argv);
    } catch (const std::bad_alloc&) {
        // The ordinary exit: its handlers remove any temporary file left half-written.
        return fail("out of memory", exitFailed);
    }
    // Everything is written, closed and renamed into place by now (or removed): the
    // libraries' own clean-up at exit (Qt's, fontconfig's) would only cost time, about a
    // third of a short run's.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}
