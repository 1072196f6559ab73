#include "app/app.h"
#include "app/picturefile.h"

#include "gui/gui.h"

namespace app {

namespace {

constexpr int blankPreviewWidth = 20;
constexpr int blankPreviewHeight = 60;

} // namespace

void Shell::deliverPicture(const typeset::Picture& picture)
{
    gui::addImageView(previewId, previewX, previewY, picture.width, picture.height, gui::imageHandle(picture.image));
    showSaveReport(state_.status, savePicture(picture.image, files::directoryOf(files::programPath()), pictureFileName,
                                              state_.picturesFolderCleaned));
    gui::putClipboardImage(picture.image);
    // The full-size pixels would cost the window memory for every character of the line.
    gui::dropImage(picture.image);
}

void Shell::showBlankPreview()
{
    gui::removeControl(previewId);
    gui::dropImage(pictureSlot);
    // Without an image there is nothing to draw on or to show.
    if (!gui::makeImage(pictureSlot, blankPreviewWidth, blankPreviewHeight))
        return;
    if (gui::beginRaster(pictureSlot)) {
        gui::fillRect(0, 0, blankPreviewWidth, blankPreviewHeight, gui::packRgb(255, 255, 255));
        gui::endRaster();
    }
    gui::addImageView(previewId, previewX, previewY, blankPreviewWidth, blankPreviewHeight,
                      gui::imageHandle(pictureSlot));
}

} // namespace app
