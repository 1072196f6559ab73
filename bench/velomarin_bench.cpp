// Benchmarks of the line's way from text to PNG file, at 10 to 10,000 characters.
//
// The GUI runtime is started once, on Qt's offscreen platform, with the glyph font
// installed into a temporary cache folder, as velomarin-typeset does it. Every line is
// random glyphs from the 150 keys with about one break (two spaces) in ten, from a fixed
// seed, so every run sets the same lines.
#include "app/app.h"
#include "words/keytable.h"
#include "font/place.h"
#include "typeset/install.h"
#include "gui/gui.h"
#include "gui/inspect.h"
#include "gui/testsupport.h"
#include "encode/deflate.h"
#include "encode/matching.h"
#include "encode/picture.h"
#include "text/glyphtext.h"
#include "text/history.h"
#include "typeset/testsupport.h"
#include "typeset/typeset.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <zlib.h>
#ifdef VELOMARIN_BENCH_LIBDEFLATE
#include <libdeflate.h>
#endif

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// The glyph font the benchmarks typeset in, and a cache that keeps nothing: each run
// measures as a first run does.
constexpr int benchFontSlot = 1;

typeset::GlyphFont& benchFont()
{
    static typeset::GlyphFont font{benchFontSlot, {}};
    return font;
}

typeset::InkCache& noInks()
{
    static typeset::InkCache inks;
    return inks;
}

constexpr std::uint32_t lineSeed = 20240601;
constexpr int breakPercent = 10;
// charAt for every position costs n^2 / 2 unit steps: about 0.13 s a walk at 10,000
// characters, so longer lines are skipped.
constexpr std::int64_t quadraticWalkCap = 10000;

// --- The lines ---------------------------------------------------------------------

text::GlyphText makeLine(std::int64_t characters)
{
    std::mt19937 random(lineSeed);
    std::uniform_int_distribution<int> key(0, app::glyphKeyCount - 1);
    std::uniform_int_distribution<int> percent(0, 99);
    text::GlyphText line;
    for (std::int64_t made = 0; made < characters;) {
        if (made > 0 && characters - made >= 2 && percent(random) < breakPercent) {
            line += u"  ";
            made += 2;
        } else {
            line += text::fromCodePoint(app::glyphKeys[static_cast<std::size_t>(key(random))].codePoint);
            made += 1;
        }
    }
    return line;
}

const text::GlyphText& line(std::int64_t characters)
{
    static std::map<std::int64_t, text::GlyphText> lines;
    auto found = lines.find(characters);
    if (found == lines.end())
        found = lines.emplace(characters, makeLine(characters)).first;
    return found->second;
}

std::string lengthLabel(std::int64_t characters) { return std::to_string(characters) + " chars"; }

// --- The picture -------------------------------------------------------------------

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rows; // each row: filter byte 0, then its RGB bytes
};

// Typesets the line and takes a copy of the picture as PNG's deflate input.
bool typesetPicture(std::int64_t characters, Picture* picture)
{
    const auto typeset = typeset::typesetLine(line(characters), app::pictureSlot, benchFont(), noInks());
    if (!typeset)
        return false;
    picture->width = typeset->width;
    picture->height = typeset->height;
    const auto rowBytes = static_cast<std::size_t>(picture->width) * 3;
    picture->rows.clear();
    picture->rows.reserve((rowBytes + 1) * static_cast<std::size_t>(picture->height));
    for (int y = 0; y < picture->height; ++y) {
        const std::uint8_t* row = gui::imageRow(app::pictureSlot, y);
        picture->rows.push_back(0); // filter None
        picture->rows.insert(picture->rows.end(), row, row + rowBytes);
    }
    return true;
}

std::int64_t pictureBytes(const Picture& p) { return std::int64_t{p.width} * p.height * 3; }

