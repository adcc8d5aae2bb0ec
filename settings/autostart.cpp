#include "settings/autostart.h"

#include "core/safefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace Dialmere::Settings {

namespace {

const QString EntryName = QStringLiteral("autostart/dialmere.desktop");
// An autostart entry is a few lines; anything larger is not one of ours.
constexpr qint64 MaxEntryBytes = 64 * 1024;

// Whether the entry at `path` asks to be started: a regular file, not too
// large, whose [Desktop Entry] group neither hides it nor switches it off.
bool entryStarts(const QString& path) {
    QByteArray text;
    if (Core::readRegularFile(path, MaxEntryBytes, text) != Core::FileRead::Ok)
        return false;
    bool inEntry = false;
    for (QByteArray line : text.split('\n')) {
        line = line.trimmed();
        if (line.startsWith('[')) {
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        const int eq = line.indexOf('=');
        if (!inEntry || eq < 0)
            continue;
        const QByteArray key = line.left(eq).trimmed();
        const QByteArray value = line.mid(eq + 1).trimmed();
        if ((key == "Hidden" && value == "true") ||
            (key == "X-GNOME-Autostart-enabled" && value == "false"))
            return false;
    }
    return true;
}

// The first system-wide entry of that name, as the desktop finds it.
QString systemEntry() {
    QStringList dirs = qEnvironmentVariable("XDG_CONFIG_DIRS").split(u':', Qt::SkipEmptyParts);
    if (dirs.isEmpty())
        dirs << QStringLiteral("/etc/xdg");
    for (const QString& dir : dirs) {
        const QString path = dir + u'/' + EntryName;
        if (QFileInfo::exists(path))
            return path;
    }
    return QString();
}

bool writeEntry(const QByteArray& text) {
    if (text.isEmpty())
        return false;
    const QString path = Autostart::entryPath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    // Whole or not at all: the desktop must never read half an entry.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text);
    return file.commit();
}

} // namespace

namespace Autostart {

QString entryPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' +
           EntryName;
}

QString clockProgram() {
    return clockProgramFor(QCoreApplication::applicationDirPath());
}

QString clockProgramFor(const QString& moduleDir) {
    const QString appDir = QDir::cleanPath(moduleDir + QStringLiteral("/.."));
    // Installed, the clock's public name is the launcher, which starts it in
    // the user's skins folder; a build tree has none and starts the program.
    const QFileInfo launcher(
        QDir::cleanPath(appDir + QStringLiteral("/" DIALMERE_APPDIR_TO_BIN "/dialmere")));
    if (launcher.isFile() && launcher.isExecutable())
        return launcher.absoluteFilePath();
    return appDir + QStringLiteral("/Dialmere");
}

QString execValue(const QString& program) {
    if (program.isEmpty())
        return QString();
    for (const QChar c : program) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return QString();
    }
    // The command line: "%" starts a field code; a path with any of the
    // reserved characters is quoted, and inside quotes four of them escaped.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString arg = QString(program).replace(u'%', QStringLiteral("%%"));
    bool quote = false;
    for (const QChar c : arg)
        quote = quote || reserved.contains(c);
    if (quote) {
        QString quoted = QStringLiteral("\"");
        for (const QChar c : arg) {
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
                quoted += u'\\';
            quoted += c;
        }
        arg = quoted + u'"';
    }
    // The entry file's own escaping of a string value.
    return arg.replace(u'\\', QStringLiteral("\\\\"));
}

QByteArray entryText(const QString& program) {
    const QString exec = execValue(program);
    if (exec.isEmpty())
        return QByteArray();
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Dialmere\n"
           "Comment=A skinnable desktop clock\n"
           "Exec=" +
           exec.toUtf8() +
           "\n"
           "TryExec=" +
           QString(program).replace(u'\\', QStringLiteral("\\\\")).toUtf8() +
           "\n"
           "Icon=dialmere\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

bool isEnabled() {
    const QString own = entryPath();
    if (QFileInfo::exists(own) || QFileInfo(own).isSymLink())
        return entryStarts(own); // the user's entry overrides the system's
    const QString system = systemEntry();
    return !system.isEmpty() && entryStarts(system);
}

bool setEnabled(bool on, const QString& program) {
    if (on)
        return writeEntry(entryText(program));
    const QString own = entryPath();
    const QString system = systemEntry();
    if (!system.isEmpty() && entryStarts(system)) {
        // Removing ours would let the system's start the clock.
        return writeEntry("[Desktop Entry]\nType=Application\nName=Dialmere\nHidden=true\n");
    }
    const QFileInfo info(own);
    if (!info.exists() && !info.isSymLink())
        return true;
    return QFile::remove(own);
}

} // namespace Autostart

} // namespace Dialmere::Settings
