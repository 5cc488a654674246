<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>Artwork</name>
    <message>
        <source>BATCH</source>
        <translation>CHARGE</translation>
    </message>
    <message>
        <source>no open batch</source>
        <translation>keine offene Charge</translation>
    </message>
    <message>
        <source>open batch</source>
        <translation>Charge offen</translation>
    </message>
    <message>
        <source>RESULTS</source>
        <extracomment>Under SAVE on the save button: save the results.</extracomment>
        <translation>ERGEBNISSE</translation>
    </message>
    <message>
        <source>after login</source>
        <translation>nach Anmeldung</translation>
    </message>
    <message>
        <source>review and send</source>
        <translation>prüfen und senden</translation>
    </message>
    <message>
        <source>STD</source>
        <extracomment>The control standard&apos;s button (STD as on the particle counter).</extracomment>
        <translation>STD</translation>
    </message>
    <message>
        <source>EXIT</source>
        <translation>ENDE</translation>
    </message>
    <message>
        <source>SAVE</source>
        <translation>SPEICHERN</translation>
    </message>
    <message>
        <source>ALL RACKS</source>
        <translation>ALLE GESTELLE</translation>
    </message>
    <message>
        <source>CRITICAL</source>
        <extracomment>Sample priorities, as the LIMS orders them.</extracomment>
        <translation>KRITISCH</translation>
    </message>
    <message>
        <source>RETEST</source>
        <translation>WIEDERHOLUNG</translation>
    </message>
    <message>
        <source>RUSH</source>
        <translation>EILT</translation>
    </message>
    <message>
        <source>URGENT</source>
        <translation>DRINGEND</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>YES</source>
        <translation>JA</translation>
    </message>
    <message>
        <source>NO</source>
        <translation>NEIN</translation>
    </message>
    <message>
        <source>DEL</source>
        <extracomment>Keypad key: delete the last character.</extracomment>
        <translation>ENTF</translation>
    </message>
    <message>
        <source>CAPS</source>
        <extracomment>Keypad key: capital letters on or off.</extracomment>
        <translation>GROSS</translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation>ABBRUCH</translation>
    </message>
    <message>
        <source>ALT</source>
        <translation>ALT</translation>
    </message>
    <message>
        <source>SPACE</source>
        <translation>LEER</translation>
    </message>
    <message>
        <source>ENTER</source>
        <translation>EINGABE</translation>
    </message>
    <message>
        <source>PARTICLE COUNT</source>
        <translation>PARTIKELZÄHLUNG</translation>
    </message>
    <message>
        <source>BATCH STATION</source>
        <translation>CHARGENSTATION</translation>
    </message>
    <message>
        <source>Oil analysis laboratory</source>
        <translation>Ölanalyselabor</translation>
    </message>
    <message>
        <source>Touch Login and enter your password</source>
        <translation>Tippen Sie auf Anmelden und geben Sie Ihr Passwort ein</translation>
    </message>
    <message>
        <source>Connecting to the LIMS …</source>
        <translation>Verbindung zum LIMS …</translation>
    </message>
</context>
<context>
    <name>Batch</name>
    <message>
        <source>The LIMS refused the change (error %1) without saying why.</source>
        <translation>Das LIMS hat die Änderung abgelehnt (Fehler %1), ohne einen Grund zu nennen.</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>unbekannt</translation>
    </message>
    <message>
        <source>Error occured during save:<byte value="xd"/>
<byte value="xd"/>
%1</source>
        <translation>Fehler beim Speichern:<byte value="xd"/>
<byte value="xd"/>
%1</translation>
    </message>
</context>
<context>
    <name>BatchLookup</name>
    <message>
        <source>The LIMS gave no answer when asked for batch %1.</source>
        <translation>Das LIMS hat auf die Frage nach Charge %1 nicht geantwortet.</translation>
    </message>
    <message>
        <source>The LIMS has no batch named %1 for %2.</source>
        <translation>Das LIMS hat keine Charge namens %1 für %2.</translation>
    </message>
    <message>
        <source>The LIMS has %1 batches named %2 (ids %3): which one the counter read cannot be told.</source>
        <translation>Das LIMS hat %1 Chargen namens %2 (IDs %3): Welche davon der Zähler gelesen hat, lässt sich nicht sagen.</translation>
    </message>
    <message>
        <source>The LIMS gave no answer when asked for the places of batch %1.</source>
        <translation>Das LIMS hat auf die Frage nach den Plätzen der Charge %1 nicht geantwortet.</translation>
    </message>
    <message>
        <source>The LIMS refused the places of batch %1: %2</source>
        <translation>Das LIMS hat die Plätze der Charge %1 verweigert: %2</translation>
    </message>
</context>
<context>
    <name>Rack</name>
    <message>
        <source>%1 is not a number</source>
        <translation>%1 ist keine Zahl</translation>
    </message>
    <message>
        <source>%1 is empty</source>
        <translation>%1 ist leer</translation>
    </message>
    <message>
        <source>unreadable row</source>
        <translation>unlesbare Zeile</translation>
    </message>
    <message>
        <source>Rack %1 could not be loaded: the LIMS answered a row that cannot be read (%2).</source>
        <translation>Gestell %1 konnte nicht geladen werden: Das LIMS hat eine Zeile geliefert, die nicht gelesen werden kann (%2).</translation>
    </message>
</context>
<context>
    <name>RunFile</name>
    <message>
        <source>it has %1 fields instead of 5</source>
        <translation>sie hat %1 Felder statt 5</translation>
    </message>
    <message>
        <source>its first field is not its position %1</source>
        <translation>ihr erstes Feld ist nicht ihre Position %1</translation>
    </message>
    <message>
        <source>its sample id is empty</source>
        <translation>ihre Proben-ID ist leer</translation>
    </message>
    <message>
        <source>its sample id holds a character the run file cannot carry</source>
        <translation>ihre Proben-ID enthält ein Zeichen, das die Run-Datei nicht aufnehmen kann</translation>
    </message>
    <message>
        <source>its viscosity codes are not 1,1 / 2,1 / 2,2 / 2,3</source>
        <translation>ihre Viskositätscodes sind nicht 1,1 / 2,1 / 2,2 / 2,3</translation>
    </message>
    <message>
        <source>its volume is not 15, 30, 10, 5 or 3</source>
        <translation>ihr Volumen ist nicht 15, 30, 10, 5 oder 3</translation>
    </message>
    <message>
        <source>The batch has no name: it cannot name a run file.</source>
        <translation>Die Charge hat keinen Namen: Sie kann keine Run-Datei benennen.</translation>
    </message>
    <message>
        <source>The batch name &quot;%1&quot; cannot name a run file.</source>
        <translation>Der Chargenname „%1“ kann keine Run-Datei benennen.</translation>
    </message>
    <message>
        <source>The sample line of position %1 cannot go into the run file: %2.<byte value="xd"/>
<byte value="xd"/>
Open the position and confirm its details again (or delete it), then save again.</source>
        <translation>Die Probenzeile von Position %1 kann nicht in die Run-Datei: %2.<byte value="xd"/>
<byte value="xd"/>
Öffnen Sie die Position und bestätigen Sie ihre Angaben erneut (oder löschen Sie sie), dann erneut speichern.</translation>
    </message>
</context>
<context>
    <name>TrayCheck</name>
    <message>
        <source>position %1 (column %2, row %3)</source>
        <translation>Position %1 (Spalte %2, Reihe %3)</translation>
    </message>
    <message>
        <source>A scan of %1 characters was refused: a label has %2 at most. Nothing was confirmed; scan the vial again.<byte value="xd"/>
<byte value="xd"/>
Read: %3</source>
        <translation>Ein Scan mit %1 Zeichen wurde abgewiesen: Ein Etikett hat höchstens %2. Nichts wurde bestätigt; scannen Sie das Vial erneut.<byte value="xd"/>
<byte value="xd"/>
Gelesen: %3</translation>
    </message>
    <message>
        <source>A scan was refused: it holds what no label holds. Nothing was confirmed; check the scanner&apos;s set-up and scan the vial again.<byte value="xd"/>
<byte value="xd"/>
Read: %1</source>
        <translation>Ein Scan wurde abgewiesen: Er enthält, was kein Etikett enthält. Nichts wurde bestätigt; prüfen Sie die Einstellung des Scanners und scannen Sie das Vial erneut.<byte value="xd"/>
<byte value="xd"/>
Gelesen: %1</translation>
    </message>
    <message>
        <source>%1 more wrong scan while this message was open; the last: %2</source>
        <translation>%1 weiterer falscher Scan, während diese Meldung offen war; der letzte: %2</translation>
    </message>
    <message>
        <source>%1 more wrong scans while this message was open; the last: %2</source>
        <translation>%1 weitere falsche Scans, während diese Meldung offen war; die letzten: %2</translation>
    </message>
    <message>
        <source>Vial %1 is not in this batch. Keep it out of the tray.</source>
        <translation>Vial %1 gehört nicht zu dieser Charge. Stellen Sie es nicht in den Probenteller.</translation>
    </message>
    <message>
        <source>Vial %1 was scanned twice: it is already confirmed in %2.</source>
        <translation>Vial %1 wurde zweimal gescannt: Es ist bereits in %2 bestätigt.</translation>
    </message>
    <message>
        <source>Vial %1 is out of order: it goes in %2, but position %3 (vial %4) comes first.</source>
        <translation>Vial %1 ist außer der Reihe: Es gehört in %2, aber Position %3 (Vial %4) kommt zuerst.</translation>
    </message>
