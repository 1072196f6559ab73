// velomarin-typeset: the window's "Übertrag Bild Clipboard" picture, from the command line,
// and the same typesetting larger, in other colours, on several lines or as SVG.
// It links no Qt: a picture whose inks the ink file keeps is laid out, put together,
// encoded and written here, and the drawing module (app/typeset_drawing.cpp) is opened
// only when something must be drawn.
#include "words/textinput.h"
#include "cli/typesetdrawing.h"
#include "cli/typesetraster.h"
#include "base/limits.h"
#include "encode/picture.h"
#include "files/files.h"
#include "font/place.h"
#include "typeset/install.h"
#include "typeset/colours.h"
#include "typeset/fontfile.h"
#include "typeset/measure.h"
#include "typeset/svg.h"
#include "typeset/inkcache.h"
#include "typeset/typeset.h"
#include "typeset/wrap.h"

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <csignal>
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
// A picture's greatest width: from a thumbnail's to beyond any screen's.
constexpr int smallestWidth = 50;
constexpr int largestWidth = 100000;
constexpr double lowestDpi = 24, highestDpi = 2400;
// The largest em --dpi alone makes, and the most --size and --dpi may make together.
constexpr double largestDeviceEm = typeset::glyphEmPixels * highestDpi / base::standardDpi;
constexpr char svgFileName[] = "vavazoduv.svg";
constexpr char pngPattern[] = "vavazoduv-%03d.png";
constexpr char svgPattern[] = "vavazoduv-%03d.svg";

const char usage[] = "usage: velomarin-typeset [OPTION]... [TEXT...]\n"
                     "       velomarin-typeset --each-line [OPTION]... [-o PATTERN] [FILE]\n"
                     "       velomarin-typeset --help | --version\n"
                     "\n"
                     "Typesets sitelen pona into the same cropped PNG picture as Velomarin's picture\n"
                     "key (\"Übertrag Bild Clipboard\", in English \"Picture to clipboard\"); with no\n"
                     "option, the window's picture byte for byte.\n"
                     "TEXT is Toki Pona: words as on the word keys ('toki pona. mi moku'), '.' or two\n"
                     "spaces for the space key, '[' and ']' around a name, sitelen pona characters as\n"
                     "they are, a newline for a new line. TEXT '-', or none when standard input is not a\n"
                     "terminal, reads standard input as UTF-8.\n"
                     "\n"
                     "Options:\n"
                     "  -o FILE          write to FILE (default vavazoduv.png; '-' is standard output)\n"
                     "  --format FORMAT  png or svg (default: svg for a FILE ending in .svg, else png)\n"
                     "  --size PX        the em in pixels, 8 to 400 (default 25)\n"
                     "  --dpi N          the picture for a screen of N pixels per inch (default 96)\n"
                     "  --fg COLOUR      the glyphs' colour (default black): a name or #rrggbb\n"
                     "  --bg COLOUR      the background's colour (default white)\n"
                     "  --transparent    no background (RGBA PNG)\n"
                     "  --align WHERE    left (default), center or right\n"
                     "  --width PX       rows broken between units so that the picture is no wider\n"
                     "                   than PX pixels, 50 to 100000 (default: no bound)\n"
                     "  --latin          words no key has as their Latin letters, as the window takes them\n"
                     "  --each-line      a picture for each line of FILE or standard input; -o is then a\n"
                     "                   PATTERN whose %d becomes the line's number (default vavazoduv-%03d.png)\n"
                     "  -h, --help       this help\n"
                     "  --version        the program's version\n"
                     "\n"
                     "Exit status: 0 written; 1 the picture could not be made or written (a regular FILE\n"
                     "then stays as it was), or with --each-line any line failed; 2 bad usage, an unknown\n"
                     "word (without --latin) or input that is not UTF-8.\n"
                     "The manual page velomarin-typeset(1) tells every option and limit in full.\n";

