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
#endif

namespace Dialmere::Skins {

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

int countJpegScans(const QByteArray& bytes, int limit) {
    // Marker segments carry their length; after a start of scan (FFDA) come
    // entropy-coded bytes, in which FF is followed by 00 (a stuffed byte), a
    // restart marker D0..D7 or FF fill, so the next other marker ends them.
    const auto* b = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype n = bytes.size();
    int scans = 0;
    qsizetype i = 2; // after SOI
    while (i + 1 < n) {
        if (b[i] != 0xff) {
            ++i; // entropy-coded data, or junk the decoder will refuse
            continue;
        }
        const uchar m = b[i + 1];
        if (m == 0xff) {
            ++i; // fill byte
            continue;
        }
        if (m == 0x00 || (m >= 0xd0 && m <= 0xd8) || m == 0x01) {
            i += 2; // stuffed byte, restart, SOI or TEM: no length follows
            continue;
        }
        if (m == 0xd9)
            break; // end of image
        if (i + 3 >= n)
            break;
        const qsizetype length = (qsizetype(b[i + 2]) << 8) | b[i + 3];
        if (m == 0xda && ++scans > limit)
            break;
        i += 2 + qMax<qsizetype>(length, 2);
    }
    return scans;
}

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
    const qint64 start = device->pos();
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
    // The work of decoding grows with the scans, not only with the pixels.
    if (reader.format() == "jpeg" || reader.format() == "jpg") {
        QByteArray bytes;
        if (device->isSequential()) {
            bytes = device->peek(PictureLimits::MaxFileBytes + 1);
        } else {
            const qint64 at = device->pos();
            device->seek(start);
            bytes = device->read(PictureLimits::MaxFileBytes + 1);
            device->seek(at);
        }
        if (countJpegScans(bytes, PictureLimits::MaxJpegScans) > PictureLimits::MaxJpegScans)
            return refused(PictureError::TooManyScans);
    }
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
    case PictureError::TooManyScans:
        return QCoreApplication::translate("Picture", "the picture is stored in more than %1 scans")
            .arg(PictureLimits::MaxJpegScans);
    case PictureError::OutsideFolder:
        return QCoreApplication::translate("Picture", "it lies outside the skin's folder");
    }
    return QString();
}

} // namespace Dialmere::Skins