</context>
<context>
    <name>TrayMap</name>
    <message>
        <source>LOW</source>
        <translation>NIEDRIG</translation>
    </message>
    <message>
        <source>MEDIUM</source>
        <translation>MITTEL</translation>
    </message>
    <message>
        <source>HIGH</source>
        <translation>HOCH</translation>
    </message>
    <message>
        <source>VERY HIGH</source>
        <translation>SEHR HOCH</translation>
    </message>
    <message>
        <source>STANDARD</source>
        <translation>STANDARD</translation>
    </message>
    <message>
        <source>NON-STD %1 mls</source>
        <translation>NICHT-STD. %1 ml</translation>
    </message>
    <message>
        <source>kept free</source>
        <translation>bleibt frei</translation>
    </message>
    <message>
        <source>no sample line</source>
        <translation>keine Probenzeile</translation>
    </message>
    <message>
        <source>CONTROL</source>
        <extracomment>The band that marks the control standard&apos;s place; the legend names it too.</extracomment>
        <translation>KONTROLLE</translation>
    </message>
    <message>
        <source>Tray map  %1</source>
        <translation>Tellerplan  %1</translation>
    </message>
    <message>
        <source>Batch id %1</source>
        <translation>Chargen-ID %1</translation>
    </message>
    <message>
        <source>Made %1     Technician: %2</source>
        <translation>Erstellt %1     Techniker: %2</translation>
    </message>
    <message>
        <source>%1 sample</source>
        <translation>%1 Probe</translation>
    </message>
    <message>
        <source>%1 samples</source>
        <translation>%1 Proben</translation>
    </message>
    <message>
        <source>%1 control standard</source>
        <translation>%1 Kontrollstandard</translation>
    </message>
    <message>
        <source>%1 control standards</source>
        <translation>%1 Kontrollstandards</translation>
    </message>
    <message>
        <source>Instrument PC002     %1, %2</source>
        <translation>Gerät PC002     %1, %2</translation>
    </message>
    <message>
        <source>Tick a place&apos;s box once its vial is checked in the tray. CONTROL marks the control standard. Positions 1 and 2 stay free.</source>
        <translation>Kästchen eines Platzes abhaken, sobald sein Vial im Probenteller geprüft ist. KONTROLLE kennzeichnet den Kontrollstandard. Die Positionen 1 und 2 bleiben frei.</translation>
    </message>
    <message>
        <source>Checked by: ______________________     Signature: ______________________     Date and time: ________________</source>
        <translation>Geprüft von: ______________________     Unterschrift: ______________________     Datum und Uhrzeit: ________________</translation>
    </message>
    <message>
        <source>Tray map %1</source>
        <translation>Tellerplan %1</translation>
    </message>
    <message>
        <source>The batch has no name: it cannot name the tray map.</source>
        <translation>Die Charge hat keinen Namen: Sie kann den Tellerplan nicht benennen.</translation>
    </message>
    <message>
        <source>The batch name &quot;%1&quot; cannot name a file.</source>
        <translation>Der Chargenname „%1“ kann keine Datei benennen.</translation>
    </message>
</context>
<context>
    <name>TrayMapPrint</name>
    <message>
        <source>The tray map is saved beside the run file:<byte value="xd"/>
<byte value="xd"/>
%1</source>
        <translation>Der Tellerplan ist neben der Run-Datei gespeichert:<byte value="xd"/>
<byte value="xd"/>
%1</translation>
    </message>
    <message>
        <source>The tray map could not be saved: the run file&apos;s folder does not exist.<byte value="xd"/>
<byte value="xd"/>
%1</source>
        <translation>Der Tellerplan konnte nicht gespeichert werden: Der Ordner der Run-Datei existiert nicht.<byte value="xd"/>
<byte value="xd"/>
%1</translation>
    </message>
    <message>
        <source>The tray map could not be saved: %1<byte value="xd"/>
<byte value="xd"/>
%2</source>
        <translation>Der Tellerplan konnte nicht gespeichert werden: %1<byte value="xd"/>
<byte value="xd"/>
%2</translation>
    </message>
    <message>
        <source>It went to the printer %1 as job %2.</source>
        <translation>Er ging als Auftrag %2 an den Drucker %1.</translation>
    </message>
    <message>
        <source>The printer %1 is paused: the tray map waits in its queue as job %2.</source>
        <translation>Der Drucker %1 ist angehalten: Der Tellerplan wartet als Auftrag %2 in seiner Warteschlange.</translation>
    </message>
    <message>
        <source>The printer %1 takes no jobs now: the tray map was not printed.</source>
        <translation>Der Drucker %1 nimmt zurzeit keine Aufträge an: Der Tellerplan wurde nicht gedruckt.</translation>
    </message>
    <message>
        <source>The printer %1 is not set up any more: the tray map was not printed.</source>
        <translation>Der Drucker %1 ist nicht mehr eingerichtet: Der Tellerplan wurde nicht gedruckt.</translation>
    </message>
    <message>
        <source>The print service does not answer: the tray map was not printed.</source>
        <translation>Der Druckdienst antwortet nicht: Der Tellerplan wurde nicht gedruckt.</translation>
    </message>
    <message>
        <source>The printer %1 did not take the tray map (%2): it was not printed.</source>
        <translation>Der Drucker %1 hat den Tellerplan nicht angenommen (%2): Er wurde nicht gedruckt.</translation>
    </message>
    <message>
        <source>The print service of this computer does not answer: print the file from another one.</source>
        <translation>Der Druckdienst dieses Computers antwortet nicht: Drucken Sie die Datei von einem anderen aus.</translation>
    </message>
    <message>
        <source>The print service of this computer did not list its printers (%1): print the file from another one.</source>
        <translation>Der Druckdienst dieses Computers hat seine Drucker nicht aufgelistet (%1): Drucken Sie die Datei von einem anderen aus.</translation>
    </message>
    <message>
        <source>No printer is set up on this computer: print the file from another one.</source>
        <translation>Auf diesem Computer ist kein Drucker eingerichtet: Drucken Sie die Datei von einem anderen aus.</translation>
    </message>
    <message>
        <source>Print the tray map</source>
        <translation>Tellerplan drucken</translation>
    </message>
</context>
<context>
    <name>pcb::Gateway</name>
    <message>
        <source>Error[%1]</source>
        <extracomment>Heads a message of the LIMS; %1 is its number.</extracomment>
        <translation>Fehler[%1]</translation>
    </message>
    <message>
        <source>The LIMS database cannot be reached through the data source %1. Nothing was read or saved. Every further action tries again.</source>
        <translation>Die LIMS-Datenbank ist über die Datenquelle %1 nicht erreichbar. Es wurde nichts gelesen oder gespeichert. Jede weitere Aktion versucht es erneut.</translation>
    </message>
    <message>
        <source>The station is stopping; not sent.</source>
        <translation>Die Station wird beendet; nicht gesendet.</translation>
    </message>
    <message>
        <source>The LIMS did not answer; the station stopped waiting after %1 s.</source>
        <translation>Das LIMS hat nicht geantwortet; die Station hat nach %1 s aufgehört zu warten.</translation>
    </message>
