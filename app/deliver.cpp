#include "app/app.h"
#include "app/language.h"
#include "app/options.h"
#include "app/picturefile.h"
#include "typeset/colours.h"

#include "gui/gui.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace app {

namespace {

constexpr int blankPreviewWidth = 20;
constexpr int blankPreviewHeight = 60;

// What a screen reader calls the preview: the picture's size in its own pixels.
std::u16string previewName(int width, int height)
{
    const auto number = [](int n) {
        const std::string digits = std::to_string(n);
        return std::u16string(digits.begin(), digits.end());
    };
    return say("Bild der Zeile, %1 Pixel", number(width) + u" \u00D7 " + number(height));
}

} // namespace

void Shell::deliverPicture(typeset::SetText set, const typeset::Colours& colours, std::vector<std::uint8_t> png)
{
    showPreview(set.layout, colours);
    PictureSaved saved =
        savePicture(png, files::directoryOf(files::programPath()), pictureFileName, state_.picturesFolderCleaned);
    if (saved.written && keepsEveryPicture(settings_.settings))
        saved.copy = keepCopy(png, files::directoryOf(saved.path), pictureFileName, std::time(nullptr));
    showSaveReport(state_.status, saved);
    png = {};
    // The picture is kept as its layout and its inks deflated, a part of the PNG's size,
    // and made again for the preview's slices and for each program that asks the
    // clipboard for it: the same bytes as the file's.
    previewPicture_ = std::make_shared<typeset::KeptText>(std::move(set));
    previewColours_ = colours;
    gui::putClipboardPngMaker([kept = previewPicture_, colours] {
        base::Result<std::vector<std::uint8_t>> made = kept->png(colours);
        return made ? std::move(*made) : std::vector<std::uint8_t>{};
    });
    // What making the picture took would stay with the process otherwise.
    gui::returnFreeMemory();
}

namespace {

// The part of a picture this large that the preview shows with its top-left as near the
// place scrolled to as the picture allows: as much as it has room for.
struct PreviewSlice {
    int x, y, width, height;
};

PreviewSlice previewSlice(std::int64_t pictureWidth, std::int64_t pictureHeight, gui::ScrollPosition at)
{
    const int width = static_cast<int>(std::clamp<std::int64_t>(pictureWidth, 1, gui::maximumImageWidth));
    const int height = static_cast<int>(std::clamp<std::int64_t>(pictureHeight, 1, gui::maximumImageHeight));
    const gui::ViewRoom room = gui::imageViewRoom(previewX, previewY, width, height);
    const int shownWidth = std::clamp(room.width, 1, width), shownHeight = std::clamp(room.height, 1, height);
    return {std::clamp(at.x, 0, width - shownWidth), std::clamp(at.y, 0, height - shownHeight), shownWidth,
            shownHeight};
}

} // namespace

// The preview holds only the part of the picture the window can show; a larger one
// scrolls, either way, and each scroll (or a change of the window's size) brings the
// slice then in sight.
void Shell::showPreview(const typeset::PageLayout& layout, const typeset::Colours& colours,
                        std::optional<gui::ScrollPosition> scrolledTo)
{
    // A transparent picture's light glyphs would vanish on white: they show on dark grey.
    const std::uint32_t ink = colours.ink;
    const bool lightInk = (ink & 0xFF) + ((ink >> 8) & 0xFF) + ((ink >> 16) & 0xFF) > 3 * 128;
    const typeset::Colours shown{ink, colours.transparent ? (lightInk ? 0x404040u : 0xFFFFFFu) : colours.paper, false};
    const typeset::RowComposer composer(layout);
    const int pictureWidth = composer.ok() ? composer.width() : 1,
              pictureHeight = composer.ok() ? composer.height() : 1;
    const PreviewSlice slice = previewSlice(pictureWidth, pictureHeight, scrolledTo.value_or(gui::ScrollPosition{}));
    bool made = composer.ok() && gui::makeImage(pictureSlot, slice.width, slice.height);
    std::vector<std::uint8_t> row(made ? 3 * static_cast<std::size_t>(slice.width) : 0);
    std::vector<std::uint8_t> painted(shown.isBlackOnWhite() ? 0 : row.size());
    for (int y = 0; made && y < slice.height; ++y) {
        composer.row(slice.y + y, slice.x, slice.width, row.data());
        if (!painted.empty())
            typeset::paintRow(row.data(), slice.width, shown, painted.data());
        made = gui::putPixels(pictureSlot, 0, y, slice.width, 1, painted.empty() ? row.data() : painted.data());
    }
    const gui::ImageHandle part = made ? gui::imageHandle(pictureSlot) : nullptr;
    const gui::ScrollPosition at{slice.x, slice.y};
    if (!scrolledTo || !gui::showImageViewPart(previewId, at, part))
        gui::addScrollingImageView(previewId, previewX, previewY, pictureWidth, pictureHeight, at, part);
    gui::dropImage(pictureSlot);
    if (!scrolledTo) {
        const int shownWidth = composer.ok() ? composer.width() : 0,
                  shownHeight = composer.ok() ? composer.height() : 0;
        namePreview([shownWidth, shownHeight] { return previewName(shownWidth, shownHeight); });
    }
}

void Shell::namePreview(std::function<std::u16string()> name)
{
    gui::setControlAccessibleName(previewId, name());
    previewName_ = std::move(name);
}

void Shell::scrollPreview(gui::ScrollPosition scrolledTo)
{
    if (!previewPicture_)
        return;
    const PreviewSlice slice = previewSlice(previewPicture_->width(), previewPicture_->height(), scrolledTo);
    showPreview(previewPicture_->columns(slice.x, slice.width), previewColours_, scrolledTo);
    previewPicture_->release();
}

void Shell::showBlankPreview()
{
    previewPicture_.reset();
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
    namePreview([] { return say("Bild der Zeile, leer"); });
}

} // namespace app
