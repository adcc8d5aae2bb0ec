<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>AboutPicture</name>
    <message>
        <source>About...</source>
        <translation>Über...</translation>
    </message>
</context>
<context>
    <name>Dialmere::About::frmMain</name>
    <message>
        <source>About Dialmere</source>
        <translation>Über Dialmere</translation>
    </message>
    <message>
        <source>Version </source>
        <translation>Version </translation>
    </message>
    <message>
        <source>Dialmere is a simple clock, easy to skin and easy to use, with an alarm and many ways to make it your own. Its modular build lets you update it by fetching only the module that changed.</source>
        <translation>Dialmere ist eine einfache Uhr, leicht zu bedienen und mit Skins zu gestalten, mit Wecker und vielen Wegen, sie anzupassen. Dank des modularen Aufbaus genügt zum Aktualisieren das geänderte Modul.</translation>
    </message>
    <message>
        <source>by the Dialmere team</source>
        <translation>vom Dialmere-Team</translation>
    </message>
    <message>
        <source>Copyright © 2026 the Dialmere team</source>
        <translation>Copyright © 2026 das Dialmere-Team</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
</context>
<context>
    <name>Dialmere::Alarm::frmMain</name>
    <message>
        <source>&amp;Apply</source>
        <translation>An&amp;wenden</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Alarm</source>
        <translation>Wecker</translation>
    </message>
    <message>
        <source>Alarm Time:</source>
        <translation>Weckzeit:</translation>
    </message>
    <message>
        <source>Alarm Type:</source>
        <translation>Weckart:</translation>
    </message>
    <message>
        <source>Message Box</source>
        <translation>Meldungsfenster</translation>
    </message>
    <message>
        <source>Default Sound</source>
        <translation>Standardton</translation>
    </message>
    <message>
        <source>Start Program</source>
        <translation>Programm starten</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Meldung</translation>
    </message>
    <message>
        <source>Your message goes here!</source>
        <translation>Hier steht Ihre Meldung!</translation>
    </message>
    <message>
        <source>Program</source>
        <translation>Programm</translation>
    </message>
    <message>
        <source>The alarm could not be stored in
%1

Check that this file and its folder may be written.</source>
        <translation>Der Wecker konnte nicht gespeichert werden in
%1

Prüfen Sie, ob diese Datei und ihr Ordner beschreibbar sind.</translation>
    </message>
    <message>
        <source>The alarm time &quot;%1&quot; was not understood, so the alarm is off.

Type a time of day such as 7:30 or 19:30.</source>
        <translation>Die Weckzeit &quot;%1&quot; wurde nicht verstanden, daher ist der Wecker aus.

Geben Sie eine Uhrzeit wie 7:30 oder 19:30 ein.</translation>
    </message>
</context>
<context>
    <name>Dialmere::Clock::frmMain</name>
    <message>
        <source>The skin browser could not be started:
%1</source>
        <translation>Die Skin-Auswahl konnte nicht gestartet werden:
%1</translation>
    </message>
</context>
<context>
    <name>Dialmere::Clock::frmMenu</name>
    <message>
        <source>Minimize</source>
        <translation>Minimieren</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Wiederherstellen</translation>
    </message>
    <message>
        <source>Alarm...</source>
        <translation>Wecker...</translation>
    </message>
    <message>
        <source>Settings...</source>
        <translation>Einstellungen...</translation>
    </message>
    <message>
        <source>Set Time...</source>
        <translation>Uhrzeit stellen...</translation>
    </message>
    <message>
        <source>Always on top</source>
        <translation>Immer im Vordergrund</translation>
    </message>
    <message>
        <source>Modules</source>
        <translation>Module</translation>
    </message>
    <message>
        <source>Load...</source>
        <translation>Laden...</translation>
    </message>
    <message>
        <source>Unload...</source>
        <translation>Entfernen...</translation>
    </message>
    <message>
        <source>Skin</source>
        <translation>Skin</translation>
    </message>
    <message>
        <source>About...</source>
        <translation>Über...</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Importieren</translation>
    </message>
    <message>
        <source>Pendrix Skin...</source>
        <translation>Pendrix-Skin...</translation>
    </message>
    <message>
        <source>Olvo Skin...</source>
        <translation>Olvo-Skin...</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Modules|*</source>
        <translation>Module|*</translation>
    </message>
</context>
<context>
    <name>Dialmere::Clock::frmModule</name>
    <message>
        <source>Modules</source>
        <translation>Module</translation>
    </message>
    <message>
        <source>&amp;Unload</source>
        <translation>&amp;Entfernen</translation>
    </message>
    <message>
        <source>C&amp;lose</source>
        <translation>Sch&amp;ließen</translation>
    </message>
