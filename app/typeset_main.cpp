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

#include <algorithm>
#include <cctype>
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

// The same three statuses as in the usage text. With --each-line a line that fails gives 1 even
// for an unknown word or bad UTF-8, which give 2 for a single picture.
constexpr int exitOk = 0;
constexpr int exitFailed = 1;
constexpr int exitUsage = 2;

// Below this the glyphs are smudges; above it the measuring's scratch image alone takes
// about a hundred megabytes.
constexpr int smallestSize = 8;
constexpr int largestSize = 400;
// The usage text and the --dpi message in parseArguments spell out 24 and 2400, so a change here
// has to be made there too. The --size message takes its limits from the constants, but the usage
// text repeats those as well.
constexpr double lowestDpi = 24, highestDpi = 2400;
// The largest em --dpi alone makes, and the most --size and --dpi may make together.
constexpr double largestDeviceEm = typeset::glyphEmPixels * highestDpi / gui::standardDpi;
constexpr char svgFileName[] = "vavazoduv.svg";
constexpr char pngPattern[] = "vavazoduv-%03d.png";
constexpr char svgPattern[] = "vavazoduv-%03d.svg";

// Printed with std::fputs, so the % signs in it stand for themselves and must not be doubled.
const char usage[] =
    "usage: velomarin-typeset [OPTION]... [TEXT...]\n"
    "       velomarin-typeset --each-line [OPTION]... [-o PATTERN] [FILE]\n"
    "       velomarin-typeset --help | --version\n"
    "\n"
    "Typesets sitelen pona into the same cropped PNG picture as Velomarin's\n"
    "\"Übertrag Bild Clipboard\" key; with no option, the window's picture byte for byte.\n"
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

// Hands the status back so that a caller can report and return in one statement. The message is an
// argument of the format, not the format itself, so a % in a file name does no harm.
int fail(const std::string& message, int status)
{
    std::fprintf(stderr, "velomarin-typeset: %s\n", message.c_str());
    return status;
}

// Called after a picture has failed, to find the reason by measuring the lines again. Running out
// of memory while measuring is caught here and becomes the message itself, so with --each-line the
// lines that follow still get their turn.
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
    // The width is the one limit tested. A failure with a size inside it is put down to memory.
    if (size->width > gui::maximumImageWidth)
        return "the line is too long: its picture would be " + pixels + ", and an image can be at most " +
               std::to_string(gui::maximumImageWidth) + " pixels wide";
    return "the picture of " + pixels + " could not be made: not enough memory";
}

enum class Format { png, svg };

struct Request {
    // Empty while no -o is given; typesetCommand fills in a default name once the format is known.
    // "-" stands for standard output.
    std::string output;
    // Without a value the ending of the output name decides, in typesetCommand.
    std::optional<Format> format;
    typeset::Setting setting;
    typeset::Colours colours;
    double dpi = gui::standardDpi;
    // Set by --bg, so that parseArguments can refuse it together with --transparent in whichever
    // order the two come.
    bool paperGiven = false;
    // The text to typeset or, with --each-line, the name of the file to read. A lone "-" means
    // standard input in both cases.
    std::vector<std::string> words;
    bool help = false;
    bool version = false;
    bool eachLine = false;
    app::UnknownWords unknownWords = app::UnknownWords::refused;
};

std::optional<int> parseSize(const std::string& text)
{
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // std::from_chars stops at the first character it cannot use, so comparing `stop` with the end
    // refuses "25px", which would otherwise pass as 25. An empty text or a number too large for an
    // int gives an error instead.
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
    // Written as a negated range test because std::from_chars also reads "nan": each comparison
    // with it is false, so the negation refuses it, where `value < lowestDpi || value >
    // highestDpi` would let it through.
    if (error != std::errc{} || stop != end || !(value >= lowestDpi && value <= highestDpi))
        return std::nullopt;
    return value;
}

