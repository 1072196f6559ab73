// Off-screen 24-bit images, raster access and anti-aliased vector text on QImage.
#include "gui/gui.h"
#include "files/files.h"
#include "encode/picture.h"
#include "gui/runtime.h"

#include <QGuiApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QGlyphRun>
#include <QRawFont>
#include <QPainterPath>

#include <algorithm>
#include <cctype>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <new>
#include <memory>
#include <optional>

namespace gui {

struct Image {
    QImage pixels; // Format_RGB888: rows of red, green, blue bytes, as PNG wants them; or Format_Grayscale8
    std::uint64_t version = 0; // unique to this content: new for every change
};

namespace {

constexpr int firstFreshImageId = firstFreshId;

// The last PNG encoding: the picture goes to the file and the clipboard, encoded once.
struct EncodedPng {
    std::uint64_t version = 0;
    std::vector<std::uint8_t> bytes;
};

// Pixel reads go row by row through the same image: the last one found is kept.
struct LastFound {
    int id = 0;
    Image* image = nullptr;
};

struct Pass {
    Image* target = nullptr;
    QFont rasterFont;
    std::unique_ptr<QPainter> painter;
    QFont vectorFont;
    bool vectorFontChosen = false; // until then the default font, set up when first used
    QPointF cursor;
    qreal ascent = 0;
    // The text last drawn, whose advance the cursor still owes: measured only when the
    // next text is drawn without a move, since callers mostly place every character.
    QString owedAdvance;
};

// The raw font drawGlyphAtCursor draws with, and the font it is of: let go of with the
// images, before Qt ends.
struct RawFont {
    QFont of;
    QRawFont font;
};

// Everything the images keep from one call to the next, a part of the runtime main holds.
// Emptied by releaseImages when the runtime shuts down, so that no Qt object in it is
// destroyed after Qt's state is gone; when the display goes away, Qt ends the process
// from inside its event processing, which leaves main's runtime alone.
struct ImageState {
    std::uint64_t lastVersion = 0;
    EncodedPng lastEncoding;
    std::map<int, std::unique_ptr<Image>> images;
    LastFound lastFound;
    int nextFreshId = firstFreshImageId;
    std::optional<Pass> pass;
    std::optional<RawFont> rawFont;
};

ImageState& imageState() { return runtimePart<ImageState>(); }

std::uint64_t newVersion() { return ++imageState().lastVersion; }
EncodedPng& lastEncoding() { return imageState().lastEncoding; }
std::map<int, std::unique_ptr<Image>>& images() { return imageState().images; }
LastFound& lastFound() { return imageState().lastFound; }

Image* find(int id)
{
    LastFound& last = lastFound();
    if (last.image && last.id == id)
        return last.image;
    auto found = images().find(id);
    if (found == images().end())
        return nullptr;
    last = {id, found->second.get()};
    return last.image;
}

void forget(int id)
{
    if (lastFound().id == id)
        lastFound().image = nullptr;
}

int freshImageId()
{
    // Counting on from the id given last: a fresh id costs no search through the ids in use.
    int& next = imageState().nextFreshId;
    for (;;) {
        const int id = next;
        next = id == std::numeric_limits<int>::max() ? firstFreshImageId : id + 1;
        if (!images().count(id))
            return id;
    }
}

// Stores the image under the id (fresh for -1) and answers the id, or 1 for id 0.
int store(int id, QImage pixels)
{
    if (pixels.isNull())
        return 0;
    if (id == freshId)
        id = freshImageId();
    if (id < 0)
        return 0;
    forget(id);
    images()[id] = std::make_unique<Image>(Image{std::move(pixels), newVersion()});
    return id == 0 ? 1 : id;
}

std::optional<Pass>& pass() { return imageState().pass; }

QFont defaultFont() { return QGuiApplication::font(); }

std::optional<RawFont>& rawFont() { return imageState().rawFont; }

// Vector text follows the outlines exactly: no hinting, and greyscale coverage only.
QFont vectorVariant(QFont font, double size)
{
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferAntialias | QFont::NoSubpixelAntialias));
    font.setKerning(false);
    return font;
}

