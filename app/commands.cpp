#include "app/app.h"

#include "gui/gui.h"

#include <new>

namespace app {

void appendTwoSpaces()
{
    text::appendText(glyphText(), u"  ");
    refreshDisplay();
}

void deleteLastChar()
{
    gui::emptyClipboard();
    glyphText() = text::dropLastChar(glyphText());
    refreshDisplay();
}

void clearLine()
{
    gui::emptyClipboard();
    glyphText().clear();
    refreshDisplay();
    showBlankPreview();
}

void copyLineAsText()
{
    gui::emptyClipboard();
    gui::putClipboardText(glyphText());
}

void typesetAndDeliver()
{
    // The clipboard is emptied first: a picture that can't be made leaves nothing old
    // there to paste.
    gui::emptyClipboard();
    try {
        if (const auto picture = typeset::typesetLine(glyphText(), pictureSlot))
            deliverPicture(*picture);
        else
            gui::removeControl(previewId);
    } catch (const std::bad_alloc&) {
        // The command fails as a whole: no preview, no picture kept, an empty clipboard.
        gui::removeControl(previewId);
        gui::dropImage(pictureSlot);
        gui::emptyClipboard();
    }
}

} // namespace app
