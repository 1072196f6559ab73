#include "app/app.h"

#include "gui/gui.h"

namespace app {

namespace {

// Over the keys, clear of the status line, the display and the action keys below it.
constexpr int helpX = 30, helpY = 10, helpWidth = 1250, helpHeight = 490;

constexpr char16_t helpText[] =
    u"So schreiben Sie\n"
    u"\n"
    u"Tasten anklicken oder Toki Pona tippen: Buchstaben bilden ein Wort (grau am Cursor, seine Tasten gelb "
    u"markiert); Leertaste oder Eingabe setzt seine Glyphe ein. Ein Wort, das keine Taste hat, kommt als "
    u"lateinische Buchstaben in die Zeile (rot, gepunktet unterstrichen) \u2013 so schreibt man Namen: "
    u"jan Sonja, [Sonja].\n"
    u"\u201E.\u201C oder Umschalt+Leertaste: zwei Leerzeichen.   \u201E[\u201C und \u201E]\u201C: eine Kartusche.   "
    u"Tab: ergänzt das Wort, wenn nur eines passt.   Escape: verwirft das getippte Wort.\n"
    u"\n"
    u"Cursor und Auswahl\n"
    u"Klick in die Zeile setzt den Cursor, Ziehen wählt aus, Doppelklick wählt eine Glyphe oder Kartusche.\n"
    u"Pfeil links/rechts: ein Zeichen.   Strg+Pfeil: bis zum nächsten Leerzeichen.   Pos1/Ende: Anfang/Ende "
    u"der Zeile.   Mit Umschalt: auswählen.   Strg+A: alles auswählen.   Mausrad: die Zeile blättern.\n"
    u"Was man tippt oder klickt, kommt an den Cursor und ersetzt die Auswahl.\n"
    u"Rücktaste: das Zeichen vor dem Cursor (oder die Auswahl).   Entf: das Zeichen danach.\n"
    u"\n"
    u"Befehle\n"
    u"Strg+C: kopiert die Auswahl, sonst die Zeile, als Text.   Strg+Eingabe oder Strg+Umschalt+C: macht das "
    u"Bild der Auswahl, sonst der Zeile.   Strg+V: fügt Text ein.   Strg+Rücktaste: löscht die Zeile.\n"
    u"Strg+Z: rückgängig.   Strg+Umschalt+Z oder Strg+Y: wiederholen.   Jede Änderung ist ein Schritt.\n"
    u"\n"
    u"F1, Escape oder ein Klick hierher schließt diese Hilfe.";

} // namespace

void Shell::toggleHelp()
{
    if (gui::controlExists(helpPanelId)) {
        gui::removeControl(helpPanelId);
        return;
    }
    gui::addTextLabel(helpPanelId, helpX, helpY, helpWidth, helpHeight, helpText, gui::sunkenEdge | gui::opaque);
    gui::setControlFont(helpPanelId, gui::fontHandle(typedWordFont));
}

} // namespace app