bool rasterPassOpen() { return pass() && pass()->target && !pass()->painter; }
bool vectorPassOpen() { return pass() && pass()->painter; }

} // namespace

const QImage* imagePixels(ImageHandle image) { return image ? &image->pixels : nullptr; }

const QImage* passTarget() { return pass() && pass()->target ? &pass()->target->pixels : nullptr; }

void releaseImages()
{
    pass().reset();
    rawFont().reset();
    lastFound().image = nullptr;
    images().clear();
}

int makeImage(int id, int width, int height, ImageKind kind)
{
    if (width <= 0 || height <= 0 || vectorPassOpen() || rasterPassOpen())
        return 0;
    return store(id,
                 QImage(width, height, kind == ImageKind::grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888));
}

namespace {

int bytesPerPixel(const QImage& pixels) { return pixels.format() == QImage::Format_Grayscale8 ? 1 : 3; }

} // namespace

std::string rasterizerVersion()
{
    FT_Int major = 0, minor = 0, patch = 0;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) == 0) {
        FT_Library_Version(library, &major, &minor, &patch);
        FT_Done_FreeType(library);
    }
    // And the files they came from, which the typesetter can check without loading them.
    const std::string stamps =
        files::loadedLibraryStamps({"libQt6Core.so", "libQt6Gui.so", "libfreetype.so", "libharfbuzz.so"});
    return "Qt " + std::string(qVersion()) + ", FreeType " + std::to_string(major) + "." + std::to_string(minor) + "." +
           std::to_string(patch) + ";" + stamps;
}

void dropImage(int id)
{
    if (pass() && pass()->target == find(id))
        return; // never free an image that is being drawn on
    // Its encoding goes with it: nothing can ask for it again.
    if (const Image* image = find(id); image && lastEncoding().version == image->version)
        lastEncoding() = EncodedPng{};
    forget(id);
    images().erase(id);
}

ImageHandle imageHandle(int id) { return find(id); }

const std::uint8_t* imageRow(int id, int y)
{
    const Image* image = find(id);
    if (!image || y < 0 || y >= image->pixels.height())
        return nullptr;
    return image->pixels.constScanLine(y);
}

int cutImage(int source, int target, int x, int y, int width, int height)
{
    const Image* image = find(source);
    if (!image || source == target || width <= 0 || height <= 0 || x < 0 || y < 0 ||
        x + static_cast<std::int64_t>(width) > image->pixels.width() ||
        y + static_cast<std::int64_t>(height) > image->pixels.height())
        return 0;
    QImage piece = image->pixels.copy(x, y, width, height);
    return store(target, std::move(piece));
}

bool copyPixels(int source, int x, int y, int width, int height, int target, int targetX, int targetY)
{
    const Image* from = find(source);
    Image* to = find(target);
    const auto inside = [&](const QImage& pixels, int left, int top) {
        return left >= 0 && top >= 0 && left + std::int64_t{width} <= pixels.width() &&
               top + std::int64_t{height} <= pixels.height();
    };
    if (!from || !to || from == to || width <= 0 || height <= 0 || !inside(from->pixels, x, y) ||
        !inside(to->pixels, targetX, targetY) || (pass() && pass()->target == to) ||
        bytesPerPixel(from->pixels) != bytesPerPixel(to->pixels))
        return false;
    to->version = newVersion();
    const auto pixel = static_cast<std::size_t>(bytesPerPixel(to->pixels));
    const auto rowBytes = pixel * static_cast<std::size_t>(width);
    // The rows' addresses from the first one's: scanLine() asks for a private copy each time,
    // and a line is put together from a thousand small copies.
    const auto toStride = static_cast<std::size_t>(to->pixels.bytesPerLine());
    const auto fromStride = static_cast<std::size_t>(from->pixels.bytesPerLine());
    std::uint8_t* into = to->pixels.scanLine(targetY) + pixel * static_cast<std::size_t>(targetX);
    const std::uint8_t* outOf = from->pixels.constScanLine(y) + pixel * static_cast<std::size_t>(x);
    for (int row = 0; row < height; ++row, into += toStride, outOf += fromStride)
        std::memcpy(into, outOf, rowBytes);
    return true;
}