// The message as a terminal may show it: what it echoes of TEXT or an option's value may
// hold control characters (ESC starts a terminal's sequences, NUL would end the line),
// bytes that are not UTF-8 and C1 controls; each becomes \xNN.
std::string printable(std::string_view message)
{
    std::string shown;
    for (std::size_t at = 0; at < message.size();) {
        const auto byte = static_cast<unsigned char>(message[at]);
        const std::size_t length = byte < 0x80           ? 1
                                   : (byte >> 5) == 0x6  ? 2
                                   : (byte >> 4) == 0xE  ? 3
                                   : (byte >> 3) == 0x1E ? 4
                                                         : 0;
        const std::string_view sequence = message.substr(at, length);
        const bool c1 = byte == 0xC2 && sequence.size() == 2 && static_cast<unsigned char>(sequence[1]) < 0xA0;
        const bool wellFormed = length > 1 && sequence.size() == length && !app::firstInvalidUtf8(sequence) && !c1;
        if ((length == 1 && byte >= 0x20 && byte != 0x7F) || wellFormed) {
            shown += sequence;
            at += length;
            continue;
        }
        char escaped[5];
        std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
        shown += escaped;
        ++at;
    }
    return shown;
}

// Every fault the command meets, and the status it exits with: 2 for bad usage and for
// text that can't be read as asked, 1 for a picture not made or not written. A switch
// without a default, so that a new fault cannot be forgotten here.
int exitStatus(base::Fault fault)
{
    switch (fault) {
    case base::Fault::badUsage:
    case base::Fault::badText: return exitUsage;
    case base::Fault::noPermission:
    case base::Fault::noSpace:
    case base::Fault::readOnlyFileSystem:
    case base::Fault::noFolder:
    case base::Fault::writeFailed:
    case base::Fault::alreadyThere:
    case base::Fault::noImage:
    case base::Fault::tooWide:
    case base::Fault::tooTall:
    case base::Fault::noMemory:
    case base::Fault::noDisplay:
    case base::Fault::cannotStart:
    case base::Fault::noFile:
    case base::Fault::notAFile:
    case base::Fault::tooLarge:
    case base::Fault::readFailed:
    case base::Fault::badFont:
    case base::Fault::notOurs:
    case base::Fault::noDrawing:
    case base::Fault::noGlyphFont: return exitFailed;
    }
    return exitFailed;
}

// Why a file was not written, in words a person can act on.
std::string writeFaultWords(base::Fault fault)
{
    switch (fault) {
    case base::Fault::noPermission: return "no permission to write there";
    case base::Fault::noSpace: return "no room left on the device";
    case base::Fault::readOnlyFileSystem: return "the file system is read-only";
    case base::Fault::noFolder: return "no such folder";
    default: return "the write failed";
    }
}

// The fault in the command's words.
std::string message(const base::Failure& why)
{
    const std::string pixels = why.detail + " pixels";
    switch (why.fault) {
    case base::Fault::tooWide:
        return "the line is too long: its picture would be " + pixels + ", and an image can be at most " +
               std::to_string(base::maximumImageWidth) + " pixels wide";
    case base::Fault::tooTall:
        return "the text has too many lines: its picture would be " + pixels + ", and an image can be at most " +
               std::to_string(base::maximumImageHeight) + " pixels tall";
    case base::Fault::noMemory:
        if (why.detail.empty())
            return "the picture could not be made: not enough memory";
        return "the picture of " + pixels + " could not be made: not enough memory";
    case base::Fault::noPermission:
    case base::Fault::noSpace:
    case base::Fault::readOnlyFileSystem:
    case base::Fault::noFolder:
    case base::Fault::writeFailed: return "could not write " + why.detail + ": " + writeFaultWords(why.fault);
    case base::Fault::noFile:
    case base::Fault::notAFile:
    case base::Fault::tooLarge:
    case base::Fault::readFailed: return "could not read " + why.detail;
    case base::Fault::noDrawing: return "drawing could not be set up: " + why.detail;
    case base::Fault::noGlyphFont: return "the glyph font could not be installed in " + why.detail;
    default: return why.detail;
    }
}

// The entry of a module beside the program in the build, in the library folder once
// installed; or null, and why.
void* moduleEntry(const char* name, const char* entry, std::string& why)
{
    const std::string folder = files::directoryOf(files::programPath());
    for (const std::string& path : {folder + name, folder + VELOMARIN_MODULE_FROM_BIN + name}) {
        void* module = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
        const char* error = module ? nullptr : ::dlerror();
        if (!module) {
            why += std::string(why.empty() ? "" : "; ") + (error ? error : path);
            continue;
        }
        if (void* found = ::dlsym(module, entry))
            return found;
        why += "; " + path + " has no " + entry;
    }
    return nullptr;
}