bool endsWithSvg(const std::string& path)
{
    // Without this, size() - 4 would wrap around for a shorter path and substr would throw. It
    // also covers "-" and the empty name, which therefore mean PNG unless --format says otherwise.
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
        // After "--" the rest is text, even what begins with a dash.
        if (arg == "--") {
            for (++i; i < argc; ++i)
                r.words.push_back(argv[i]);
            break;
        }
        // A lone "-" and an empty argument count as text, not as options; readInput gives the "-"
        // its meaning.
        if (arg.size() < 2 || arg[0] != '-') {
            r.words.push_back(arg);
            continue;
        }
        std::optional<std::string> attached;
        // Splits "--fg=#ff0000" into the option "--fg" and its value "#ff0000". Short options are
        // not split, so "-o=x" ends as an unknown option.
        if (const auto equals = arg.find('='); arg.rfind("--", 0) == 0 && equals != std::string::npos) {
            attached = arg.substr(equals + 1);
            arg.resize(equals);
        }
        // Gives the value after "=" or else takes the next argument, moving `i` so that the loop
        // does not read it again. That argument may begin with a dash, which is what lets "-o -"
        // work. To be called once for an option, since a second call would take one argument more.
        const auto value = [&]() -> std::optional<std::string> {
            if (attached)
                return attached;
            if (i + 1 < argc)
                return std::string(argv[++i]);
            return std::nullopt;
        };
        // With a value attached, as in "--latin=yes", the tests below fail and the option ends in
        // the last branch as unknown.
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
                return std::string("-o needs a file name");
            r.output = *v;
        } else if (arg == "--format") {
            const auto v = value();
            // An optional without a value equals no string, so a missing value falls through to
            // the message, where value_or shows it as ''.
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
    // Tested after the loop because --size and --dpi may come in either order, and each can be in
    // its own range while the two together make too large an em.
    if (typeset::pictureEmPixels(r.dpi, r.setting.em) > largestDeviceEm)
        return "--size " + std::to_string(static_cast<int>(r.setting.em)) + " at --dpi " +
               std::to_string(static_cast<int>(r.dpi)) + " makes an em of more than " +
               std::to_string(static_cast<int>(largestDeviceEm)) + " pixels";
    if (r.colours.transparent && r.paperGiven)
        return std::string("--bg and --transparent contradict each other");
    return r;
}

// The text's lines, each parsed as the window's one line is; a message for an unknown word.
std::variant<std::vector<text::GlyphText>, std::string> parseLines(const std::string& input,
                                                                   app::UnknownWords unknownWords)
{
    std::vector<text::GlyphText> lines;
    std::size_t at = 0;
    for (std::size_t number = 1;; ++number) {
        // Without another newline, find gives npos, the largest size_t, and std::min turns it into
        // the end of the input. For "toki\npona" the ends are 4 and 9; the second equals the size,
        // and the loop returns there.
        const std::size_t end = std::min(input.find('\n', at), input.size());
        std::string_view line(input.data() + at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const auto parsed = app::parseTokiPona(line, unknownWords);
        if (const auto* unknown = std::get_if<app::UnknownWord>(&parsed)) {
            // The line number is named only when the input has a newline, so that a text of one
            // line gets the shorter message.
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
    // In the window's own colours the image goes straight to the encoder of gui. Other colours are
    // painted row by row into a buffer for encodePng.
    if (colours.isWindows())
        return gui::encodedImage(picture.image, gui::ImageFormat::png);
    const int channels = colours.channels();
    const auto stride = static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(channels);
    // The rows lie one after another without padding: a width of 100 with 4 channels makes a
    // stride of 400, and row 2 starts at byte 800.
    std::vector<std::uint8_t> rows(stride * static_cast<std::size_t>(picture.height));
    for (int y = 0; y < picture.height; ++y) {
        const std::uint8_t* row = gui::imageRow(picture.image, y);
        // The empty result means failure to pictureBytes, which then asks whyNoPicture for the
        // message.
        if (!row)
            return {};
        typeset::paintRow(row, picture.width, colours, rows.data() + stride * static_cast<std::size_t>(y));
    }
    return encode::encodePng(
        {rows.data(), static_cast<std::int64_t>(stride), picture.width, picture.height, channels});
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
        // The width is a minimum, as with printf: for "%03d" the number 7 becomes 007 and 1234
        // stays whole. The test also keeps the subtraction from wrapping around.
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
        // Chosen anew for each character: text goes into `before` until the conversion has been
        // read, and into `after` from then on.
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
        // A second conversion has no number to take, so the whole pattern is refused.
        if (converted)
            return std::nullopt;
        std::size_t at = i + 1;
        pattern.zeros = at < text.size() && text[at] == '0';
        at += pattern.zeros ? 1 : 0;
        const std::size_t digitsFrom = at;
        // Takes two digits at the most, so std::stoi cannot overflow and the padding stays below
        // 100. In "%03d" the 0 is the flag and 3 the width; in "%123d" the scan stops before the
        // 3, which is no 'd', and the pattern is refused.
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) && at - digitsFrom < 2)
            ++at;
        if (at >= text.size() || text[at] != 'd')
            return std::nullopt;
        pattern.width = at > digitsFrom ? std::stoi(text.substr(digitsFrom, at - digitsFrom)) : 0;
        converted = true;
        // Leaves `i` on the 'd'; the loop's own step moves past it.
        i = at;
    }
    // Without a number in it, the pattern would give every line the same file name, and each
    // picture would replace the one before.
    if (!converted)
        return std::nullopt;
    return pattern;
}

