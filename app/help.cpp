#include "app/app.h"
#include "app/language.h"

#include "gui/gui.h"

namespace app {

namespace {

// One line each, in the window's language.
constexpr GermanText helpLines[] = {
    german("So schreiben Sie"),
    "",
    german(
        "Tasten anklicken oder Toki Pona tippen: Buchstaben bilden ein Wort (grau am Cursor, seine Tasten gelb markiert); Leertaste oder Eingabe setzt seine Glyphe ein."),
    german(
        "Ein Wort, das keine Taste hat, kommt als lateinische Buchstaben in die Zeile (rot, gepunktet unterstrichen) – so schreibt man Namen: jan Sonja, [Sonja]."),
    german(
        "„.“ oder Umschalt+Leertaste: zwei Leerzeichen.   „[“ und „]“: eine Kartusche.   Tab ergänzt das Wort, wenn nur eines passt.   Escape verwirft das getippte Wort."),
    "",
    german("Cursor und Auswahl"),
    german(
        "Klick in die Zeile setzt den Cursor, Ziehen wählt aus, Doppelklick wählt eine Glyphe oder Kartusche; das Mausrad blättert die Zeile."),
    german(
        "Pfeil links/rechts: ein Zeichen.   Strg+Pfeil: bis zum nächsten Leerzeichen.   Pos1/Ende: Anfang/Ende der Zeile.   Mit Umschalt: auswählen.   Strg+A: alles."),
    german(
        "Was man tippt oder klickt, kommt an den Cursor und ersetzt die Auswahl.   Rücktaste: das Zeichen davor (oder die Auswahl).   Entf: das Zeichen danach."),
    "",
    german("Befehle"),
    german(
        "Strg+C kopiert die Auswahl, sonst die Zeile, als Text.   Strg+Eingabe oder Strg+Umschalt+C macht ihr Bild.   Strg+V fügt ein.   Strg+Rücktaste löscht die Zeile."),
    german("Strg+Z: rückgängig.   Strg+Umschalt+Z oder Strg+Y: wiederholen.   Jede Änderung ist ein Schritt."),
    "",
    german("Tasten ohne Maus"),
    german(
        "F6 (oder Optionen → Tasten mit der Tastatur wählen): eine Taste bekommt den Fokus und einen Rahmen.   Pfeiltasten: entlang der Reihen und Spalten.   Pos1/Ende: erste/letzte Taste des Blocks."),
    german(
        "Bild auf/ab: voriger/nächster Block.   Eingabe oder Leertaste drückt die Taste.   Escape oder F6: zurück zum Tippen."),
    "",
    german("F1, Escape oder ein Klick hierher schließt diese Hilfe."),
};

} // namespace

void Shell::toggleHelp()
{
    if (gui::helpShown()) {
        gui::showHelp({});
        return;
    }
    std::u16string text;
    for (const GermanText line : helpLines)
        text += (line.empty() ? std::u16string() : say(line)) + u"\n";
    gui::showHelp(text);
}

} // namespace app