// Gives a module's unit ink as measuring keeps it, and lets go of the module's copy.
template <typename Free> typeset::GlyphInk takeInk(VelomarinUnitInk& ink, Free&& free)
{
    typeset::GlyphInk box{ink.blank != 0, ink.left, ink.right, ink.top, ink.bottom, nullptr};
    if (!ink.blank && ink.grey) {
        try {
            box = typeset::inkFromGrey(ink.left, ink.right, ink.top, ink.bottom, ink.grey);
        } catch (...) {
            free(&ink);
            throw;
        }
    }
    free(&ink);
    return box;
}

// The raster module, opened at the first unit the ink file lacks: it draws what the
// font can set as the drawing module would, without Qt, and keeps it in the ink file.
class Raster : public typeset::UnitDrawer {
public:
    // The lines measured by it; nothing when it can't be had or leaves a line to Qt; or
    // why there is no picture: the font file, which the drawing module would install
    // too, could not be put in its place, or memory ran out.
    base::Result<std::optional<std::vector<typeset::LineMeasure>>> measure(const std::vector<text::GlyphText>& lines,
                                                                           double size, double dpi)
    {
        if (!opened_) {
            opened_ = true;
            std::string why;
            if (void* entry = moduleEntry(moduleName, app::typesetRasterEntry, why))
                table_ = reinterpret_cast<VelomarinRasterEntry>(entry)();
            const std::string fontPath = font::glyphFontPath();
            if (table_ && !typeset::placeGlyphFontFile(fontPath))
                return base::Failure{base::Fault::noGlyphFont, font::glyphFontPlace()};
            const std::string identity = table_ ? table_->identity() : std::string();
            if (!identity.empty())
                inks_ = typeset::InkCache::sharing(typeset::inkFileFor(fontPath), font::glyphFontData(), identity);
        }
        if (!table_)
            return std::optional<std::vector<typeset::LineMeasure>>();
        size_ = size;
        dpi_ = dpi;
        outOfMemory_ = false;
        std::vector<typeset::LineMeasure> measures;
        for (const text::GlyphText& line : lines) {
            std::optional<typeset::LineMeasure> m = typeset::measureDrawn(line, inks_, dpi, size, *this);
            if (outOfMemory_)
                return base::Failure{base::Fault::noMemory, {}};
            if (!m)
                return std::optional<std::vector<typeset::LineMeasure>>();
            measures.push_back(std::move(*m));
        }
        return std::optional(std::move(measures));
    }

    std::optional<std::int64_t> referenceHeight() override
    {
        const std::int64_t height = table_->referenceHeight(dpi_, size_);
        return height > 0 ? std::optional(height) : std::nullopt;
    }

    std::optional<typeset::GlyphInk> draw(const text::GlyphText& unit, std::int64_t referenceHeight) override
    {
        VelomarinUnitInk ink{};
        const int drawn = table_->drawUnit(reinterpret_cast<const uint16_t*>(unit.data()), unit.size(), dpi_, size_,
                                           referenceHeight, &ink);
        outOfMemory_ = drawn < 0;
        if (drawn <= 0)
            return std::nullopt;
        return takeInk(ink, table_->freeInk);
    }

private:
    static constexpr char moduleName[] = "velomarin-typeset-raster.so";
    bool opened_ = false, outOfMemory_ = false;
    const VelomarinRaster* table_ = nullptr;
    double size_ = 0, dpi_ = 0;
    typeset::InkCache inks_;
};