</context>
<context>
    <name>pcb::StationSettings</name>
    <message>
        <source>text follows its closing quote</source>
        <translation>nach dem schließenden Anführungszeichen folgt noch Text</translation>
    </message>
    <message>
        <source>its opening quote is never closed</source>
        <translation>das öffnende Anführungszeichen wird nie geschlossen</translation>
    </message>
    <message>
        <source>[database] connect_timeout is not a whole number of seconds from 1 to 3600; the station waits 300 s for a connection.</source>
        <translation>[database] connect_timeout ist keine ganze Zahl von Sekunden von 1 bis 3600; die Station wartet 300 s auf eine Verbindung.</translation>
    </message>
    <message>
        <source>[database] connection_reuse_seconds is not a whole number of seconds; a connection serves the next statement for %1 s.</source>
        <translation>[database] connection_reuse_seconds ist keine ganze Zahl von Sekunden; eine Verbindung dient der nächsten Anweisung %1 s lang.</translation>
    </message>
    <message>
        <source>[station] idle_lock_seconds is not a whole number of seconds; the idle lock stays off.</source>
        <translation>[station] idle_lock_seconds ist keine ganze Zahl von Sekunden; die Sperre bei Inaktivität bleibt aus.</translation>
    </message>
    <message>
        <source>The file does not exist.</source>
        <translation>Die Datei existiert nicht.</translation>
    </message>
    <message>
        <source>The file cannot be read: %1. Nothing in it was used.</source>
        <translation>Die Datei kann nicht gelesen werden: %1. Nichts daraus wurde verwendet.</translation>
    </message>
    <message>
        <source>It is not a plain file. Nothing in it was used.</source>
        <translation>Sie ist keine gewöhnliche Datei. Nichts daraus wurde verwendet.</translation>
    </message>
    <message>
        <source>The file is larger than %1 KiB: it cannot be a settings file. Nothing in it was used.</source>
        <translation>Die Datei ist größer als %1 KiB: Sie kann keine Einstellungsdatei sein. Nichts daraus wurde verwendet.</translation>
    </message>
    <message>
        <source>The file is not a text file (it holds bytes that are not UTF-8 text). Nothing in it was used.</source>
        <translation>Die Datei ist keine Textdatei (sie enthält Bytes, die kein UTF-8-Text sind). Nichts daraus wurde verwendet.</translation>
    </message>
    <message>
        <source>[%1] (line %2) is not a section the station knows; the settings under it were ignored.</source>
        <translation>[%1] (Zeile %2) ist kein Abschnitt, den die Station kennt; die Einstellungen darunter wurden ignoriert.</translation>
    </message>
    <message>
        <source>The section of line %1 is not a section the station knows; the settings under it were ignored.</source>
        <translation>Der Abschnitt in Zeile %1 ist kein Abschnitt, den die Station kennt; die Einstellungen darunter wurden ignoriert.</translation>
    </message>
    <message>
        <source>Line %1 is not a [section] name; the settings under it were ignored.</source>
        <translation>Zeile %1 ist kein [Abschnitt]-Name; die Einstellungen darunter wurden ignoriert.</translation>
    </message>
    <message>
        <source>Line %1 is not a setting (key = value), a [section] or a comment; it was ignored.</source>
        <translation>Zeile %1 ist weder eine Einstellung (Schlüssel = Wert) noch ein [Abschnitt] oder ein Kommentar; sie wurde ignoriert.</translation>
    </message>
    <message>
        <source>Line %1</source>
        <translation>Zeile %1</translation>
    </message>
    <message>
        <source>%1 (line %2)</source>
        <extracomment>%1 a setting&apos;s name, %2 its line number in the settings file.</extracomment>
        <translation>%1 (Zeile %2)</translation>
    </message>
    <message>
        <source>%1 stands before any [section]: it is not a setting the station knows; it was ignored.</source>
        <translation>%1 steht vor jedem [Abschnitt]: Das ist keine Einstellung, die die Station kennt; sie wurde ignoriert.</translation>
    </message>
    <message>
        <source>%1 is not a setting the station knows; it was ignored.</source>
        <translation>%1 ist keine Einstellung, die die Station kennt; sie wurde ignoriert.</translation>
    </message>
    <message>
        <source> A connection string belongs in [database] as connection_string = DSN=…</source>
        <translation> Eine Verbindungszeichenfolge gehört in [database] als connection_string = DSN=…</translation>
    </message>
    <message>
        <source>%1 (line %2) cannot be read whole: %3. It was not used.</source>
        <translation>%1 (Zeile %2) kann nicht vollständig gelesen werden: %3. Sie wurde nicht verwendet.</translation>
    </message>
    <message>
        <source>%1 is given twice (lines %2 and %3); line %3 is used.</source>
        <translation>%1 ist zweimal angegeben (Zeilen %2 und %3); Zeile %3 wird verwendet.</translation>
    </message>
    <message>
        <source>[results] %1 %2</source>
        <extracomment>%1 a setting&apos;s name, %2 what is wrong with its value.</extracomment>
        <translation>[results] %1 %2</translation>
    </message>
    <message>
        <source>is not a file name pattern; *.csv is used.</source>
        <translation>ist kein Dateinamenmuster; *.csv wird verwendet.</translation>
    </message>
    <message>
        <source>is neither utf-8 nor ansi; utf-8 is used.</source>
        <translation>ist weder utf-8 noch ansi; utf-8 wird verwendet.</translation>
    </message>
    <message>
        <source>is not one of , ; tab; the default , is used.</source>
        <translation>ist keines von , ; tab; der Standardwert , wird verwendet.</translation>
    </message>
    <message>
        <source>is neither . nor ,; the default . is used.</source>
        <translation>ist weder . noch ,; der Standardwert . wird verwendet.</translation>
    </message>
    <message>
        <source>is not a whole number from 0 to 1000; 0 is used.</source>
        <translation>ist keine ganze Zahl von 0 bis 1000; 0 wird verwendet.</translation>
    </message>
    <message>
        <source>is empty; the default &apos;%1&apos; is used.</source>
        <translation>ist leer; der Standardwert &apos;%1&apos; wird verwendet.</translation>
    </message>
    <message>
        <source>is neither mL nor 100mL; mL is used.</source>
        <translation>ist weder mL noch 100mL; mL wird verwendet.</translation>
    </message>
    <message>
        <source>is neither cumulative nor differential; cumulative is used.</source>
        <translation>ist weder cumulative noch differential; cumulative wird verwendet.</translation>
    </message>
    <message>
        <source>is neither yes nor no; no is used.</source>
        <translation>ist weder yes noch no; no wird verwendet.</translation>
    </message>
    <message>
        <source>is not a factor from 1 to 100 (with a &apos;.&apos; for decimals); 1.5 is used.</source>
        <translation>ist kein Faktor von 1 bis 100 (mit &apos;.&apos; für Dezimalstellen); 1.5 wird verwendet.</translation>
    </message>
    <message>
        <source>is not a code of three scale numbers 0 to 28 like 17/15/12; 17/15/12 is used.</source>
        <translation>ist kein Code aus drei Skalenzahlen 0 bis 28 wie 17/15/12; 17/15/12 wird verwendet.</translation>
    </message>
    <message>
        <source>is not a whole number of scale steps from 0 to 28; 1 is used.</source>
        <translation>ist keine ganze Zahl von Skalenstufen von 0 bis 28; 1 wird verwendet.</translation>
    </message>
    <message>
        <source>[results] %1 and %2 name the same header; the default columns are used.</source>
        <translation>[results] %1 und %2 nennen dieselbe Spaltenüberschrift; die Standardspalten werden verwendet.</translation>
    </message>
    <message>
        <source>The LIMS login is not configured: [database] connection_string is missing or empty. No statement can reach the LIMS until it is set.</source>
        <translation>Die LIMS-Anmeldung ist nicht eingerichtet: [database] connection_string fehlt oder ist leer. Keine Anweisung erreicht das LIMS, bis sie gesetzt ist.</translation>
    </message>
    <message>
        <source>The file holds the LIMS password and every user of this computer can read it (mode %1). Let only the station&apos;s user read it (chmod 600, or 640 with the station&apos;s group).</source>
        <translation>Die Datei enthält das LIMS-Passwort, und jeder Benutzer dieses Computers kann sie lesen (Modus %1). Nur der Benutzer der Station sollte sie lesen dürfen (chmod 600, oder 640 mit der Gruppe der Station).</translation>
    </message>
    <message>
        <source>Every user of this computer can change the file (mode %1): anyone could point the station at a server of their own and collect the technicians&apos; passwords. Let only its owner change it (chmod go-w).</source>
        <translation>Jeder Benutzer dieses Computers kann die Datei ändern (Modus %1): Jeder könnte die Station auf einen eigenen Server umleiten und die Passwörter der Techniker sammeln. Nur der Eigentümer sollte sie ändern dürfen (chmod go-w).</translation>
    </message>
    <message>
        <source>Every member of the file&apos;s group can change it (mode %1): they could point the station at a server of their own and collect the technicians&apos; passwords. Let only its owner change it (chmod g-w).</source>
        <translation>Jedes Mitglied der Gruppe der Datei kann sie ändern (Modus %1): Sie könnten die Station auf einen eigenen Server umleiten und die Passwörter der Techniker sammeln. Nur der Eigentümer sollte sie ändern dürfen (chmod g-w).</translation>
    </message>
    <message>
        <source>Every user of this computer can replace the file: its folder %1 can be written by all (mode %2) and has no sticky bit. Anyone could point the station at a server of their own and collect the technicians&apos; passwords. Let only its owner write the folder (chmod o-w).</source>
        <translation>Jeder Benutzer dieses Computers kann die Datei ersetzen: Ihr Ordner %1 ist für alle beschreibbar (Modus %2) und hat kein Sticky-Bit. Jeder könnte die Station auf einen eigenen Server umleiten und die Passwörter der Techniker sammeln. Nur der Eigentümer sollte in den Ordner schreiben dürfen (chmod o-w).</translation>
    </message>
    <message>
        <source>… and %1 more problems of the file&apos;s lines, every one in the station log.</source>
        <translation>… und %1 weitere Probleme in den Zeilen der Datei, alle im Stationsprotokoll.</translation>
    </message>
    <message>
        <source>Settings file %1:</source>
        <extracomment>The head of the start-up alert; %1 is the settings file&apos;s path.</extracomment>
        <translation>Einstellungsdatei %1:</translation>
    </message>
    <message>
        <source>[station] language is not a language code such as de or es; the station speaks English.</source>
        <translation>[station] language ist kein Sprachcode wie de oder es; die Station spricht Englisch.</translation>
    </message>
</context>
<context>
    <name>pcb::TestAction</name>
    <message>
        <source>Remove: cancel the test</source>
        <translation>Entfernen: Prüfung stornieren</translation>
    </message>
    <message>
        <source>Hold the test</source>
        <translation>Prüfung zurückstellen</translation>
    </message>
