#pragma once

#include "gui/gui.h"

#include <cstdint>
#include <string>

// What only the tests and benchmarks use of images and the clipboard, in the test-support
// library (velomarin_testsupport), which the shipped programs do not link.
namespace gui {

bool imageExists(int id);
// A copy of the whole image under another id; its id, or 0.
int duplicateImage(int source, int target);
// The pixel of the open raster pass's image, packed as packRgb; 0 outside it.
std::uint32_t pixelAt(int x, int y);
// Written, or why not: no such image (base::Fault::noImage), or as writeWholeFile fails.
base::Result<void> writeImageFile(int id, const std::string& path, ImageFormat format,
                                  files::PathRule rule = files::PathRule::replaceLink);
// The image offered as putClipboardPng offers a picture: with no such image, or one that
// can't be encoded, the clipboard is left empty and false returned.
bool putClipboardImage(int imageId);

} // namespace gui