void complain(const std::string& message)
{
    const std::string line = "velomarin-typeset: " + printable(message) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

// Says why, and gives the status to exit with.
int fail(const base::Failure& why)
{
    complain(message(why));
    return exitStatus(why.fault);
}

base::Failure usageFault(std::string what) { return {base::Fault::badUsage, std::move(what)}; }

// The drawing module, opened at the first need and started at the second.
class Drawing : public typeset::UnitDrawer {
public:
    explicit Drawing(const char* program)
        : program_(program)
    {
    }
    ~Drawing() override
    {
        if (started_)
            table_->shutdown();
    }
    Drawing(const Drawing&) = delete;
    Drawing& operator=(const Drawing&) = delete;

    bool started() const { return started_; }

    // The module's table; or why there is none.
    base::Result<const VelomarinDrawing*> table()
    {
        if (table_)
            return table_;
        std::string why;
        if (void* entry = moduleEntry(moduleName, app::typesetDrawingEntry, why))
            return table_ = reinterpret_cast<VelomarinDrawingEntry>(entry)();
        return base::Failure{base::Fault::noDrawing, why};
    }

    // Drawing at the dpi, with the glyph font installed; or why not.
    base::Result<void> start(double dpi)
    {
        auto got = table();
        if (!got)
            return got.failure();
        if (started_)
            return {};
        if (!table_->start(program_, dpi))
            return base::Failure{base::Fault::noGlyphFont, font::glyphFontPlace()};
        dpi_ = dpi;
        inks_ = typeset::inksBeside(font::glyphFontPath(), font::glyphFontData(), table_->rasterizer());
        started_ = true;
        return {};
    }

    // The lines measured by drawing what the ink file lacks, which it keeps; or why not.
    base::Result<std::vector<typeset::LineMeasure>> measure(const std::vector<text::GlyphText>& lines, double size)
    {
        size_ = size;
        std::vector<typeset::LineMeasure> measures;
        for (const text::GlyphText& line : lines) {
            outOfMemory_ = false;
            std::optional<typeset::LineMeasure> m = typeset::measureDrawn(line, inks_, dpi_, size, *this);
            if (!m || outOfMemory_)
                return base::Failure{base::Fault::noMemory, {}};
            measures.push_back(std::move(*m));
        }
        return measures;
    }

    // The layout's SVG, the outlines drawn by the module; empty when memory ran out.
    std::string svg(const typeset::PageLayout& layout, double size, const typeset::Colours& colours)
    {
        return typeset::svgPicture(
            layout, colours, [&](const text::GlyphText& unit) -> std::optional<std::vector<typeset::OutlineStep>> {
                VelomarinOutline outline{};
                if (table_->outline(reinterpret_cast<const uint16_t*>(unit.data()), unit.size(), size, &outline) <= 0)
                    return std::nullopt;
                std::vector<typeset::OutlineStep> steps;
                try {
                    for (std::size_t i = 0; i < outline.count; ++i) {
                        const VelomarinOutlineStep& step = outline.steps[i];
                        const auto kind = step.kind == 0   ? typeset::OutlineStep::move
                                          : step.kind == 1 ? typeset::OutlineStep::line
                                                           : typeset::OutlineStep::cubic;
                        steps.push_back({kind, {step.x[0], step.x[1], step.x[2]}, {step.y[0], step.y[1], step.y[2]}});
                    }
                } catch (...) {
                    table_->freeOutline(&outline);
                    throw;
                }
                table_->freeOutline(&outline);
                return steps;
            });
    }

    std::optional<std::int64_t> referenceHeight() override
    {
        const std::int64_t height = table_->referenceHeight(size_);
        return height > 0 ? std::optional(height) : std::nullopt;
    }

    std::optional<typeset::GlyphInk> draw(const text::GlyphText& unit, std::int64_t referenceHeight) override
    {
        VelomarinUnitInk ink{};
        const int drawn =
            table_->drawUnit(reinterpret_cast<const uint16_t*>(unit.data()), unit.size(), size_, referenceHeight, &ink);
        outOfMemory_ = drawn < 0;
        if (drawn <= 0)
            return std::nullopt;
        return takeInk(ink, table_->freeInk);
    }

private:
    static constexpr char moduleName[] = "velomarin-typeset-drawing.so";
    const char* program_;
    const VelomarinDrawing* table_ = nullptr;
    bool started_ = false, outOfMemory_ = false;
    double dpi_ = 0, size_ = 0;
    typeset::InkCache inks_;
};

enum class Format { png, svg };

struct Request {
    std::string output;
    std::optional<Format> format;
    typeset::Setting setting;
    typeset::Colours colours;
    double dpi = base::standardDpi;
    bool paperGiven = false;
    std::vector<std::string> words;
    bool help = false;
    bool version = false;
    bool eachLine = false;
    app::UnknownWords unknownWords = app::UnknownWords::refused;
};

// A whole number from lowest to highest; nothing otherwise.
std::optional<int> parseWhole(const std::string& text, int lowest, int highest)
{
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc{} || stop != end || value < lowest || value > highest)
        return std::nullopt;
    return value;
}