</context>
<context>
    <name>pcb::TrayReview</name>
    <message>
        <source>No results folder is set: the [results] folder key of the station settings file names the folder the counter writes to.</source>
        <translation>Kein Ergebnisordner eingestellt: Der Schlüssel folder im Abschnitt [results] der Einstellungsdatei der Station nennt den Ordner, in den der Partikelzähler schreibt.</translation>
    </message>
    <message>
        <source>The results folder %1 cannot be read.</source>
        <translation>Der Ergebnisordner %1 kann nicht gelesen werden.</translation>
    </message>
</context>
<context>
    <name>pcb::keys</name>
    <message>
        <source>Delete</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Caps lock</source>
        <translation>Feststelltaste</translation>
    </message>
    <message>
        <source>Cancel</source>
        <extracomment>What a screen reader says for the key that closes the keyboard without the input.</extracomment>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Alt</source>
        <translation>Alt</translation>
    </message>
    <message>
        <source>Space</source>
        <translation>Leertaste</translation>
    </message>
    <message>
        <source>Enter</source>
        <extracomment>What a screen reader says for the key that takes the input.</extracomment>
        <translation>Eingabe</translation>
    </message>
    <message>
        <source>Key grave accent</source>
        <translation>Taste Gravis</translation>
    </message>
    <message>
        <source>Key apostrophe</source>
        <translation>Taste Apostroph</translation>
    </message>
    <message>
        <source>Key comma</source>
        <translation>Taste Komma</translation>
    </message>
    <message>
        <source>Key period</source>
        <translation>Taste Punkt</translation>
    </message>
    <message>
        <source>Key minus</source>
        <translation>Taste Minus</translation>
    </message>
    <message>
        <source>Key colon</source>
        <translation>Taste Doppelpunkt</translation>
    </message>
    <message>
        <source>Key question mark</source>
        <translation>Taste Fragezeichen</translation>
    </message>
    <message>
        <source>Key plus</source>
        <translation>Taste Plus</translation>
    </message>
    <message>
        <source>Key open bracket</source>
        <translation>Taste Klammer auf</translation>
    </message>
    <message>
        <source>Key close bracket</source>
        <translation>Taste Klammer zu</translation>
    </message>
    <message>
        <source>Key at sign</source>
        <translation>Taste At-Zeichen</translation>
    </message>
    <message>
        <source>Key %1</source>
        <extracomment>What a screen reader says for a letter or digit key; %1 is the key&apos;s character.</extracomment>
        <translation>Taste %1</translation>
    </message>
</context>
<context>
    <name>pcb::results::Flag</name>
    <message>
        <source>Low count</source>
        <translation>Geringe Zählrate</translation>
    </message>
    <message>
        <source>Repeats disagree</source>
        <translation>Wiederholungen weichen ab</translation>
    </message>
    <message>
        <source>Jump against history</source>
        <translation>Sprung gegenüber Verlauf</translation>
    </message>
    <message>
        <source>Not in batch</source>
        <translation>Nicht in der Charge</translation>
    </message>
    <message>
        <source>No result</source>
        <translation>Kein Ergebnis</translation>
    </message>
    <message>
        <source>Wrong position</source>
        <translation>Falsche Position</translation>
    </message>
    <message>
        <source>Bad lines</source>
        <translation>Fehlerhafte Zeilen</translation>
    </message>
    <message>
        <source>No accepted repeat</source>
        <translation>Keine gültige Wiederholung</translation>
    </message>
    <message>
        <source>Outside certified code</source>
        <translation>Außerhalb des zertifizierten Codes</translation>
    </message>
</context>
<context>
    <name>pcb::results::ResultFile</name>
    <message>
        <source>line %1: %2</source>
        <extracomment>a bad line of a result file; %1 its number, %2 what is wrong with it</extracomment>
        <translation>Zeile %1: %2</translation>
    </message>
    <message>
        <source>The result file is refused: %1.</source>
        <translation>Die Ergebnisdatei wird abgewiesen: %1.</translation>
    </message>
    <message>
        <source>The result file %1 is refused: %2.</source>
        <extracomment>%1 the file&apos;s name, %2 why it is refused</extracomment>
        <translation>Die Ergebnisdatei %1 wird abgewiesen: %2.</translation>
    </message>
    <message>
        <source>lacks the columns %1 of the station&apos;s result profile</source>
        <extracomment>follows &quot;its header line (line N)&quot;; %1 the column names, quoted</extracomment>
        <translation>fehlen die Spalten %1 des Ergebnisprofils der Station</translation>
    </message>
    <message>
        <source>lacks the column %1 of the station&apos;s result profile</source>
        <translation>fehlt die Spalte %1 des Ergebnisprofils der Station</translation>
    </message>
    <message>
        <source>names the column %1 twice</source>
        <extracomment>follows &quot;its header line (line N)&quot;</extracomment>
        <translation>nennt die Spalte %1 zweimal</translation>
    </message>
    <message>
        <source>a quoted field is not closed, or text follows its closing quote</source>
        <translation>ein Feld in Anführungszeichen ist nicht geschlossen, oder nach dem schließenden Anführungszeichen folgt Text</translation>
    </message>
    <message>
        <source>it has %1 field, the header line %2</source>
        <extracomment>a data line of a result file; %1 and %2 numbers of fields</extracomment>
        <translation>sie hat %1 Feld, die Kopfzeile %2</translation>
    </message>
    <message>
        <source>it has %1 fields, the header line %2</source>
        <translation>sie hat %1 Felder, die Kopfzeile %2</translation>
    </message>
    <message>
        <source>the sample id is empty</source>
        <translation>die Proben-ID ist leer</translation>
    </message>
    <message>
        <source>the position %1 is not a tray position</source>
        <translation>die Position %1 ist keine Tablettposition</translation>
    </message>
    <message>
        <source>the repeat %1 is not a repeat number</source>
        <translation>die Wiederholung %1 ist keine Wiederholungsnummer</translation>
    </message>
    <message>
        <source>the volume %1 is not a volume of more than 0 mL</source>
        <translation>das Volumen %1 ist kein Volumen über 0 mL</translation>
    </message>
    <message>
        <source>the %1 count %2 is not a number</source>
        <extracomment>%1 the count&apos;s column name, %2 what the file holds, quoted</extracomment>
        <translation>die Zählung %1 %2 ist keine Zahl</translation>
    </message>
    <message>
        <source>the %1 count %2 is negative</source>
        <extracomment>%1 the count&apos;s column name, %2 the count</extracomment>
        <translation>die Zählung %1 %2 ist negativ</translation>
    </message>
    <message>
        <source>the %1 count %2 is larger than the %3 count %4: a cumulative count cannot grow with the size</source>
        <extracomment>%1 and %3 the counts&apos; column names, %2 and %4 the counts</extracomment>
        <translation>die Zählung %1 %2 ist größer als die Zählung %3 %4: eine kumulative Zählung kann mit der Partikelgröße nicht zunehmen</translation>
    </message>
    <message>
        <source>it is not a text file: it holds a byte %1 at offset %2, which no result file has</source>
        <translation>sie ist keine Textdatei: Sie enthält an Offset %2 ein Byte %1, das keine Ergebnisdatei enthält</translation>
    </message>
    <message>
        <source>it is not text in UTF-8, the encoding of the station&apos;s result profile (a file in the counter&apos;s ANSI code page needs encoding = ansi)</source>
        <extracomment>&quot;encoding = ansi&quot; is a line of the settings file: keep it as it is</extracomment>
        <translation>sie ist kein Text in UTF-8, der Kodierung des Ergebnisprofils der Station (eine Datei in der ANSI-Codepage des Zählers braucht encoding = ansi)</translation>
    </message>
    <message>
        <source>it is UTF-8 text (it starts with UTF-8&apos;s byte-order mark), not text in the ANSI code page of the station&apos;s result profile (encoding = utf-8 reads it)</source>
        <extracomment>&quot;encoding = utf-8&quot; is a line of the settings file: keep it as it is</extracomment>
        <translation>sie ist UTF-8-Text (sie beginnt mit der Byte-Order-Markierung von UTF-8), kein Text in der ANSI-Codepage des Ergebnisprofils der Station (encoding = utf-8 liest sie)</translation>
    </message>
    <message>
        <source>it is not text in the ANSI code page (Windows-1252) of the station&apos;s result profile: it holds bytes the code page leaves unassigned</source>
        <translation>sie ist kein Text in der ANSI-Codepage (Windows-1252) des Ergebnisprofils der Station: Sie enthält Bytes, die in der Codepage nicht belegt sind</translation>
    </message>
    <message>
        <source>it has no header line (line %1 after %2 line(s) skipped by the profile)</source>
        <translation>sie hat keine Kopfzeile (Zeile %1 nach %2 vom Profil übersprungenen Zeile(n))</translation>
    </message>
    <message>
        <source>has a quoted name that is not closed</source>
        <extracomment>follows &quot;its header line (line N)&quot;</extracomment>
        <translation>enthält einen Namen in Anführungszeichen, die nicht geschlossen sind</translation>
    </message>
    <message>
        <source>its header line (line %1) %2</source>
        <extracomment>%2 what is wrong with it (&quot;lacks the column ...&quot;)</extracomment>
        <translation>ihre Kopfzeile (Zeile %1): %2</translation>
    </message>
    <message>
        <source>sample %1 at position %2 appears again after other samples (its first line is line %3): which lines are its own cannot be told</source>
        <translation>Probe %1 auf Position %2 erscheint nach anderen Proben erneut (ihre erste Zeile ist Zeile %3): Welche Zeilen zu ihr gehören, ist nicht feststellbar</translation>
    </message>
    <message>
        <source>repeat %1 of this vial is given twice (also on line %2)</source>
        <translation>Wiederholung %1 dieser Probenflasche steht zweimal in der Datei (auch in Zeile %2)</translation>
    </message>
    <message>
        <source>it is a symbolic link; result files are read only as plain files</source>
        <translation>sie ist ein symbolischer Link; Ergebnisdateien werden nur als normale Dateien gelesen</translation>
    </message>
    <message>
        <source>it cannot be opened: %1</source>
        <extracomment>%1 the system&apos;s reason</extracomment>
        <translation>sie kann nicht geöffnet werden: %1</translation>
    </message>
    <message>
        <source>it is not a plain file</source>
        <translation>sie ist keine normale Datei</translation>
    </message>
    <message>
        <source>it is larger than %1 MB; no result file is that large</source>
        <translation>sie ist größer als %1 MB; keine Ergebnisdatei ist so groß</translation>
    </message>
    <message>
        <source>it cannot be read: %1</source>
        <extracomment>%1 the system&apos;s reason</extracomment>
        <translation>sie kann nicht gelesen werden: %1</translation>
    </message>
