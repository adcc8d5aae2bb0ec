// The settings store's sections and keys with their defaults, and the few
// fixed texts the programs exchange through it. Every program spells a key
// and its default through these.
#pragma once

#include <QString>

namespace Dialmere::Core {

namespace Keys {

inline constexpr const char* Application = "Dialmere";

namespace Section {
inline constexpr const char* Settings = "Settings";
inline constexpr const char* Skin = "Skin";
inline constexpr const char* Alarm = "Alarm";
inline constexpr const char* Modules = "Modules";
} // namespace Section

// One value of the store: its section, its key, and the text a reader gets
// when the key is absent. `T` is what the clock makes of the text, and so the
// conversion Store::get(entry) applies: QString text, qint16 integer, quint8
// small integer, double number, bool flag. A reader with a conversion or a
// default of its own takes the entry's names (Store::getText and friends).
template <typename T> struct Entry {
    using Value = T;
    const char* section;
    const char* name;
    const char* def;

    QString sectionText() const { return QLatin1String(section); }
    QString nameText() const { return QLatin1String(name); }
    QString defaultText() const { return QLatin1String(def); }
};

namespace Settings {
// Places in twips, read with placeTwips (the 16-bit integer range would cut a
// place on a wide desktop).
inline constexpr Entry<QString> LeftStart{Section::Settings, "LeftStart", "100"};
inline constexpr Entry<QString> TopStart{Section::Settings, "TopStart", "100"};
inline constexpr Entry<bool> OnTop{Section::Settings, "OnTop", "False"};
inline constexpr Entry<bool> Dock{Section::Settings, "Dock", "False"};
// Pixels; DMSettings shows the text as stored.
inline constexpr Entry<qint16> DockDistance{Section::Settings, "DockDistance", "20"};
// "1" is on both for the clock (a flag) and for DMSettings (a tick), which
// writes "1" and "0".
inline constexpr Entry<bool> DateToolTip{Section::Settings, "DateToolTip", "1"};
inline constexpr Entry<QString> TimeFormat{Section::Settings, "TimeFormat", "hh:mm:ss"};
inline constexpr Entry<QString> DateFormat{Section::Settings, "DateFormat", "mmm d, yyyy"};
// 0 off, 1 armed (the clock's quick-show state); DMSettings shows it as a tick.
inline constexpr Entry<qint16> QuickShow{Section::Settings, "QuickShow", "1"};
// Seconds; DMSettings shows the text as stored.
inline constexpr Entry<double> ShowTime{Section::Settings, "ShowTime", "3"};
// "1": a change of the current skin's files on disk loads the skin again.
inline constexpr Entry<bool> WatchSkin{Section::Settings, "WatchSkin", "1"};
// Written by the clock, read by DMAbout.
inline constexpr Entry<QString> Version{Section::Settings, "Version", "0"};
} // namespace Settings

namespace Skin {
// Skin Dir holding this text: the user gave up choosing a skin in DMSkinLoad.
inline constexpr const char* CancelMarker = "cancel";
inline constexpr const char* TypeOwn = "dm";
inline constexpr const char* TypePendrix = "px";
inline constexpr const char* TypeOlvo = "ol";

inline constexpr Entry<QString> Type{Section::Skin, "Type", TypeOwn};
inline constexpr Entry<QString> Dir{Section::Skin, "Dir", ""};
inline constexpr Entry<QString> Name{Section::Skin, "Name", ""};
} // namespace Skin

namespace Alarm {
// An alarm time that never equals a formatted time: no alarm.
inline constexpr const char* NoAlarm = "99:99:99";
// Values of Type, the index of DMAlarm's list; the clock starts the program
// for every value other than TypeMessage and TypeSound.
inline constexpr int TypeMessage = 0;
inline constexpr int TypeSound = 1;
inline constexpr int TypeProgram = 2;

// DMAlarm shows an empty box for an absent time, and its own placeholder for
// an absent message; the defaults here are the clock's.
inline constexpr Entry<QString> Time{Section::Alarm, "Time", NoAlarm};
// Shown translated.
inline constexpr Entry<QString> Message{Section::Alarm, "Message",
                                        QT_TRANSLATE_NOOP("TickLogic", "Alarm!")};
inline constexpr Entry<QString> Program{Section::Alarm, "Program", "calc.exe"};
inline constexpr Entry<quint8> Type{Section::Alarm, "Type", "0"};
} // namespace Alarm

namespace Modules {
// Keys are these prefixes followed by the decimal index: Name0, Exe0, Name1, ...
inline constexpr const char* NamePrefix = "Name";
inline constexpr const char* ExePrefix = "Exe";
// "Name<index>" and "Exe<index>", the index in decimal from 0.
inline QString nameKey(int index) {
    return QLatin1String(NamePrefix) + QString::number(index);
}
inline QString exeKey(int index) {
    return QLatin1String(ExePrefix) + QString::number(index);
}
} // namespace Modules

} // namespace Keys

} // namespace Dialmere::Core