// Passed up instead of being printed on the spot, so that the caller can put the line number
// before the message, or still shut drawing down.
struct Failure {
    std::string message;
    int status;
};

// The picture of the lines in the request's format, or why there is none.
std::variant<std::vector<std::uint8_t>, Failure> pictureBytes(const std::vector<text::GlyphText>& lines,
                                                               const Request& request, Format format)
{
    // Stays empty when setting, typesetting or encoding fails; the one test after the branches
    // turns each of these into a Failure.
    std::vector<std::uint8_t> bytes;
    if (format == Format::svg) {
        if (const auto set = typeset::setLines(lines, request.setting)) {
            const std::string svg = typeset::svgPicture(set->layout, request.setting.em, request.colours);
            bytes.assign(svg.begin(), svg.end());
        }
    } else if (const auto picture = typeset::typesetLines(lines, app::pictureSlot, request.setting)) {
        bytes = encodedPng(*picture, request.colours);
        // Dropped only after encodedPng has read the pixels, and on its failure too, so that a run
        // of many lines does not pile up images.
        gui::dropImage(picture->image);
    }
    if (bytes.empty())
        return Failure{whyNoPicture(lines, request.setting), exitFailed};
    return bytes;
}

bool writeOutput(const std::string& output, const std::vector<std::uint8_t>& bytes)
{
    // Any kind of file error becomes false here; the callers name the output in their message, not
    // the cause.
    return output == "-" ? gui::writeStandardOutput(bytes)
                         : gui::writeWholeFile(output, bytes, gui::PathRule::userNamed) == gui::FileError::none;
}

// The text to typeset: the words, standard input or (for --each-line) a file.
std::variant<std::string, Failure> readInput(const Request& request)
{
    std::string input;
    // With no words, a pipe or redirected file is read, while a terminal is not waited on: the run
    // then ends with a usage message below. "-" reads even from a terminal.
    const bool fromStandardInput = (request.words.size() == 1 && request.words[0] == "-") ||
                                   (request.words.empty() && !gui::standardInputIsTerminal());
    if (request.eachLine && !fromStandardInput) {
        if (request.words.size() != 1)
            return Failure{request.words.empty() ? "--each-line reads FILE or standard input, and neither was given"
                                                 : "--each-line reads one FILE, not " +
                                                       std::to_string(request.words.size()),
                           exitUsage};
        const auto bytes = gui::readNamedFile(request.words[0]);
        if (!bytes)
            return Failure{"could not read " + request.words[0], exitFailed};
        input.assign(bytes->begin(), bytes->end());
    } else if (fromStandardInput) {
        const auto bytes = gui::readStandardInput();
        if (!bytes)
            return Failure{"could not read standard input", exitFailed};
        input.assign(bytes->begin(), bytes->end());
        // Each line is checked on its own with --each-line: a bad one fails alone.
        if (const auto bad = app::firstInvalidUtf8(input); bad && !request.eachLine)
            return Failure{"standard input is not UTF-8 at byte offset " + std::to_string(*bad), exitUsage};
    } else if (request.words.empty()) {
        return Failure{"no text given (see --help)", exitUsage};
    } else {
        // The arguments are joined by one space, which only parts words, so toki pona without
        // quotes reads as "toki pona". An argument that itself ends in a space makes a run of two,
        // and so the space key's two spaces.
        for (std::size_t i = 0; i < request.words.size(); ++i)
            input += (i ? " " : "") + request.words[i];
    }
    // Removed after the UTF-8 check, so the byte offset in that message still counts these three
    // bytes. With --each-line the check comes later, and its byte numbers for the first line do
    // not.
    if (input.rfind("\xEF\xBB\xBF", 0) == 0) // a byte order mark says nothing here
        input.erase(0, 3);
    return input;
}