</context>
<context>
    <name>pcb::review</name>
    <message>
        <source>Control standard %1 is within its certified code %2</source>
        <translation>Kontrollstandard %1 liegt innerhalb seines zertifizierten Codes %2</translation>
    </message>
    <message>
        <source>No sample can be sent: the control standard %1 is outside its certified code %2</source>
        <translation>Keine Probe kann gesendet werden: Der Kontrollstandard %1 liegt außerhalb seines zertifizierten Codes %2</translation>
    </message>
    <message>
        <source>No sample can be sent: the control standard has no result</source>
        <translation>Keine Probe kann gesendet werden: Der Kontrollstandard hat kein Ergebnis</translation>
    </message>
    <message>
        <source>No sample can be sent: the batch holds no control standard</source>
        <translation>Keine Probe kann gesendet werden: Die Charge enthält keinen Kontrollstandard</translation>
    </message>
    <message>
        <source>To review</source>
        <extracomment>the state of a result row</extracomment>
        <translation>Zu prüfen</translation>
    </message>
    <message>
        <source>To send</source>
        <extracomment>the state of a result row</extracomment>
        <translation>Zu senden</translation>
    </message>
    <message>
        <source>Sending</source>
        <extracomment>the state of a result row: the send is on its way</extracomment>
        <translation>Wird gesendet</translation>
    </message>
    <message>
        <source>Sent</source>
        <extracomment>the state of a result row</extracomment>
        <translation>Gesendet</translation>
    </message>
    <message>
        <source>Refused</source>
        <extracomment>the state of a result row; %1 is the LIMS&apos;s own status word, shown as it came</extracomment>
        <translation>Abgelehnt</translation>
    </message>
    <message>
        <source>Refused: %1</source>
        <translation>Abgelehnt: %1</translation>
    </message>
    <message>
        <source>Unconfirmed: no answer</source>
        <translation>Unbestätigt: keine Antwort</translation>
    </message>
    <message>
        <source>LIMS awaits no count</source>
        <translation>LIMS erwartet keine Zählung</translation>
    </message>
    <message>
        <source>Retest ordered</source>
        <translation>Wiederholungsprüfung beauftragt</translation>
    </message>
    <message>
        <source>Removed</source>
        <extracomment>the state of a result row; %1 is the LIMS&apos;s own status word</extracomment>
        <translation>Entfernt</translation>
    </message>
    <message>
        <source>Removed (%1)</source>
        <translation>Entfernt (%1)</translation>
    </message>
    <message>
        <source>Not sent</source>
        <extracomment>the state of a result row: the control standard or a vial that cannot be sent</extracomment>
        <translation>Nicht gesendet</translation>
    </message>
</context>
<context>
    <name>pcb::ui::CountsTable</name>
    <message>
        <source>Repeat (mL)</source>
        <extracomment>the column of a vial&apos;s repeats, each with its volume in mL</extracomment>
        <translation>Wiederholung (mL)</translation>
    </message>
    <message>
        <source>%1 (%2) discarded</source>
        <translation>%1 (%2) verworfen</translation>
    </message>
    <message>
        <source>per mL</source>
        <extracomment>the row of the counts per mL that would be sent</extracomment>
        <translation>pro mL</translation>
    </message>
</context>
<context>
    <name>pcb::ui::Form_Alert</name>
    <message>
        <source>Message</source>
        <translation>Meldung</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>pcb::ui::Form_AlertYesNo</name>
    <message>
        <source>Question</source>
        <translation>Frage</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nein</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
</context>
<context>
    <name>pcb::ui::Form_Batch_PC</name>
    <message>
        <source>Instrument batch</source>
        <translation>Gerätecharge</translation>
    </message>
    <message>
        <source>Append</source>
        <translation>Anhängen</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Save to File</source>
        <translation>In Datei speichern</translation>
    </message>
    <message>
        <source>Sample ID</source>
        <translation>Proben-ID</translation>
    </message>
    <message>
        <source>Tray positions</source>
        <translation>Tellerplätze</translation>
    </message>
    <message>
        <source>Tray position %1</source>
        <translation>Tellerplatz %1</translation>
    </message>
    <message>
        <source>Tray map</source>
        <translation>Tellerplan</translation>
    </message>
    <message>
        <source>Check tray</source>
        <translation>Teller prüfen</translation>
    </message>
    <message>
        <source>In place order</source>
        <translation>In Platzreihenfolge</translation>
    </message>
    <message>
        <source>Scan order</source>
        <translation>Scanreihenfolge</translation>
    </message>
    <message>
        <source>Invalid rack position number (%1)</source>
        <translation>Ungültige Gestellpositionsnummer (%1)</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Rückgängig</translation>
    </message>
    <message>
        <source>The LIMS has answered: vial %1 is placed in %2.</source>
        <translation>Das LIMS hat geantwortet: Vial %1 steht in %2.</translation>
    </message>
    <message>
        <source>Waiting for the LIMS: it has not said yet whether vial %1 went into %2. The place shows the answer as soon as the LIMS gives it.</source>
        <translation>Warten auf das LIMS: Es hat noch nicht gemeldet, ob Vial %1 in %2 gesetzt wurde. Der Platz zeigt die Antwort, sobald das LIMS sie gibt.</translation>
    </message>
    <message>
        <source>This batch is full: every place of the tray holds a vial.<byte value="xd"/>
<byte value="xd"/>
Close this window, save the batch to file (the batch button, then &quot;Save to File&quot;) and place the vial again: it goes into a new batch.</source>
        <translation>Diese Charge ist voll: Jeder Platz des Probentellers ist belegt.<byte value="xd"/>
<byte value="xd"/>
Schließen Sie dieses Fenster, speichern Sie die Charge in eine Datei (Chargen-Taste, dann „In Datei speichern“) und setzen Sie das Vial erneut: Es kommt in eine neue Charge.</translation>
    </message>
    <message>
        <source>%1 of the %2 filled places is not confirmed by a scan. Save to File anyway?</source>
        <translation>%1 der %2 belegten Plätze ist nicht durch einen Scan bestätigt. Trotzdem in Datei speichern?</translation>
    </message>
    <message>
        <source>%1 of the %2 filled places are not confirmed by a scan. Save to File anyway?</source>
        <translation>%1 der %2 belegten Plätze sind nicht durch einen Scan bestätigt. Trotzdem in Datei speichern?</translation>
    </message>
    <message>
        <source>folder does not exist!</source>
        <translation>Ordner existiert nicht!</translation>
    </message>
    <message>
        <source>Nothing was written; the batch stays open.<byte value="xd"/>
<byte value="xd"/>
%1</source>
        <translation>Nichts wurde geschrieben; die Charge bleibt offen.<byte value="xd"/>
<byte value="xd"/>
%1</translation>
    </message>
    <message>
        <source>The run file could not be written. The batch stays open.<byte value="xd"/>
<byte value="xd"/>
%1<byte value="xd"/>
<byte value="xd"/>
%2</source>
        <translation>Die Run-Datei konnte nicht geschrieben werden. Die Charge bleibt offen.<byte value="xd"/>
<byte value="xd"/>
%1<byte value="xd"/>
<byte value="xd"/>
%2</translation>
    </message>
    <message>
        <source>The batch stays open: press &quot;Save to File&quot; again. The run file was written, but the LIMS did not confirm that the batch is closed.<byte value="xd"/>
<byte value="xd"/>
%1</source>
        <translation>Die Charge bleibt offen: Drücken Sie erneut „In Datei speichern“. Die Run-Datei wurde geschrieben, aber das LIMS hat nicht bestätigt, dass die Charge geschlossen ist.<byte value="xd"/>
<byte value="xd"/>
%1</translation>
    </message>
    <message>
        <source>Start the check again? The %1 confirmed places are cleared.</source>
        <translation>Prüfung neu beginnen? Die %1 bestätigten Plätze werden zurückgesetzt.</translation>
    </message>
    <message>
        <source>key %1</source>
        <translation>Taste %1</translation>
    </message>
    <message>
        <source>Restart check</source>
        <translation>Prüfung neu starten</translation>
    </message>
    <message>
        <source>In any order</source>
        <translation>In beliebiger Reihenfolge</translation>
    </message>
    <message>
        <source>Confirmed
