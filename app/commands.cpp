#include "app/app.h"
#include "app/compact.h"
#include "app/direct.h"
#include "app/options.h"
#include "app/settings.h"
#include "app/picturefile.h"
#include "app/status.h"
#include "words/textinput.h"
#include "app/typing.h"

#include "gui/gui.h"
#include "typeset/inkcache.h"

#include <new>

namespace app {

Shell::Refresh Shell::apply(const Intent& intent)
{
    using namespace intents;
    WindowState& s = state_;
    return std::visit(
        Overloaded{
            [&](const InsertCharacter& key) {
                // A key the pending word can still become (marked) completes it; any
                // other key finds the word put in first, as Space puts it.
                if (completesPendingWord(key.codePoint))
                    s.pending = {};
                else
                    endWord();
                replaceSelection(text::fromCodePoint(key.codePoint));
                return Refresh::all;
            },
            [&](const AppendTwoSpaces&) {
                endWord();
                replaceSelection(u"  ");
                return Refresh::all;
            },
            [&](const BreakLine&) {
                endWord();
                replaceSelection(std::u16string(1, text::lineBreak));
                return Refresh::all;
            },
            [&](const DeleteLast&) {
                // Direct mode's clipboard way puts the typed text back on it, one character
                // shorter: emptied first, the compositor can keep neither.
                if (!directModeOnClipboard())
                    gui::emptyClipboard();
                deleteBefore();
                return Refresh::all;
            },
            [&](const ClearLine&) {
                gui::emptyClipboard();
                clearText();
                s.pending = {};
                showBlankPreview();
                return Refresh::all;
            },
            [&](const CopyText&) {
                copyText();
                return Refresh::all;
            },
            [&](const Render&) {
                endWord();
                typesetAndDeliver(selectedText());
                return Refresh::all;
            },
            [&](const Move& m) {
                move(m.motion, m.extend);
                return Refresh::all;
            },
            [&](const Point& p) {
                point(p.pointer, p.offset, p.extend);
                return Refresh::all;
            },
            [&](const SelectAll&) {
                selectAll();
                return Refresh::all;
            },
            [&](const DeleteNext&) {
                deleteAfter();
                return Refresh::all;
            },
            [&](const Undo&) {
                s.history.undo(s.line, s.selection);
                return Refresh::all;
            },
            [&](const Redo&) {
                s.history.redo(s.line, s.selection);
                return Refresh::all;
            },
            [&](const ShowHelp&) {
                toggleHelp();
                return Refresh::none;
            },
            [&](const SwitchDirectMode&) {
                switchDirectMode(s.status, settings_);
                return Refresh::none;
            },
            [&](const ExtendWord& typed) {
                // The first letter of a word replaces the selection, as any character
                // typed does.
                if (s.pending.letters.empty() && !s.selection.empty())
                    replaceSelection({});
                s.pending.letters += typed.letter;
                s.pending.stem.clear();
                return Refresh::all;
            },
            [&](const EraseLetter&) {
                if (!s.pending.letters.empty())
                    s.pending.letters.pop_back();
                s.pending.stem.clear();
                return Refresh::all;
            },
            [&](const DropWord&) {
                s.pending = {};
                gui::showHelp({});
                return Refresh::all;
            },
            [&](const CommitWord&) {
                commitKnownWord();
                return Refresh::all;
            },
            [&](const EndWord&) {
                endWord();
                return Refresh::all;
            },
            [&](const CompleteWord& word) {
                s.pending = {word.letters, {}};
                return Refresh::all;
            },
            [&](const NextCompletion&) {
                stepCompletion();
                return Refresh::all;
            },
            [&](const InsertText& text) { return insertText(text.text); },
            [&](const Paste&) {
                // The text comes as an event of its own: a slow clipboard must not stop
                // the window.
                gui::requestClipboardText();
                return Refresh::none;
            },
            [&](const Compose& composed) {
                s.composing = composed.text;
                return Refresh::word;
            },
            [&](const ChooseLanguage& choice) { return chooseLanguage(choice.code); },
            [&](const ChoosePictureSize& choice) { return afterChoice(changeSetting(pictureSizeSetting, choice.em)); },
            [&](const ChoosePictureLook& choice) {
                return afterChoice(changeSetting(pictureLookSetting, choice.name));
            },
            [&](const ChoosePictureWidth& choice) {
                return afterChoice(changeSetting(pictureWidthSetting, choice.pixels));
            },
            [&](const ChoosePictureAlign& choice) {
                return afterChoice(changeSetting(pictureAlignSetting, choice.name));
            },
            [&](const ChooseKeepEveryPicture& choice) {
                return afterChoice(changeSetting(keepPicturesSetting, choice.keep ? 1 : 0));
            },
            [&](const FocusKeys&) {
                enterKeyMode();
                return Refresh::none;
            },
            [&](const ChooseScanning& choice) { return chooseScanning(choice); },
            [&](const Quit&) {
                quitAsked_ = true;
                return Refresh::none;
            },
            [&](const SwitchCompact& to) {
                if (to.on)
                    showCompact(s.status, settings_);
                else
                    leaveCompact();
                return Refresh::none;
            },
            [&](const ChooseCompactKeys& choice) {
                const Refresh refresh = afterChoice(changeSetting(compactKeysSetting, choice.name));
                refreshCompact(settings_.settings);
                return refresh;
            },
            [&](const ChooseCompactEdge& choice) {
                const Refresh refresh = afterChoice(changeSetting(compactEdgeSetting, choice.name));
                refreshCompact(settings_.settings);
                return refresh;
            },
        },
        intent);
}

// Key characters and words go in the line, spaces as the space key makes them, line
// breaks as Shift+Return makes them, words no key has as their Latin letters; the rest
// is left out and the status line says what until the next key, click or text.
Shell::Refresh Shell::insertText(std::u16string_view text)
{
    endWord();
    const ReadText read = readLines(text, UnknownWords::latin);
    if (!read.line.empty())
        replaceSelection(read.line);
    std::u16string notice;
    if (!read.leftOut.empty())
        notice = leftOutNotice(read.leftOut);
    if (const std::vector<std::string> unknown = withoutNames(read.latin); !unknown.empty())
        notice += (notice.empty() ? u"" : u" \u00B7 ") + unknownWordsNotice(unknown);
    if (!notice.empty())
        showNotice(state_.status, notice);
    return Refresh::all;
}

bool Shell::typesetAndDeliver(const text::GlyphText& line)
{
    // The clipboard changes once, to the picture or, when none can be made, to nothing:
    // either way nothing old is left there to paste. The status line then says why, in
    // place of where the picture before it went.
    try {
        // The picture goes straight from its layout into its PNG, row by row: the window
        // never holds it whole, only the part the preview shows.
        previewPicture_.reset();
        const Settings& settings = settings_.settings;
        const typeset::Colours colours = pictureLook(settings).colours;
        base::Result<typeset::SetText> set =
            typeset::setLines(text::splitLines(line), pictureSetting(settings), glyphFont_, inks_);
        // The ink file has them now; the window need not hold them between pictures.
        inks_.forget();
        // As large as an image may be, as the typesetter's pictures are.
        base::Result<std::vector<std::uint8_t>> png = set ? typeset::picturePng(set->layout, colours) : set.failure();
        if (png) {
            deliverPicture(std::move(*set), colours, std::move(*png));
            return true;
        }
        gui::removeControl(previewId);
        gui::emptyClipboard();
        showStatus(state_.status, [why = png.failure()] { return noPictureReport(why); });
    } catch (const std::bad_alloc&) {
        // The command fails as a whole: no preview, no picture kept, an empty clipboard.
        gui::removeControl(previewId);
        gui::dropImage(pictureSlot);
        gui::emptyClipboard();
        showStatus(state_.status, [] { return noPictureReport({base::Fault::noMemory, {}}); });
    }
    return false;
}

} // namespace app
