#include "gui/gui.h"
#include "typeset/render.h"

namespace typeset {

namespace {

constexpr int blankPreviewWidth = 20;
constexpr int blankPreviewHeight = 60;

} // namespace

void outputLineImage(int previewId)
{
    const RenderState& s = renderState();
    gui::addImageView(previewId, previewX, previewY, static_cast<int>(s.canvasWidth), static_cast<int>(s.canvasHeight),
                      gui::imageHandle(lineImageSlot));
    const std::string picturePath = gui::directoryOf(gui::programPath()) + pictureFileName;
    gui::writeImageFile(lineImageSlot, picturePath, gui::ImageFormat::png);
    gui::putClipboardImage(lineImageSlot);
    // The preview, the file and the clipboard each hold what they need of the picture;
    // the full-size pixels would only cost the window memory for every character.
    gui::dropImage(lineImageSlot);
}

void showBlankPreview(int previewId)
{
    if (gui::controlExists(previewId))
        gui::removeControl(previewId);
    if (gui::imageExists(lineImageSlot))
        gui::dropImage(lineImageSlot);
    // Without an image there is nothing to draw on or to show.
    if (!gui::makeImage(lineImageSlot, blankPreviewWidth, blankPreviewHeight))
        return;
    if (gui::beginRaster(lineImageSlot)) {
        gui::fillRect(0, 0, blankPreviewWidth, blankPreviewHeight, gui::packRgb(255, 255, 255));
        gui::endRaster();
    }
    gui::addImageView(previewId, previewX, previewY, blankPreviewWidth, blankPreviewHeight,
                      gui::imageHandle(lineImageSlot));
}

} // namespace typeset