%1 of %2</source>
        <translation>Bestätigt
%1 von %2</translation>
    </message>
    <message>
        <source>Vial %1: %2</source>
        <translation>Vial %1: %2</translation>
    </message>
    <message>
        <source>Scan each vial as it goes into the tray</source>
        <translation>Jedes Vial scannen, wenn es in den Probenteller kommt</translation>
    </message>
    <message>
        <source>All %1 filled places are confirmed</source>
        <translation>Alle %1 belegten Plätze sind bestätigt</translation>
    </message>
    <message>
        <source>Next: position %1 (vial %2)</source>
        <translation>Nächste: Position %1 (Vial %2)</translation>
    </message>
</context>
<context>
    <name>pcb::ui::Form_Dil_Details</name>
    <message>
        <source>Dilution details</source>
        <translation>Verdünnungsangaben</translation>
    </message>
    <message>
        <source>Viscosity</source>
        <translation>Viskosität</translation>
    </message>
    <message>
        <source>Dilution</source>
        <translation>Verdünnung</translation>
    </message>
    <message>
        <source>Actual KV40C: </source>
        <translation>Ist-KV40C: </translation>
    </message>
    <message>
        <source>Baseline KV40C: </source>
        <translation>Basis-KV40C: </translation>
    </message>
    <message>
        <source>LOW</source>
        <translation>NIEDRIG</translation>
    </message>
    <message>
        <source>MEDIUM</source>
        <translation>MITTEL</translation>
    </message>
    <message>
        <source>HIGH</source>
        <translation>HOCH</translation>
    </message>
    <message>
        <source>VERY HIGH</source>
        <translation>SEHR HOCH</translation>
    </message>
    <message>
        <source>STANDARD</source>
        <translation>STANDARD</translation>
    </message>
    <message>
        <source>NON-STANDARD</source>
        <translation>NICHT STANDARD</translation>
    </message>
    <message>
        <source>%1 mls</source>
        <extracomment>A volume in millilitres on its button.</extracomment>
        <translation>%1 ml</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation>ABBRECHEN</translation>
    </message>
    <message>
        <source>DELETE</source>
        <translation>LÖSCHEN</translation>
    </message>
</context>
<context>
    <name>pcb::ui::Form_Header</name>
    <message>
        <source>PARTICLE COUNT BATCH</source>
        <translation>PARTIKELZÄHLUNG-CHARGEN</translation>
    </message>
    <message>
        <source>BATCH</source>
        <translation>CHARGEN</translation>
    </message>
    <message>
        <source>Station</source>
        <translation>Station</translation>
    </message>
    <message>
        <source>Lock station</source>
        <translation>Station sperren</translation>
    </message>
    <message>
        <source>Technician (touch to lock the station)</source>
        <translation>Techniker (berühren, um die Station zu sperren)</translation>
    </message>
    <message>
        <source>Work instruction</source>
        <translation>Arbeitsanweisung</translation>
    </message>
    <message>
        <source>%1 STATION %2</source>
        <extracomment>The header&apos;s title: %1 the station&apos;s kind (&quot;PARTICLE COUNT BATCH&quot;), %2 the test group in brackets (&quot;[ PrtCount ]&quot;) or nothing.</extracomment>
        <translation>%1-STATION %2</translation>
    </message>
</context>
<context>
    <name>pcb::ui::Form_KeyInput</name>
    <message>
        <source>Keyboard</source>
        <translation>Tastatur</translation>
    </message>
    <message>
        <source>CAPS off</source>
        <translation>GROSS aus</translation>
    </message>
    <message>
        <source>Input</source>
        <translation>Eingabe</translation>
    </message>
    <message>
        <source>CAPS Off</source>
        <translation>GROSS aus</translation>
    </message>
    <message>
        <source>CAPS On</source>
        <translation>GROSS an</translation>
    </message>
</context>
<context>
    <name>pcb::ui::Form_Login</name>
    <message>
        <source>Login</source>
        <extracomment>The button that asks for the password (Anmelden).</extracomment>
        <translation>Anmelden</translation>
    </message>
    <message>
        <source>Exit</source>
        <extracomment>The button that ends the program.</extracomment>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Enter Password</source>
        <translation>Passwort eingeben</translation>
    </message>
    <message>
        <source>Invalid login provided, please try again.</source>
        <translation>Anmeldung ungültig, bitte erneut versuchen.</translation>
    </message>
    <message>
        <source>The LIMS could not check the password. Try again when the LIMS answers.</source>
        <translation>Das LIMS konnte das Passwort nicht prüfen. Bitte erneut versuchen, sobald das LIMS antwortet.</translation>
    </message>
</context>
<context>
    <name>pcb::ui::Form_Print</name>
    <message>
        <source>default</source>
        <extracomment>Said of the printer the print service takes when none is named.</extracomment>
        <translation>Standard</translation>
    </message>
    <message>
        <source>takes no jobs now</source>
        <translation>nimmt zurzeit keine Aufträge an</translation>
    </message>
    <message>
        <source>paused: jobs wait</source>
        <translation>angehalten: Aufträge warten</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Drucken</translation>
    </message>
    <message>
        <source>Printer %1</source>
        <translation>Drucker %1</translation>
    </message>
    <message>
        <source>Copies</source>
        <translation>Kopien</translation>
    </message>
    <message>
        <source>One copy fewer</source>
        <translation>Eine Kopie weniger</translation>
    </message>
    <message>
        <source>One copy more</source>
        <translation>Eine Kopie mehr</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>pcb::ui::Form_Rack</name>
    <message>
        <source>Position %1</source>
        <translation>Position %1</translation>
    </message>
    <message>
        <source>Previous rack</source>
        <translation>Vorheriges Gestell</translation>
    </message>
    <message>
        <source>Next rack</source>
        <translation>Nächstes Gestell</translation>
    </message>
    <message>
        <source>Find rack</source>
        <translation>Gestell suchen</translation>
    </message>
    <message>
        <source>Find all outstanding racks</source>
        <translation>Alle offenen Gestelle suchen</translation>
    </message>
    <message>
        <source>Find racks containing retests</source>
        <translation>Gestelle mit Wiederholungsprüfungen suchen</translation>
    </message>
    <message>
        <source>Find racks containing rush samples</source>
        <translation>Gestelle mit Eilproben suchen</translation>
    </message>
    <message>
        <source>Find racks containing urgent (samples older than 48hours) samples</source>
        <translation>Gestelle mit dringenden Proben (älter als 48 Stunden) suchen</translation>
    </message>
    <message>
        <source>Find racks containing critical (samples that have a severe result) samples</source>
        <translation>Gestelle mit kritischen Proben (mit schwerwiegendem Ergebnis) suchen</translation>
    </message>
    <message>
        <source>Save results</source>
        <translation>Ergebnisse speichern</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Exit the program</source>
        <translation>Programm beenden</translation>
    </message>
    <message>
        <source>The status picture %1 cannot be read.</source>
        <translation>Das Statusbild %1 kann nicht gelesen werden.</translation>
    </message>
    <message>
        <source>RETRIEVING RACK INFORMATION</source>
        <translation>GESTELLDATEN WERDEN ABGERUFEN</translation>
    </message>
    <message>
        <source>No records found!</source>
        <translation>Keine Datensätze gefunden!</translation>
    </message>
    <message>
        <source>RETRIEVING SCREEN IMAGES</source>
        <translation>SCREENING-BILDER WERDEN ABGERUFEN</translation>
    </message>
    <message>
        <source>RETRIEVING SAMPLE TESTING DETAILS</source>
        <translation>PRÜFANGABEN DER PROBE WERDEN ABGERUFEN</translation>
    </message>
    <message>
        <source>SAVE EDITED RESULTS?</source>
        <translation>BEARBEITETE ERGEBNISSE SPEICHERN?</translation>
    </message>
    <message>
        <source>One or more records have been modified.  Do you want to save the results?</source>
        <translation>Ein oder mehrere Datensätze wurden geändert.  Möchten Sie die Ergebnisse speichern?</translation>
    </message>
    <message>
        <source>SAVING RESULTS</source>
        <translation>ERGEBNISSE WERDEN GESPEICHERT</translation>
    </message>
</context>
<context>
    <name>pcb::ui::Form_ResultFiles</name>
    <message>
        <source>%1   %2   cannot be read</source>
        <extracomment>a result file&apos;s row in the list; %1 the batch name, %2 the file&apos;s time</extracomment>
        <translation>%1   %2   nicht lesbar</translation>
    </message>
    <message>
        <source>%1   %2   %3 vials · %4 sent</source>
        <extracomment>a result file&apos;s row in the list; %1 the batch name, %2 the file&apos;s time, %3 and %4 counts</extracomment>
        <translation>%1   %2   %3 Probenflaschen · %4 gesendet</translation>
    </message>
    <message>
        <source>Result files</source>
        <translation>Ergebnisdateien</translation>
    </message>
    <message>
        <source>Result files with vials to send</source>
        <translation>Ergebnisdateien mit zu sendenden Probenflaschen</translation>
    </message>
    <message>
        <source>No result file in the results folder holds vials to send.</source>
        <translation>Keine Ergebnisdatei im Ergebnisordner enthält zu sendende Probenflaschen.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
