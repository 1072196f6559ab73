#include "app/direct.h"

#include "app/ids.h"
#include "app/status.h"
#include "gui/direct.h"
#include "gui/gui.h"

#include <cstdio>

namespace app {

namespace {

// Right of the copy key (which ends at x 1180), below the render key.
constexpr int switchX = 1190, switchY = 560, switchWidth = 150, switchHeight = 30;
constexpr std::u16string_view switchCaption = u"direkt tippen";
constexpr std::u16string_view switchCaptionOn = u"direkt tippen: an";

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

void setDirectMode(bool on)
{
    const gui::DirectWay way = gui::setDirectMode(on);
    showSwitch(on);
    if (way == gui::DirectWay::clipboard)
        std::fputs("velomarin: this desktop lets no program type into another; direct mode puts each character "
                   "on the clipboard\n",
                   stderr);
    if (on)
        showStatus(wayReport(way));
    else
        showNotice(wayReport(way));
}

void switchDirectMode() { setDirectMode(!directModeOn()); }

void askForDirectMode() { state().asked = true; }

void startDirectMode()
{
    showSwitch(false);
    if (state().asked)
        setDirectMode(true);
}

void typeDirectly(std::u16string_view text)
{
    if (directModeOn() && gui::typeInto(text) == gui::DirectOutcome::failed)
        showNotice(u"Tippen in das andere Programm ist fehlgeschlagen.");
}

void eraseDirectly()
{
    if (directModeOn() && gui::eraseBefore(1) == gui::DirectOutcome::failed)
        showNotice(u"L\u00F6schen im anderen Programm erlaubt dieser Desktop nicht: nur die Zeile hier wurde "
                   u"k\u00FCrzer.");
}

void pasteDirectly()
{
    if (!directModeOn())
        return;
    switch (gui::pasteInto()) {
    case gui::DirectOutcome::typed: showNotice(u"Bild eingef\u00FCgt in das Programm mit dem Tastaturfokus."); break;
    case gui::DirectOutcome::onClipboard: showNotice(u"Bild in der Zwischenablage: einf\u00FCgen mit Strg+V."); break;
    case gui::DirectOutcome::failed: showNotice(u"Einf\u00FCgen in das andere Programm ist fehlgeschlagen."); break;
    }
}

} // namespace app
