#include "app/app.h"
#include "app/typing.h"

#include "gui/gui.h"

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
    gui::emptyClipboard();
    gui::putClipboardText(glyphText());
}

void typesetAndDeliver()
{
    // The clipboard is emptied first: a picture that can't be made leaves nothing old
    // there to paste.
    gui::emptyClipboard();
    if (const auto picture = typeset::typesetLine(glyphText(), pictureSlot))
        deliverPicture(*picture);
    else
        gui::removeControl(previewId);
}

} // namespace app
