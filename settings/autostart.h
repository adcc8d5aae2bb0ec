// Starting the clock with the desktop: the user's XDG autostart entry
// $XDG_CONFIG_HOME/autostart/dialmere.desktop. It lives beside the settings
// store, not in it.
#pragma once

#include <QByteArray>
#include <QString>

namespace Dialmere::Settings {

namespace Autostart {

// The user's entry: <config folder>/autostart/dialmere.desktop.
QString entryPath();

// The clock of this installation, as clockProgramFor() finds it from this
// module's folder.
QString clockProgram();

// The clock for the module folder `moduleDir`: the installed launcher
// "dialmere" when there is one where the install puts it, else the program
// Dialmere in the folder above the modules (a build tree).
QString clockProgramFor(const QString& moduleDir);

// The Exec value that starts `program` with no arguments, quoted and escaped
// as desktop entries want it. Empty for a path no entry can hold (a line
// break or another control character in it).
QString execValue(const QString& program);

// The whole entry for `program`; empty when execValue() is.
QByteArray entryText(const QString& program);

// Whether the desktop starts the clock at login: the user's entry, or else a
// system-wide one, is there and not switched off (Hidden, or the GNOME key).
bool isEnabled();

// On: writes the user's entry for `program`. Off: removes it, or, when a
// system-wide entry would still start the clock, writes one that hides it.
// False when the entry could not be written or removed.
bool setEnabled(bool on, const QString& program);

} // namespace Autostart

} // namespace Dialmere::Settings