std::optional<int> parseSize(const std::string& text) { return parseWhole(text, smallestSize, largestSize); }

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

// The extension of the file name at the end of the path, in small letters, with its dot;
// empty when the name has none.
std::string extensionOf(const std::string& path)
{
    const std::size_t name = path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1;
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot <= name)
        return {};
    std::string extension = path.substr(dot);
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

bool endsWithSvg(const std::string& path) { return extensionOf(path) == ".svg"; }

// The options and the words of the text; a message for bad usage.
base::Result<Request> parseArguments(int argc, char** argv)
{
    // Bad usage, and where to read the good.
    const auto refuse = [](const std::string& what) { return usageFault(what + " (see --help)"); };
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
        } else if (arg == "--each-line" && takesNoValue()) {
            r.eachLine = true;
        } else if (arg == "--latin" && takesNoValue()) {
            r.unknownWords = app::UnknownWords::latin;
        } else if (arg == "--transparent" && takesNoValue()) {
            r.colours.transparent = true;
        } else if (arg == "-o") {
            const auto v = value();
            if (!v || v->empty())
                return refuse("-o needs a file name");
            r.output = *v;
        } else if (arg == "--format") {
            const auto v = value();
            if (v == "png")
                r.format = Format::png;
            else if (v == "svg")
                r.format = Format::svg;
            else
                return refuse("--format takes png or svg, not '" + v.value_or("") + "'");
        } else if (arg == "--size") {
            const auto v = value();
            const auto size = v ? parseSize(*v) : std::nullopt;
            if (!size)
                return refuse("--size takes a whole number of pixels from " + std::to_string(smallestSize) + " to " +
                              std::to_string(largestSize) + ", not '" + v.value_or("") + "'");
            r.setting.em = *size;
        } else if (arg == "--width") {
            const auto v = value();
            const auto width = v ? parseWhole(*v, smallestWidth, largestWidth) : std::nullopt;
            if (!width)
                return refuse("--width takes a whole number of pixels from " + std::to_string(smallestWidth) + " to " +
                              std::to_string(largestWidth) + ", not '" + v.value_or("") + "'");
            r.setting.width = *width;
        } else if (arg == "--dpi") {
            const auto v = value();
            const auto dpi = v ? parseDpi(*v) : std::nullopt;
            if (!dpi)
                return refuse("--dpi needs a resolution from 24 to 2400, not '" + v.value_or("") + "'");
            r.dpi = *dpi;
        } else if (arg == "--fg" || arg == "--bg") {
            const auto v = value();
            const std::optional<std::uint32_t> colour = v ? typeset::colourByName(*v) : std::nullopt;
            if (!colour)
                return refuse(arg + " takes a colour name or #rrggbb, not '" + v.value_or("") + "'");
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
                return refuse("--align takes left, center or right, not '" + v.value_or("") + "'");
        } else {
            return refuse("unknown option " + arg);
        }
    }
    if (typeset::pictureEmPixels(r.dpi, r.setting.em) > largestDeviceEm)
        return refuse("--size " + std::to_string(static_cast<int>(r.setting.em)) + " at --dpi " +
                      std::to_string(static_cast<int>(r.dpi)) + " makes an em of more than " +
                      std::to_string(static_cast<int>(largestDeviceEm)) + " pixels");
    if (r.colours.transparent && r.paperGiven)
        return refuse("--bg and --transparent contradict each other");
    return r;
}

// Most unknown words are names, which --latin sets as their letters.
constexpr char unknownWordHint[] = ": no key has it; --latin sets such words (names) as their Latin letters "
                                   "(see --help for what TEXT may hold)";

