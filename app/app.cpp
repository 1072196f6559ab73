#include "app/app.h"

#include "app/keytable.h"
#include "font/install.h"
#include "gui/gui.h"
#include "typeset/measure.h"
#include "typeset/render.h"

#include <new>

namespace app {

namespace {

constexpr int windowWidth = 1350;
constexpr int windowHeight = 730;
constexpr int noPosition = -65535;
constexpr std::uint32_t windowFlags = 0xCB0001; // caption, menu, min/max boxes, centred
constexpr int displayX = 30, displayY = 600, displayWidth = 1250, displayHeight = 50;
constexpr int wordFontPoints = 9;

// Short of memory the picture is not made at all: no preview, no file, and the clipboard
// as renderLine's start left it; the line stays as it was for the next command.
void renderPicture()
{
    try {
        typeset::renderLine(glyphText(), previewId);
    } catch (const std::bad_alloc&) {
        gui::removeControl(previewId);
        gui::dropImage(typeset::lineImageSlot);
        gui::emptyClipboard();
    }
}

void insertKeyCharacter(char16_t unit)
{
    text::appendText(glyphText(), text::glyphChar(unit));
    refreshDisplay();
}

} // namespace

text::GlyphText& glyphText()
{
    static text::GlyphText line;
    return line;
}

bool startUp(int& argc, char** argv)
{
    gui::start(argc, argv);
    gui::removeStaleTemporaryFiles(gui::directoryOf(gui::programPath())); // the picture's folder
    typeset::resetMetrics();
    font::installGlyphFont();
    gui::makeFont(static_cast<int>(FontSlot::words), u"Arial", wordFontPoints, 0);
    glyphText().clear();
    if (!gui::makeWindow(mainWindowId, noPosition, noPosition, windowWidth, windowHeight, u"Velomarin", windowFlags))
        return false;
    gui::addTextLabel(textDisplayId, displayX, displayY, displayWidth, displayHeight, glyphText(), gui::sunkenEdge);
    gui::setControlFont(textDisplayId, gui::fontHandle(static_cast<int>(FontSlot::glyphsSmall)));
    buildKeyboard();
    return true;
}

void buildKeyboard()
{
    const gui::FontHandle glyphFont = gui::fontHandle(static_cast<int>(FontSlot::glyphsSmall));
    // Glyph keys: the two blocks, then each row of ten below them, each group given its
    // font once its keys exist.
    const int groupEnds[] = {120, 130, 140, 150};
    int id = 0;
    for (const int end : groupEnds) {
        const int first = id;
        for (; id < end; ++id) {
            const KeyPlace p = glyphKeyPlace(id);
            gui::addButton(id, p.x, p.y, p.width, p.height, text::glyphChar(glyphKeys[id].unit));
        }
        for (int k = first; k < end; ++k)
            gui::setControlFont(k, glyphFont);
    }
    const gui::FontHandle wordFont = gui::fontHandle(static_cast<int>(FontSlot::words));
    for (int i = 0; i < glyphKeyCount; ++i) {
        const KeyPlace p = wordKeyPlace(i);
        const std::string_view word = glyphKeys[i].word;
        gui::addButton(firstWordKeyId + i, p.x, p.y, p.width, p.height, std::u16string(word.begin(), word.end()));
    }
    for (int i = 0; i < glyphKeyCount; ++i)
        gui::setControlFont(firstWordKeyId + i, wordFont);
    for (const ActionKey& key : actionKeys)
        gui::addButton(key.id, key.place.x, key.place.y, key.place.width, key.place.height, key.caption);
}

void refreshDisplay()
{
    gui::addTextLabel(textDisplayId, displayX, displayY, displayWidth, displayHeight, glyphText(), gui::sunkenEdge);
    gui::setControlFont(textDisplayId, gui::fontHandle(static_cast<int>(FontSlot::glyphsLarge)));
}

void dispatch(int gadgetId)
{
    if (const auto unit = unitOfKey(gadgetId)) {
        insertKeyCharacter(*unit);
        return;
    }
    switch (gadgetId) {
    case twoSpacesKey: appendTwoSpaces(); break;
    case renderKey: renderPicture(); break;
    case clearKey: clearLine(); break;
    case deleteKey: deleteLastChar(); break;
    case copyTextKey: copyLineAsText(); break;
    default: break; // the display, the preview and anything else
    }
}

int mainLoop()
{
    for (;;) {
        const int event = gui::nextEvent();
        if (event == gui::clickEvent)
            dispatch(gui::eventSource());
        else if (event == gui::closeEvent)
            return exitClosed;
        else if (event == gui::interruptEvent)
            return exitInterrupted;
    }
}

int run(int& argc, char** argv)
{
    const int status = startUp(argc, argv) ? mainLoop() : exitClosed;
    gui::shutdown();
    return status;
}

} // namespace app
