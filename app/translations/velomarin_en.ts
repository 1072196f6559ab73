<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>velomarin</name>
    <message>
        <source>%1 Pixel</source>
        <translation>%1 pixels</translation>
    </message>
    <message>
        <source>%1 passende Tasten</source>
        <translation>%1 matching keys</translation>
    </message>
    <message>
        <source>%1, Glyphe</source>
        <translation>%1, glyph</translation>
    </message>
    <message>
        <source>%1, Wort</source>
        <translation>%1, word</translation>
    </message>
    <message>
        <source>%1, getippt</source>
        <translation>%1, being typed</translation>
    </message>
    <message>
        <source>%1, kein Wort</source>
        <translation>%1, not a word</translation>
    </message>
    <message>
        <source>(lateinisch)</source>
        <translation>(Latin)</translation>
    </message>
    <message>
        <source>0,5 Sekunden</source>
        <translation>0.5 seconds</translation>
    </message>
    <message>
        <source>1 Sekunde</source>
        <translation>1 second</translation>
    </message>
    <message>
        <source>1,5 Sekunden</source>
        <translation>1.5 seconds</translation>
    </message>
    <message>
        <source>2,5 Sekunden</source>
        <translation>2.5 seconds</translation>
    </message>
    <message>
        <source>4 Sekunden</source>
        <translation>4 seconds</translation>
    </message>
    <message>
        <source>Befehle</source>
        <translation>Commands</translation>
    </message>
    <message>
        <source>Bild auf/ab: voriger/nächster Block.   Eingabe oder Leertaste drückt die Taste.   Escape oder F6: zurück zum Tippen.</source>
        <translation>Page Up/Down: the previous/next block.   Enter or Space presses the key.   Escape or F6: back to typing.</translation>
    </message>
    <message>
        <source>Bild der Zeile, %1 Pixel</source>
        <translation>Picture of the line, %1 pixels</translation>
    </message>
    <message>
        <source>Bild der Zeile, leer</source>
        <translation>Picture of the line, empty</translation>
    </message>
    <message>
        <source>Bild eingefügt in das Programm mit dem Tastaturfokus.</source>
        <translation>Picture pasted into the program that has the keyboard focus.</translation>
    </message>
    <message>
        <source>Bild gespeichert: %1</source>
        <translation>Picture saved: %1</translation>
    </message>
    <message>
        <source>Bild in der Zwischenablage: einfügen mit Strg+V.</source>
        <translation>Picture on the clipboard: paste it with Ctrl+V.</translation>
    </message>
    <message>
        <source>Bild nicht gemacht: %1</source>
        <translation>No picture made: %1</translation>
    </message>
    <message>
        <source>Bild nicht gespeichert: %1</source>
        <translation>Picture not saved: %1</translation>
    </message>
    <message>
        <source>Bildbreite höchstens</source>
        <translation>Picture width at most</translation>
    </message>
    <message>
        <source>Bilder behalten</source>
        <translation>Pictures kept</translation>
    </message>
    <message>
        <source>Bildfarben</source>
        <translation>Picture colours</translation>
    </message>
    <message>
        <source>Bildgröße</source>
        <translation>Picture size</translation>
    </message>
    <message>
        <source>Cursor und Auswahl</source>
        <translation>The cursor and the selection</translation>
    </message>
    <message>
        <source>Das Bild</source>
        <translation>The picture</translation>
    </message>
    <message>
        <source>Das Bild erscheint unter der Zeile und liegt in der Zwischenablage, zum Einfügen in Chats und Dokumente. Gespeichert wird es als vavazoduv.png neben dem Programm, wo dessen Ordner beschreibbar ist, sonst im Bilderordner; die Statuszeile nennt die Datei.</source>
        <translation>The picture shows under the line and is on the clipboard, to paste into chats and documents. It is saved as vavazoduv.png beside the program where the program&apos;s folder is writable, else in your pictures folder; the status line names the file.</translation>
    </message>
    <message>
        <source>Das ganze Fenster wieder statt der Leiste</source>
        <translation>The whole window again instead of the strip</translation>
    </message>
    <message>
        <source>Datenträger nur lesbar (%1)</source>
        <translation>the disk is read-only (%1)</translation>
    </message>
    <message>
        <source>Die Tasten tippen auch in das Programm, in dem du schreibst; das Fenster nimmt ihm den Tastaturfokus nicht</source>
        <translation>The keys also type into the program you are writing in; the window never takes the keyboard focus from it</translation>
    </message>
    <message>
        <source>Die kompakte Leiste lässt sich hier nicht zeigen.</source>
        <translation>The compact strip can&apos;t be shown here.</translation>
    </message>
    <message>
        <source>Direkt in ein Passwortfeld: Was du tippst, geht nur dorthin; die Zeile hier behält nichts davon.</source>
        <translation>Typing into a password field: what you type goes there alone; the line here keeps none of it.</translation>
    </message>
    <message>
        <source>Direkt tippen</source>
        <translation>Typing directly</translation>
    </message>
    <message>
        <source>Direkt tippen aus: Die Tasten schreiben nur in die Zeile.</source>
        <translation>Direct typing off: the keys write only into the line.</translation>
    </message>
    <message>
        <source>Direkt tippen erlaubt dieser Desktop nicht: Was du tippst, sammelt sich in der Zwischenablage, zum Einfügen auf einmal mit Strg+V.</source>
        <translation>This desktop does not allow typing into other programs: what you type collects on the clipboard, to paste at once with Ctrl+V.</translation>
    </message>
    <message>
        <source>Direkt: Die Tasten tippen in das Programm mit dem Tastaturfokus.</source>
        <translation>Direct: the keys type into the program that has the keyboard focus.</translation>
    </message>
    <message>
        <source>Direkt: Die Tasten tippen über die Eingabemethode Velomarin in das Programm mit dem Tastaturfokus.</source>
        <translation>Direct: the keys type through the Velomarin input method into the program that has the keyboard focus.</translation>
    </message>
    <message>
        <source>Doppelpunkt</source>
        <translation>colon</translation>
    </message>
    <message>
        <source>Ein Wort, das keine Taste hat, kommt als lateinische Buchstaben in die Zeile. Mit großem Anfangsbuchstaben ist es ein Name (blau): jan Sonja; in „[“ und „]“ steht er in einer Kartusche: [Sonja]. Klein geschrieben gilt es als Tippfehler (rot, gepunktet unterstrichen).</source>
        <translation>A word that no key has goes in as its Latin letters. Starting with a capital it is a name (blue): jan Sonja; between “[” and “]” it stands in a cartouche: [Sonja]. In small letters it counts as a typo (red, with a dotted underline).</translation>
    </message>
    <message>
        <source>Einfügen in das andere Programm ist fehlgeschlagen.</source>
        <translation>Pasting into the other program failed.</translation>
    </message>
    <message>
        <source>Einstellungen beschädigt, es gilt, was davon lesbar ist, sonst die Voreinstellung: %1</source>
        <translation>Settings damaged, what could be read of them applies, the defaults for the rest: %1</translation>
    </message>
    <message>
        <source>Einstellungen einer neueren Version, hier nicht gelesen: %1</source>
        <translation>Settings of a newer version, not read here: %1</translation>
    </message>
    <message>
        <source>Einstellungen nicht gespeichert: %1</source>
        <translation>Settings not saved: %1</translation>
    </message>
    <message>
        <source>Einstellungen nicht lesbar, es gilt die Voreinstellung: %1</source>
        <translation>Settings unreadable, the defaults apply: %1</translation>
    </message>
    <message>
        <source>F1, Escape oder ein Klick hierher schließt diese Hilfe.</source>
        <translation>F1, Escape or a click here closes this help.</translation>
    </message>
    <message>
        <source>F6 (oder Optionen → Tasten mit der Tastatur wählen): eine Taste bekommt den Fokus und einen Rahmen.   Pfeiltasten: entlang der Reihen und Spalten.   Pos1/Ende: erste/letzte Taste des Blocks.</source>
        <translation>F6 (or Options → Choose keys with the keyboard): a key takes the focus and a ring.   Arrows: along the rows and columns.   Home/End: the block&apos;s first/last key.</translation>
    </message>
    <message>
        <source>Glyphen</source>
        <translation>Glyphs</translation>
    </message>
    <message>
        <source>Hilfe: Tippen und Tastenkürzel (F1)</source>
        <translation>Help: typing and shortcuts (F1)</translation>
    </message>
    <message>
        <source>Hängt zwei Leerzeichen an</source>
        <translation>Appends two spaces</translation>
    </message>
    <message>
        <source>In der Zwischenablage: %1 Zeichen, getippt seit dem Einschalten (einfügen mit Strg+V).</source>
        <translation>On the clipboard: %1 characters typed since direct mode came on (paste with Ctrl+V).</translation>
    </message>
    <message>
        <source>Kartusche Anfang</source>
        <translation>cartouche start</translation>
    </message>
    <message>
        <source>Kartusche Ende</source>
        <translation>cartouche end</translation>
    </message>
    <message>
        <source>Kartusche verlängert</source>
        <translation>cartouche extension</translation>
    </message>
    <message>
        <source>Klick in die Zeile setzt den Cursor, Ziehen wählt aus, Doppelklick wählt eine Glyphe oder Kartusche; das Mausrad blättert die Zeile.</source>
        <translation>A click in the line puts the cursor there, a drag selects, a double-click selects a glyph or a cartouche; the mouse wheel scrolls the line.</translation>
    </message>
    <message>
        <source>Kompakte Leiste am Bildschirmrand (direkt tippen)</source>
        <translation>Compact strip at the screen&apos;s edge (direct typing)</translation>
    </message>
    <message>
        <source>Kompakte Leiste: Rand</source>
        <translation>Compact strip: edge</translation>
    </message>
    <message>
        <source>Kompakte Leiste: Tasten</source>
        <translation>Compact strip: keys</translation>
    </message>
    <message>
        <source>Kopiert die Zeile als Text in die Zwischenablage</source>
        <translation>Copies the line as text to the clipboard</translation>
    </message>
    <message>
        <source>Leertaste oder Eingabe (zwei: Leertaste geht weiter)</source>
        <translation>Space or Enter (two: Space steps)</translation>
    </message>
    <message>
        <source>Leerzeichen (2x)</source>
        <translation>Two spaces</translation>
    </message>
    <message>
        <source>Löschen im anderen Programm erlaubt dieser Desktop nicht: nur die Zeile hier wurde kürzer.</source>
        <translation>This desktop does not allow deleting in the other program: only the line here was shortened.</translation>
    </message>
    <message>
        <source>Löscht das Zeichen vor dem Cursor oder die Auswahl</source>
        <translation>Deletes the character before the cursor, or the selection</translation>
    </message>
    <message>
        <source>Löscht die ganze Zeile</source>
        <translation>Clears the whole line</translation>
    </message>
    <message>
        <source>Maustaste (zwei: die rechte geht weiter)</source>
        <translation>Mouse button (two: the right one steps)</translation>
    </message>
    <message>
        <source>Nicht eingefügt: Das Programm mit dem Tastaturfokus ist ein Terminal, das kein Bild nimmt. Das Bild liegt in der Zwischenablage.</source>
        <translation>Not pasted: the program with the keyboard focus is a terminal, which takes no picture. The picture is on the clipboard.</translation>
    </message>
    <message>
        <source>Nicht eingefügt: die Zwischenablage antwortete %1 s lang nicht</source>
        <translation>Nothing pasted: the clipboard did not answer for %1 s</translation>
    </message>
    <message>
        <source>Nicht übernommen: %1</source>
        <translation>Left out: %1</translation>
    </message>
    <message>
        <source>Optionen</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>Optionen → Bilder behalten → jedes: Jedes Bild wird zusätzlich mit Datum und Uhrzeit im Namen im selben Ordner gespeichert (vavazoduv-2027-01-04-194512.png); eine vorhandene Datei wird nie überschrieben.</source>
        <translation>Options → Pictures kept → every one: each picture is also saved in the same folder, named by its date and time (vavazoduv-2027-01-04-194512.png); a file already there is never overwritten.</translation>
    </message>
    <message>
        <source>Optionen: Bildgröße und Bildfarben; Bildbreite höchstens 400, 600 oder 800 Pixel bricht lange Zeilen zwischen Wörtern um (nie in einer Kartusche), damit ein Chat das Bild nicht verkleinert; Zeilen im Bild: linksbündig, zentriert oder rechtsbündig.</source>
        <translation>Options: Picture size and Picture colours; Picture width at most 400, 600 or 800 pixels breaks long lines between words (never inside a cartouche), so that a chat need not shrink the picture; Lines in the picture: left, centred or right.</translation>
    </message>
    <message>
        <source>Ordner fehlt: %1</source>
        <translation>missing folder: %1</translation>
    </message>
    <message>
        <source>Pfeil links/rechts: ein Zeichen.   Strg+Pfeil: bis zum nächsten Leerzeichen.   Pos1/Ende: Anfang/Ende der Zeile.   Mit Umschalt: auswählen.   Strg+A: alles.</source>
        <translation>Left/Right: one character.   Ctrl+arrow: to the next space.   Home/End: the line&apos;s start and end.   With Shift: select.   Ctrl+A: all.</translation>
    </message>
    <message>
        <source>Punkt</source>
        <translation>full stop</translation>
    </message>
    <message>
        <source>Reihe %1: %2</source>
        <translation>Row %1: %2</translation>
    </message>
    <message>
        <source>Rücktaste</source>
        <translation>Backspace</translation>
    </message>
    <message>
        <source>Scan-Schalter</source>
        <translation>Scanning switch</translation>
    </message>
    <message>
        <source>Scan-Schalter: Drücke die Taste, die wählen soll (Escape: keine)</source>
        <translation>Scanning switch: press the key that is to pick (Escape: none)</translation>
    </message>
    <message>
        <source>Scan-Schalter: diese Taste wählt</source>
        <translation>Scanning switch: this key picks</translation>
    </message>
    <message>
        <source>Scan-Tempo</source>
        <translation>Scanning pace</translation>
    </message>
    <message>
        <source>Scannen (F7)</source>
        <translation>Scanning (F7)</translation>
    </message>
    <message>
        <source>Scannen beendet</source>
        <translation>Scanning ended</translation>
    </message>
    <message>
        <source>Scannen: Leertaste geht weiter, Eingabe wählt; Escape oder F7 beendet</source>
        <translation>Scanning: Space steps, Enter picks; Escape or F7 ends</translation>
    </message>
    <message>
        <source>Scannen: Leertaste geht weiter, die eigene Taste wählt; Escape oder F7 beendet</source>
        <translation>Scanning: Space steps, your own key picks; Escape or F7 ends</translation>
    </message>
    <message>
        <source>Scannen: Leertaste oder Eingabe wählt die Reihe, dann die Taste; Escape oder F7 beendet</source>
        <translation>Scanning: Space or Enter picks the row, then the key; Escape or F7 ends</translation>
    </message>
    <message>
        <source>Scannen: die eigene Taste wählt die Reihe, dann die Taste; Escape oder F7 beendet</source>
        <translation>Scanning: your own key picks the row, then the key; Escape or F7 ends</translation>
    </message>
    <message>
        <source>Scannen: die rechte Maustaste geht weiter, die linke wählt; Escape oder F7 beendet</source>
        <translation>Scanning: the right mouse button steps, the left one picks; Escape or F7 ends</translation>
    </message>
    <message>
        <source>Scannen: eine Maustaste wählt die Reihe, dann die Taste; Escape oder F7 beendet</source>
        <translation>Scanning: a mouse button picks the row, then the key; Escape or F7 ends</translation>
    </message>
    <message>
        <source>Schreibfehler bei %1</source>
        <translation>could not write %1</translation>
    </message>
    <message>
        <source>Setzt die Zeile als Bild, zeigt es, speichert es im Bilderordner und legt es in die Zwischenablage</source>
        <translation>Typesets the line as a picture, shows it, saves it in your pictures folder and puts it on the clipboard</translation>
    </message>
    <message>
        <source>Setzt die Zeile als Bild, zeigt es, speichert es neben dem Programm und legt es in die Zwischenablage</source>
        <translation>Typesets the line as a picture, shows it, saves it beside the program and puts it on the clipboard</translation>
    </message>
    <message>
        <source>So schreiben Sie</source>
        <translation>How to write</translation>
    </message>
    <message>
        <source>Sprache</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Sprache des Fensters, Größe und Farben des Bildes</source>
        <translation>The window&apos;s language, the picture&apos;s size and colours</translation>
    </message>
    <message>
        <source>Strg+C</source>
        <translation>Ctrl+C</translation>
    </message>
    <message>
        <source>Strg+C kopiert die Auswahl, sonst die Zeile, als Text.   Strg+Eingabe oder Strg+Umschalt+C macht ihr Bild.   Strg+V fügt ein.   Strg+Rücktaste löscht die Zeile.</source>
        <translation>Ctrl+C copies the selection, else the line, as text.   Ctrl+Return or Ctrl+Shift+C makes its picture.   Ctrl+V pastes.   Ctrl+Backspace clears the line.</translation>
    </message>
    <message>
        <source>Strg+Rücktaste</source>
        <translation>Ctrl+Backspace</translation>
    </message>
    <message>
        <source>Strg+Umschalt+C oder Strg+Eingabe</source>
        <translation>Ctrl+Shift+C or Ctrl+Enter</translation>
    </message>
    <message>
        <source>Strg+Z: rückgängig.   Strg+Umschalt+Z oder Strg+Y: wiederholen.   Jede Änderung ist ein Schritt.</source>
        <translation>Ctrl+Z: undo.   Ctrl+Shift+Z or Ctrl+Y: redo.   Every change is one step.</translation>
    </message>
    <message>
        <source>Tab ergänzt das Wort: das eine, das passt, sonst den Anfang, den alle passenden teilen; jedes weitere Tab nimmt das nächste passende Wort (die Statuszeile zeigt sie alle).</source>
        <translation>Tab completes the word: the one that fits, else the beginning all that fit share; each further Tab takes the next word that fits (the status line shows them all).</translation>
    </message>
    <message>
        <source>Tasten anklicken oder Toki Pona tippen: Buchstaben bilden ein Wort (grau am Cursor, seine Tasten gelb markiert); Leertaste oder Eingabe setzt seine Glyphe ein.</source>
        <translation>Click the keys or type Toki Pona: letters build a word (grey at the cursor, its keys marked in amber); Space or Enter puts its glyph in.</translation>
    </message>
    <message>
        <source>Tasten mit der Tastatur wählen (F6)</source>
        <translation>Choose keys with the keyboard (F6)</translation>
    </message>
    <message>
        <source>Tasten ohne Maus</source>
        <translation>Keys without a mouse</translation>
    </message>
    <message>
        <source>Tasten wählen: Pfeiltasten, Pos1/Ende, Bild auf/ab; Eingabe oder Leertaste drückt, Escape beendet</source>
        <translation>Choosing keys: arrows, Home/End, Page Up/Down; Enter or Space presses, Escape ends</translation>
    </message>
    <message>
        <source>Text kopieren als Zeichencode</source>
        <translation>Copy the line as text</translation>
    </message>
    <message>
        <source>Text kopiert: %1 Zeichen</source>
        <translation>Text copied: %1 characters</translation>
    </message>
    <message>
        <source>Tippen in das andere Programm ist fehlgeschlagen.</source>
        <translation>Typing into the other program failed.</translation>
    </message>
    <message>
        <source>Toki Pona tippen oder die Tasten klicken · F1 oder Optionen → Hilfe: wie es geht</source>
        <translation>Type Toki Pona or click the keys · F1 or Options → Help: how it works</translation>
    </message>
    <message>
        <source>Umschalt+Eingabe beginnt eine neue Zeile.   Eingefügter Text behält seine Zeilen.   Im Bild stehen die Zeilen untereinander, beim Kopieren als Zeilenumbrüche.</source>
        <translation>Shift+Enter starts a new line.   Pasted text keeps its lines.   In the picture the lines stand one under the other; a copy holds them as line breaks.</translation>
    </message>
    <message>
        <source>Umschalt+Leertaste oder „.“</source>
        <translation>Shift+Space or “.”</translation>
    </message>
    <message>
        <source>Unbekannte Wörter: %1</source>
        <translation>Unknown words: %1</translation>
    </message>
    <message>
        <source>Unbekanntes Wort: %1</source>
        <translation>Unknown word: %1</translation>
    </message>
    <message>
        <source>Velomarin hat selbst den Tastaturfokus: erst in das Programm klicken, in das getippt werden soll.</source>
        <translation>Velomarin itself has the keyboard focus: first click into the program to type into.</translation>
    </message>
    <message>
        <source>Was man tippt oder klickt, kommt an den Cursor und ersetzt die Auswahl.   Rücktaste: das Zeichen davor (oder die Auswahl).   Entf: das Zeichen danach.</source>
        <translation>What you type or click goes in at the cursor and replaces the selection.   Backspace: the character before it (or the selection).   Delete: the one after it.</translation>
    </message>
    <message>
        <source>Wo der Desktop das nicht erlaubt, sagt es die Statuszeile, und das Getippte sammelt sich in der Zwischenablage, zum Einfügen auf einmal.</source>
        <translation>Where the desktop does not allow it, the status line says so, and what you type collects on the clipboard, to paste at once.</translation>
    </message>
    <message>
        <source>Wörter</source>
        <translation>Words</translation>
    </message>
    <message>
        <source>Zeile</source>
        <translation>Line</translation>
    </message>
    <message>
        <source>Zeilen im Bild</source>
        <translation>Lines in the picture</translation>
    </message>
    <message>
        <source>alles Löschen</source>
        <translation>Clear all</translation>
    </message>
    <message>
        <source>auch behalten als %1</source>
        <translation>also kept as %1</translation>
    </message>
    <message>
        <source>aus</source>
        <translation>off</translation>
    </message>
    <message>
        <source>die Zeile ist zu lang: %1</source>
        <translation>the line is too long: %1</translation>
    </message>
    <message>
        <source>direkt tippen</source>
        <translation>Type directly</translation>
    </message>
    <message>
        <source>direkt tippen: an</source>
        <translation>Type directly: on</translation>
    </message>
    <message>
        <source>durchsichtig, Schrift blau</source>
        <translation>transparent, blue glyphs</translation>
    </message>
    <message>
        <source>durchsichtig, Schrift schwarz</source>
        <translation>transparent, black glyphs</translation>
    </message>
    <message>
        <source>durchsichtig, Schrift weiß</source>
        <translation>transparent, white glyphs</translation>
    </message>
    <message>
        <source>ein Name, eine Kartusche oder verbundene Zeichen zu lang: höchstens %1 Zeichen</source>
        <translation>a name, a cartouche or joined glyphs too long: at most %1 characters</translation>
    </message>
    <message>
        <source>ein Schalter: er wählt, die Zeit geht weiter</source>
        <translation>one switch: it picks, time steps</translation>
    </message>
    <message>
        <source>ein Zeichen löschen</source>
        <translation>Delete one character</translation>
    </message>
    <message>
        <source>eine eigene Taste: die nächste gedrückte (zwei: Leertaste geht weiter)</source>
        <translation>A key of your own: the next one pressed (two: Space steps)</translation>
    </message>
    <message>
        <source>eine passende Taste</source>
        <translation>one matching key</translation>
    </message>
    <message>
        <source>es gibt kein Bild</source>
        <translation>there is no picture</translation>
    </message>
    <message>
        <source>ganzes Fenster</source>
        <translation>whole window</translation>
    </message>
    <message>
        <source>hell auf dunkel</source>
        <translation>light on dark</translation>
    </message>
    <message>
        <source>höchstens %1 Pixel breit</source>
        <translation>at most %1 pixels wide</translation>
    </message>
    <message>
        <source>höchstens %1 Pixel hoch</source>
        <translation>at most %1 pixels high</translation>
    </message>
    <message>
        <source>jedes, dazu mit Datum und Uhrzeit im Namen</source>
        <translation>every one, also named by date and time</translation>
    </message>
    <message>
        <source>kein Platz mehr auf dem Datenträger (%1)</source>
        <translation>no space left on the disk (%1)</translation>
    </message>
    <message>
        <source>kein beschreibbarer Ordner (weder beim Programm noch für Bilder)</source>
        <translation>no folder to write in (neither the program&apos;s nor the pictures folder)</translation>
    </message>
    <message>
        <source>keine Kopie mit Datum behalten: %1</source>
        <translation>no dated copy kept: %1</translation>
    </message>
    <message>
        <source>keine Schreibrechte in %1</source>
        <translation>no permission to write in %1</translation>
    </message>
    <message>
        <source>linksbündig</source>
        <translation>left</translation>
    </message>
    <message>
        <source>n, Summlaut</source>
        <translation>n, hum</translation>
    </message>
    <message>
        <source>neue Zeile</source>
        <translation>new line</translation>
    </message>
    <message>
        <source>nicht genug Speicher</source>
        <translation>not enough memory</translation>
    </message>
    <message>
        <source>nur das letzte (vavazoduv.png)</source>
        <translation>only the last (vavazoduv.png)</translation>
    </message>
    <message>
        <source>oben</source>
        <translation>top</translation>
    </message>
    <message>
        <source>passt zu %1</source>
        <translation>fits %1</translation>
    </message>
    <message>
        <source>rechtsbündig</source>
        <translation>right</translation>
    </message>
    <message>
        <source>schwarz auf weiß</source>
        <translation>black on white</translation>
    </message>
    <message>
        <source>unbegrenzt (eine Reihe je Zeile)</source>
        <translation>no limit (one row a line)</translation>
    </message>
    <message>
        <source>unten</source>
        <translation>bottom</translation>
    </message>
    <message>
        <source>zentriert</source>
        <translation>centred</translation>
    </message>
    <message>
        <source>zu viele Zeilen: %1</source>
        <translation>too many lines: %1</translation>
    </message>
    <message>
        <source>zwei Schalter: einer geht weiter, einer wählt</source>
        <translation>two switches: one steps, one picks</translation>
    </message>
    <message>
        <source>Übertrag Bild Clipboard</source>
        <translation>Picture to clipboard</translation>
    </message>
    <message>
        <source>„%1“</source>
        <translation>“%1”</translation>
    </message>
    <message>
        <source>„.“ oder Umschalt+Leertaste: zwei Leerzeichen.   „[“ und „]“: eine Kartusche.   Escape verwirft das getippte Wort.   „,“, „!“ und „?“ haben keine Glyphe und werden ausgelassen; die Statuszeile sagt es.</source>
        <translation>“.” or Shift+Space: two spaces.   “[” and “]”: a cartouche.   Escape drops the word being typed.   “,”, “!” and “?” have no glyph and are left out; the status line says so.</translation>
    </message>
    <message>
        <source>„direkt tippen“ (oder velomarin --direct): Das Fenster bleibt über den anderen und nimmt nie den Tastaturfokus; jede Taste tippt auch in das Programm, in dem Sie schreiben, und die Bild-Taste fügt dort das Bild ein.</source>
        <translation>“Type directly” (or velomarin --direct): the window stays above the others and never takes the keyboard focus; every key types into the program you are writing in as well, and the picture key pastes the picture there.</translation>
    </message>
</context>
</TS>
