#include "app/app.h"
#include "app/typing.h"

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
    dropPendingWord();
    refreshDisplay();
    showBlankPreview();
}

void copyLineAsText()
{
    gui::putClipboardText(glyphText());
}

bool typesetAndDeliver()
{
    // The clipboard changes once, to the picture or, when none can be made, to nothing:
    // either way nothing old is left there to paste.
    try {
        if (const auto picture = typeset::typesetLine(glyphText(), pictureSlot)) {
            deliverPicture(*picture);
            return true;
        }
        gui::removeControl(previewId);
        gui::emptyClipboard();
    } catch (const std::bad_alloc&) {
        // The command fails as a whole: no preview, no picture kept, an empty clipboard.
        gui::removeControl(previewId);
        gui::dropImage(pictureSlot);
        gui::emptyClipboard();
    }
    return false;
}

} // namespace app
