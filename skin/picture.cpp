#include "skin/picture.h"

#include "skin/pictureformat.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Dialmere::Skins {
#endif

namespace {

// Raster formats only: a vector picture (SVG) may name further files, and a
// clock face is pixels anyway.
bool isRasterFormat(const QByteArray& format) {
    static const char* const allowed[] = {"bmp", "png", "gif", "jpeg", "jpg",  "ico",
                                          "pbm", "pgm", "ppm", "tif",  "tiff", "webp"};
    for (const char* name : allowed)
        if (format == name)
            return true;
    return false;
}

bool withinBounds(QSize size) {
    return size.width() <= PictureLimits::MaxSide && size.height() <= PictureLimits::MaxSide &&
           qint64(size.width()) * size.height() <= PictureLimits::MaxPixels;
}

PictureLoad refused(PictureError error) {
    PictureLoad result;
    result.error = error;
    return result;
}

} // namespace

QImage hardEdges(QImage picture) {
    if (picture.isNull())
        return picture;
    if (!picture.hasAlphaChannel()) {
        if (picture.format() != QImage::Format_RGB32)
            picture.convertTo(QImage::Format_RGB32);
        return picture;
    }
    // Unpremultiplied first, so a kept pixel takes its own colour.
    if (picture.format() != QImage::Format_ARGB32)
        picture.convertTo(QImage::Format_ARGB32);
    const int w = picture.width();
    for (int y = 0; y < picture.height(); ++y) {
        auto* p = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < w; ++x)
            p[x] = qAlpha(p[x]) < 128 ? 0 : (p[x] | 0xff000000u);
    }
    // Every pixel is now fully opaque or all zero: the same bits premultiplied.
    picture.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
    return picture;
}

QImage translucentFace(QImage picture, QRgb transparent) {
    if (picture.isNull())
        return picture;
    if (picture.format() != QImage::Format_ARGB32)
        picture.convertTo(QImage::Format_ARGB32);
    const QRgb key = transparent & 0xffffffu;
    const int w = picture.width();
    for (int y = 0; y < picture.height(); ++y) {
        auto* p = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < w; ++x) {
            if ((p[x] & 0xffffffu) == key)
                p[x] = 0;
        }
    }
    picture.convertTo(QImage::Format_ARGB32_Premultiplied);
    return picture;
}

PictureLoad decodePicture(QIODevice* device, Edges edges) {
    // The format named from the file's first bytes: no other plugin is loaded.
    QImageReader reader(device, pictureFormat(device->peek(16)));
    reader.setAutoDetectImageFormat(false);
    reader.setAutoTransform(false); // one file pixel to one window pixel
    if (!isRasterFormat(reader.format()))
        return refused(PictureError::NotAPicture);
    // The header's word, before a byte of pixels is allocated.
    const QSize declared = reader.size();
    if (!declared.isValid() || declared.isEmpty())
        return refused(PictureError::NotAPicture);
    if (!withinBounds(declared))
        return refused(PictureError::TooManyPixels);
    QImage picture;
    if (!reader.read(&picture) || picture.isNull())
        return refused(PictureError::NotAPicture);
    if (!withinBounds(picture.size())) // a header that said less than it gave
        return refused(PictureError::TooManyPixels);
    PictureLoad result;
    result.picture = edges == Edges::Hard ? hardEdges(std::move(picture)) : std::move(picture);
    return result;
}

PictureLoad loadPicture(const QString& path, Edges edges) {
    if (path.isEmpty() || path.contains(QChar(0)))
        return refused(PictureError::Missing);
    QFile file;
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    if (::stat(name.constData(), &st) != 0)
        return refused(PictureError::Missing);
    if (!S_ISREG(st.st_mode))
        return refused(PictureError::NotRegularFile); // never opened: a FIFO would block
    // Checked again on what was opened: the name may have changed meanwhile.
    // O_NONBLOCK keeps even that open from waiting on a FIFO, and reads of a
    // kernel file that looks regular (under /proc) from waiting for data.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return refused(PictureError::Missing);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return refused(PictureError::NotRegularFile);
    }
    if (st.st_size > PictureLimits::MaxFileBytes) {
        ::close(fd);
        return refused(PictureError::FileTooLarge);
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return refused(PictureError::Missing);
    }
#else
    const QFileInfo info(path);
    if (!info.exists())
        return refused(PictureError::Missing);
    if (!info.isFile())
        return refused(PictureError::NotRegularFile);
    if (info.size() > PictureLimits::MaxFileBytes)
        return refused(PictureError::FileTooLarge);
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly))
        return refused(PictureError::Missing);
#endif
    return decodePicture(&file, edges);
}

QString pictureErrorText(PictureError error) {
    switch (error) {
    case PictureError::None:
        break;
    case PictureError::Missing:
        return QCoreApplication::translate("Picture", "it does not exist or cannot be opened");
    case PictureError::NotRegularFile:
        return QCoreApplication::translate("Picture", "it is not a regular file");
    case PictureError::FileTooLarge:
        return QCoreApplication::translate("Picture", "the file is larger than %1 MB")
            .arg(PictureLimits::MaxFileBytes / (1024 * 1024));
    case PictureError::TooManyPixels:
        return QCoreApplication::translate(
                   "Picture", "the picture is larger than %1 pixels, or %2 pixels on a side")
            .arg(PictureLimits::MaxPixels)
            .arg(PictureLimits::MaxSide);
    case PictureError::NotAPicture:
        return QCoreApplication::translate("Picture", "it is not a picture that can be read");
    }
    return QString();
}

} // namespace Dialmere::Skins
