// Small skins written into a temporary folder for the skin browser's tests,
// and the fakes of its seams.
#pragma once

#include "tests/support/skinloadfakes.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPair>
#include <QStringList>
#include <QUrl>

using namespace Dialmere::SkinLoad;

namespace Fixture {

// Writes `text` to `path`, making its folder first.
inline void writeFile(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(text);
}

// A picture of `size` on magenta with an opaque ellipse of `colour` in it: its
// outline is the ellipse.
inline QImage picture(QSize size, QColor colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 255));
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QRect(QPoint(0, 0), size).adjusted(1, 1, -1, -1));
    return image;
}

inline void writePicture(const QString& path, const QImage& image) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    image.save(path, "PNG");
}

// A skin INI from "section/key=value" lines, in the order given.
inline QByteArray skinText(const QStringList& entries) {
    QByteArray text;
    QString section;
    for (const QString& entry : entries) {
        const int slash = entry.indexOf(QLatin1Char('/'));
        const QString s = entry.left(slash);
        if (s != section) {
            text += "[" + s.toUtf8() + "]\n";
            section = s;
        }
        text += entry.mid(slash + 1).toUtf8() + "\n";
    }
    return text;
}

// A complete skin named `name` (file <name>.ini) in `folder`, with a shown
// picture <name>.png and a hidden picture <name>-small.png.
inline void writeFullSkin(const QString& folder, const QString& name, QSize shown = {90, 40},
                          QSize hidden = {30, 30}) {
    writePicture(folder + "/" + name + ".png", picture(shown, Qt::darkBlue));
    writePicture(folder + "/" + name + "-small.png", picture(hidden, Qt::darkRed));
    writeFile(
        folder + "/" + name + ".ini",
        skinText({"skin/name=" + name + " Skin", "skin/author=" + name + " Author",
                  "skin/email=" + name + "@example.org", "skin/www=https://example.org/" + name,
                  "skin/about=About " + name, "background/image=" + name + ".png",
                  "background/hideimage=" + name + "-small.png"}));
}

} // namespace Fixture