</context>
<context>
    <name>Dialmere::Settings::frmMain</name>
    <message>
        <source>&amp;Apply</source>
        <translation>An&amp;wenden</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Uhrzeit</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>&amp;Date ToolTip</source>
        <translation>&amp;Datum als Tooltip</translation>
    </message>
    <message>
        <source>Doc&amp;k to Edges</source>
        <translation>An &amp;Rändern andocken</translation>
    </message>
    <message>
        <source>Distance (pixels)</source>
        <translation>Abstand (Pixel)</translation>
    </message>
    <message>
        <source>Always on &amp;top</source>
        <translation>Immer im &amp;Vordergrund</translation>
    </message>
    <message>
        <source>&amp;QuickShow</source>
        <translation>Schnellan&amp;zeige</translation>
    </message>
    <message>
        <source>Duration (sec)</source>
        <translation>Dauer (s)</translation>
    </message>
    <message>
        <source>The settings could not be stored in
%1

Check that this file and its folder may be written.</source>
        <translation>Die Einstellungen konnten nicht gespeichert werden in
%1

Prüfen Sie, ob diese Datei und ihr Ordner beschreibbar sind.</translation>
    </message>
    <message>
        <source>&amp;Start with the desktop</source>
        <translation>Beim Anmelden &amp;starten</translation>
    </message>
    <message>
        <source>&amp;Reload the skin when its files change</source>
        <translation>S&amp;kin neu laden, wenn sich seine Dateien ändern</translation>
    </message>
    <message>
        <source>The clock could not be set to start with the desktop:
%1
could not be written.</source>
        <translation>Die Uhr konnte nicht für den Start beim Anmelden eingerichtet werden:
%1
konnte nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>The clock could not be kept from starting with the desktop:
%1
could not be changed.</source>
        <translation>Der Start der Uhr beim Anmelden konnte nicht abgeschaltet werden:
%1
konnte nicht geändert werden.</translation>
    </message>
</context>
<context>
    <name>Dialmere::SkinLoad::DriveListBox</name>
    <message>
        <source>My skins</source>
        <translation>Meine Skins</translation>
    </message>
    <message>
        <source>Sample skins</source>
        <translation>Beispiel-Skins</translation>
    </message>
    <message>
        <source>Home</source>
        <translation>Persönlicher Ordner</translation>
    </message>
</context>
<context>
    <name>Dialmere::SkinLoad::frmMain</name>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Author</source>
        <translation>Autor</translation>
    </message>
    <message>
        <source>About the skin.</source>
        <translation>Über den Skin.</translation>
    </message>
    <message>
        <source>Load Skin</source>
        <translation>Skin laden</translation>
    </message>
    <message>
        <source>About Skin</source>
        <translation>Über den Skin</translation>
    </message>
    <message>
        <source>Double click to change modes.</source>
        <translation>Doppelklick wechselt die Ansicht.</translation>
    </message>
    <message>
        <source>&amp;Apply</source>
        <translation>An&amp;wenden</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Drive Not Ready</source>
        <translation>Laufwerk nicht bereit</translation>
    </message>
    <message>
        <source>The drive %1 cannot be read.</source>
        <translation>Das Laufwerk %1 kann nicht gelesen werden.</translation>
    </message>
    <message>
        <source>Folder Not Readable</source>
        <translation>Ordner nicht lesbar</translation>
    </message>
    <message>
        <source>The folder %1 cannot be opened.</source>
        <translation>Der Ordner %1 kann nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>No Skin Selected</source>
        <translation>Kein Skin gewählt</translation>
    </message>
    <message>
        <source>Please choose a skin first.</source>
        <translation>Bitte wählen Sie zuerst einen Skin.</translation>
    </message>
    <message>
        <source>No skin was selected. Dialmere will now be shut down if it is running.</source>
        <translation>Es wurde kein Skin gewählt. Dialmere wird jetzt beendet, falls es läuft.</translation>
    </message>
    <message>
        <source>The chosen skin could not be stored in
%1

Check that this file and its folder may be written.</source>
        <translation>Der gewählte Skin konnte nicht gespeichert werden in
%1

Prüfen Sie, ob diese Datei und ihr Ordner beschreibbar sind.</translation>
    </message>
</context>
<context>
    <name>EndReport</name>
    <message>
        <source>Your module list and the clock&apos;s place could not be stored in
%1</source>
        <translation>Ihre Modulliste und der Platz der Uhr konnten nicht gespeichert werden in
%1</translation>
    </message>
    <message>
        <source>Your module list could not be stored in
%1</source>
        <translation>Ihre Modulliste konnte nicht gespeichert werden in
%1</translation>
    </message>
    <message>
        <source>The clock&apos;s place could not be stored in
%1</source>
        <translation>Der Platz der Uhr konnte nicht gespeichert werden in
%1</translation>
    </message>
    <message>
        <source>When Dialmere last ended:
