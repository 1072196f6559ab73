#pragma once

#include "text/glyphtext.h"

#include <cstdint>

// Typesetting the line into a tightly cropped picture, and delivering it.
namespace typeset {

constexpr int lineImageSlot = 0;
constexpr int cropSlot = 9; // reserved for the crop: the picture is made at its size, so it stays empty
constexpr std::int64_t letterGap = 5; // from one character's last ink column to the next one's first
constexpr std::int64_t cropMargin = 6;
constexpr int previewX = 30;
constexpr int previewY = 650;
constexpr char pictureFileName[] = "vavazoduv.png";

// The geometry of the last rendering.
struct RenderState {
    std::int64_t originX = 0, originY = 0;
    std::int64_t canvasWidth = 0, canvasHeight = 0;
    std::int64_t cursorX = 0;
    std::int64_t inkMinX = -1, inkMaxX = -1, inkMinY = -1, inkMaxY = -1;
    std::int64_t cropX = 0, cropY = 0, cropWidth = 0, cropHeight = 0;
};

RenderState& renderState();

// Empties the clipboard, typesets the line into image slot 0 and hands it to
// outputLineImage. The preview is the image view with the given gadget id.
void renderLine(const text::GlyphText& line, int previewId);

// Typesets the line into image slot 0 only: what renderLine does before the delivery.
// False when there is no line image afterwards.
bool typesetLine(const text::GlyphText& line, int previewId);

// Shows image slot 0 in the preview, saves it beside the program and puts it on the
// clipboard, each delivery whatever became of the one before; then frees image slot 0,
// whose pixels the three keep as much of as they need.
void outputLineImage(int previewId);

// The preview after the line is cleared: a white 20 x 60 picture in image slot 0.
void showBlankPreview(int previewId);

} // namespace typeset