// The text's lines, each parsed as the window's one line is; or the unknown word.
base::Result<std::vector<text::GlyphText>> parseLines(const std::string& input, app::UnknownWords unknownWords)
{
    std::vector<text::GlyphText> lines;
    std::size_t at = 0;
    for (std::size_t number = 1;; ++number) {
        const std::size_t end = std::min(input.find('\n', at), input.size());
        std::string_view line(input.data() + at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const auto parsed = app::parseTokiPona(line, unknownWords);
        if (const auto* unknown = std::get_if<app::UnknownWord>(&parsed)) {
            const std::string where = input.find('\n') == std::string::npos ? "" : " on line " + std::to_string(number);
            return base::Failure{base::Fault::badText,
                                 "unknown word \"" + unknown->word + "\"" + where + unknownWordHint};
        }
        lines.push_back(std::get<text::GlyphText>(parsed));
        if (end == input.size())
            return lines;
        at = end + 1;
    }
}

// The output names of --each-line: a pattern with one %d conversion (a 0 flag and a
// width allowed, as printf takes them) for the line's number, and %% for a '%'.
struct NamePattern {
    std::string before, after;
    int width = 0;
    bool zeros = false;

    std::string nameFor(std::size_t number) const
    {
        std::string digits = std::to_string(number);
        if (digits.size() < static_cast<std::size_t>(width))
            digits.insert(0, static_cast<std::size_t>(width) - digits.size(), zeros ? '0' : ' ');
        return before + digits + after;
    }
};

std::optional<NamePattern> parsePattern(const std::string& text)
{
    NamePattern pattern;
    bool converted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::string& into = converted ? pattern.after : pattern.before;
        if (text[i] != '%') {
            into += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '%') {
            into += '%';
            ++i;
            continue;
        }
        if (converted)
            return std::nullopt;
        std::size_t at = i + 1;
        pattern.zeros = at < text.size() && text[at] == '0';
        at += pattern.zeros ? 1 : 0;
        const std::size_t digitsFrom = at;
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) && at - digitsFrom < 2)
            ++at;
        if (at >= text.size() || text[at] != 'd')
            return std::nullopt;
        pattern.width = at > digitsFrom ? std::stoi(text.substr(digitsFrom, at - digitsFrom)) : 0;
        converted = true;
        i = at;
    }
    if (!converted)
        return std::nullopt;
    return pattern;
}

// Makes the run's pictures: from the inks the ink file keeps where it can, with the
// drawing module where something must be drawn.
class Pictures {
public:
    Pictures(const Request& request, Drawing& drawing)
        : request_(request)
        , drawing_(drawing)
    {
        // The inks are kept for the font the program carries, beside its file.
        const std::string fontPath = font::glyphFontPath();
        if (!fontPath.empty()) {
            files::removeStaleTemporaryFiles(fontPath);
            files::removeStaleTemporaryFiles(typeset::inkFileFor(fontPath));
            kept_ = typeset::inksBeside(fontPath, font::glyphFontData(), {});
        }
    }

    // The picture of the lines in the request's format, or why there is none.
    base::Result<std::vector<std::uint8_t>> make(const std::vector<text::GlyphText>& lines, Format format)
    {
        if (auto refused = typeset::unitBeyondBound(lines))
            return *refused;
        auto measured = measure(lines, format == Format::svg);
        if (!measured)
            return measured.failure();
        auto& measures = *measured;
        if (request_.setting.width > 0)
            measures = typeset::wrapLines(measures, request_.setting.width, request_.setting);
        const typeset::PageLayout layout = typeset::layOut(measures, request_.setting);
        if (format == Format::svg) {
            const std::string svg = drawing_.svg(layout, request_.setting.em, request_.colours);
            if (svg.empty())
                return base::Failure{base::Fault::noMemory, base::sizeDetail(layout.width, layout.height)};
            return std::vector<std::uint8_t>(svg.begin(), svg.end());
        }
        // No larger than the largest image the drawing library could hold: the same
        // pictures fail whichever way their inks came.
        return typeset::picturePng(layout, request_.colours);
    }

private:
    // The lines' measures: all from the ink file, or else all by the drawing module,
    // which draws only what the file lacks (and once it is started, it is asked alone: it
    // holds all the inks drawn so far).
    base::Result<std::vector<typeset::LineMeasure>> measure(const std::vector<text::GlyphText>& lines,
                                                            bool drawingNeeded)
    {
        if (kept_.active() && !drawing_.started()) {
            std::vector<typeset::LineMeasure> measures;
            for (const text::GlyphText& line : lines) {
                auto m = typeset::keptMeasure(line, kept_, request_.dpi, request_.setting.em);
                if (!m)
                    break;
                measures.push_back(std::move(*m));
            }
            if (measures.size() == lines.size() && !drawingNeeded)
                return measures;
        }
        // What the font can set is drawn without Qt; Qt is started only for the rest.
        if (!drawingNeeded && !drawing_.started()) {
            auto drawn = raster_.measure(lines, request_.setting.em, request_.dpi);
            if (!drawn)
                return drawn.failure();
            if (auto& measures = *drawn)
                return std::move(*measures);
        }
        auto started = drawing_.start(request_.dpi);
        if (!started)
            return started.failure();
        return drawing_.measure(lines, request_.setting.em);
    }