</context>
<context>
    <name>pcb::ui::Form_Results</name>
    <message>
        <source>Results</source>
        <translation>Ergebnisse</translation>
    </message>
    <message>
        <source>Debug is ticked on the test panel: nothing is sent to the LIMS from this window.</source>
        <translation>Debug ist im Prüfpanel angehakt: Aus diesem Fenster wird nichts an das LIMS gesendet.</translation>
    </message>
    <message>
        <source>Send accepted</source>
        <translation>Akzeptierte senden</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Results  %1</source>
        <extracomment>the results window&apos;s title; %1 the batch name</extracomment>
        <translation>Ergebnisse  %1</translation>
    </message>
    <message>
        <source>file written %1 · %2 rows</source>
        <translation>Datei geschrieben %1 · %2 Zeilen</translation>
    </message>
    <message>
        <source>%1 to send · %2 to review · %3 sent</source>
        <translation>%1 zu senden · %2 zu prüfen · %3 gesendet</translation>
    </message>
    <message>
        <source>Asking the LIMS for each component&apos;s history: %1 of %2</source>
        <translation>Verlauf jeder Komponente wird beim LIMS abgefragt: %1 von %2</translation>
    </message>
    <message>
        <source>Debug is ticked on the test panel: nothing was sent.</source>
        <translation>Debug ist im Prüfpanel angehakt: Es wurde nichts gesendet.</translation>
    </message>
    <message>
        <source>Nothing to send: every accepted vial is sent.</source>
        <translation>Nichts zu senden: Jede akzeptierte Probenflasche ist gesendet.</translation>
    </message>
    <message>
        <source>Nothing was sent: there is no accepted vial left to send.</source>
        <translation>Es wurde nichts gesendet: Keine akzeptierte Probenflasche ist mehr zu senden.</translation>
    </message>
    <message>
        <source>Sending %1 of %2: %3</source>
        <translation>Sende %1 von %2: %3</translation>
    </message>
    <message>
        <source>The LIMS did not answer for %1. Sending stopped there; the vial is asked about before it is sent again.</source>
        <translation>Das LIMS hat für %1 nicht geantwortet. Das Senden wurde dort angehalten; vor einem erneuten Senden wird das LIMS zu dieser Probenflasche befragt.</translation>
    </message>
    <message>
        <source>Sending stopped: the send ledger beside the result file could not be written, so nothing more was sent. %1</source>
        <extracomment>%1 is the reason the file system gave</extracomment>
        <translation>Senden angehalten: Das Sendeprotokoll neben der Ergebnisdatei konnte nicht geschrieben werden, daher wurde nichts weiter gesendet. %1</translation>
    </message>
    <message>
        <source>Sent %1 of %2</source>
        <translation>%1 von %2 gesendet</translation>
    </message>
    <message>
        <source> · refused %1</source>
        <translation> · abgelehnt %1</translation>
    </message>
    <message>
        <source> · LIMS awaits no count for %1</source>
        <translation> · LIMS erwartet für %1 keine Zählung</translation>
    </message>
    <message>
        <source> · not sent %1</source>
        <translation> · nicht gesendet %1</translation>
    </message>
    <message>
        <source>%1 vial(s) jumped against their component&apos;s history and wait for review: they were not sent.</source>
        <translation>%1 Probenflasche(n) zeigen einen Sprung gegenüber dem Verlauf ihrer Komponente und warten auf Prüfung: Sie wurden nicht gesendet.</translation>
    </message>
</context>
<context>
    <name>pcb::ui::Form_Search</name>
    <message>
        <source>GO</source>
        <extracomment>The key that finds the rack of the work-order number typed.</extracomment>
        <translation>LOS</translation>
    </message>
    <message>
        <source>CLR</source>
        <extracomment>The key that clears the work-order number typed.</extracomment>
        <translation>LÖSCH.</translation>
    </message>
    <message>
        <source>REFRESH</source>
        <translation>AKTUALISIEREN</translation>
    </message>
    <message>
        <source>GET RACK</source>
        <translation>GESTELL HOLEN</translation>
    </message>
    <message>
        <source>EXIT</source>
        <translation>BEENDEN</translation>
    </message>
    <message>
        <source>OUTSTANDING RACKS</source>
        <translation>OFFENE GESTELLE</translation>
    </message>
    <message>
        <source>Outstanding racks</source>
        <translation>Offene Gestelle</translation>
    </message>
    <message>
        <source>Work-order number</source>
        <translation>Auftragsnummer</translation>
    </message>
    <message>
        <source>Digit %1</source>
        <translation>Ziffer %1</translation>
    </message>
    <message>
        <source>Find sample</source>
        <translation>Probe suchen</translation>
    </message>
    <message>
        <source>Clear number</source>
        <translation>Nummer löschen</translation>
    </message>
    <message>
        <source>Refresh list</source>
        <translation>Liste aktualisieren</translation>
    </message>
    <message>
        <source>Get rack</source>
        <translation>Gestell holen</translation>
    </message>
    <message>
        <source>Exit search</source>
        <translation>Suche beenden</translation>
    </message>
</context>
<context>
    <name>pcb::ui::Form_Test</name>
    <message>
        <source>Test panel</source>
        <translation>Testleiste</translation>
    </message>
    <message>
        <source>Instrument batch</source>
        <translation>Gerätecharge</translation>
    </message>
    <message>
        <source>Place the control standard</source>
        <translation>Kontrollstandard einsetzen</translation>
    </message>
    <message>
        <source>Results of the counter</source>
        <translation>Ergebnisse des Zählers</translation>
    </message>
    <message>
        <source>Debug?</source>
        <extracomment>A check box for the developers: the station runs with the test folders.</extracomment>
        <translation>Debug?</translation>
    </message>
</context>
<context>
    <name>pcb::ui::Form_VialDetail</name>
    <message>
        <source>Vial</source>
        <translation>Probenflasche</translation>
    </message>
    <message>
        <source>Accept</source>
        <translation>Akzeptieren</translation>
    </message>
    <message>
        <source>Retest</source>
        <translation>Wiederholen</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Vial %1 · position %2</source>
        <translation>Probenflasche %1 · Position %2</translation>
    </message>
    <message>
        <source>State: %1</source>
        <translation>Status: %1</translation>
    </message>
    <message>
        <source>The LIMS gave no history for this vial.</source>
        <translation>Das LIMS hat keinen Verlauf für diese Probenflasche geliefert.</translation>
    </message>
    <message>
        <source>No earlier result of this component.</source>
        <translation>Kein früheres Ergebnis dieser Komponente.</translation>
    </message>
    <message>
        <source>Earlier results of the component (newest first)</source>
        <translation>Frühere Ergebnisse der Komponente (neueste zuerst)</translation>
    </message>
    <message>
        <source>Order a retest of %1? The LIMS gets a new particle-count test for it; this result is not sent.</source>
        <translation>Wiederholungsprüfung für %1 beauftragen? Das LIMS erhält dafür eine neue Partikelzählung; dieses Ergebnis wird nicht gesendet.</translation>
    </message>
    <message>
        <source>The LIMS did not answer: whether a retest of %1 was ordered is not known. Look at its rack before ordering again.</source>
        <translation>Das LIMS hat nicht geantwortet: Ob eine Wiederholungsprüfung für %1 beauftragt wurde, ist nicht bekannt. Prüfen Sie das Rack, bevor Sie erneut beauftragen.</translation>
    </message>
    <message>
        <source>The retest of %1 was ordered, but the send ledger could not be written: %2</source>
        <extracomment>%2 is the reason the file system gave</extracomment>
        <translation>Die Wiederholungsprüfung für %1 wurde beauftragt, aber das Sendeprotokoll konnte nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>The LIMS did not order a retest of %1: %2</source>
        <extracomment>%2 is the LIMS&apos;s own answer, shown as it came</extracomment>
        <translation>Das LIMS hat keine Wiederholungsprüfung für %1 beauftragt: %2</translation>
    </message>
    <message>
        <source>no answer row</source>
        <translation>keine Antwortzeile</translation>
    </message>
    <message>
        <source>%1 for %2? This result is not sent.</source>
        <extracomment>%1 the test action chosen (&quot;Hold the test&quot;), %2 the sample</extracomment>
        <translation>%1 für %2? Dieses Ergebnis wird nicht gesendet.</translation>
    </message>
    <message>
        <source>The LIMS did not answer: whether %1 was applied to %2 is not known.</source>
        <extracomment>%1 the LIMS&apos;s word for the test action (REMOVE, HOLD), %2 the sample</extracomment>
        <translation>Das LIMS hat nicht geantwortet: Ob %1 auf %2 angewendet wurde, ist nicht bekannt.</translation>
    </message>
    <message>
        <source>The LIMS did not apply %1 to %2: %3</source>
        <extracomment>%1 the LIMS&apos;s word for the test action, %2 the sample, %3 the LIMS&apos;s own answer</extracomment>
        <translation>Das LIMS hat %1 nicht auf %2 angewendet: %3</translation>
    </message>