// zlib's own run-length parse, the one the PNG encoder's deflate makes, at level 9: the
// size of the stream, or -1.
std::int64_t deflateRows(const std::vector<std::uint8_t>& rows, std::vector<std::uint8_t>& out)
{
    z_stream z{};
    if (deflateInit2(&z, 9, Z_DEFLATED, 15, 8, Z_RLE) != Z_OK)
        return -1;
    out.resize(deflateBound(&z, rows.size()));
    z.next_in = const_cast<Bytef*>(rows.data());
    z.avail_in = static_cast<uInt>(rows.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&z, Z_FINISH);
    const std::int64_t size = result == Z_STREAM_END ? static_cast<std::int64_t>(z.total_out) : -1;
    deflateEnd(&z);
    return size;
}

std::uint32_t bigEndian32(const std::uint8_t* p)
{
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

std::vector<std::uint8_t> inflate(const std::vector<std::uint8_t>& stream, std::size_t expected)
{
    std::vector<std::uint8_t> out(expected);
    uLongf length = static_cast<uLongf>(out.size());
    if (uncompress(out.data(), &length, stream.data(), static_cast<uLong>(stream.size())) != Z_OK)
        return {};
    out.resize(length);
    return out;
}

// The zlib stream a PNG carries: its IDAT chunks' data, joined.
std::vector<std::uint8_t> idatStream(const std::vector<std::uint8_t>& png)
{
    std::vector<std::uint8_t> stream;
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::uint32_t length = bigEndian32(&png[at]);
        if (at + 12 + length > png.size())
            break;
        if (std::memcmp(&png[at + 4], "IDAT", 4) == 0)
            stream.insert(stream.end(), png.begin() + static_cast<std::ptrdiff_t>(at + 8),
                          png.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
        at += 12 + length;
    }
    return stream;
}

// --- The runtime -------------------------------------------------------------------

std::string temporaryDirectory(const char* what)
{
    std::string pattern = (std::filesystem::temp_directory_path() / what).string() + "-XXXXXX";
    return ::mkdtemp(pattern.data()) ? pattern : std::string();
}

std::string& outputFolder()
{
    static std::string folder;
    return folder;
}

bool startRuntime(const std::string& cache)
{
    ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "velomarin_bench";
    static char* argv[] = {name, nullptr};
    if (!gui::start(argc, argv))
        return false;
    const auto installed = typeset::installGlyphFont({benchFontSlot});
    if (!installed)
        return false;
    benchFont() = *installed;
    return true;
}

void lineLengths(benchmark::internal::Benchmark* b)
{
    for (const std::int64_t n : {10, 100, 1000, 10000})
        b->Arg(n);
    b->Unit(benchmark::kMicrosecond);
}

// --- (a) Walking the line ------------------------------------------------------------

// Every character by position: charCount, then charAt(1..n), each of which walks from the
// start. Quadratic: the way forEachChar exists to replace.
void BM_CharAtWalk(benchmark::State& state)
{
    const std::int64_t n = state.range(0);
    if (n > quadraticWalkCap) {
        state.SkipWithError("longer than the quadratic walk's cap");
        return;
    }
    const text::GlyphText& text = line(n);
    for (auto _ : state) {
        const std::int64_t count = text::charCount(text);
        std::size_t units = 0;
        for (std::int64_t k = 1; k <= count; ++k)
            units += text::charAt(text, k).size();
        benchmark::DoNotOptimize(units);
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size() * sizeof(char16_t)));
    state.SetLabel(lengthLabel(n) + ", quadratic (lines over " + std::to_string(quadraticWalkCap) + " chars skipped)");
}
BENCHMARK(BM_CharAtWalk)->Apply(lineLengths);

void BM_ForEachCharWalk(benchmark::State& state)
{
    const std::int64_t n = state.range(0);
    const text::GlyphText& text = line(n);
    for (auto _ : state) {
        std::size_t units = 0;
        text::forEachChar(text, [&](std::int64_t, std::size_t, std::size_t length) { units += length; });
        benchmark::DoNotOptimize(units);
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size() * sizeof(char16_t)));
    state.SetLabel(lengthLabel(n) + ", linear");
}
BENCHMARK(BM_ForEachCharWalk)->Apply(lineLengths);

// --- (b) Measuring -------------------------------------------------------------------