    const Request& request_;
    Drawing& drawing_;
    Raster raster_;
    typeset::InkCache kept_; // read only: what it lacks is drawn, and kept, by the drawing
};

// Written, or why not, naming the output as the user did.
base::Result<void> writeOutput(const std::string& output, const std::vector<std::uint8_t>& bytes)
{
    const auto written = output == "-" ? files::writeStandardOutput(bytes)
                                       : files::writeWholeFile(output, bytes, files::PathRule::userNamed);
    if (written)
        return {};
    return base::Failure{written.failure().fault, output == "-" ? "standard output" : output};
}

// The text to typeset: the words, standard input or (for --each-line) a file.
base::Result<std::string> readInput(const Request& request)
{
    std::string input;
    const bool fromStandardInput = (request.words.size() == 1 && request.words[0] == "-") ||
                                   (request.words.empty() && !files::standardInputIsTerminal());
    if (request.eachLine && !fromStandardInput) {
        if (request.words.size() != 1)
            return usageFault(request.words.empty()
                                  ? "--each-line reads FILE or standard input, and neither was given"
                                  : "--each-line reads one FILE, not " + std::to_string(request.words.size()));
        const auto bytes = files::readNamedFile(request.words[0]);
        if (!bytes)
            return bytes.failure();
        input.assign(bytes->begin(), bytes->end());
    } else if (fromStandardInput) {
        const auto bytes = files::readStandardInput();
        if (!bytes)
            return bytes.failure();
        input.assign(bytes->begin(), bytes->end());
        // Each line is checked on its own with --each-line: a bad one fails alone.
        if (const auto bad = app::firstInvalidUtf8(input); bad && !request.eachLine)
            return base::Failure{base::Fault::badText,
                                 "standard input is not UTF-8 at byte offset " + std::to_string(*bad)};
    } else if (request.words.empty()) {
        return usageFault("no text given (see --help)");
    } else {
        for (std::size_t i = 0; i < request.words.size(); ++i)
            input += (i ? " " : "") + request.words[i];
    }
    if (input.rfind("\xEF\xBB\xBF", 0) == 0) // a byte order mark says nothing here
        input.erase(0, 3);
    return input;
}

// Clears what killed runs left of the files this run writes: their own temporary names
// alone, so a folder of thousands of files costs no more than an empty one.
void clearLeftovers(const std::vector<std::string>& outputs)
{
    for (const std::string& output : outputs) {
        if (output == "-")
            continue;
        if (const auto target = files::outputTarget(output, files::PathRule::userNamed))
            files::removeStaleTemporaryFiles(*target);
    }
}

int singlePicture(Pictures& pictures, const Request& request, Format format, const std::string& input)
{
    const auto lines = parseLines(input, request.unknownWords);
    if (!lines)
        return fail(lines.failure());
    clearLeftovers({request.output});
    const auto made = pictures.make(*lines, format);
    if (!made)
        return fail(made.failure());
    if (const auto written = writeOutput(request.output, *made); !written)
        return fail(written.failure());
    return exitOk;
}

