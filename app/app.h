#pragma once

#include "app/ids.h"
#include "app/intent.h"
#include "app/options.h"
#include "app/language.h"
#include "app/settings.h"
#include "app/state.h"
#include "gui/gui.h"
#include "font/place.h"
#include "typeset/install.h"
#include "typeset/inkcache.h"
#include "typeset/kepttext.h"
#include "typeset/typeset.h"

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

// Start-up, the main window, the main loop and the commands behind the action keys.
namespace app {

constexpr int previewX = 30;
constexpr int previewY = 650;
using base::pictureFileName;

constexpr int exitClosed = 0; // the window closed, or SIGTERM or SIGHUP
constexpr int exitInterrupted = 130; // SIGINT, as shells report it
constexpr int exitFailed = 1; // the platform could not start

// What the command line asks of the window.
struct StartOptions {
    bool direct = false; // --direct: direct mode from the start, and nothing saved of it
    bool compact = false; // --compact: the compact strip from the start, in direct mode as --direct
};

// The window and what it keeps: it turns each event into intents, carries them out on
// its state and alone refreshes what the window shows of it.
class Shell {
public:
    // Everything before the main loop: fonts, the window, the display and the keyboard.
    // Why not, when the window can't be opened.
    base::Result<void> startUp(int& argc, char** argv, const StartOptions& options = {});
    // Runs until the user asks to close the window or a signal ends it; the exit code.
    int mainLoop();
    // What the main loop does with one event from nextEvent: the exit code when it ends
    // the loop, else nothing.
    std::optional<int> handleEvent(int event);
    // What a click on the control with this id does.
    void dispatch(int controlId);
    // What a click on a key or one of the window's own controls asks for, done.
    void dispatchIntent(const std::optional<Intent>& intent);
    // In order, then the display refreshed once as far as they changed it: at once when
    // no other event waits, else once the events queued behind them are handled too.
    void carryOut(const std::vector<Intent>& intents);

    const WindowState& state() const { return state_; }
    // On the way out: the window's size and place kept when the writer changed them.
    void rememberPlace() { rememberWindowPlace(openedPlace_, settings_); }
    WindowLanguage& language() { return language_; }
    SettingsSession& settings() { return settings_; }

private:
    enum class Refresh { none, word, all };
    // A choice of this run, merged into the settings file; false when it was not saved.
    bool changeSetting(std::string_view key, std::string_view value) { return settings_.change(key, value); }
    bool changeSetting(std::string_view key, int value) { return settings_.change(key, value); }
    Refresh apply(const Intent& intent);
    // What the display still owes to changes carried out while more events waited.
    Refresh owed_ = Refresh::none;
    void refreshOwed();
    Refresh insertText(std::u16string_view text);

    // Editing at the cursor (app/editing.cpp), each change one step of the history.
    // The selection, or the cursor alone, becomes the text.
    void replaceSelection(text::GlyphText with);
    void deleteBefore();
    void deleteAfter();
    void clearText();
    void move(Motion motion, bool extend);
    void point(Pointer pointer, std::size_t offset, bool extend);
    void selectAll();
    // The pending word into the line when a key has it.
    void commitKnownWord();
    // The pending word into the line as Space puts it: its glyph, or its Latin letters.
    // Every command that reads the line or puts something in it does this first, so that
    // nothing typed is ever left out.
    void endWord();
    // The pending word becomes the next of the words its stem fits (Tab after Tab), which
    // the status line lists.
    void stepCompletion();
    // Whether a key of this character is one the pending word can still become.
    bool completesPendingWord(char32_t codePoint) const;
    // What the commands that read the line take: the selection, or the whole line.
    text::GlyphText selectedText() const;
    void copyText();
    void toggleHelp();

    void buildKeyboard();
    // The keyboard's focus on the keys (app/keymode.cpp): whether the key press gave it
    // to the keys (F6); else the key is typing's. The key grid moves it from there.
    bool steerFocus(const gui::KeyPress& key);
    void enterKeyMode();
    // Scanning started or ended as the settings now ask (F7 starts or ends it at will,
    // in the grid).
    void scanAsSet();
    void noteScanning();
    Refresh chooseScanning(const intents::ChooseScanning& choice);
    // The key scanning waited for (learnScanSwitch) as its switch from now on.
    void learnedScanSwitch(int keyCode);
    // What screen readers get of the keys and the line: names, their order, the
    // display's words.
    void speakLine(bool pendingUnknown);
    // The options menu beside the action keys (app/options.cpp): made with the choices
    // of the run checked, and what choosing one of them does.
    void buildOptionsMenu();
    Refresh chooseLanguage(std::string_view code);
    // The menu made anew with the choice checked, and a notice when it wasn't saved.
    Refresh afterChoice(bool saved);
    // The action keys' captions and every tooltip in the language of the run.
    void labelKeys();
    // Shows the line in the text display, made the first time, then the pending word.
    void refreshDisplay(FontSlot font = glyphsLargeFont);
    // The pending word after the line in the display, and the marks on the keys it can
    // still become.
    void showPendingWord();
    void markKeys(const std::vector<int>& keys);

    // The render key: typeset the line, then deliver the picture. Short of memory on
    // the way nothing is delivered at all; the line stays as it was. Whether a picture
    // was delivered.
    bool typesetAndDeliver(const text::GlyphText& line);
    // The delivery: the picture shown in the preview, saved beside the program (or in
    // the user's pictures folder, see picturefile.h) with a status line that says where,
    // and put on the clipboard, each step whatever became of the one before. The set text
    // is kept, its inks deflated, to make the preview's slices and the clipboard's PNG again.
    void deliverPicture(typeset::SetText set, const typeset::Colours& colours, std::vector<std::uint8_t> png);
    // In the picture's colours; a transparent one's glyphs over white. A large one
    // scrolls: then the slice at the place scrolled to.
    void showPreview(const typeset::PageLayout& layout, const typeset::Colours& colours,
                     std::optional<gui::ScrollPosition> scrolledTo = std::nullopt);
    // The kept picture's slice from the column scrolled to.
    void scrollPreview(gui::ScrollPosition scrolledTo);
    // The preview after the line is cleared: a white 20 x 60 picture, shown only.
    void showBlankPreview();
    // What screen readers call the preview, said again after a switch of language.
    void namePreview(std::function<std::u16string()> name);
    std::function<std::u16string()> previewName_;

    WindowState state_;
    bool directAsked_ = false;
    bool quitAsked_ = false; // Ctrl+Q: the main loop ends as on closing
    // Where the window opened, to tell a place the writer chose from the window manager's.
    std::optional<gui::WindowPlace> openedPlace_;
    WindowLanguage language_;
    SettingsSession settings_;
    // The last picture and its colours, for the slices of the preview as it scrolls (and
    // the clipboard's, which shares it).
    std::shared_ptr<typeset::KeptText> previewPicture_;
    typeset::Colours previewColours_;
    // What the picture is typeset with. Without the installed font its slot stays empty,
    // and the platform draws what it can.
    typeset::GlyphFont glyphFont_{glyphsLargeFont, {}};
    typeset::InkCache inks_;
};

// The keys, the status line, the display and the preview in the order screen readers
// read them: as they stand on screen, top to bottom and left to right.
void orderControlsForReaders();

// The whole program; its exit code.
int run(int& argc, char** argv, const StartOptions& options);

} // namespace app