void BM_MeasureGlyphs(benchmark::State& state)
{
    const std::int64_t n = state.range(0);
    const text::GlyphText& text = line(n);
    std::size_t distinct = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(distinct = typeset::measureGlyphs(text, benchFont(), noInks()).inks.size());
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["distinct_chars"] = static_cast<double>(distinct);
    state.SetLabel(lengthLabel(n));
}
BENCHMARK(BM_MeasureGlyphs)->Apply(lineLengths);

// --- (c) Typesetting: measure, lay out, put the glyphs' pixels in ------------------------------

void BM_TypesetLine(benchmark::State& state)
{
    const std::int64_t n = state.range(0);
    const text::GlyphText& text = line(n);
    std::optional<typeset::Picture> picture;
    for (auto _ : state) {
        if (!(picture = typeset::typesetLine(text, app::pictureSlot, benchFont(), noInks()))) {
            state.SkipWithError("typesetLine made no picture");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["width"] = static_cast<double>(picture->width);
    state.counters["height"] = static_cast<double>(picture->height);
    state.SetLabel(lengthLabel(n));
}
BENCHMARK(BM_TypesetLine)->Apply(lineLengths);

// --- (d) PNG encoding of the line picture ---------------------------------------------------

void BM_EncodePng(benchmark::State& state)
{
    const std::int64_t n = state.range(0);
    Picture picture;
    if (!typesetPicture(n, &picture)) {
        state.SkipWithError("typesetLine made no picture");
        return;
    }
    std::size_t pngSize = 0;
    // The encoder itself: gui::encodedImage keeps the last encoding of an unchanged image.
    const std::uint8_t* top = gui::imageRow(app::pictureSlot, 0);
    const std::int64_t stride = picture.height > 1 ? gui::imageRow(app::pictureSlot, 1) - top : 0;
    const encode::PixelRows rows{top, stride, picture.width, picture.height};
    for (auto _ : state) {
        const std::vector<std::uint8_t> png = encode::encodePng(rows);
        if (png.empty()) {
            state.SkipWithError("no PNG");
            return;
        }
        pngSize = png.size();
    }
    state.SetBytesProcessed(state.iterations() * pictureBytes(picture));
    state.counters["png_bytes"] = static_cast<double>(pngSize);
    state.counters["picture_bytes"] = static_cast<double>(pictureBytes(picture));
    state.SetLabel(lengthLabel(n) + ", " + std::to_string(picture.width) + "x" + std::to_string(picture.height));
}
BENCHMARK(BM_EncodePng)->Apply(lineLengths);

// --- (e) zlib alone on the same filtered rows ------------------------------------------------

void BM_DeflateRows(benchmark::State& state)
{
    const std::int64_t n = state.range(0);
    Picture picture;
    if (!typesetPicture(n, &picture)) {
        state.SkipWithError("typesetLine made no picture");
        return;
    }
    std::vector<std::uint8_t> out;
    // Same parse, same input: the PNG's IDAT must hold exactly these rows, or this
    // benchmark no longer measures what the encoder compresses.
    const std::int64_t size = deflateRows(picture.rows, out);
    const bool sameRows = inflate(idatStream(gui::encodedImage(app::pictureSlot, gui::ImageFormat::png)),
                                  picture.rows.size()) == picture.rows;
    for (auto _ : state) {
        if (deflateRows(picture.rows, out) < 0) {
            state.SkipWithError("deflate failed");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(picture.rows.size()));
    state.counters["deflated_bytes"] = static_cast<double>(size);
    state.counters["same_rows_as_idat"] = sameRows ? 1 : 0;
    state.SetLabel(lengthLabel(n) + (sameRows ? "" : ", THE PNG'S IDAT HOLDS OTHER ROWS"));
}
BENCHMARK(BM_DeflateRows)->Apply(lineLengths);

// --- (e2) The encoders one could use, one stream each, on the same rows ---------------------
//
// Ours (encode/matching.cpp, the PNG's, and encode/deflate.cpp's run-length parse, the
// kept inks') against zlib's strategies and levels and libdeflate, each on one thread:
// the one-core cost of the PNG's deflate. Each stream is inflated once by zlib and must
// give the rows back. level9_ratio is the stream's size against zlib's level 9 (default
// strategy) on the same rows, the size the pictures are held to.

enum class Encoder {
    ours,
    zlibRle1,
    zlibRle9,
    zlibHuffman,
    zlibDefault1,
    zlibFiltered1,
    libdeflate1,
    libdeflate6,
    zlibDefault9,
    libdeflate9,
    libdeflate10,
    libdeflate12,
    matching
};

std::vector<std::uint8_t> zlibStream(const std::vector<std::uint8_t>& rows, int level, int strategy)
{
    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, 15, 8, strategy) != Z_OK)
        return {};
    std::vector<std::uint8_t> out(deflateBound(&z, rows.size()));
    z.next_in = const_cast<Bytef*>(rows.data());
    z.avail_in = static_cast<uInt>(rows.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const bool done = deflate(&z, Z_FINISH) == Z_STREAM_END;
    out.resize(done ? z.total_out : 0);
    deflateEnd(&z);
    return out;
}

// The PNG's deflater as one stream: its blocks between zlib's header and Adler-32.
std::vector<std::uint8_t> matchingStream(const std::vector<std::uint8_t>& rows, std::size_t rowBytes)
{
    std::vector<std::uint8_t> out{0x78, 0xDA};
    const std::vector<std::uint8_t> blocks = encode::deflateMatching(rows.data(), 0, rows.size(), {3, rowBytes}, true);
    out.insert(out.end(), blocks.begin(), blocks.end());
    const uLong sum = adler32(adler32(0, nullptr, 0), rows.data(), static_cast<uInt>(rows.size()));
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(sum >> shift));
    return out;
}

std::vector<std::uint8_t> encoded(Encoder encoder, const std::vector<std::uint8_t>& rows, std::size_t rowBytes)
{
    switch (encoder) {
    case Encoder::matching: return matchingStream(rows, rowBytes);
    case Encoder::ours: {
        encode::RunLengthDeflater deflater;
        deflater.add(rows.data(), rows.size());
        return deflater.finish();
    }
    case Encoder::zlibRle1: return zlibStream(rows, 1, Z_RLE);
    case Encoder::zlibRle9: return zlibStream(rows, 9, Z_RLE);
    case Encoder::zlibHuffman: return zlibStream(rows, 1, Z_HUFFMAN_ONLY);
    case Encoder::zlibDefault1: return zlibStream(rows, 1, Z_DEFAULT_STRATEGY);
    case Encoder::zlibFiltered1: return zlibStream(rows, 1, Z_FILTERED);
    case Encoder::zlibDefault9: return zlibStream(rows, 9, Z_DEFAULT_STRATEGY);
    case Encoder::libdeflate1:
    case Encoder::libdeflate6:
    case Encoder::libdeflate9:
    case Encoder::libdeflate10:
    case Encoder::libdeflate12: {
#ifdef VELOMARIN_BENCH_LIBDEFLATE
        const int level = encoder == Encoder::libdeflate1    ? 1
                          : encoder == Encoder::libdeflate6  ? 6
                          : encoder == Encoder::libdeflate9  ? 9
                          : encoder == Encoder::libdeflate10 ? 10
                                                             : 12;
        libdeflate_compressor* c = libdeflate_alloc_compressor(level);
        std::vector<std::uint8_t> out(libdeflate_zlib_compress_bound(c, rows.size()));
        out.resize(libdeflate_zlib_compress(c, rows.data(), rows.size(), out.data(), out.size()));
        libdeflate_free_compressor(c);
        return out;
#else
        return {};
#endif
    }
    }
    return {};
}

void BM_Encoders(benchmark::State& state)
{
    const auto encoder = static_cast<Encoder>(state.range(1));
    Picture picture;
    if (!typesetPicture(state.range(0), &picture)) {
        state.SkipWithError("typesetLine made no picture");
        return;
    }
    const auto rowBytes = 1 + 3 * static_cast<std::size_t>(picture.width);
    const std::vector<std::uint8_t> stream = encoded(encoder, picture.rows, rowBytes);
    if (stream.empty() || inflate(stream, picture.rows.size()) != picture.rows) {
        state.SkipWithError("no stream that inflates to the rows (libdeflate not built in?)");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(encoded(encoder, picture.rows, rowBytes));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(picture.rows.size()));
    state.counters["stream_bytes"] = static_cast<double>(stream.size());
    state.counters["level9_ratio"] = static_cast<double>(stream.size()) /
                                     static_cast<double>(encoded(Encoder::zlibDefault9, picture.rows, rowBytes).size());
    static const char* const names[] = {
        "ours (run-length, own Huffman)", "zlib Z_RLE level 1",      "zlib Z_RLE level 9",  "zlib Z_HUFFMAN_ONLY",
        "zlib default level 1",           "zlib Z_FILTERED level 1", "libdeflate level 1",  "libdeflate level 6",
        "zlib default level 9",           "libdeflate level 9",      "libdeflate level 10", "libdeflate level 12",
        "ours (matching, the PNG's)"};
    state.SetLabel(lengthLabel(state.range(0)) + ", " + names[state.range(1)]);
}
BENCHMARK(BM_Encoders)->ArgsProduct({{1000}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}});