// One picture for each line of the input that is not empty, named by its line number.
int picturePerLine(Pictures& pictures, const Request& request, Format format, const std::string& input,
                   const NamePattern& names)
{
    struct Job {
        std::size_t number;
        std::string_view text;
    };
    std::vector<Job> jobs;
    for (std::size_t at = 0, number = 1; at < input.size(); ++number) {
        const std::size_t end = std::min(input.find('\n', at), input.size());
        std::string_view line(input.data() + at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!line.empty())
            jobs.push_back({number, line});
        at = end + 1;
    }
    std::vector<std::string> outputs;
    for (const Job& job : jobs)
        outputs.push_back(names.nameFor(job.number));
    clearLeftovers(outputs);
    // A line that fails is said with its number, and the others are still made: the
    // run then exits as a picture not made, whatever the line's fault.
    int status = exitOk;
    for (std::size_t j = 0; j < jobs.size(); ++j) {
        const Job& job = jobs[j];
        const auto lineFailed = [&](const base::Failure& why) {
            complain("line " + std::to_string(job.number) + ": " + message(why));
            status = exitFailed;
        };
        if (const auto bad = app::firstInvalidUtf8(job.text)) {
            lineFailed({base::Fault::badText, "not UTF-8 at byte " + std::to_string(*bad + 1) + " of the line"});
            continue;
        }
        const auto parsed = app::parseTokiPona(job.text, request.unknownWords);
        if (const auto* unknown = std::get_if<app::UnknownWord>(&parsed)) {
            lineFailed({base::Fault::badText, "unknown word \"" + unknown->word + "\"" + unknownWordHint});
            continue;
        }
        const auto made = pictures.make({std::get<text::GlyphText>(parsed)}, format);
        if (!made)
            lineFailed(made.failure());
        else if (const auto written = writeOutput(outputs[j], *made); !written)
            lineFailed(written.failure());
    }
    return status;
}

int typesetCommand(int argc, char** argv)
{
    Drawing drawing(argv[0]);
    auto parsedArguments = parseArguments(argc, argv);
    if (!parsedArguments)
        return fail(parsedArguments.failure());
    Request& request = *parsedArguments;
    if (request.help) {
        std::fputs(usage, stdout);
        return exitOk;
    }
    if (request.version) {
        std::puts("velomarin-typeset " VELOMARIN_VERSION);
        return exitOk;
    }
    // A name that says another format would be a PNG under a false name.
    if (const std::string extension = extensionOf(request.output);
        !request.format && !extension.empty() && extension != ".png" && extension != ".svg")
        return fail(usageFault("-o " + request.output + ": the picture is PNG or SVG, not " + extension +
                               " (name the file .png or .svg, or choose with --format)"));
    const Format format = request.format.value_or(endsWithSvg(request.output) ? Format::svg : Format::png);
    std::optional<NamePattern> names;
    if (request.eachLine) {
        if (request.output == "-")
            return fail(usageFault("--each-line writes files, not standard output (see --help)"));
        names =
            parsePattern(request.output.empty() ? (format == Format::svg ? svgPattern : pngPattern) : request.output);
        if (!names)
            return fail(usageFault("--each-line needs -o with one %d for the line's number (%% for a '%'), not '" +
                                   request.output + "' (see --help)"));
    } else if (request.output.empty()) {
        request.output = format == Format::svg ? svgFileName : base::pictureFileName;
    }
    const auto input = readInput(request);
    if (!input)
        return fail(input.failure());
    const std::string& text = *input;
    Pictures pictures(request, drawing);
    return names ? picturePerLine(pictures, request, format, text, *names)
                 : singlePicture(pictures, request, format, text);
}

} // namespace

int main(int argc, char** argv)
{
    // Out of memory somewhere on the way, the command fails as a command, with no file
    // written (files are only ever renamed into place whole).
    int status = exitFailed;
    // A write beyond the file-size limit (the picture, the ink file, the font) then fails
    // with EFBIG, as a full disk does, and the old file stays: the signal would kill the
    // process halfway through, whether or not the drawing module was ever opened.
    std::signal(SIGXFSZ, SIG_IGN);
    try {
        status = typesetCommand(argc, argv);
    } catch (const std::bad_alloc&) {
        // The ordinary exit: its handlers remove any temporary file left half-written.
        complain("out of memory");
        return exitStatus(base::Fault::noMemory);
    }
    // Everything is written, closed and renamed into place by now (or removed): the
    // libraries' own clean-up at exit (Qt's, fontconfig's) would only cost time, about a
    // third of a short run's.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}