// Sets up drawing and the glyph font once for all the pictures of the run, and clears
// what killed runs left in the output folders.
std::optional<Failure> startDrawing(char* program, const Request& request, const std::vector<std::string>& outputs)
{
    int qtArgc = 1;
    char* qtArgv[] = {program, nullptr};
    // Every character accepted is in the glyph font, so no system font is needed: the
    // headless runtime takes the font configuration beside the program, which names none.
    gui::start(qtArgc, qtArgv, gui::Mode::headless, request.dpi);
    // Folders already dealt with. With --each-line the outputs often share one folder, which is
    // then cleared once and not once for each picture.
    std::vector<std::string> cleared;
    for (const std::string& output : outputs) {
        if (output == "-")
            continue;
        const auto folder = gui::outputFolder(output, gui::PathRule::userNamed);
        if (folder && std::find(cleared.begin(), cleared.end(), *folder) == cleared.end()) {
            gui::removeStaleTemporaryFiles(*folder);
            cleared.push_back(*folder);
        }
    }
    // Comes after gui::start, so a failure here leaves drawing started: both callers go on to
    // gui::shutdown in that case too.
    if (!font::installGlyphFont())
        return Failure{"the glyph font could not be installed in " + font::glyphFontPlace(), exitFailed};
    typeset::keepInksBeside(font::glyphFontPath(), font::glyphFontData());
    return std::nullopt;
}

int singlePicture(char* program, const Request& request, Format format, const std::string& input)
{
    // Parsed before drawing is set up, so an unknown word ends the run without starting the
    // runtime, installing the font or touching the output folder.
    auto parsedLines = parseLines(input, request.unknownWords);
    if (const auto* message = std::get_if<std::string>(&parsedLines))
        return fail(*message, exitUsage);
    const auto& lines = std::get<std::vector<text::GlyphText>>(parsedLines);
    int status = exitOk;
    if (const auto failed = startDrawing(program, request, {request.output})) {
        status = fail(failed->message, failed->status);
    } else {
        const auto made = pictureBytes(lines, request, format);
        if (const auto* failure = std::get_if<Failure>(&made))
            status = fail(failure->message, failure->status);
        else if (!writeOutput(request.output, std::get<std::vector<std::uint8_t>>(made)))
            status = fail("could not write " + request.output, exitFailed);
    }
    // Reached on success and on each failure reported after startDrawing was called.
    gui::shutdown();
    return status;
}

