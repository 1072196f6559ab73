/*
 * Passes typed characters, a Backspace or a picture on to the program with the keyboard focus and
 * turns the outcome into words on the status line. Whether direct mode is on, and by which way it
 * types, is kept by gui and asked for there; nothing here holds a copy. At start-up
 * prepareDirectMode runs before the window is made and startDirectMode after it, both deciding
 * through the same test. Later, typeDirectly and pasteDirectly do nothing while the mode is off,
 * and share one function for reporting what went wrong.
 */
#include "app/direct.h"

#include "app/ids.h"
#include "app/language.h"
#include "app/settings.h"
#include "app/status.h"
#include "gui/direct.h"
#include "gui/gui.h"
#include "text/glyphtext.h"
#include "text/utf16.h"

#include <cstdio>
#include <optional>
#include <string>

namespace app {

namespace {

constexpr GermanText switchCaption = german("direkt tippen");
constexpr GermanText switchCaptionOn = german("direkt tippen: an");
constexpr GermanText tooltip = german(
    "Die Tasten tippen auch in das Programm, in dem du schreibst; das Fenster nimmt ihm den Tastaturfokus nicht");
constexpr GermanText keysTypeThere = german("Direkt: Die Tasten tippen in das Programm mit dem Tastaturfokus.");
constexpr GermanText keysThroughEngine =
    german("Direkt: Die Tasten tippen über die Eingabemethode Velomarin in das Programm mit dem Tastaturfokus.");
constexpr GermanText desktopRefuses = german(
    "Direkt tippen erlaubt dieser Desktop nicht: Was du tippst, sammelt sich in der Zwischenablage, zum Einfügen auf einmal mit Strg+V.");
constexpr GermanText collectedOnClipboard =
    german("In der Zwischenablage: %1 Zeichen, getippt seit dem Einschalten (einfügen mit Strg+V).");
constexpr GermanText switchedOff = german("Direkt tippen aus: Die Tasten schreiben nur in die Zeile.");
constexpr GermanText ownFocus =
    german("Velomarin hat selbst den Tastaturfokus: erst in das Programm klicken, in das getippt werden soll.");
constexpr GermanText typingFailed = german("Tippen in das andere Programm ist fehlgeschlagen.");
constexpr GermanText cannotErase =
    german("Löschen im anderen Programm erlaubt dieser Desktop nicht: nur die Zeile hier wurde kürzer.");
constexpr GermanText pasted = german("Bild eingefügt in das Programm mit dem Tastaturfokus.");
constexpr GermanText pasteYourself = german("Bild in der Zwischenablage: einfügen mit Strg+V.");
constexpr GermanText notIntoTerminal = german(
    "Nicht eingefügt: Das Programm mit dem Tastaturfokus ist ein Terminal, das kein Bild nimmt. Das Bild liegt in der Zwischenablage.");
constexpr GermanText passwordField =
    german("Direkt in ein Passwortfeld: Was du tippst, geht nur dorthin; die Zeile hier behält nichts davon.");
constexpr GermanText pasteFailed = german("Einfügen in das andere Programm ist fehlgeschlagen.");

// Written by switchDirectMode and read by wanted: under another name, a remembered choice would no
// longer be found.
constexpr char directSetting[] = "direct";

void showSwitch(bool on)
{
    const std::u16string caption = say(on ? switchCaptionOn : switchCaption);
    // Setting the text fails while the button doesn't exist, and then it is added; so the same
    // function serves the first showing, a switch and a change of language.
    if (!gui::setControlText(gui::directSwitch, caption))
        gui::addButton(gui::directSwitch, directSwitchPlace.x, directSwitchPlace.y, directSwitchPlace.width,
                       directSwitchPlace.height, caption);
    gui::setControlTooltip(gui::directSwitch, say(tooltip));
    gui::setControlMarked(gui::directSwitch, on);
}

std::u16string wayReport(gui::DirectWay way)
{
    switch (way) {
    case gui::DirectWay::x11Keys:
    case gui::DirectWay::waylandKeys: return say(keysTypeThere);
    case gui::DirectWay::clipboard: return say(desktopRefuses);
    case gui::DirectWay::engine: return say(keysThroughEngine);
    // Leaves the switch for the sentence below it, which thus also covers a value that has no
    // case.
    case gui::DirectWay::off: break;
    }
    return say(switchedOff);
}

} // namespace

bool directModeOn() { return gui::directWay() != gui::DirectWay::off; }

bool directModeOnClipboard() { return gui::directWay() == gui::DirectWay::clipboard; }

void setDirectMode(StatusLine& status, bool on)
{
    const gui::DirectWay way = gui::setDirectMode(on);
    showSwitch(on);
    if (way == gui::DirectWay::clipboard)
        std::fputs("velomarin: this desktop lets no program type into another; direct mode keeps what is typed "
                   "on the clipboard\n",
                   stderr);
    // The sentence for "on" is handed over as a function with the way captured by value, so it can
    // still be made after this call has returned.
    if (on)
        showStatus(status, [way] { return wayReport(way); });
    else
        showNotice(status, wayReport(way));
}

void switchDirectMode(StatusLine& status, SettingsSession& settings)
{
    setDirectMode(status, !directModeOn());
    // The mode is asked for again after the switch, so what is remembered is the state gui
    // reports: 1 for any way but off, the clipboard included.
    settings.change(directSetting, directModeOn() ? 1 : 0);
}

void labelDirectSwitch() { showSwitch(directModeOn()); }

namespace {

bool wanted(bool asked, const Settings& settings) { return asked || settings.number(directSetting, 0, 1) == 1; }

} // namespace

// Calls gui directly, since there is no switch key to mark yet; startDirectMode shows the key and
// the status later.
void prepareDirectMode(bool asked, const Settings& settings) { gui::setDirectMode(wanted(asked, settings)); }

void startDirectMode(StatusLine& status, bool asked, const Settings& settings)
{
    // Shown as off first so that the key is there even when the mode stays off; setDirectMode then
    // marks it. Nothing is written to the settings, so a start with --direct alone isn't
    // remembered.
    showSwitch(false);
    if (wanted(asked, settings))
        setDirectMode(status, true);
}

namespace {

// Each way typing can fail has its own words; nothing when it went.
void report(StatusLine& status, gui::DirectOutcome outcome, GermanText failed)
{
    switch (outcome) {
    case gui::DirectOutcome::typed: break;
    case gui::DirectOutcome::onClipboard: {
        // Counted in code points, not UTF-16 units: a glyph beyond U+FFFF followed by two spaces
        // is four units but three characters.
        const std::size_t characters = text::codePoints(gui::directlyCollected()).size();
        const std::string digits = std::to_string(characters);
        showNotice(status, say(collectedOnClipboard, std::u16string(digits.begin(), digits.end())));
        break;
    }
    case gui::DirectOutcome::ownWindowFocused: showNotice(status, say(ownFocus)); break;
    case gui::DirectOutcome::terminalFocused: showNotice(status, say(notIntoTerminal)); break;
    case gui::DirectOutcome::failed: showNotice(status, say(failed)); break;
    }
}

} // namespace

void typeDirectly(StatusLine& status, const Intent& intent)
{
    if (!directModeOn())
        return;
    // Stays empty for an intent that has no part in the other program, which is told apart from an
    // attempt that failed.
    std::optional<gui::DirectOutcome> outcome;
    GermanText failed = typingFailed;
    if (const auto* key = std::get_if<intents::InsertCharacter>(&intent))
        outcome = gui::typeInto(text::fromCodePoint(key->codePoint));
    else if (std::holds_alternative<intents::AppendTwoSpaces>(intent))
        outcome = gui::typeInto(u"  ");
    else if (std::holds_alternative<intents::DeleteLast>(intent)) {
        // One Backspace whatever the intent removed from the line; a failure then gets the
        // sentence on erasing instead of the one on typing.
        outcome = gui::eraseBefore(1);
        failed = cannotErase;
    }
    // Clearing, copying and the rest touch only the line.
    if (!outcome)
        return;
    // The writer moved to a program with another input method, or back.
    if (gui::takeDirectWayChange())
        showStatus(status, wayReport(gui::directWay()));
    // Comes after the news of a changed way, so that a failure has the last word; a success adds
    // nothing and leaves that news standing.
    report(status, *outcome, failed);
}

bool typesOnlyElsewhere(const Intent& intent)
{
    // The same three intents that typeDirectly sends on. One added there but not here would not be
    // held back from the line in a password field.
    const bool typing = std::holds_alternative<intents::InsertCharacter>(intent) ||
                        std::holds_alternative<intents::AppendTwoSpaces>(intent) ||
                        std::holds_alternative<intents::DeleteLast>(intent);
    return typing && directModeOn() && gui::targetIsPassword();
}

void noteDirectTarget(StatusLine& status)
{
    if (directModeOn())
        showStatus(status, gui::targetIsPassword() ? say(passwordField) : wayReport(gui::directWay()));
}

void pasteDirectly(StatusLine& status)
{
    if (!directModeOn())
        return;
    const gui::DirectOutcome outcome = gui::pasteInto();
    // Success and the clipboard are answered here because report would stay silent on the first
    // and count collected characters for the second, where a picture was meant.
    if (outcome == gui::DirectOutcome::typed)
        showNotice(status, say(pasted));
    else if (outcome == gui::DirectOutcome::onClipboard)
        showNotice(status, say(pasteYourself));
    else
        report(status, outcome, pasteFailed);
}

} // namespace app
