/*
 * Holds the help as a table of German lines and shows or closes it with one call. The table is
 * translated and joined anew at each opening, so the help follows the language in use at that
 * moment. Nothing ties the sentences to the code they describe: when a key, an option or the
 * picture's file name changes, the line that mentions it has to be changed here by hand.
 */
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
        "Ein Wort, das keine Taste hat, kommt als lateinische Buchstaben in die Zeile. Mit großem Anfangsbuchstaben ist es ein Name (blau): jan Sonja; in „[“ und „]“ steht er in einer Kartusche: [Sonja]. Klein geschrieben gilt es als Tippfehler (rot, gepunktet unterstrichen)."),
    german(
        "„.“ oder Umschalt+Leertaste: zwei Leerzeichen.   „[“ und „]“: eine Kartusche.   Escape verwirft das getippte Wort.   „,“, „!“ und „?“ haben keine Glyphe und werden ausgelassen; die Statuszeile sagt es."),
    german(
        "Tab ergänzt das Wort: das eine, das passt, sonst den Anfang, den alle passenden teilen; jedes weitere Tab nimmt das nächste passende Wort (die Statuszeile zeigt sie alle)."),
    german(
        "Umschalt+Eingabe beginnt eine neue Zeile.   Eingefügter Text behält seine Zeilen.   Im Bild stehen die Zeilen untereinander, beim Kopieren als Zeilenumbrüche."),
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
    german("Das Bild"),
    german(
        "Das Bild erscheint unter der Zeile und liegt in der Zwischenablage, zum Einfügen in Chats und Dokumente. Gespeichert wird es als vavazoduv.png neben dem Programm, wo dessen Ordner beschreibbar ist, sonst im Bilderordner; die Statuszeile nennt die Datei."),
    german(
        "Optionen: Bildgröße und Bildfarben; Bildbreite höchstens 400, 600 oder 800 Pixel bricht lange Zeilen zwischen Wörtern um (nie in einer Kartusche), damit ein Chat das Bild nicht verkleinert; Zeilen im Bild: linksbündig, zentriert oder rechtsbündig."),
    german(
        "Optionen → Bilder behalten → jedes: Jedes Bild wird zusätzlich mit Datum und Uhrzeit im Namen im selben Ordner gespeichert (vavazoduv-2027-01-04-194512.png); eine vorhandene Datei wird nie überschrieben."),
    "",
    german("Direkt tippen"),
    german(
        "„direkt tippen“ (oder velomarin --direct): Das Fenster bleibt über den anderen und nimmt nie den Tastaturfokus; jede Taste tippt auch in das Programm, in dem Sie schreiben, und die Bild-Taste fügt dort das Bild ein."),
    german(
        "Wo der Desktop das nicht erlaubt, sagt es die Statuszeile, und das Getippte sammelt sich in der Zwischenablage, zum Einfügen auf einmal."),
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

// One function for both directions, with no flag of its own. The last line of the help names
// several ways to close it, and since gui is asked whether it is shown, the next call does the
// right thing however it was closed.
void Shell::toggleHelp()
{
    if (gui::helpShown()) {
        // An empty text closes the help, so the text built below must never be empty; the table's
        // lines and their line breaks see to that.
        gui::showHelp({});
        // Without this return the help would be built and opened again right after closing.
        return;
    }
    std::u16string text;
    // Entries are translated one at a time, so each must make sense alone. An empty entry skips
    // the translation and adds just its line break, which gives the blank line between two
    // sections: "Befehle" is preceded by one such entry. The last entry gets a line break too, so
    // the text ends with one.
    for (const GermanText line : helpLines)
        text += (line.empty() ? std::u16string() : say(line)) + u"\n";
    gui::showHelp(text);
}

} // namespace app