</context>
<context>
    <name>pcb::ui::ResultsTable</name>
    <message>
        <source>Pos</source>
        <extracomment>the results table&apos;s column of tray positions</extracomment>
        <translation>Pos.</translation>
    </message>
    <message>
        <source>Sample ID</source>
        <translation>Proben-ID</translation>
    </message>
    <message>
        <source>Code</source>
        <extracomment>the ISO 4406 code column</extracomment>
        <translation>Code</translation>
    </message>
    <message>
        <source>Flags</source>
        <translation>Hinweise</translation>
    </message>
    <message>
        <source>State</source>
        <extracomment>the column of each row&apos;s state (to review, sent, ...)</extracomment>
        <translation>Status</translation>
    </message>
    <message>
        <source>Results of the batch, one row per vial</source>
        <translation>Ergebnisse der Charge, eine Zeile pro Probenflasche</translation>
    </message>
    <message>
        <source>Within %1</source>
        <extracomment>the control standard&apos;s row; %1 its certified code with its tolerance</extracomment>
        <translation>Innerhalb %1</translation>
    </message>
    <message>
        <source>Not within %1</source>
        <translation>Nicht innerhalb %1</translation>
    </message>
    <message>
        <source>Control standard</source>
        <translation>Kontrollstandard</translation>
    </message>
</context>
<context>
    <name>pcb::ui::TrendPicture</name>
    <message>
        <source>Trend of the component&apos;s results</source>
        <translation>Verlauf der Ergebnisse der Komponente</translation>
    </message>
    <message>
        <source>this vial</source>
        <translation>diese Flasche</translation>
    </message>
</context>
<context>
    <name>pcb::ui::WaitingPicture</name>
    <message>
        <source>Waiting for the LIMS</source>
        <translation>Warten auf das LIMS</translation>
    </message>
    <message>
        <source>Stop waiting</source>
        <extracomment>The button that gives up waiting for the LIMS&apos;s answer.</extracomment>
        <translation>Nicht mehr warten</translation>
    </message>
    <message>
        <source>Data source %1</source>
        <extracomment>%1 is the name of the ODBC data source the station reaches the LIMS through.</extracomment>
        <translation>Datenquelle %1</translation>
    </message>
    <message>
        <source>%1 s</source>
        <extracomment>Seconds waited so far.</extracomment>
        <translation>%1 s</translation>
    </message>
</context>
<context>
    <name>pcbench</name>
    <message>
        <source> (The station log cannot be written: %1.)</source>
        <translation> (Das Stationsprotokoll kann nicht geschrieben werden: %1.)</translation>
    </message>
    <message>
        <source>the station log cannot be written: %1.
</source>
        <translation>das Stationsprotokoll kann nicht geschrieben werden: %1.
</translation>
    </message>
    <message>
        <source>Usage: pcbench [--config FILE]
       pcbench [--config FILE] --tray-map BATCH_ID --output FILE.pdf
       pcbench [--config FILE] --results FILE [--format text|csv]
       pcbench --help | --version
</source>
        <translation>Aufruf: pcbench [--config DATEI]
        pcbench [--config DATEI] --tray-map CHARGEN_ID --output DATEI.pdf
        pcbench [--config DATEI] --results DATEI [--format text|csv]
        pcbench --help | --version
</translation>
    </message>
    <message>
        <source>Try &apos;pcbench --help&apos;.
</source>
        <translation>Siehe &apos;pcbench --help&apos;.
</translation>
    </message>
    <message>
        <source>Unexpected argument &apos;%1&apos;.</source>
        <translation>Unerwartetes Argument &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>
The bench program of the particle-count station: the technician&apos;s touch screen for
placing oil samples on the particle counter&apos;s tray and writing its run file.

  --config FILE   read the settings from FILE instead of $PCBENCH_CONFIG and
                  the settings files searched by default
  --tray-map BATCH_ID --output FILE.pdf
                  write the tray map of the batch with that id (as the LIMS
                  numbers it) as a one-page PDF, read through the station&apos;s
                  settings and data source; no window opens. It waits at most
                  %1 s for the LIMS to take its connection. Exit status 0 when
                  written, 1 no such batch, 3 the LIMS cannot be reached or
                  answers with an error, 4 the file cannot be written (only a
                  regular file or a link at FILE.pdf is replaced)
  --results FILE [--format text|csv]
                  read the counter&apos;s result file through the [results] profile of
                  the settings, find its batch (the file&apos;s name without its
                  extension) in the LIMS and print per place the sample id, the
                  ISO 4406 code, the counts per mL and the flags, then what would
                  be sent and what not, and why; csv prints one line per place.
                  Nothing is sent. It waits at most %2 s for the LIMS to take its
                  connection. Exit status 0 when printed, 1 no such batch,
                  3 the LIMS cannot be reached, 4 the result file is refused
  -h, --help      print this text and exit
  -v, --version   print the version and exit

Qt&apos;s own options (-platform NAME and the like) are accepted too.
The station log: the systemd journal under systemd (journalctl -t pcbench),
else $XDG_STATE_HOME/pcbench/station.log. See pcbench(1).
</source>
        <extracomment>The options&apos; names (--config ...), text and csv are typed as they stand; FILE and BATCH_ID name what is typed (as in the usage lines). Lines within 80 characters.</extracomment>
        <translation>
Das Arbeitsplatzprogramm der Partikelzählstation: der Touchscreen des Technikers
zum Platzieren von Ölproben auf dem Probenteller des Partikelzählers und zum
Schreiben seiner Laufdatei.

  --config DATEI  liest die Einstellungen aus DATEI statt aus $PCBENCH_CONFIG
                  und den standardmäßig gesuchten Einstellungsdateien
  --tray-map CHARGEN_ID --output DATEI.pdf
                  schreibt den Tablettplan der Charge mit dieser ID (wie das
                  LIMS sie nummeriert) als einseitiges PDF, gelesen über die
                  Einstellungen und die Datenquelle der Station; es öffnet sich
                  kein Fenster. Wartet höchstens %1 s, bis das LIMS die
                  Verbindung annimmt. Exit-Status 0 wenn geschrieben, 1 keine
                  solche Charge, 3 das LIMS ist nicht erreichbar oder antwortet
                  mit einem Fehler, 4 die Datei kann nicht geschrieben werden
                  (nur eine normale Datei oder ein Link unter DATEI.pdf wird
                  ersetzt)
  --results DATEI [--format text|csv]
                  liest die Ergebnisdatei des Zählers über das Profil [results]
                  der Einstellungen, sucht ihre Charge (der Dateiname ohne
                  Endung) im LIMS und gibt je Platz die Proben-ID, den
                  ISO-4406-Code, die Zählungen pro mL und die Hinweise aus,
                  dann, was gesendet würde und was nicht, und warum; csv gibt
                  eine Zeile pro Platz aus. Es wird nichts gesendet. Wartet
                  höchstens %2 s, bis das LIMS die Verbindung annimmt.
                  Exit-Status 0 wenn ausgegeben, 1 keine solche Charge, 3 das
                  LIMS ist nicht erreichbar, 4 die Ergebnisdatei wird abgewiesen
  -h, --help      gibt diesen Text aus und beendet
  -v, --version   gibt die Version aus und beendet

Die eigenen Optionen von Qt (-platform NAME und ähnliche) werden ebenfalls
angenommen. Das Stationsprotokoll: das systemd-Journal unter systemd
(journalctl -t pcbench), sonst $XDG_STATE_HOME/pcbench/station.log.
Siehe pcbench(1).
</translation>
    </message>
    <message>
        <source>--tray-map and --output go together.
</source>
        <translation>--tray-map und --output gehören zusammen.
</translation>
    </message>
    <message>
        <source>--format goes with --results.
</source>
        <translation>--format gehört zu --results.
</translation>
    </message>
    <message>
        <source>--results and --tray-map are two commands; give one.
</source>
        <translation>--results und --tray-map sind zwei Befehle; geben Sie einen an.
</translation>
    </message>
    <message>
        <source>the format &apos;%1&apos; is neither text nor csv.
</source>
        <translation>das Format &apos;%1&apos; ist weder text noch csv.
</translation>
    </message>
    <message>
        <source>--results needs the name of a result file.
</source>
        <translation>--results braucht den Namen einer Ergebnisdatei.
</translation>
    </message>
    <message>
        <source>the batch id &apos;%1&apos; is not a batch number of the LIMS (1 to %2).
</source>
        <translation>die Chargen-ID &apos;%1&apos; ist keine Chargennummer des LIMS (1 bis %2).
</translation>
    </message>
    <message>
        <source>--output needs the name of the PDF file.
</source>
        <translation>--output braucht den Namen der PDF-Datei.
</translation>
    </message>
    <message>
        <source>it does not exist</source>
        <translation>sie existiert nicht</translation>
    </message>
    <message>
        <source>it is not a plain file</source>
        <translation>sie ist keine normale Datei</translation>
    </message>
    <message>
        <source>permission denied</source>
        <translation>Zugriff verweigert</translation>
    </message>
    <message>
        <source>the settings file &apos;%1&apos; cannot be read: %2.
</source>
        <translation>die Einstellungsdatei &apos;%1&apos; kann nicht gelesen werden: %2.
</translation>
    </message>
</context>
</TS>