// --- (f) The whole command: typeset, encode, write the file ----------------------------------

void BM_TypesetCommand(benchmark::State& state)
{
    const std::int64_t n = state.range(0);
    const text::GlyphText& text = line(n);
    const std::string path = outputFolder() + "/" + app::pictureFileName;
    for (auto _ : state) {
        if (!typeset::typesetLine(text, app::pictureSlot, benchFont(), noInks()) ||
            !gui::writeImageFile(app::pictureSlot, path, gui::ImageFormat::png)) {
            state.SkipWithError("no picture written");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["file_bytes"] = static_cast<double>(files::fileLength(path).value());
    state.SetLabel(lengthLabel(n));
}
BENCHMARK(BM_TypesetCommand)->Apply(lineLengths);

// --- (g) The window's memory per character of the line ---------------------------------------

// Measured in a child process of its own, the real window on the offscreen platform: the
// heap in use (small and large blocks) before typing, after typing the line key by key,
// and after the picture key; and the growth of the resident set's peak, which the
// picture's pixels make while it is being made.
constexpr char windowMemoryFlag[] = "--window-memory";

std::size_t heapInUse()
{
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
}

long peakResidentKilobytes()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void handlePendingEvents()
{
    for (int i = 0; i < 10; ++i)
        gui::inspect::pollEvent();
}

int measureWindowMemory(std::int64_t characters)
{
    int argc = 1;
    static char name[] = "velomarin";
    static char* argv[] = {name, nullptr};
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    gui::Runtime runtime(&gui::windowsPart());
    app::Shell shell;
    if (!shell.startUp(argc, argv))
        return 1;
    handlePendingEvents();
    const std::size_t before = heapInUse();
    const long peakBefore = peakResidentKilobytes();
    std::mt19937 random(lineSeed);
    std::uniform_int_distribution<int> key(0, app::glyphKeyCount - 1);
    std::uniform_int_distribution<int> percent(0, 99);
    for (std::int64_t typed = 0; typed < characters;) {
        const bool space = typed > 0 && characters - typed >= 2 && percent(random) < breakPercent;
        shell.dispatch(space ? app::twoSpacesKey : key(random));
        typed += space ? 2 : 1;
        if (typed % 500 == 0)
            handlePendingEvents(); // the display is drawn as it would be between clicks
    }
    handlePendingEvents();
    const std::size_t typed = heapInUse();
    shell.dispatch(app::renderKey);
    handlePendingEvents();
    const std::size_t rendered = heapInUse();
    const long peakAfter = peakResidentKilobytes();
    const auto perCharacter = [&](double bytes) { return bytes / static_cast<double>(characters); };
    std::printf("%.1f %.1f %.1f\n", perCharacter(static_cast<double>(typed) - static_cast<double>(before)),
                perCharacter(static_cast<double>(rendered) - static_cast<double>(before)),
                perCharacter(1024.0 * static_cast<double>(peakAfter - peakBefore)));
    gui::shutdown();
    return 0;
}

void BM_WindowMemoryPerCharacter(benchmark::State& state)
{
    const std::int64_t n = state.range(0);
    double typed = 0, held = 0, peak = 0;
    for (auto _ : state) {
        const std::string command = files::programPath() + " " + windowMemoryFlag + " " + std::to_string(n);
        FILE* child = ::popen(command.c_str(), "r");
        const bool read = child && std::fscanf(child, "%lf %lf %lf", &typed, &held, &peak) == 3;
        if (!child || ::pclose(child) != 0 || !read) {
            state.SkipWithError("the window could not be measured");
            return;
        }
    }
    state.counters["typed_B_per_char"] = typed;
    state.counters["held_B_per_char"] = held;
    state.counters["peak_B_per_char"] = peak;
    state.SetLabel("memory per character, " + lengthLabel(n) + ": " + std::to_string(std::lround(held)) +
                   " B held after the picture, " + std::to_string(std::lround(peak)) + " B peak while making it");
}
BENCHMARK(BM_WindowMemoryPerCharacter)->Arg(1000)->Arg(4000)->Arg(16000)->Iterations(1)->Unit(benchmark::kMillisecond);

// --- (h) The editing history's memory ---------------------------------------------------

// A 100,000-character line with 10,000 steps of history: a paste of 90,002 glyphs, 9,998
// glyphs typed at places all over the line, a clear, and its undo. The heap the history
// holds beyond the line itself, against what a copy of the line per step would take. The
// bound docs/using.md states: 2.5 MB.
void BM_HistoryMemory(benchmark::State& state)
{
    constexpr std::size_t characters = 100000, steps = 10000;
    double held = 0, lineBytes = 0;
    for (auto _ : state) {
        const std::size_t before = heapInUse();
        text::GlyphText line;
        text::Selection selection;
        text::History history;
        std::mt19937 random(lineSeed);
        std::uniform_int_distribution<int> low(0xDD00, 0xDD87);
        text::GlyphText pasted;
        const std::size_t typedSteps = steps - 2; // the paste and the clear are the other two
        for (std::size_t i = 0; i < characters - typedSteps; ++i)
            pasted += text::glyphChar(low(random));
        history.change(line, selection, 0, 0, std::move(pasted));
        for (std::size_t i = 0; i < typedSteps; ++i) {
            const std::size_t at = 2 * std::uniform_int_distribution<std::size_t>(0, line.size() / 2)(random);
            selection = {at, at};
            history.change(line, selection, at, at, text::glyphChar(low(random)));
        }
        history.change(line, selection, 0, line.size(), {});
        history.undo(line, selection);
        const std::size_t after = heapInUse();
        lineBytes = static_cast<double>(line.capacity() * sizeof(char16_t));
        held = static_cast<double>(after - before) - lineBytes;
        if (text::charCount(line) != static_cast<std::int64_t>(characters) ||
            history.undoSteps() + history.redoSteps() != steps) {
            state.SkipWithError("the line or its history is not what was made");
            return;
        }
        benchmark::DoNotOptimize(line.data());
    }
    const double copies = static_cast<double>(steps) * lineBytes;
    state.counters["history_MB"] = held / 1e6;
    state.counters["per_step_B"] = held / static_cast<double>(steps);
    state.counters["copies_MB"] = copies / 1e6;
    state.SetLabel("history of " + std::to_string(steps) + " steps over " + std::to_string(characters) +
                   " characters: " + std::to_string(std::lround(held / 1e3)) +
                   " kB (bound 2500 kB; a copy per step: " + std::to_string(std::lround(copies / 1e6)) + " MB)");
}
BENCHMARK(BM_HistoryMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The child that BM_WindowMemoryPerCharacter starts.
    if (argc == 3 && std::strcmp(argv[1], windowMemoryFlag) == 0)
        return measureWindowMemory(std::atoll(argv[2]));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    gui::Runtime runtime(&gui::windowsPart());
    const std::string cache = temporaryDirectory("velomarin-bench-cache");
    outputFolder() = temporaryDirectory("velomarin-bench-out");
    if (cache.empty() || outputFolder().empty() || !startRuntime(cache)) {
        std::fprintf(stderr, "velomarin_bench: could not start the runtime with the glyph font\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gui::shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(cache, ignored);
    std::filesystem::remove_all(outputFolder(), ignored);
    return 0;
}