bool putPixels(int target, int x, int y, int width, int height, const std::uint8_t* rgb)
{
    Image* to = find(target);
    if (!to || !rgb || width <= 0 || height <= 0 || x < 0 || y < 0 || x + std::int64_t{width} > to->pixels.width() ||
        y + std::int64_t{height} > to->pixels.height() || (pass() && pass()->target == to) ||
        bytesPerPixel(to->pixels) != 3)
        return false;
    to->version = newVersion();
    const auto rowBytes = 3 * static_cast<std::size_t>(width);
    const auto toStride = static_cast<std::size_t>(to->pixels.bytesPerLine());
    std::uint8_t* into = to->pixels.scanLine(y) + 3 * static_cast<std::size_t>(x);
    for (int row = 0; row < height; ++row, into += toStride, rgb += rowBytes)
        std::memcpy(into, rgb, rowBytes);
    return true;
}

std::vector<std::uint8_t> encodedImage(int id, ImageFormat format)
{
    const Image* image = find(id);
    if (!image || format != ImageFormat::png || bytesPerPixel(image->pixels) != 3)
        return {};
    EncodedPng& last = lastEncoding();
    if (last.version != image->version) {
        const QImage& pixels = image->pixels;
        last.bytes = encode::encodePng({pixels.constBits(), pixels.bytesPerLine(), pixels.width(), pixels.height()});
        last.version = last.bytes.empty() ? 0 : image->version;
    }
    try {
        return last.bytes;
    } catch (const std::bad_alloc&) {
        return {};
    }
}

bool beginRaster(int id)
{
    Image* image = find(id);
    if (!image || pass())
        return false;
    pass().emplace();
    pass()->target = image;
    pass()->rasterFont = defaultFont();
    return true;
}

void endRaster()
{
    if (rasterPassOpen())
        pass().reset();
}

void fillRect(int x, int y, int width, int height, std::uint32_t colour)
{
    if (!rasterPassOpen())
        return;
    QImage& pixels = pass()->target->pixels;
    const int left = std::max(0, x);
    const int top = std::max(0, y);
    const int right = static_cast<int>(std::min<std::int64_t>(pixels.width(), std::int64_t{x} + width));
    const int bottom = static_cast<int>(std::min<std::int64_t>(pixels.height(), std::int64_t{y} + height));
    if (left >= right || top >= bottom)
        return;
    pass()->target->version = newVersion();
    const std::uint8_t rgb[3] = {static_cast<std::uint8_t>(colour), static_cast<std::uint8_t>(colour >> 8),
                                 static_cast<std::uint8_t>(colour >> 16)};
    const int pixel = bytesPerPixel(pixels);
    std::uint8_t* first = pixels.scanLine(top) + pixel * left;
    const std::size_t rowBytes = static_cast<std::size_t>(pixel) * static_cast<std::size_t>(right - left);
    const auto stride = static_cast<std::size_t>(pixels.bytesPerLine());
    if (pixel == 1 || (rgb[0] == rgb[1] && rgb[1] == rgb[2])) { // white, black, the greys: one byte throughout
        const int grey = pixel == 1 ? qGray(rgb[0], rgb[1], rgb[2]) : rgb[0];
        for (int row = top; row < bottom; ++row)
            std::memset(first + stride * static_cast<std::size_t>(row - top), grey, rowBytes);
        return;
    }
    for (std::size_t i = 0; i < rowBytes; ++i)
        first[i] = rgb[i % 3];
    for (int row = top + 1; row < bottom; ++row)
        std::memcpy(first + stride * static_cast<std::size_t>(row - top), first, rowBytes);
}

void useRasterFont(FontHandle font)
{
    if (rasterPassOpen() && font)
        pass()->rasterFont = font->inImages;
}

double textLineHeight(std::u16string_view text)
{
    if (!rasterPassOpen() || text.empty())
        return 0;
    const QFontMetricsF metrics(pass()->rasterFont, &pass()->target->pixels);
    return std::round(metrics.ascent() + metrics.descent());
}