%1</source>
        <translation>Als Dialmere zuletzt beendet wurde:
%1</translation>
    </message>
</context>
<context>
    <name>FileCommonDialog</name>
    <message>
        <source>%1
is not a program.</source>
        <translation>%1
ist kein Programm.</translation>
    </message>
    <message>
        <source>%1
File not found.</source>
        <translation>%1
Datei nicht gefunden.</translation>
    </message>
</context>
<context>
    <name>MenuCommands</name>
    <message>
        <source>No program file is stored for it.</source>
        <translation>Für diesen Eintrag ist keine Programmdatei gespeichert.</translation>
    </message>
    <message>
        <source>The program &quot;%1&quot; is missing or cannot be run.</source>
        <translation>Das Programm „%1“ fehlt oder kann nicht ausgeführt werden.</translation>
    </message>
    <message>
        <source>%1 cannot be started.

%2</source>
        <translation>%1 kann nicht gestartet werden.

%2</translation>
    </message>
    <message>
        <source>No date and time settings were found on this desktop.

Set the time with your system&apos;s own settings.</source>
        <translation>Auf dieser Arbeitsoberfläche wurden keine Einstellungen für Datum und Uhrzeit gefunden.

Stellen Sie die Uhrzeit in den Einstellungen Ihres Systems ein.</translation>
    </message>
    <message>
        <source>The date and time settings &quot;%1&quot; cannot be started.</source>
        <translation>Die Einstellungen für Datum und Uhrzeit „%1“ können nicht gestartet werden.</translation>
    </message>
    <message>
        <source>Set Time</source>
        <translation>Uhrzeit stellen</translation>
    </message>
</context>
<context>
    <name>Picture</name>
    <message>
        <source>it does not exist or cannot be opened</source>
        <translation>die Datei fehlt oder kann nicht geöffnet werden</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>es ist keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>the file is larger than %1 MB</source>
        <translation>die Datei ist größer als %1 MB</translation>
    </message>
    <message>
        <source>the picture is larger than %1 pixels, or %2 pixels on a side</source>
        <translation>das Bild hat mehr als %1 Pixel oder mehr als %2 Pixel an einer Seite</translation>
    </message>
    <message>
        <source>it is not a picture that can be read</source>
        <translation>es ist kein lesbares Bild</translation>
    </message>
    <message>
        <source>the picture is stored in more than %1 scans</source>
        <translation>das Bild ist in mehr als %1 Durchgängen gespeichert</translation>
    </message>
    <message>
        <source>it lies outside the skin&apos;s folder</source>
        <translation>es liegt außerhalb des Ordners des Skins</translation>
    </message>
</context>
<context>
    <name>Skin</name>
    <message>
        <source>Skin Picture</source>
        <translation>Skin-Bild</translation>
    </message>
    <message>
        <source>Skins|*.ini</source>
        <translation>Skins|*.ini</translation>
    </message>
    <message>
        <source>Load Skin</source>
        <translation>Skin laden</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>You have not chosen a skin. Press OK to try again or Cancel to quit.</source>
        <translation>Sie haben keinen Skin gewählt. Klicken Sie auf OK, um es noch einmal zu versuchen, oder auf Abbrechen, um die Uhr zu beenden.</translation>
    </message>
    <message>
        <source>The picture %1 could not be loaded: %2.</source>
        <translation>Das Bild %1 konnte nicht geladen werden: %2.</translation>
    </message>
    <message>
        <source>No info available for this skin.</source>
        <translation>Zu diesem Skin gibt es keine Informationen.</translation>
    </message>
    <message>
        <source>About Skin</source>
        <translation>Über den Skin</translation>
    </message>
    <message>
        <source>it is larger than %1 pixels, or %2 pixels on a side</source>
        <translation>sie ist größer als %1 Pixel oder %2 Pixel an einer Seite</translation>
    </message>
    <message>
        <source>The window size %1 was not used: %2.</source>
        <translation>Die Fenstergröße %1 wurde nicht verwendet: %2.</translation>
    </message>
    <message>
        <source>The caption size %1 was not used: %2.</source>
        <translation>Die Größe der Beschriftung %1 wurde nicht verwendet: %2.</translation>
    </message>
</context>
<context>
    <name>TickLogic</name>
    <message>
        <source>Alarm!</source>
        <translation>Alarm!</translation>
    </message>
    <message>
        <source>Alarm</source>
        <translation>Wecker</translation>
    </message>
    <message>
        <source>The alarm could not start its program:
%1</source>
        <translation>Der Wecker konnte sein Programm nicht starten:
%1</translation>
    </message>
    <message>
        <source>Alarm at %1 was missed</source>
        <translation>Der Wecker um %1 wurde verpasst</translation>
    </message>
</context>
</TS>
