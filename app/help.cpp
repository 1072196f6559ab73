/*
 * Shows and hides the panel of typing rules and shortcuts. The text is a table of German lines,
 * marked by german() and put through say() only when the panel is made, so a language chosen since
 * the last opening shows at the next one. No flag records whether the panel is open: the control's
 * existence under helpPanelId is the state, and toggleHelp() both reads and changes it.
 */
#include "app/app.h"
#include "app/language.h"

#include "gui/gui.h"

namespace app {

namespace {

// Over the glyph and word keys, clear of the action keys, the status line and the display.
constexpr int helpX = 5, helpY = 5, helpWidth = 1340, helpHeight = 495;

// One line each, in the window's language.
constexpr std::u16string_view helpLines[] = {
    german(u"So schreiben Sie"),
    u"",
    german(
        u"Tasten anklicken oder Toki Pona tippen: Buchstaben bilden ein Wort (grau am Cursor, seine Tasten gelb markiert); Leertaste oder Eingabe setzt seine Glyphe ein."),
    german(
        u"Ein Wort, das keine Taste hat, kommt als lateinische Buchstaben in die Zeile (rot, gepunktet unterstrichen) \u2013 so schreibt man Namen: jan Sonja, [Sonja]."),
    german(
        u"\u201E.\u201C oder Umschalt+Leertaste: zwei Leerzeichen.   \u201E[\u201C und \u201E]\u201C: eine Kartusche.   Tab erg\u00E4nzt das Wort, wenn nur eines passt.   Escape verwirft das getippte Wort."),
    u"",
    german(u"Cursor und Auswahl"),
    german(
        u"Klick in die Zeile setzt den Cursor, Ziehen w\u00E4hlt aus, Doppelklick w\u00E4hlt eine Glyphe oder Kartusche; das Mausrad bl\u00E4ttert die Zeile."),
    german(
        u"Pfeil links/rechts: ein Zeichen.   Strg+Pfeil: bis zum n\u00E4chsten Leerzeichen.   Pos1/Ende: Anfang/Ende der Zeile.   Mit Umschalt: ausw\u00E4hlen.   Strg+A: alles."),
    german(
        u"Was man tippt oder klickt, kommt an den Cursor und ersetzt die Auswahl.   R\u00FCcktaste: das Zeichen davor (oder die Auswahl).   Entf: das Zeichen danach."),
    u"",
    german(u"Befehle"),
    german(
        u"Strg+C kopiert die Auswahl, sonst die Zeile, als Text.   Strg+Eingabe oder Strg+Umschalt+C macht ihr Bild.   Strg+V f\u00FCgt ein.   Strg+R\u00FCcktaste l\u00F6scht die Zeile."),
    german(
        u"Strg+Z: r\u00FCckg\u00E4ngig.   Strg+Umschalt+Z oder Strg+Y: wiederholen.   Jede \u00C4nderung ist ein Schritt."),
    u"",
    german(u"Tasten ohne Maus"),
    german(
        u"F6 (oder Optionen \u2192 Tasten mit der Tastatur w\u00E4hlen): eine Taste bekommt den Fokus und einen Rahmen.   Pfeiltasten: entlang der Reihen und Spalten.   Pos1/Ende: erste/letzte Taste des Blocks."),
    german(
        u"Bild auf/ab: voriger/n\u00E4chster Block.   Eingabe oder Leertaste dr\u00FCckt die Taste.   Escape oder F6: zur\u00FCck zum Tippen."),
    u"",
    german(u"F1, Escape oder ein Klick hierher schlie\u00DFt diese Hilfe."),
};

} // namespace

void Shell::toggleHelp()
{
    if (gui::controlExists(helpPanelId)) {
        gui::removeControl(helpPanelId);
        return;
    }
    std::u16string text;
    // An empty entry is a blank row and never reaches say(). The parentheses matter: without them
    // the line break would belong to the say() arm alone, and the blank rows would vanish.
    for (const std::u16string_view line : helpLines)
        text += (line.empty() ? std::u16string() : say(line)) + u"\n";
    // The panel spans x 5 to 1345 and y 5 to 500. The last word key ends at x 1320 and y 484 and
    // the first row of action keys starts at y 510, so a change to the key layout has to be
    // checked against these numbers.
    gui::addTextLabel(helpPanelId, helpX, helpY, helpWidth, helpHeight, text, gui::sunkenEdge | gui::opaque);
}

} // namespace app