double textAdvance(std::u16string_view text)
{
    if (!rasterPassOpen() || text.empty())
        return 0;
    const QFontMetricsF metrics(pass()->rasterFont, &pass()->target->pixels);
    return std::round(metrics.horizontalAdvance(toQString(text)));
}

bool beginVector(int id)
{
    Image* image = find(id);
    if (!image || pass())
        return false;
    auto painter = std::make_unique<QPainter>();
    if (!painter->begin(&image->pixels))
        return false;
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    painter->setRenderHint(QPainter::Antialiasing, true);
    image->version = newVersion();
    pass().emplace();
    pass()->target = image;
    pass()->painter = std::move(painter);
    pass()->painter->setPen(QColor(0, 0, 0));
    return true;
}

void endVector()
{
    if (vectorPassOpen()) {
        pass()->painter->end();
        pass().reset();
    }
}

namespace {

// Moves the cursor past the text drawn last, whose advance it still owed.
void payOwedAdvance(Pass& p)
{
    if (p.owedAdvance.isEmpty())
        return;
    p.cursor.rx() += QFontMetricsF(p.vectorFont, &p.target->pixels).horizontalAdvance(p.owedAdvance);
    p.owedAdvance.clear();
}

} // namespace

void setVectorFont(FontHandle font, double size)
{
    if (!vectorPassOpen() || !(size > 0))
        return;
    // Text drawn before the change of font still moves the cursor by its own advance.
    payOwedAdvance(*pass());
    pass()->vectorFont = vectorVariant(font ? font->inImages : defaultFont(), size);
    pass()->vectorFontChosen = true;
    pass()->painter->setFont(pass()->vectorFont);
    pass()->ascent = QFontMetricsF(pass()->vectorFont, &pass()->target->pixels).ascent();
}

void setInkColour(std::uint32_t rgba)
{
    if (vectorPassOpen())
        pass()->painter->setPen(QColor(rgba & 0xFF, (rgba >> 8) & 0xFF, (rgba >> 16) & 0xFF, (rgba >> 24) & 0xFF));
}

void moveTextCursor(float x, float y)
{
    if (vectorPassOpen()) {
        pass()->cursor = QPointF(x, y);
        pass()->owedAdvance.clear();
    }
}

namespace {

// The pixels a box of ink in image coordinates may touch, one wider on every side for
// the blending: left, top, right, bottom, inclusive. False for a box no image could hold.
bool pixelsAround(const QRectF& box, int bounds[4])
{
    if (!box.isValid() || !std::isfinite(box.left()) || !std::isfinite(box.bottom()) || std::abs(box.left()) > 1e9 ||
        std::abs(box.right()) > 1e9 || std::abs(box.top()) > 1e9 || std::abs(box.bottom()) > 1e9)
        return false;
    bounds[0] = static_cast<int>(std::floor(box.left())) - 1;
    bounds[1] = static_cast<int>(std::floor(box.top())) - 1;
    bounds[2] = static_cast<int>(std::ceil(box.right())) + 1;
    bounds[3] = static_cast<int>(std::ceil(box.bottom())) + 1;
    return true;
}

} // namespace

bool textInkBounds(std::u16string_view text, int bounds[4])
{
    if (!vectorPassOpen() || text.empty() || !pass()->vectorFontChosen)
        return false;
    const Pass& p = *pass();
    const QFontMetricsF metrics(p.vectorFont, &p.target->pixels);
    double x = p.cursor.x();
    if (!p.owedAdvance.isEmpty())
        x += metrics.horizontalAdvance(p.owedAdvance);
    return pixelsAround(metrics.boundingRect(toQString(text)).translated(x, p.cursor.y() + p.ascent), bounds);
}

