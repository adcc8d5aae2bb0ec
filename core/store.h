// The per-user settings store shared by all five programs: text values under
// application "Dialmere", addressed by section and key, in the INI file of
// QSettings(IniFormat, UserScope, "Dialmere", "Dialmere"), that is
// $XDG_CONFIG_HOME/Dialmere/Dialmere.ini. Section and key names are
// case-sensitive.
//
// The file is read and written by our own reader and writer of the INI form
// QSettings uses (IniDocument below), so QSettings and a person with an editor
// can still read and change it. Every get sees the newest value any program has saved,
// yet opens the file only when it has changed: its inode, size and times are
// compared with those of the last read, and a file changed too recently for
// its times to tell is read again (and compared byte for byte). Every save
// takes the file's lock (QLockFile, as QSettings takes it), merges into the
// file as it is on disk and replaces it atomically with one write and one
// flush to disk, so programs saving different keys at the same time never
// lose each other's values and a program killed while saving leaves the old
// file or the new one; the last save of a key wins.
//
// Only a regular file of at most MaxFileSize bytes is read: anything else at
// the store's path (a pipe, a device, a huge file) reads as an empty store and
// refuses every save, with a message on stderr, so nothing blocks and the
// user's file is never cut down to what was read.
#pragma once

#include "core/keys.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>
#include <type_traits>
#include <utility>

namespace Dialmere::Core {

namespace Store {

inline constexpr qint64 MaxFileSize = 4 * 1024 * 1024;

// The stored text (also when it is empty), or `def` when the key, its section
// or the whole store is absent or the store cannot be read. Always sees the
// newest value another program has saved. A hand-edited value with unquoted
// commas (DateFormat=mmm d, yyyy) comes back exactly as it stands.
QString get(const QString& section, const QString& key, const QString& def);

// Replaces the value; it is on disk when this returns. Never deletes anything.
// Returns false when the store could not be written (folder not writable, a
// file in the way, the lock held by a writer that makes no progress for
// seconds, an empty key); the store is then left as it was and the caller may
// tell the user. Other programs saving at the same time only make it wait.
bool save(const QString& section, const QString& key, const QString& text);

// Several keys of one section, saved together in one replacement of the file:
// a reader, and a program started after this one was killed, sees either all
// of them or none. The same failures as save().
using KeyTexts = QList<std::pair<QString, QString>>;
bool saveAll(const QString& section, const KeyTexts& values);

// Convenience readers: get() followed by the conversion of conversions.h, with
// the default text put through the same conversion (a stored text the
// conversion cannot read gives that converted default).
qint16 getInteger(const QString& section, const QString& key, const QString& def);
quint8 getSmallInteger(const QString& section, const QString& key, const QString& def);
double getNumber(const QString& section, const QString& key, const QString& def);
bool getFlag(const QString& section, const QString& key, const QString& def);
int getTick(const QString& section, const QString& key, const QString& def);

// A key of the table in keys.h, read with the entry's own conversion and
// default.
template <typename T> T get(const Keys::Entry<T>& key) {
    const QString section = key.sectionText(), name = key.nameText(), def = key.defaultText();
    if constexpr (std::is_same_v<T, bool>)
        return getFlag(section, name, def);
    else if constexpr (std::is_same_v<T, qint16>)
        return getInteger(section, name, def);
    else if constexpr (std::is_same_v<T, quint8>)
        return getSmallInteger(section, name, def);
    else if constexpr (std::is_same_v<T, double>)
        return getNumber(section, name, def);
    else
        return get(section, name, def);
}
// The same key as text, for a reader that shows it as typed; `def` for a
// reader whose default is not the table's.
template <typename T> QString getText(const Keys::Entry<T>& key) {
    return get(key.sectionText(), key.nameText(), key.defaultText());
}
template <typename T> QString getText(const Keys::Entry<T>& key, const QString& def) {
    return get(key.sectionText(), key.nameText(), def);
}
// The same key as the state of a check box, or as an integer.
template <typename T> int getTick(const Keys::Entry<T>& key) {
    return getTick(key.sectionText(), key.nameText(), key.defaultText());
}
template <typename T> qint16 getInteger(const Keys::Entry<T>& key) {
    return getInteger(key.sectionText(), key.nameText(), key.defaultText());
}
// Named apart from save(), whose address callers take.
template <typename T> bool saveKey(const Keys::Entry<T>& key, const QString& text) {
    return save(key.sectionText(), key.nameText(), text);
}

// Full path of the store's file (for messages, the README and tests).
QString filePath();

// The store file's format, apart from any file: QSettings' INI form as
// QSettings reads it (sections, %XX escapes in names, quoting and backslash
// escapes in values, comments, a later line of a key winning; but a value
// with unquoted commas is the text as it stands, not a list), and a writer
// whose output reads back as exactly the texts set, by this reader and by
// QSettings. A value no call to set() has touched is written back in the
// very bytes it was read in, so values of other types than text (written by
// QSettings for other programs) survive a save.
class IniDocument {
public:
    IniDocument() = default;
    explicit IniDocument(const QByteArray& bytes);

    // Keys as QSettings names them: "Section/Key".
    static QString path(const QString& section, const QString& key);

    // The text of the key at `path`, or nothing when it is absent.
    std::optional<QString> value(const QString& path) const;
    QStringList paths() const;

    // False (and nothing changed) for an empty key path.
    bool set(const QString& path, const QString& text);

    QByteArray bytes() const;

private:
    struct Entry {
        QByteArray raw;        // the bytes after '=' when they can be written back as
        bool reusable = false; // they stand; not for a set() text
        QString text;
        qint64 position = 0; // where it is written: the place of its first line
        QString section;     // the section its text was read from ("Name/")
    };
    QHash<QString, Entry> m_entries;
    qint64 m_next = 0;
};

} // namespace Store

} // namespace Dialmere::Core
