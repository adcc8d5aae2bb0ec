// A picture and its window shape. Any bytes, taken either as raw pixels of one
// of many QImage formats or as a picture file for the skin picture loader,
// must give a picture within the loader's bounds and a shape exactly equal to
// a pixel-by-pixel reference of bitmapToRegion's rule.
//
// Input: first byte even: raw pixels. Byte 1 picks the format, byte 2 the
// width (1..64), bytes 3..5 the key colour (R, G, B); the rest are the pixel
// bytes, as many whole rows as there are (at most 64). First byte odd: the
// rest is a picture file, loaded as a skin picture; the key is magenta.
#include "skin/picture.h"
#include "skin/region.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QRegion>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace Dialmere;

namespace {

void check(bool ok) {
    if (!ok)
        std::abort();
}

const QImage::Format kFormats[] = {QImage::Format_RGB32,
                                   QImage::Format_ARGB32,
                                   QImage::Format_ARGB32_Premultiplied,
                                   QImage::Format_Indexed8,
                                   QImage::Format_RGB888,
                                   QImage::Format_RGB16,
                                   QImage::Format_ARGB8565_Premultiplied,
                                   QImage::Format_RGBA8888,
                                   QImage::Format_RGBA8888_Premultiplied,
                                   QImage::Format_RGBX8888,
                                   QImage::Format_RGBA64,
                                   QImage::Format_RGBA64_Premultiplied,
                                   QImage::Format_Grayscale8,
                                   QImage::Format_Mono,
                                   QImage::Format_A2RGB30_Premultiplied,
                                   QImage::Format_BGR30,
                                   QImage::Format_Alpha8,
                                   QImage::Format_RGBA16FPx4};

// Whether bitmapToRegion must cut the pixel at (x, y), from its documented
// rule: RGB equal to the key, or fully transparent in a picture with alpha,
// a premultiplied pixel compared by its unpremultiplied colour.
struct Reference {
    QImage image; // in one of the three 32-bit formats
    QRgb key;
    bool alpha;
    bool premultiplied;

    Reference(const QImage& picture, QRgb k) : key(k & 0xffffffu) {
        const QImage::Format f = picture.format();
        if (f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 ||
            f == QImage::Format_ARGB32_Premultiplied)
            image = picture;
        else
            image = picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32
                                                                      : QImage::Format_RGB32);
        alpha = image.format() != QImage::Format_RGB32;
        premultiplied = image.format() == QImage::Format_ARGB32_Premultiplied;
    }
    bool cut(int x, int y) const {
        QRgb p = reinterpret_cast<const QRgb*>(image.constScanLine(y))[x];
        if (!alpha)
            return (p & 0xffffffu) == key;
        if (qAlpha(p) == 0)
            return true;
        if (premultiplied && qAlpha(p) != 255)
            p = qUnpremultiply(p);
        return (p & 0xffffffu) == key;
    }
};

// The region against the reference: every rectangle inside the picture, no
// pixel covered twice, and exactly the kept pixels covered. For small
// pictures also as point sets against a region built from single rows.
void compareShape(const QImage& picture, QRgb key) {
    const QRegion region = Skins::bitmapToRegion(picture, key);
    const Reference ref(picture, key);
    const int w = picture.width(), h = picture.height();
    std::vector<quint8> cover(size_t(w) * size_t(h), 0);
    for (const QRect& r : region) {
        check(!r.isEmpty() && QRect(0, 0, w, h).contains(r));
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                check(++cover[size_t(y) * w + x] == 1);
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            check(cover[size_t(y) * w + x] == (ref.cut(x, y) ? 0 : 1));

    if (qint64(w) * h > 64 * 64)
        return;
    std::vector<QRect> rows;
    for (int y = 0; y < h; ++y) {
        int x = 0;
        while (x < w) {
            while (x < w && ref.cut(x, y))
                ++x;
            const int left = x;
            while (x < w && !ref.cut(x, y))
                ++x;
            if (x > left)
                rows.emplace_back(left, y, x - left, 1);
        }
    }
    QRegion expected;
    if (!rows.empty())
        expected.setRects(rows.data(), int(rows.size()));
    check((region ^ expected).isEmpty());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            check(region.contains(QPoint(x, y)) == !ref.cut(x, y));
}

void rawPixels(const uint8_t* data, size_t size) {
    if (size < 6)
        return;
    const QImage::Format format = kFormats[data[1] % (sizeof kFormats / sizeof kFormats[0])];
    const int w = 1 + data[2] % 64;
    const QRgb key = qRgb(data[3], data[4], data[5]);
    data += 6;
    size -= 6;
    QImage probe(w, 1, format);
    const size_t line = size_t(probe.bytesPerLine());
    const int h = int(qMin<size_t>(64, size / line));
    if (h == 0)
        return;
    QImage image(w, h, format);
    for (int y = 0; y < h; ++y)
        std::memcpy(image.scanLine(y), data + size_t(y) * line, line);
    if (format == QImage::Format_Indexed8 || format == QImage::Format_Mono) {
        // A full table, some entries the key, some transparent, some neither.
        QList<QRgb> table;
        for (int i = 0; i < (format == QImage::Format_Mono ? 2 : 256); ++i)
            table.append(i % 3 == 0   ? (key | 0xff000000u)
                         : i % 3 == 1 ? qRgba(i, 255 - i, i * 7, (i & 4) ? 0 : 255)
                                      : qRgba(i, i, 0, i));
        image.setColorTable(table);
    }
    compareShape(image, key);
}

void pictureFile(const uint8_t* data, size_t size) {
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer file(&bytes);
    file.open(QIODevice::ReadOnly);
    const Skins::PictureLoad loaded = Skins::decodePicture(&file);
    check(loaded.ok() == !loaded.picture.isNull());
    if (!loaded.ok())
        return;
    const QImage& picture = loaded.picture;
    check(picture.width() <= Skins::PictureLimits::MaxSide &&
          picture.height() <= Skins::PictureLimits::MaxSide);
    check(qint64(picture.width()) * picture.height() <= Skins::PictureLimits::MaxPixels);
    check(picture.sizeInBytes() <= 4 * Skins::PictureLimits::MaxPixels);
    // Hard edges: every pixel fully opaque, or cut and all zero.
    if (picture.format() == QImage::Format_ARGB32_Premultiplied) {
        for (int y = 0; y < picture.height(); ++y) {
            const QRgb* p = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
            for (int x = 0; x < picture.width(); ++x)
                check(qAlpha(p[x]) == 255 || p[x] == 0);
        }
    } else {
        check(picture.format() == QImage::Format_RGB32);
    }
    compareShape(picture, 0xff00ff);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Image plugins (GIF, ICO, JPEG) are found through the application.
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    if (data[0] % 2 == 0)
        rawPixels(data, size);
    else
        pictureFile(data + 1, size - 1);
    return 0;
}
