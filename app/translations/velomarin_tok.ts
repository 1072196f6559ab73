<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="tok">
<context>
    <name>velomarin</name>
    <message>
        <source>%1 Pixel</source>
        <translation>%1 pixel</translation>
    </message>
    <message>
        <source>%1 passende Tasten</source>
        <translation>nena %1 li pona</translation>
    </message>
    <message>
        <source>%1, Glyphe</source>
        <translation>%1, sitelen</translation>
    </message>
    <message>
        <source>%1, Wort</source>
        <translation>%1, nimi</translation>
    </message>
    <message>
        <source>%1, getippt</source>
        <translation>%1, sitelen kama</translation>
    </message>
    <message>
        <source>%1, kein Wort</source>
        <translation>%1, nimi ala</translation>
    </message>
    <message>
        <source>(lateinisch)</source>
        <translation>(sitelen Lasina)</translation>
    </message>
    <message>
        <source>0,5 Sekunden</source>
        <translation>tenpo 0.5</translation>
    </message>
    <message>
        <source>1 Sekunde</source>
        <translation>tenpo 1</translation>
    </message>
    <message>
        <source>1,5 Sekunden</source>
        <translation>tenpo 1.5</translation>
    </message>
    <message>
        <source>2,5 Sekunden</source>
        <translation>tenpo 2.5</translation>
    </message>
    <message>
        <source>4 Sekunden</source>
        <translation>tenpo 4</translation>
    </message>
    <message>
        <source>Befehle</source>
        <translation>pali</translation>
    </message>
    <message>
        <source>Bild auf/ab: voriger/nächster Block.   Eingabe oder Leertaste drückt die Taste.   Escape oder F6: zurück zum Tippen.</source>
        <translation>Page Up/Down: kulupu pini/kama.   Enter anu Space li luka e nena.   Escape anu F6: o sitelen sin.</translation>
    </message>
    <message>
        <source>Bild der Zeile, %1 Pixel</source>
        <translation>sitelen lukin pi linja, %1</translation>
    </message>
    <message>
        <source>Bild der Zeile, leer</source>
        <translation>sitelen lukin pi linja, ala</translation>
    </message>
    <message>
        <source>Bild eingefügt in das Programm mit dem Tastaturfokus.</source>
        <translation>sitelen lukin li kama lon ilo pi nena sitelen.</translation>
    </message>
    <message>
        <source>Bild gespeichert: %1</source>
        <translation>sitelen lukin li awen: %1</translation>
    </message>
    <message>
        <source>Bild in der Zwischenablage: einfügen mit Strg+V.</source>
        <translation>sitelen lukin li lon poki: o pana kepeken Strg+V.</translation>
    </message>
    <message>
        <source>Bild nicht gemacht: %1</source>
        <translation>sitelen lukin li kama ala: %1</translation>
    </message>
    <message>
        <source>Bild nicht gespeichert: %1</source>
        <translation>sitelen lukin li awen ala: %1</translation>
    </message>
    <message>
        <source>Bildbreite höchstens</source>
        <translation>suli poka pi sitelen lukin</translation>
    </message>
    <message>
        <source>Bilder behalten</source>
        <translation>sitelen lukin seme li awen</translation>
    </message>
    <message>
        <source>Bildfarben</source>
        <translation>kule pi sitelen lukin</translation>
    </message>
    <message>
        <source>Bildgröße</source>
        <translation>suli pi sitelen lukin</translation>
    </message>
    <message>
        <source>Cursor und Auswahl</source>
        <translation>linja lili en kulupu</translation>
    </message>
    <message>
        <source>Das Bild</source>
        <translation>sitelen lukin</translation>
    </message>
    <message>
        <source>Das Bild erscheint unter der Zeile und liegt in der Zwischenablage, zum Einfügen in Chats und Dokumente. Gespeichert wird es als vavazoduv.png neben dem Programm, wo dessen Ordner beschreibbar ist, sonst im Bilderordner; die Statuszeile nennt die Datei.</source>
        <translation>sitelen lukin li kama lon anpa linja, li lon poki, la sina ken pana e ona lon ilo toki ante. ona li awen sama vavazoduv.png lon tomo pi ilo ni, anu lon tomo pi sitelen lukin sina; linja sona li toki e nimi ona.</translation>
    </message>
    <message>
        <source>Das ganze Fenster wieder statt der Leiste</source>
        <translation>o lukin e ilo ale lon poka pi linja nena</translation>
    </message>
    <message>
        <source>Datenträger nur lesbar (%1)</source>
        <translation>poki awen li ken lukin taso (%1)</translation>
    </message>
    <message>
        <source>Die Tasten tippen auch in das Programm, in dem du schreibst; das Fenster nimmt ihm den Tastaturfokus nicht</source>
        <translation>nena li sitelen kin lon ilo pi sitelen sina; lipu ni li kama ala jo e nena sitelen</translation>
    </message>
    <message>
        <source>Die kompakte Leiste lässt sich hier nicht zeigen.</source>
        <translation>linja nena lili li ken ala lon ni.</translation>
    </message>
    <message>
        <source>Direkt in ein Passwortfeld: Was du tippst, geht nur dorthin; die Zeile hier behält nichts davon.</source>
        <translation>sitelen lon poki nimi len: sitelen sina li tawa poki ni taso; linja ni li jo ala e ona.</translation>
    </message>
    <message>
        <source>Direkt tippen</source>
        <translation>sitelen lon ilo ante</translation>
    </message>
    <message>
        <source>Direkt tippen aus: Die Tasten schreiben nur in die Zeile.</source>
        <translation>sitelen lon ilo ante li pini: nena li sitelen lon linja taso.</translation>
    </message>
    <message>
        <source>Direkt tippen erlaubt dieser Desktop nicht: Was du tippst, sammelt sich in der Zwischenablage, zum Einfügen auf einmal mit Strg+V.</source>
        <translation>ilo lawa ni li ken ala e sitelen lon ilo ante: sitelen sina ale li kama lon poki, o pana e ona lon tenpo wan kepeken Strg+V.</translation>
    </message>
    <message>
        <source>Direkt: Die Tasten tippen in das Programm mit dem Tastaturfokus.</source>
        <translation>sitelen lon ilo ante: nena li sitelen lon ilo ni: ona li jo e nena sitelen.</translation>
    </message>
    <message>
        <source>Direkt: Die Tasten tippen über die Eingabemethode Velomarin in das Programm mit dem Tastaturfokus.</source>
        <translation>sitelen lon ilo ante: nena li sitelen kepeken ilo sitelen Velomarin lon ilo ni: ona li jo e nena sitelen.</translation>
    </message>
    <message>
        <source>Doppelpunkt</source>
        <translation>toki kama</translation>
    </message>
    <message>
        <source>Ein Wort, das keine Taste hat, kommt als lateinische Buchstaben in die Zeile. Mit großem Anfangsbuchstaben ist es ein Name (blau): jan Sonja; in „[“ und „]“ steht er in einer Kartusche: [Sonja]. Klein geschrieben gilt es als Tippfehler (rot, gepunktet unterstrichen).</source>
        <translation>nimi li jo ala e nena la, ona li kama lon linja kepeken sitelen Lasina. open ona li suli la, ona li nimi (laso): jan Sonja; ona li lon insa “[” en “]” la, ona li lon sitelen nimi: [Sonja]. open ona li lili la, ona li ken pakala (loje, linja lili li lon anpa).</translation>
    </message>
    <message>
        <source>Einfügen in das andere Programm ist fehlgeschlagen.</source>
        <translation>pana lon ilo ante li pakala.</translation>
    </message>
    <message>
        <source>Einstellungen beschädigt, es gilt, was davon lesbar ist, sonst die Voreinstellung: %1</source>
        <translation>lipu nasin li pakala, mi kepeken e ijo pona ona, nasin open li lon tawa ante: %1</translation>
    </message>
    <message>
        <source>Einstellungen einer neueren Version, hier nicht gelesen: %1</source>
        <translation>lipu nasin li tan ilo sin, mi lukin ala e ona: %1</translation>
    </message>
    <message>
        <source>Einstellungen nicht gespeichert: %1</source>
        <translation>lipu nasin li awen ala: %1</translation>
    </message>
    <message>
        <source>Einstellungen nicht lesbar, es gilt die Voreinstellung: %1</source>
        <translation>mi ken ala lukin e lipu nasin, nasin open li lon: %1</translation>
    </message>
    <message>
        <source>F1, Escape oder ein Klick hierher schließt diese Hilfe.</source>
        <translation>F1 anu Escape anu luka lon ni li pini e sona ni.</translation>
    </message>
    <message>
        <source>F6 (oder Optionen → Tasten mit der Tastatur wählen): eine Taste bekommt den Fokus und einen Rahmen.   Pfeiltasten: entlang der Reihen und Spalten.   Pos1/Ende: erste/letzte Taste des Blocks.</source>
        <translation>F6 (anu ante → o luka e nena kepeken ilo sitelen): nena li kama jo e lukin e sike.   nena tawa: lon linja.   Home/End: nena nanpa wan/pini pi kulupu.</translation>
    </message>
    <message>
        <source>Glyphen</source>
        <translation>sitelen pona</translation>
    </message>
    <message>
        <source>Hilfe: Tippen und Tastenkürzel (F1)</source>
        <translation>sona: nasin sitelen (F1)</translation>
    </message>
    <message>
        <source>Hängt zwei Leerzeichen an</source>
        <translation>ni li pana e lupa tu lon pini linja</translation>
    </message>
    <message>
        <source>In der Zwischenablage: %1 Zeichen, getippt seit dem Einschalten (einfügen mit Strg+V).</source>
        <translation>poki li jo e sitelen %1 tan open (o pana kepeken Strg+V).</translation>
    </message>
    <message>
        <source>Kartusche Anfang</source>
        <translation>open nimi</translation>
    </message>
    <message>
        <source>Kartusche Ende</source>
        <translation>pini nimi</translation>
    </message>
    <message>
        <source>Kartusche verlängert</source>
        <translation>nimi li awen</translation>
    </message>
    <message>
        <source>Klick in die Zeile setzt den Cursor, Ziehen wählt aus, Doppelklick wählt eine Glyphe oder Kartusche; das Mausrad blättert die Zeile.</source>
        <translation>luka lon linja li tawa e linja lili, luka tawa li kulupu e sitelen, luka tu li kulupu e sitelen wan anu nimi jan; sike pi ilo luka li tawa e linja.</translation>
    </message>
    <message>
        <source>Kompakte Leiste am Bildschirmrand (direkt tippen)</source>
        <translation>linja nena lili lon poka pi lipu suli (o sitelen lon ilo ante)</translation>
    </message>
    <message>
        <source>Kompakte Leiste: Rand</source>
        <translation>linja nena lili: poka</translation>
    </message>
    <message>
        <source>Kompakte Leiste: Tasten</source>
        <translation>linja nena lili: nena</translation>
    </message>
    <message>
        <source>Kopiert die Zeile als Text in die Zwischenablage</source>
        <translation>ni li pana e linja tawa poki, sama sitelen nimi</translation>
    </message>
    <message>
        <source>Leertaste oder Eingabe (zwei: Leertaste geht weiter)</source>
        <translation>Space anu Enter (tu: Space li tawa)</translation>
    </message>
    <message>
        <source>Leerzeichen (2x)</source>
        <translation>lupa tu</translation>
    </message>
    <message>
        <source>Löschen im anderen Programm erlaubt dieser Desktop nicht: nur die Zeile hier wurde kürzer.</source>
        <translation>ilo lawa ni li ken ala weka lon ilo ante: linja ni taso li kama lili.</translation>
    </message>
    <message>
        <source>Löscht das Zeichen vor dem Cursor oder die Auswahl</source>
        <translation>ni li weka e sitelen lon monsi pi linja lili, anu e ijo pi kule ante</translation>
    </message>
    <message>
        <source>Löscht die ganze Zeile</source>
        <translation>ni li weka e linja ale</translation>
    </message>
    <message>
        <source>Maustaste (zwei: die rechte geht weiter)</source>
        <translation>nena pi ilo luka (tu: nena pi poka soto li tawa)</translation>
    </message>
    <message>
        <source>Nicht eingefügt: Das Programm mit dem Tastaturfokus ist ein Terminal, das kein Bild nimmt. Das Bild liegt in der Zwischenablage.</source>
        <translation>mi pana ala: ilo pi nena sitelen li ilo Terminal. ona li ken ala jo e sitelen. sitelen li lon poki.</translation>
    </message>
    <message>
        <source>Nicht eingefügt: die Zwischenablage antwortete %1 s lang nicht</source>
        <translation>mi pana ala: poki li toki ala lon tenpo %1</translation>
    </message>
    <message>
        <source>Nicht übernommen: %1</source>
        <translation>mi jo ala e ni: %1</translation>
    </message>
    <message>
        <source>Optionen</source>
        <translation>ante</translation>
    </message>
    <message>
        <source>Optionen → Bilder behalten → jedes: Jedes Bild wird zusätzlich mit Datum und Uhrzeit im Namen im selben Ordner gespeichert (vavazoduv-2027-01-04-194512.png); eine vorhandene Datei wird nie überschrieben.</source>
        <translation>ante → sitelen lukin seme li awen → ale: sitelen lukin ale li awen kin lon tomo sama, li jo e tenpo lon nimi (vavazoduv-2027-01-04-194512.png); lipu lon li weka ala.</translation>
    </message>
    <message>
        <source>Optionen: Bildgröße und Bildfarben; Bildbreite höchstens 400, 600 oder 800 Pixel bricht lange Zeilen zwischen Wörtern um (nie in einer Kartusche), damit ein Chat das Bild nicht verkleinert; Zeilen im Bild: linksbündig, zentriert oder rechtsbündig.</source>
        <translation>ante: suli pi sitelen lukin en kule pi sitelen lukin; suli poka pi sitelen lukin li 400 anu 600 anu 800 pixel la, linja suli li kama linja mute lon poka nimi (lon insa pi sitelen nimi ala), la ilo toki li lili ala e sitelen; linja lon sitelen lukin: open lon poka open, lon insa, anu open lon poka pini.</translation>
    </message>
    <message>
        <source>Ordner fehlt: %1</source>
        <translation>tomo li lon ala: %1</translation>
    </message>
    <message>
        <source>Pfeil links/rechts: ein Zeichen.   Strg+Pfeil: bis zum nächsten Leerzeichen.   Pos1/Ende: Anfang/Ende der Zeile.   Mit Umschalt: auswählen.   Strg+A: alles.</source>
        <translation>nena poka: sitelen wan.   Ctrl+nena poka: tawa lupa kama.   Home/End: open/pini linja.   Shift: kulupu.   Ctrl+A: ale.</translation>
    </message>
    <message>
        <source>Punkt</source>
        <translation>pini toki</translation>
    </message>
    <message>
        <source>Reihe %1: %2</source>
        <translation>linja %1: %2</translation>
    </message>
    <message>
        <source>Rücktaste</source>
        <translation>Backspace</translation>
    </message>
    <message>
        <source>Scan-Schalter</source>
        <translation>nena pi lukin tawa</translation>
    </message>
    <message>
        <source>Scan-Schalter: Drücke die Taste, die wählen soll (Escape: keine)</source>
        <translation>nena pi lukin tawa: o luka e nena ni: ona li kama jo (Escape: ala)</translation>
    </message>
    <message>
        <source>Scan-Schalter: diese Taste wählt</source>
        <translation>nena pi lukin tawa: nena ni li kama jo</translation>
    </message>
    <message>
        <source>Scan-Tempo</source>
        <translation>tenpo pi lukin tawa</translation>
    </message>
    <message>
        <source>Scannen (F7)</source>
        <translation>lukin tawa (F7)</translation>
    </message>
    <message>
        <source>Scannen beendet</source>
        <translation>lukin tawa li pini</translation>
    </message>
    <message>
        <source>Scannen: Leertaste geht weiter, Eingabe wählt; Escape oder F7 beendet</source>
        <translation>lukin tawa: Space li tawa, Enter li kama jo; Escape anu F7 li pini</translation>
    </message>
    <message>
        <source>Scannen: Leertaste geht weiter, die eigene Taste wählt; Escape oder F7 beendet</source>
        <translation>lukin tawa: Space li tawa, nena sina li kama jo; Escape anu F7 li pini</translation>
    </message>
    <message>
        <source>Scannen: Leertaste oder Eingabe wählt die Reihe, dann die Taste; Escape oder F7 beendet</source>
        <translation>lukin tawa: Space anu Enter li kama jo e linja, e nena; Escape anu F7 li pini</translation>
    </message>
    <message>
        <source>Scannen: die eigene Taste wählt die Reihe, dann die Taste; Escape oder F7 beendet</source>
        <translation>lukin tawa: nena sina li kama jo e linja, e nena; Escape anu F7 li pini</translation>
    </message>
    <message>
        <source>Scannen: die rechte Maustaste geht weiter, die linke wählt; Escape oder F7 beendet</source>
        <translation>lukin tawa: nena soto pi ilo luka li tawa, nena ni li kama jo; Escape anu F7 li pini</translation>
    </message>
    <message>
        <source>Scannen: eine Maustaste wählt die Reihe, dann die Taste; Escape oder F7 beendet</source>
        <translation>lukin tawa: nena pi ilo luka li kama jo e linja, e nena; Escape anu F7 li pini</translation>
    </message>
    <message>
        <source>Schreibfehler bei %1</source>
        <translation>pakala li kama lon sitelen %1</translation>
    </message>
    <message>
        <source>Setzt die Zeile als Bild, zeigt es, speichert es im Bilderordner und legt es in die Zwischenablage</source>
        <translation>ni li pali e sitelen lukin tan linja, li lukin e ona, li awen e ona lon poki sitelen sina, li pana e ona tawa poki</translation>
    </message>
    <message>
        <source>Setzt die Zeile als Bild, zeigt es, speichert es neben dem Programm und legt es in die Zwischenablage</source>
        <translation>ni li pali e sitelen lukin tan linja, li lukin e ona, li awen e ona, li pana e ona tawa poki</translation>
    </message>
    <message>
        <source>So schreiben Sie</source>
        <translation>nasin sitelen</translation>
    </message>
    <message>
        <source>Sprache</source>
        <translation>toki</translation>
    </message>
    <message>
        <source>Sprache des Fensters, Größe und Farben des Bildes</source>
        <translation>toki pi ilo ni, en suli en kule pi sitelen lukin</translation>
    </message>
    <message>
        <source>Strg+C</source>
        <translation>Ctrl+C</translation>
    </message>
    <message>
        <source>Strg+C kopiert die Auswahl, sonst die Zeile, als Text.   Strg+Eingabe oder Strg+Umschalt+C macht ihr Bild.   Strg+V fügt ein.   Strg+Rücktaste löscht die Zeile.</source>
        <translation>Ctrl+C li pana e kulupu anu linja tawa poki.   Ctrl+Enter anu Ctrl+Shift+C li pali e sitelen lukin.   Ctrl+V li kama jo.   Ctrl+Backspace li weka e linja.</translation>
    </message>
    <message>
        <source>Strg+Rücktaste</source>
        <translation>Ctrl+Backspace</translation>
    </message>
    <message>
        <source>Strg+Umschalt+C oder Strg+Eingabe</source>
        <translation>Ctrl+Shift+C anu Ctrl+Enter</translation>
    </message>
    <message>
        <source>Strg+Z: rückgängig.   Strg+Umschalt+Z oder Strg+Y: wiederholen.   Jede Änderung ist ein Schritt.</source>
        <translation>Ctrl+Z: ante monsi.   Ctrl+Shift+Z anu Ctrl+Y: ante sin.   ante ale li tenpo wan.</translation>
    </message>
    <message>
        <source>Tab ergänzt das Wort: das eine, das passt, sonst den Anfang, den alle passenden teilen; jedes weitere Tab nimmt das nächste passende Wort (die Statuszeile zeigt sie alle).</source>
        <translation>nena Tab li pini e nimi: nimi wan li ken la, ona; nimi mute li ken la, open sama ona; nena Tab sin li pana e nimi ken kama (linja sona li toki e ona ale).</translation>
    </message>
    <message>
        <source>Tasten anklicken oder Toki Pona tippen: Buchstaben bilden ein Wort (grau am Cursor, seine Tasten gelb markiert); Leertaste oder Eingabe setzt seine Glyphe ein.</source>
        <translation>o luka e nena, anu o sitelen e toki pona: sitelen Lasina li kama nimi (ona li lon sinpin pi linja lili, nena ona li jelo); nena lupa anu nena Enter li pana e sitelen pona ona.</translation>
    </message>
    <message>
        <source>Tasten mit der Tastatur wählen (F6)</source>
        <translation>o luka e nena kepeken ilo sitelen (F6)</translation>
    </message>
    <message>
        <source>Tasten ohne Maus</source>
        <translation>nena li ken kepeken ala ilo luka</translation>
    </message>
    <message>
        <source>Tasten wählen: Pfeiltasten, Pos1/Ende, Bild auf/ab; Eingabe oder Leertaste drückt, Escape beendet</source>
        <translation>o luka e nena: nena tawa, Home/End, Page Up/Down; Enter anu Space li luka, Escape li pini</translation>
    </message>
    <message>
        <source>Text kopieren als Zeichencode</source>
        <translation>linja tawa poki</translation>
    </message>
    <message>
        <source>Text kopiert: %1 Zeichen</source>
        <translation>linja li lon poki: sitelen %1</translation>
    </message>
    <message>
        <source>Tippen in das andere Programm ist fehlgeschlagen.</source>
        <translation>sitelen lon ilo ante li pakala.</translation>
    </message>
    <message>
        <source>Toki Pona tippen oder die Tasten klicken · F1 oder Optionen → Hilfe: wie es geht</source>
        <translation>o sitelen e toki pona, anu o luka e nena · F1 anu ante → sona: nasin</translation>
    </message>
    <message>
        <source>Umschalt+Eingabe beginnt eine neue Zeile.   Eingefügter Text behält seine Zeilen.   Im Bild stehen die Zeilen untereinander, beim Kopieren als Zeilenumbrüche.</source>
        <translation>Shift+Enter li open e linja sin.   sitelen pi kama jo li awen jo e linja ona.   lon sitelen lukin la, linja li lon anpa pi linja ante; lon poki la, ona li linja sama.</translation>
    </message>
    <message>
        <source>Umschalt+Leertaste oder „.“</source>
        <translation>Shift+Space anu “.”</translation>
    </message>
    <message>
        <source>Unbekannte Wörter: %1</source>
        <translation>nimi sin mute: %1</translation>
    </message>
    <message>
        <source>Unbekanntes Wort: %1</source>
        <translation>nimi sin: %1</translation>
    </message>
    <message>
        <source>Velomarin hat selbst den Tastaturfokus: erst in das Programm klicken, in das getippt werden soll.</source>
        <translation>Velomarin li jo e nena sitelen: o luka e ilo ante lon nanpa wan.</translation>
    </message>
    <message>
        <source>Was man tippt oder klickt, kommt an den Cursor und ersetzt die Auswahl.   Rücktaste: das Zeichen davor (oder die Auswahl).   Entf: das Zeichen danach.</source>
        <translation>sitelen sin li kama lon linja lili, li weka e kulupu.   Backspace: weka e sitelen monsi.   Delete: weka e sitelen sinpin.</translation>
    </message>
    <message>
        <source>Wo der Desktop das nicht erlaubt, sagt es die Statuszeile, und das Getippte sammelt sich in der Zwischenablage, zum Einfügen auf einmal.</source>
        <translation>ilo lawa li ken ala e ni la, linja sona li toki e ni, li pana e sitelen sina ale tawa poki, la sina ken pana e ona lon tenpo wan.</translation>
    </message>
    <message>
        <source>Wörter</source>
        <translation>nimi</translation>
    </message>
    <message>
        <source>Zeile</source>
        <translation>linja</translation>
    </message>
    <message>
        <source>Zeilen im Bild</source>
        <translation>linja lon sitelen lukin</translation>
    </message>
    <message>
        <source>alles Löschen</source>
        <translation>weka e ale</translation>
    </message>
    <message>
        <source>auch behalten als %1</source>
        <translation>kin li awen sama %1</translation>
    </message>
    <message>
        <source>aus</source>
        <translation>ala</translation>
    </message>
    <message>
        <source>die Zeile ist zu lang: %1</source>
        <translation>linja li suli ike: %1</translation>
    </message>
    <message>
        <source>direkt tippen</source>
        <translation>o sitelen lon ilo ante</translation>
    </message>
    <message>
        <source>direkt tippen: an</source>
        <translation>o sitelen lon ilo ante: open</translation>
    </message>
    <message>
        <source>durchsichtig, Schrift blau</source>
        <translation>lukin ala, sitelen laso</translation>
    </message>
    <message>
        <source>durchsichtig, Schrift schwarz</source>
        <translation>lukin ala, sitelen pimeja</translation>
    </message>
    <message>
        <source>durchsichtig, Schrift weiß</source>
        <translation>lukin ala, sitelen walo</translation>
    </message>
    <message>
        <source>ein Name, eine Kartusche oder verbundene Zeichen zu lang: höchstens %1 Zeichen</source>
        <translation>nimi anu sitelen wan li suli ike: sitelen %1 taso</translation>
    </message>
    <message>
        <source>ein Schalter: er wählt, die Zeit geht weiter</source>
        <translation>nena wan: ona li kama jo, tenpo li tawa</translation>
    </message>
    <message>
        <source>ein Zeichen löschen</source>
        <translation>weka e sitelen wan</translation>
    </message>
    <message>
        <source>eine eigene Taste: die nächste gedrückte (zwei: Leertaste geht weiter)</source>
        <translation>nena sina: nena kama (tu: Space li tawa)</translation>
    </message>
    <message>
        <source>eine passende Taste</source>
        <translation>nena wan li pona</translation>
    </message>
    <message>
        <source>es gibt kein Bild</source>
        <translation>sitelen lukin li lon ala</translation>
    </message>
    <message>
        <source>ganzes Fenster</source>
        <translation>ilo ale</translation>
    </message>
    <message>
        <source>hell auf dunkel</source>
        <translation>walo lon pimeja</translation>
    </message>
    <message>
        <source>höchstens %1 Pixel breit</source>
        <translation>suli poka ken li %1 taso</translation>
    </message>
    <message>
        <source>höchstens %1 Pixel hoch</source>
        <translation>suli sewi ken li %1 taso</translation>
    </message>
    <message>
        <source>jedes, dazu mit Datum und Uhrzeit im Namen</source>
        <translation>ale, kin la nimi li jo e tenpo</translation>
    </message>
    <message>
        <source>kein Platz mehr auf dem Datenträger (%1)</source>
        <translation>poki awen li jo ala e lupa (%1)</translation>
    </message>
    <message>
        <source>kein beschreibbarer Ordner (weder beim Programm noch für Bilder)</source>
        <translation>tomo pi ken sitelen li lon ala (lon ilo ala, lon tomo pi sitelen lukin ala)</translation>
    </message>
    <message>
        <source>keine Kopie mit Datum behalten: %1</source>
        <translation>sitelen sama pi tenpo li awen ala: %1</translation>
    </message>
    <message>
        <source>keine Schreibrechte in %1</source>
        <translation>mi ken ala sitelen lon %1</translation>
    </message>
    <message>
        <source>linksbündig</source>
        <translation>open lon poka open</translation>
    </message>
    <message>
        <source>n, Summlaut</source>
        <translation>n, kalama</translation>
    </message>
    <message>
        <source>neue Zeile</source>
        <translation>linja sin</translation>
    </message>
    <message>
        <source>nicht genug Speicher</source>
        <translation>poki sona li lili ike</translation>
    </message>
    <message>
        <source>nur das letzte (vavazoduv.png)</source>
        <translation>pini taso (vavazoduv.png)</translation>
    </message>
    <message>
        <source>oben</source>
        <translation>sewi</translation>
    </message>
    <message>
        <source>passt zu %1</source>
        <translation>ken kama %1</translation>
    </message>
    <message>
        <source>rechtsbündig</source>
        <translation>open lon poka pini</translation>
    </message>
    <message>
        <source>schwarz auf weiß</source>
        <translation>pimeja lon walo</translation>
    </message>
    <message>
        <source>unbegrenzt (eine Reihe je Zeile)</source>
        <translation>suli ale (linja wan li sitelen wan)</translation>
    </message>
    <message>
        <source>unten</source>
        <translation>anpa</translation>
    </message>
    <message>
        <source>zentriert</source>
        <translation>lon insa</translation>
    </message>
    <message>
        <source>zu viele Zeilen: %1</source>
        <translation>linja li mute ike: %1</translation>
    </message>
    <message>
        <source>zwei Schalter: einer geht weiter, einer wählt</source>
        <translation>nena tu: wan li tawa, wan li kama jo</translation>
    </message>
    <message>
        <source>Übertrag Bild Clipboard</source>
        <translation>sitelen lukin tawa poki</translation>
    </message>
    <message>
        <source>„%1“</source>
        <translation>“%1”</translation>
    </message>
    <message>
        <source>„.“ oder Umschalt+Leertaste: zwei Leerzeichen.   „[“ und „]“: eine Kartusche.   Escape verwirft das getippte Wort.   „,“, „!“ und „?“ haben keine Glyphe und werden ausgelassen; die Statuszeile sagt es.</source>
        <translation>“.” anu Shift+Space: lupa tu.   “[” en “]”: sitelen nimi.   Escape li weka e nimi sina.   “,” en “!” en “?” li jo ala e sitelen pona, li weka; linja sona li toki e ni.</translation>
    </message>
    <message>
        <source>„direkt tippen“ (oder velomarin --direct): Das Fenster bleibt über den anderen und nimmt nie den Tastaturfokus; jede Taste tippt auch in das Programm, in dem Sie schreiben, und die Bild-Taste fügt dort das Bild ein.</source>
        <translation>“o sitelen lon ilo ante” (anu velomarin --direct): ilo ni li lon sewi pi ilo ante, li kama jo ala e nena sitelen; nena ale li sitelen kin lon ilo sina, nena pi sitelen lukin li pana e sitelen lukin lon ilo sina.</translation>
    </message>
</context>
</TS>
