#include "app/app.h"
#include "app/language.h"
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
    showSaveReport(state_.status, savePicture(png, files::directoryOf(files::programPath()), pictureFileName,
                                              state_.picturesFolderCleaned));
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

// The columns of a picture this wide that the preview shows from the column scrolled to:
// as many as it has room for.
struct PreviewColumns {
    int first, count;
};

PreviewColumns previewColumns(std::int64_t pictureWidth, std::optional<int> scrolledTo)
{
    const int width = static_cast<int>(std::clamp<std::int64_t>(gui::imageViewRoom(previewX, previewY).width, 1,
                                                                std::max<std::int64_t>(pictureWidth, 1)));
    return {static_cast<int>(
                std::clamp<std::int64_t>(scrolledTo.value_or(0), 0, std::max<std::int64_t>(pictureWidth - width, 0))),
            width};
}

} // namespace

// The preview holds only the part of the picture the window can show; a wider one
// scrolls, and each scroll brings the slice then in sight.
void Shell::showPreview(const typeset::PageLayout& layout, const typeset::Colours& colours,
                        std::optional<int> scrolledTo)
{
    // A transparent picture's light glyphs would vanish on white: they show on dark grey.
    const std::uint32_t ink = colours.ink;
    const bool lightInk = (ink & 0xFF) + ((ink >> 8) & 0xFF) + ((ink >> 16) & 0xFF) > 3 * 128;
    const typeset::Colours shown{ink, colours.transparent ? (lightInk ? 0x404040u : 0xFFFFFFu) : colours.paper, false};
    const typeset::RowComposer composer(layout);
    const gui::ViewRoom room = gui::imageViewRoom(previewX, previewY);
    const PreviewColumns columns = previewColumns(composer.ok() ? composer.width() : 1, scrolledTo);
    const int width = composer.ok() ? columns.count : 1;
    const int height = composer.ok() ? std::clamp(room.height, 1, composer.height()) : 1;
    const int offset = composer.ok() ? columns.first : 0;
    bool made = composer.ok() && gui::makeImage(pictureSlot, width, height);
    std::vector<std::uint8_t> row(made ? 3 * static_cast<std::size_t>(width) : 0);
    std::vector<std::uint8_t> painted(shown.isBlackOnWhite() ? 0 : row.size());
    for (int y = 0; made && y < height; ++y) {
        composer.row(y, offset, width, row.data());
        if (!painted.empty())
            typeset::paintRow(row.data(), width, shown, painted.data());
        made = gui::putPixels(pictureSlot, 0, y, width, 1, painted.empty() ? row.data() : painted.data());
    }
    const gui::ImageHandle part = made ? gui::imageHandle(pictureSlot) : nullptr;
    if (scrolledTo) {
        gui::showImageViewPart(previewId, offset, part);
    } else if (composer.ok() && composer.width() > width) {
        gui::addScrollingImageView(previewId, previewX, previewY, composer.width(), composer.height(), offset, part);
    } else {
        gui::addPartialImageView(previewId, previewX, previewY, composer.width(), composer.height(), part);
    }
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

void Shell::scrollPreview(int scrolledTo)
{
    if (!previewPicture_)
        return;
    const PreviewColumns columns = previewColumns(previewPicture_->width(), scrolledTo);
    showPreview(previewPicture_->columns(columns.first, columns.count), previewColours_, scrolledTo);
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
