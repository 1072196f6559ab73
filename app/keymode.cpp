// The shell's side of the keys' focus and of what screen readers hear of the line.
#include "app/app.h"
#include "app/keyfocus.h"
#include "app/language.h"
#include "app/options.h"
#include "app/spoken.h"
#include "app/status.h"

#include <optional>
#include <vector>

namespace app {

namespace {

std::optional<FocusMove> moveOfKey(gui::Key key)
{
    switch (key) {
    case gui::Key::left: return FocusMove::left;
    case gui::Key::right: return FocusMove::right;
    case gui::Key::up: return FocusMove::up;
    case gui::Key::down: return FocusMove::down;
    case gui::Key::home: return FocusMove::blockStart;
    case gui::Key::end: return FocusMove::blockEnd;
    case gui::Key::pageDown: return FocusMove::nextBlock;
    case gui::Key::pageUp: return FocusMove::previousBlock;
    default: return std::nullopt;
    }
}

} // namespace

bool Shell::steerFocus(const gui::KeyPress& key)
{
    // With Ctrl or Alt a key is a shortcut, in the key mode too (Ctrl+C copies the line).
    if (key.modifiers & (gui::controlModifier | gui::altModifier))
        return false;
    KeyFocus& focus = state_.keyFocus;
    if (key.key == gui::Key::f6) {
        if (focus.on)
            leaveKeyMode();
        else
            enterKeyMode();
        return true;
    }
    if (!focus.on)
        return false;
    if (key.key == gui::Key::escape) {
        leaveKeyMode();
        return true;
    }
    if (key.key == gui::Key::enter || key.key == gui::Key::space) {
        // As a click: the key's click event comes through the loop like any other.
        gui::pressControl(focus.key);
        return true;
    }
    if (const std::optional<FocusMove> move = moveOfKey(key.key)) {
        focus.key = movedFocus(focus.key, *move);
        gui::focusControl(focus.key);
        return true;
    }
    return false;
}

void Shell::enterKeyMode()
{
    state_.keyFocus.on = true;
    if (!gui::focusControl(state_.keyFocus.key))
        gui::focusControl(state_.keyFocus.key = firstFocusKey);
    showNotice(
        state_.status,
        say("Tasten wählen: Pfeiltasten, Pos1/Ende, Bild auf/ab; Eingabe oder Leertaste drückt, Escape beendet"));
}

void Shell::leaveKeyMode()
{
    state_.keyFocus.on = false;
    gui::focusControl(gui::mainWindowFocus);
}

void Shell::speakLine(bool pendingUnknown)
{
    // The words of a long line cost a pass over it for each key: only for a listener.
    if (!gui::accessibilityActive())
        return;
    const SpokenDisplay spoken =
        spokenDisplay(state_.line, state_.selection.cursor, state_.pending.letters, pendingUnknown, state_.composing);
    gui::setControlSpokenText(textDisplayId, spoken.text, spoken.caret);
}

void orderControlsForReaders()
{
    std::vector<int> order;
    for (const auto& block : focusBlocks())
        for (const FocusKey& key : block)
            order.push_back(key.id);
    // The status line, when there is one, stands between the commands and the display.
    order.push_back(statusLineId);
    order.push_back(textDisplayId);
    order.push_back(previewId);
    gui::orderControls(order);
}

} // namespace app
