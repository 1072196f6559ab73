#pragma once

#include "gui/gui.h"

#include <cstdint>
#include <string>
#include <vector>

// What only the tests and benchmarks use of images and the clipboard, in the test-support
// library (velomarin_testsupport), which the shipped programs do not link.
namespace gui {

// 3 for a 24-bit image, 1 for a grey one, 0 for none.
int imageBytesPerPixel(int id);
int imageWidth(int id);
int imageHeight(int id);
bool imageExists(int id);
// A copy of the whole image under another id; its id, or 0.
int duplicateImage(int source, int target);
// The pixel of the open raster pass's image, packed as packRgb; 0 outside it.
std::uint32_t pixelAt(int x, int y);
// Written, or why not: no such image (base::Fault::noImage), or as writeWholeFile fails.
base::Result<void> writeImageFile(int id, const std::string& path, ImageFormat format,
                                  files::PathRule rule = files::PathRule::replaceLink);
// Offers a picture given as its PNG, which the clipboard keeps as it is, as image/png and
// image/bmp. With no bytes the clipboard is left empty and false returned.
bool putClipboardPng(std::vector<std::uint8_t> png);
// The image offered as putClipboardPng offers a picture: with no such image, or one that
// can't be encoded, the clipboard is left empty and false returned.
bool putClipboardImage(int imageId);

} // namespace gui