// One picture for each line of the input that is not empty, named by its line number.
int picturePerLine(char* program, const Request& request, Format format, const std::string& input,
                   const NamePattern& names)
{
    // `text` is a view into `input`, which typesetCommand holds until this function has returned.
    struct Job {
        std::size_t number;
        std::string_view text;
    };
    std::vector<Job> jobs;
    // The number counts empty lines too, so names match the lines of the source: "toki\n\npona"
    // gives jobs 1 and 3. A line holding just a carriage return counts as empty.
    for (std::size_t at = 0, number = 1; at < input.size(); ++number) {
        const std::size_t end = std::min(input.find('\n', at), input.size());
        std::string_view line(input.data() + at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!line.empty())
            jobs.push_back({number, line});
        at = end + 1;
    }
    // Kept in step with `jobs`, so outputs[j] belongs to jobs[j]. The names are made before
    // drawing starts because startDrawing clears the folders they lie in.
    std::vector<std::string> outputs;
    for (const Job& job : jobs)
        outputs.push_back(names.nameFor(job.number));
    int status = exitOk;
    // Notes the failure and lets the loop go on. Nothing sets the status back, so one bad line
    // makes the run end with 1 although the others are written.
    const auto lineFailed = [&](const Job& job, const std::string& message) {
        status = fail("line " + std::to_string(job.number) + ": " + message, exitFailed);
    };
    // With no line to typeset, drawing is not started, and the run ends with 0 and no file.
    const std::optional<Failure> notStarted = jobs.empty() ? std::nullopt : startDrawing(program, request, outputs);
    if (notStarted) {
        status = fail(notStarted->message, notStarted->status);
        // Emptied so that the loop below does nothing; this is why the test before gui::shutdown
        // has to look at `notStarted` as well.
        jobs.clear();
    }
    for (std::size_t j = 0; j < jobs.size(); ++j) {
        const Job& job = jobs[j];
        if (const auto bad = app::firstInvalidUtf8(job.text)) {
            // firstInvalidUtf8 counts from 0 and this message from 1, so a bad first byte is "byte
            // 1 of the line".
            lineFailed(job, "not UTF-8 at byte " + std::to_string(*bad + 1) + " of the line");
            continue;
        }
        const auto parsed = app::parseTokiPona(job.text, request.unknownWords);
        if (const auto* unknown = std::get_if<app::UnknownWord>(&parsed)) {
            lineFailed(job, "unknown word \"" + unknown->word + "\" (see --help for what TEXT may hold)");
            continue;
        }
        const auto made = pictureBytes({std::get<text::GlyphText>(parsed)}, request, format);
        if (const auto* failure = std::get_if<Failure>(&made))
            lineFailed(job, failure->message);
        else if (!writeOutput(outputs[j], std::get<std::vector<std::uint8_t>>(made)))
            lineFailed(job, "could not write " + outputs[j]);
    }
    if (!jobs.empty() || notStarted)
        gui::shutdown();
    return status;
}

int typesetCommand(int argc, char** argv)
{
    auto parsedArguments = parseArguments(argc, argv);
    if (const auto* message = std::get_if<std::string>(&parsedArguments))
        return fail(*message + " (see --help)", exitUsage);
    Request& request = std::get<Request>(parsedArguments);
    // Looked at after all the arguments have been parsed, so a bad option beside --help still
    // gives the usage error.
    if (request.help) {
        std::fputs(usage, stdout);
        return exitOk;
    }
    if (request.version) {
        std::puts("velomarin-typeset " VELOMARIN_VERSION);
        return exitOk;
    }
    // An explicit --format wins over the file's ending. With --each-line the ending of the pattern
    // is looked at in the same way, so "name-%d.svg" gives SVG pictures.
    const Format format = request.format.value_or(endsWithSvg(request.output) ? Format::svg : Format::png);
    std::optional<NamePattern> names;
    if (request.eachLine) {
        if (request.output == "-")
            return fail("--each-line writes files, not standard output (see --help)", exitUsage);
        // Parsed before any input is read, so a bad pattern is reported without waiting on
        // standard input.
        names = parsePattern(request.output.empty() ? (format == Format::svg ? svgPattern : pngPattern)
                                                    : request.output);
        if (!names)
            return fail("--each-line needs -o with one %d for the line's number (%% for a '%'), not '" +
                            request.output + "' (see --help)",
                        exitUsage);
    } else if (request.output.empty()) {
        request.output = format == Format::svg ? svgFileName : app::pictureFileName;
    }
    auto input = readInput(request);
    if (const auto* failure = std::get_if<Failure>(&input))
        return fail(failure->message, failure->status);
    const std::string& text = std::get<std::string>(input);
    // `names` has a value exactly when --each-line was given, so it also chooses between the two
    // ways to run.
    return names ? picturePerLine(argv[0], request, format, text, *names)
                 : singlePicture(argv[0], request, format, text);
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
    // std::_Exit flushes no stdio buffers and runs no exit handlers. Without the two flushes
    // above, the text of --help could be lost when standard output is a pipe.
    std::_Exit(status);
}
