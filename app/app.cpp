#include "app/app.h"
#include "app/compact.h"

#include "app/direct.h"
#include "app/icons.h"
#include "app/keymode.h"
#include "app/keyplaces.h"
#include "app/language.h"
#include "app/options.h"
#include "app/settings.h"
#include "app/status.h"
#include "words/textinput.h"
#include "app/typing.h"
#include "font/place.h"
#include "gui/direct.h"
#include "gui/gui.h"
#include "text/units.h"
#include "typeset/inkcache.h"
#include "typeset/install.h"

#include <algorithm>
#include <utility>
#include <cstdio>

namespace app {

namespace {

constexpr int windowWidth = 1350;
constexpr int windowHeight = 730;
constexpr int displayX = 30, displayY = 600, displayWidth = 1250, displayHeight = 50;
constexpr int wordFontPoints = 9;
constexpr int typedWordFontPoints = 15;
constexpr std::uint32_t pendingColour = gui::packRgb(128, 128, 128);
constexpr std::uint32_t unknownColour = gui::packRgb(200, 0, 0);
// A name is meant, not a fault: a quiet slate blue, apart from both the glyphs and red.
constexpr std::uint32_t nameColour = gui::packRgb(40, 80, 140);
constexpr GermanText emptyHint =
    german("Toki Pona tippen oder die Tasten klicken · F1 oder Optionen → Hilfe: wie es geht");

// The Latin words of the line: runs of letters no key turned into a glyph.
std::vector<gui::LineView::Mark> latinWords(const text::GlyphText& line)
{
    std::vector<gui::LineView::Mark> marks;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (!text::isLatinLetter(line[i]))
            continue;
        gui::LineView::Mark mark{i, 0, isName(line[i])};
        while (i < line.size() && text::isLatinLetter(line[i]))
            ++i;
        mark.length = i - mark.offset;
        marks.push_back(mark);
    }
    return marks;
}

// What a click on a control asks for: the glyph and word keys and the action keys.
std::optional<Intent> intentOfControl(int controlId)
{
    if (const auto codePoint = codePointOfKey(controlId))
        return intents::InsertCharacter{*codePoint};
    switch (controlId) {
    case twoSpacesKey: return intents::AppendTwoSpaces{};
    case renderKey: return intents::Render{};
    case clearKey: return intents::ClearLine{};
    case deleteKey: return intents::DeleteLast{};
    case copyTextKey: return intents::CopyText{};
    default: return std::nullopt; // the display, the preview and anything else
    }
}

// What a click on one of the window's own controls asks for.
std::optional<Intent> intentOfCommand(gui::WindowCommand command)
{
    switch (command) {
    case gui::WindowCommand::switchDirectMode: return intents::SwitchDirectMode{};
    case gui::WindowCommand::windowBack: return intents::SwitchCompact{false};
    case gui::WindowCommand::none: break;
    }
    return std::nullopt;
}

// As the desktop entry and the metainfo are installed.
constexpr char desktopEntry[] = "org.velomarin.Velomarin";

std::u16string latin(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

} // namespace

base::Result<void> Shell::startUp(int& argc, char** argv, const StartOptions& options)
{
    directAsked_ = options.direct;
    gui::setApplicationIdentity(desktopEntry, {windowIcons, windowIconCount});
    if (base::Result<void> started = gui::start(argc, argv); !started)
        return started;
    const SettingsProblem settingsProblem = settings_.start();
    language_.start(settings_.settings);
    state_ = {};
    prepareDirectMode(directAsked_ || options.compact, settings_.settings);
    if (base::Result<void> made =
            gui::makeWindow(mainWindowId, gui::noPosition, gui::noPosition, windowWidth, windowHeight, u"Velomarin",
                            gui::standardWindow | gui::windowCentred | gui::windowScalable);
        !made)
        return made;
    openedPlace_ = restoreWindowPlace(settings_.settings);
    // The window is on its way to the screen meanwhile: nothing here shows before its keys.
    files::removeStaleTemporaryFiles(files::directoryOf(files::programPath()) + pictureFileName);
    if (const auto installed = typeset::installGlyphFont({glyphsLargeFont, glyphsSmallFont})) {
        glyphFont_ = *installed;
        inks_ = typeset::inksBeside(installed->file, font::glyphFontData(), gui::rasterizerVersion());
    }
    gui::makeFont(wordsFont, u"Arial", wordFontPoints, 0);
    gui::makeFont(typedWordFont, u"Arial", typedWordFontPoints, 0);
    refreshDisplay(glyphsSmallFont);
    // The grid's panels first, for the keys to be made in them in reading order.
    gui::arrangeKeyGrid(keyboardGrid());
    buildKeyboard();
    labelKeys();
    buildOptionsMenu();
    if (const std::u16string note = settingsNote(settingsProblem); !note.empty())
        showNotice(state_.status, note);
    startDirectMode(state_.status, directAsked_ || options.compact, settings_.settings);
    if (options.compact)
        showCompact(state_.status, settings_);
    orderControlsForReaders();
    scanAsSet();
    return {};
}

void Shell::buildKeyboard()
{
    const gui::FontHandle glyphFont = gui::fontHandle(glyphsSmallFont);
    // Glyph keys in key order, each group given its font once its keys exist: the blocks
    // given it as a whole together, those given it by row each row.
    std::vector<std::pair<int, int>> groups;
    for (const KeyBlock& block : keyBlocks)
        if (!block.fontByRow && !groups.empty() && groups.back().second == block.first)
            groups.back().second = block.end;
        else if (!block.fontByRow)
            groups.push_back({block.first, block.end});
        else
            for (int row = block.first; row < block.end; row += block.columns)
                groups.push_back({row, std::min(row + block.columns, block.end)});
    for (const auto& [first, end] : groups) {
        for (int id = first; id < end; ++id) {
            const KeyPlace p = glyphKeyPlace(id);
            gui::addButton(id, p.x, p.y, p.width, p.height, text::fromCodePoint(glyphKeys[id].codePoint));
        }
        for (int id = first; id < end; ++id)
            gui::setControlFont(id, glyphFont);
    }
    const gui::FontHandle wordFont = gui::fontHandle(wordsFont);
    for (int i = 0; i < glyphKeyCount; ++i) {
        const KeyPlace p = wordKeyPlace(i);
        const std::string_view caption = glyphKeys[i].caption;
        gui::addButton(firstWordKeyId + i, p.x, p.y, p.width, p.height, std::u16string(caption.begin(), caption.end()));
    }
    for (int i = 0; i < glyphKeyCount; ++i)
        gui::setControlFont(firstWordKeyId + i, wordFont);
    for (const ActionKey& key : actionKeys)
        gui::addButton(key.id, key.place.x, key.place.y, key.place.width, key.place.height, say(key.caption));
}

void Shell::refreshDisplay(FontSlot font)
{
    if (!gui::controlExists(textDisplayId))
        gui::addLineDisplay(textDisplayId, displayX, displayY, displayWidth, displayHeight);
    gui::setControlFont(textDisplayId, gui::fontHandle(font));
    showPendingWord();
}

void Shell::showPendingWord()
{
    const PendingWord& word = state_.pending;
    const std::vector<int> fits = keysBeginningWith(word.letters);
    // Letters that no key's word begins with are a word no key has: marked before Space.
    const bool unknown = !word.letters.empty() && fits.empty();
    gui::LineView view;
    view.text = state_.line;
    view.cursor = state_.selection.cursor;
    view.anchor = state_.selection.anchor;
    view.inserted = latin(word.letters) + state_.composing;
    view.insertedFont = gui::fontHandle(typedWordFont);
    view.insertedColour = unknown ? unknownColour : pendingColour;
    view.insertedFlags = unknown ? gui::underlined : 0;
    view.marked = latinWords(state_.line);
    view.markColour = unknownColour;
    view.nameColour = nameColour;
    view.hint = say(emptyHint);
    gui::showLine(textDisplayId, view);
    markKeys(fits);
    speakLine(unknown);
}

void Shell::markKeys(const std::vector<int>& keys)
{
    state_.markedKeys = keys;
    std::vector<int> ids;
    for (const int i : keys)
        ids.insert(ids.end(), {firstGlyphKeyId + i, firstWordKeyId + i});
    const std::u16string letters = latin(state_.pending.letters);
    const std::u16string count = keys.empty()       ? std::u16string()
                                 : keys.size() == 1 ? say("eine passende Taste")
                                                    : say("%1 passende Tasten", latin(std::to_string(keys.size())));
    gui::markCandidateKeys(ids, say("passt zu %1", letters), count);
}

void Shell::dispatch(int controlId) { dispatchIntent(intentOfControl(controlId)); }

void Shell::dispatchIntent(const std::optional<Intent>& intent)
{
    if (!intent)
        return;
    // In direct mode a clicked key also goes to the program being written in. Keys
    // pressed in the window do not: it has the focus then, and they would come back.
    if (directModeOn() && std::holds_alternative<intents::Render>(*intent)) {
        endWord();
        const bool delivered = typesetAndDeliver(selectedText());
        refreshDisplay();
        if (delivered)
            pasteDirectly(state_.status);
        return;
    }
    // Into a password field the keys type there alone: the line keeps none of it.
    if (!typesOnlyElsewhere(*intent))
        carryOut({*intent});
    typeDirectly(state_.status, *intent);
}

void Shell::carryOut(const std::vector<Intent>& intents)
{
    for (const Intent& intent : intents)
        owed_ = std::max(owed_, apply(intent));
    // A burst of clicks is shown once, after its last: showing the line costs as much as
    // the line is long, so a refresh for each click of a long line would make the burst
    // take quadratic time.
    if (!gui::eventsPending())
        refreshOwed();
}

void Shell::refreshOwed()
{
    const Refresh refresh = std::exchange(owed_, Refresh::none);
    if (refresh == Refresh::all)
        refreshDisplay();
    else if (refresh == Refresh::word)
        showPendingWord();
}

std::optional<int> Shell::handleEvent(int event)
{
    switch (event) {
    case gui::clickEvent:
        endNotice(state_.status);
        dispatch(gui::eventDetail().source);
        break;
    case gui::keyEvent:
        endNotice(state_.status);
        if (!steerFocus(gui::eventDetail().key))
            carryOut(intentsOfKey(gui::eventDetail().key, state_.pending));
        break;
    case gui::inputTextEvent:
        endNotice(state_.status);
        carryOut({intents::InsertText{gui::eventDetail().text}});
        break;
    case gui::composingEvent: carryOut({intents::Compose{gui::eventDetail().text}}); break;
    case gui::clipboardTextEvent: carryOut({intents::InsertText{gui::eventDetail().text}}); break;
    case gui::clipboardSilentEvent:
        showNotice(state_.status, say("Nicht eingefügt: die Zwischenablage antwortete %1 s lang nicht",
                                      latin(std::to_string(gui::pastePatienceMilliseconds / 1000))));
        break;
    case gui::optionEvent:
        endNotice(state_.status);
        if (const std::optional<Intent> choice = intentOfOption(gui::eventDetail().option))
            carryOut({*choice});
        break;
    case gui::commandEvent:
        endNotice(state_.status);
        dispatchIntent(intentOfCommand(gui::eventDetail().command));
        break;
    case gui::directTargetEvent: noteDirectTarget(state_.status); break;
    case gui::scanSwitchEvent: learnedScanSwitch(gui::eventDetail().source); break;
    case gui::scrollEvent:
        if (gui::eventDetail().source == previewId)
            scrollPreview(gui::eventDetail().scroll);
        break;
    case gui::pointerEvent: {
        endNotice(state_.status);
        const gui::PointerAction& p = gui::eventDetail().pointer;
        const Pointer pointer = p.kind == gui::PointerKind::drag          ? Pointer::drag
                                : p.kind == gui::PointerKind::doubleClick ? Pointer::doubleClick
                                                                          : Pointer::press;
        carryOut({intents::Point{pointer, p.offset, p.shift}});
        break;
    }
    case gui::closeEvent: return exitClosed;
    case gui::interruptEvent: return exitInterrupted;
    default: break;
    }
    if (quitAsked_)
        return exitClosed;
    return std::nullopt;
}

int Shell::mainLoop()
{
    for (;;) {
        if (const std::optional<int> exitCode = handleEvent(gui::nextEvent()))
            return *exitCode;
        if (!gui::eventsPending())
            refreshOwed();
    }
}

int run(int& argc, char** argv, const StartOptions& options)
{
    Shell shell;
    const base::Result<void> started = shell.startUp(argc, argv, options);
    if (!started) {
        // With no display the window ends at once, as it would on closing; anything else
        // is a failure to start.
        std::fprintf(stderr, "velomarin: the window can't be opened: %s\n", started.failure().detail.c_str());
        gui::shutdown();
        return started.failure().fault == base::Fault::noDisplay ? exitClosed : exitFailed;
    }
    const int status = shell.mainLoop();
    shell.rememberPlace();
    leaveCompact();
    gui::setDirectMode(false); // the keymap as it was
    gui::shutdown();
    return status;
}

} // namespace app
