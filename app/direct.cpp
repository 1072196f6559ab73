#include "app/direct.h"

#include "app/ids.h"
#include "app/settings.h"
#include "app/status.h"
#include "gui/direct.h"
#include "gui/gui.h"
#include "text/glyphtext.h"

#include <cstdio>

namespace app {

namespace {

// Right of the copy key (which ends at x 1180), below the render key.
constexpr int switchX = 1190, switchY = 560, switchWidth = 150, switchHeight = 30;
constexpr std::u16string_view switchCaption = u"direkt tippen";
constexpr std::u16string_view switchCaptionOn = u"direkt tippen: an";

constexpr char directSetting[] = "direct";

struct DirectState {
    bool asked = false; // --direct
};

DirectState& state()
{
    static DirectState direct;
    return direct;
}

void showSwitch(bool on)
{
    const std::u16string_view caption = on ? switchCaptionOn : switchCaption;
    if (!gui::setControlText(directModeKey, caption)) {
        gui::addButton(directModeKey, switchX, switchY, switchWidth, switchHeight, caption);
        gui::setControlTooltip(directModeKey, u"Die Tasten tippen auch in das Programm, in dem du schreibst; "
                                              u"das Fenster nimmt ihm den Tastaturfokus nicht");
    }
    gui::setControlMarked(directModeKey, on);
}

std::u16string_view wayReport(gui::DirectWay way)
{
    switch (way) {
    case gui::DirectWay::x11Keys:
    case gui::DirectWay::waylandKeys: return u"Direkt: Die Tasten tippen in das Programm mit dem Tastaturfokus.";
    case gui::DirectWay::clipboard:
        return u"Direkt tippen erlaubt dieser Desktop nicht: Jedes Zeichen kommt in die Zwischenablage "
               u"(einf\u00FCgen mit Strg+V).";
    case gui::DirectWay::off: break;
    }
    return u"Direkt tippen aus: Die Tasten schreiben nur in die Zeile.";
}

} // namespace

bool directModeOn() { return gui::directWay() != gui::DirectWay::off; }

void setDirectMode(StatusLine& status, bool on)
{
    const gui::DirectWay way = gui::setDirectMode(on);
    showSwitch(on);
    if (way == gui::DirectWay::clipboard)
        std::fputs("velomarin: this desktop lets no program type into another; direct mode puts each character "
                   "on the clipboard\n",
                   stderr);
    if (on)
        showStatus(status, wayReport(way));
    else
        showNotice(status, wayReport(way));
}

void switchDirectMode(StatusLine& status)
{
    setDirectMode(status, !directModeOn());
    changeSetting(directSetting, directModeOn() ? 1 : 0);
}

void askForDirectMode() { state().asked = true; }

void startDirectMode(StatusLine& status)
{
    showSwitch(false);
    if (state().asked || settingsSession().settings.number(directSetting, 0, 1) == 1)
        setDirectMode(status, true);
}

namespace {

// Each way typing can fail has its own words; nothing when it went.
void report(StatusLine& status, gui::DirectOutcome outcome, std::u16string_view failed)
{
    switch (outcome) {
    case gui::DirectOutcome::typed:
    case gui::DirectOutcome::onClipboard: break;
    case gui::DirectOutcome::ownWindowFocused:
        showNotice(status, u"Velomarin hat selbst den Tastaturfokus: erst in das Programm klicken, in das getippt "
                           u"werden soll.");
        break;
    case gui::DirectOutcome::failed: showNotice(status, failed); break;
    }
}

} // namespace

void typeDirectly(StatusLine& status, const Intent& intent)
{
    if (!directModeOn())
        return;
    switch (intent.act) {
    case Act::insertCharacter:
        report(status, gui::typeInto(text::fromCodePoint(intent.codePoint)),
               u"Tippen in das andere Programm ist fehlgeschlagen.");
        break;
    case Act::appendTwoSpaces:
        report(status, gui::typeInto(u"  "), u"Tippen in das andere Programm ist fehlgeschlagen.");
        break;
    case Act::deleteLast:
        report(status, gui::eraseBefore(1),
               u"L\u00F6schen im anderen Programm erlaubt dieser Desktop nicht: nur die Zeile hier wurde "
               u"k\u00FCrzer.");
        break;
    default: break; // clearing, copying and the rest touch only the line
    }
}

void pasteDirectly(StatusLine& status)
{
    if (!directModeOn())
        return;
    const gui::DirectOutcome outcome = gui::pasteInto();
    if (outcome == gui::DirectOutcome::typed)
        showNotice(status, u"Bild eingef\u00FCgt in das Programm mit dem Tastaturfokus.");
    else if (outcome == gui::DirectOutcome::onClipboard)
        showNotice(status, u"Bild in der Zwischenablage: einf\u00FCgen mit Strg+V.");
    else
        report(status, outcome, u"Einf\u00FCgen in das andere Programm ist fehlgeschlagen.");
}

} // namespace app
