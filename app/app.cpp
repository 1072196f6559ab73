#include "app/app.h"

#include "app/direct.h"
#include "app/keytable.h"
#include "app/status.h"
#include "app/typing.h"
#include "font/install.h"
#include "gui/direct.h"
#include "gui/gui.h"
#include "typeset/inkcache.h"

namespace app {

namespace {

constexpr int windowWidth = 1350;
constexpr int windowHeight = 730;
constexpr int displayX = 30, displayY = 600, displayWidth = 1250, displayHeight = 50;
constexpr int wordFontPoints = 9;
constexpr int typedWordFontPoints = 15;

void insertKeyCharacter(char32_t codePoint)
{
    text::appendText(glyphText(), text::fromCodePoint(codePoint));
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
    if (font::installGlyphFont())
        typeset::keepInksBeside(font::glyphFontPath());
    gui::makeFont(wordsFont, u"Arial", wordFontPoints, 0);
    gui::makeFont(typedWordFont, u"Arial", typedWordFontPoints, 0);
    glyphText().clear();
    if (!gui::makeWindow(mainWindowId, gui::noPosition, gui::noPosition, windowWidth, windowHeight, u"Velomarin",
                         gui::standardWindow | gui::windowCentred))
        return false;
    refreshDisplay(glyphsSmallFont);
    buildKeyboard();
    describeKeys();
    startDirectMode();
    return true;
}

void buildKeyboard()
{
    const gui::FontHandle glyphFont = gui::fontHandle(glyphsSmallFont);
    // Glyph keys: the two blocks, then each row of ten below them, each group given its
    // font once its keys exist.
    const int groupEnds[] = {120, 130, 140, 150};
    int id = 0;
    for (const int end : groupEnds) {
        const int first = id;
        for (; id < end; ++id) {
            const KeyPlace p = glyphKeyPlace(id);
            gui::addButton(id, p.x, p.y, p.width, p.height, text::fromCodePoint(glyphKeys[id].codePoint));
        }
        for (int k = first; k < end; ++k)
            gui::setControlFont(k, glyphFont);
    }
    const gui::FontHandle wordFont = gui::fontHandle(wordsFont);
    for (int i = 0; i < glyphKeyCount; ++i) {
        const KeyPlace p = wordKeyPlace(i);
        const std::string_view caption = glyphKeys[i].caption;
        gui::addButton(firstWordKeyId + i, p.x, p.y, p.width, p.height,
                       std::u16string(caption.begin(), caption.end()));
    }
    for (int i = 0; i < glyphKeyCount; ++i)
        gui::setControlFont(firstWordKeyId + i, wordFont);
    for (const ActionKey& key : actionKeys)
        gui::addButton(key.id, key.place.x, key.place.y, key.place.width, key.place.height, key.caption);
}

void refreshDisplay(FontSlot font)
{
    if (!gui::setControlText(textDisplayId, glyphText()))
        gui::addTextLabel(textDisplayId, displayX, displayY, displayWidth, displayHeight, glyphText(),
                          gui::sunkenEdge);
    gui::setControlFont(textDisplayId, gui::fontHandle(font));
    showPendingWord();
}

void dispatch(int gadgetId)
{
    // Each key does in the line what it always does; in direct mode, also in the
    // focused program.
    if (const auto codePoint = codePointOfKey(gadgetId)) {
        insertKeyCharacter(*codePoint);
        typeDirectly(text::fromCodePoint(*codePoint));
        return;
    }
    switch (gadgetId) {
    case twoSpacesKey:
        appendTwoSpaces();
        typeDirectly(u"  ");
        break;
    case renderKey:
        if (typesetAndDeliver())
            pasteDirectly();
        break;
    case clearKey: clearLine(); break; // the other program's text is its own
    case deleteKey:
        deleteLastChar();
        eraseDirectly();
        break;
    case copyTextKey: copyLineAsText(); break;
    case directModeKey: switchDirectMode(); break;
    default: break; // the display, the preview and anything else
    }
}

std::optional<int> handleEvent(int event)
{
    switch (event) {
    case gui::clickEvent:
        endNotice();
        dispatch(gui::eventSource());
        break;
    case gui::keyEvent: pressKey(gui::eventKey()); break;
    case gui::inputTextEvent:
        endNotice();
        takeInText(gui::eventText());
        break;
    case gui::composingEvent: showComposing(gui::eventText()); break;
    case gui::closeEvent: return exitClosed;
    case gui::interruptEvent: return exitInterrupted;
    default: break;
    }
    return std::nullopt;
}

int mainLoop()
{
    for (;;) {
        if (const std::optional<int> exitCode = handleEvent(gui::nextEvent()))
            return *exitCode;
    }
}

int run(int& argc, char** argv)
{
    const int status = startUp(argc, argv) ? mainLoop() : exitClosed;
    gui::setDirectMode(false); // the keymap as it was
    gui::shutdown();
    return status;
}

} // namespace app
