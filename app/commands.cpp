#include "app/app.h"
#include "app/typing.h"

#include "gui/gui.h"
#include "typeset/render.h"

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
    typeset::showBlankPreview(previewId);
}

void copyLineAsText()
{
    gui::emptyClipboard();
    gui::putClipboardText(glyphText());
}

} // namespace app