bool glyphInkBounds(int bounds[4])
{
    if (!vectorPassOpen() || !pass()->vectorFontChosen)
        return false;
    const Pass& p = *pass();
    const QRawFont raw = QRawFont::fromFont(p.vectorFont);
    // The 'head' table's unitsPerEm and xMin, yMin, xMax, yMax, big-endian.
    const QByteArray head = raw.fontTable("head");
    if (head.size() < 44)
        return false;
    const auto number = [&](int at, bool isSigned) {
        const auto value = static_cast<std::uint16_t>(static_cast<std::uint8_t>(head[at]) << 8 |
                                                      static_cast<std::uint8_t>(head[at + 1]));
        return isSigned ? static_cast<double>(static_cast<std::int16_t>(value)) : static_cast<double>(value);
    };
    const double unitsPerEm = number(18, false);
    if (!(unitsPerEm > 0) || !(raw.pixelSize() > 0))
        return false;
    const double scale = raw.pixelSize() / unitsPerEm;
    double x = p.cursor.x();
    if (!p.owedAdvance.isEmpty())
        x += QFontMetricsF(p.vectorFont, &p.target->pixels).horizontalAdvance(p.owedAdvance);
    const double baseline = p.cursor.y() + p.ascent;
    return pixelsAround(QRectF(QPointF(x + number(36, true) * scale, baseline - number(42, true) * scale),
                               QPointF(x + number(40, true) * scale, baseline - number(38, true) * scale)),
                        bounds);
}

double vectorTextAdvance(std::u16string_view text)
{
    if (!vectorPassOpen() || !pass()->vectorFontChosen || text.empty())
        return 0;
    return QFontMetricsF(pass()->vectorFont, &pass()->target->pixels).horizontalAdvance(toQString(text));
}

namespace {

// The open vector pass, ready to draw at its cursor: a font chosen (the default one if
// none was), and the cursor past what was drawn before.
Pass& passAtCursor()
{
    if (!pass()->vectorFontChosen)
        setVectorFont(nullptr, defaultFont().pixelSize() > 0 ? defaultFont().pixelSize() : 16);
    payOwedAdvance(*pass());
    return *pass();
}

} // namespace

void drawTextAtCursor(std::u16string_view text)
{
    if (!vectorPassOpen() || text.empty())
        return;
    Pass& p = passAtCursor();
    p.owedAdvance = toQString(text);
    p.painter->drawText(QPointF(p.cursor.x(), p.cursor.y() + p.ascent), p.owedAdvance);
}

void drawGlyphAtCursor(std::uint16_t glyph)
{
    if (!vectorPassOpen())
        return;
    Pass& p = passAtCursor();
    // The raw font of the font's own engine: the glyph is drawn through the same glyph
    // cache as text in it. Measuring draws every character of a line in one font.
    std::optional<RawFont>& raw = rawFont();
    if (!raw || !(raw->of == p.vectorFont))
        raw = RawFont{p.vectorFont, QRawFont::fromFont(p.vectorFont)};
    QGlyphRun run;
    run.setRawFont(raw->font);
    run.setGlyphIndexes({glyph});
    run.setPositions({QPointF(0, 0)});
    p.painter->drawGlyphRun(QPointF(p.cursor.x(), p.cursor.y() + p.ascent), run);
}

std::vector<OutlineStep> textOutline(FontHandle font, double size, std::u16string_view text)
{
    std::vector<OutlineStep> steps;
    if (!(size > 0) || text.empty())
        return steps;
    // Laid out as drawTextAtCursor lays it out: the same font variant, the baseline at
    // the ascent below the cursor, measured against the same kind of device.
    const QImage device(1, 1, QImage::Format_RGB888);
    const QFont variant = vectorVariant(outlineFont(font ? font->inImages : defaultFont()), size);
    QPainterPath path;
    path.addText(QPointF(0, QFontMetricsF(variant, &device).ascent()), variant, toQString(text));
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.type == QPainterPath::CurveToElement && i + 2 < path.elementCount()) {
            const QPainterPath::Element c2 = path.elementAt(i + 1), end = path.elementAt(i + 2);
            steps.push_back({OutlineStep::cubic, {e.x, c2.x, end.x}, {e.y, c2.y, end.y}});
            i += 2;
        } else {
            const auto kind = e.type == QPainterPath::MoveToElement ? OutlineStep::move : OutlineStep::line;
            steps.push_back({kind, {e.x, 0, 0}, {e.y, 0, 0}});
        }
    }
    return steps;
}

} // namespace gui
