/*
 * Looks images up by id through imagePixels, whose null for an unknown id becomes 0 here;
 * existence, copying and the sizes build on that, while pixelAt reads the open pass's target
 * instead.
 */
#include "gui/testsupport.h"

#include "gui/runtime.h"

#include <QImage>

namespace gui {

int imageBytesPerPixel(int id)
{
    const QImage* pixels = imagePixels(imageHandle(id));
    return !pixels ? 0 : pixels->format() == QImage::Format_Grayscale8 ? 1 : 3;
}

int imageWidth(int id)
{
    const QImage* pixels = imagePixels(imageHandle(id));
    return pixels ? pixels->width() : 0;
}

int imageHeight(int id)
{
    const QImage* pixels = imagePixels(imageHandle(id));
    return pixels ? pixels->height() : 0;
}

bool imageExists(int id) { return imageBytesPerPixel(id) != 0; }

int duplicateImage(int source, int target)
{
    // Refused before cutImage could get one id as both source and target.
    if (!imageExists(source) || source == target)
        return 0;
    return cutImage(source, target, 0, 0, imageWidth(source), imageHeight(source));
}

std::uint32_t pixelAt(int x, int y)
{
    const QImage* pixels = passTarget();
    if (!pixels || x < 0 || y < 0 || x >= pixels->width() || y >= pixels->height())
        return 0;
    // Asked of QImage for each row, since rows may be padded: 5 pixels of 3 bytes fill 15 bytes
    // but usually take 16.
    const std::uint8_t* row = pixels->constScanLine(y);
    if (pixels->format() == QImage::Format_Grayscale8)
        return packRgb(row[x], row[x], row[x]);
    const std::uint8_t* p = row + 3 * x;
    return packRgb(p[0], p[1], p[2]);
}

base::Result<void> writeImageFile(int id, const std::string& path, ImageFormat format, files::PathRule rule)
{
    const std::vector<std::uint8_t> bytes = encodedImage(id, format);
    // Returns before writeWholeFile, so a file already at the path stays untouched.
    if (bytes.empty())
        return base::Failure{base::Fault::noImage, path};
    return files::writeWholeFile(path, bytes, rule);
}

bool putClipboardImage(int imageId) { return putClipboardPng(encodedImage(imageId, ImageFormat::png)); }

} // namespace gui
