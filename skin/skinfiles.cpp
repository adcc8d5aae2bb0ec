#include "skin/skinfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace Dialmere::Skins {

bool isValidSkin(const QString& dir, const QString& name) {
    if (dir.isEmpty() || name.isEmpty())
        return false;
    const QFileInfo file(dir + name);
    return file.exists() && file.isFile() && !file.isHidden();
}

QString picturePath(const QString& dir, const QString& value) {
    const QString relative = QString(value).replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Resolved in the text, so that isInsideFolder judges what is opened; a
    // value with none of "//", "/./" or "/../" stays as written.
    QString path = dir + relative;
    const QStringList parts = relative.split(QLatin1Char('/'));
    if (parts.contains(QString()) || parts.contains(QLatin1String(".")) ||
        parts.contains(QLatin1String("..")))
        path = QDir::cleanPath(path);
    const QFileInfo info(path);
    if (info.exists())
        return path;
    const QString name = info.fileName();
    // The name is used as a pattern below: one with wildcards stays as it is.
    static const QRegularExpression wildcard(QStringLiteral("[*?\\[\\]]"));
    if (name.isEmpty() || name.contains(wildcard))
        return path;
    const QStringList found = info.dir().entryList({name}, QDir::Files | QDir::Hidden);
    return found.isEmpty() ? path : info.dir().filePath(found.first());
}

bool isInsideFolder(const QString& dir, const QString& path) {
    const QString folder = QDir::cleanPath(dir);
    const QString file = QDir::cleanPath(path);
    if (folder == QLatin1String("/"))
        return file.startsWith(folder);
    return file.startsWith(folder + QLatin1Char('/'));
}

} // namespace Dialmere::Skins
