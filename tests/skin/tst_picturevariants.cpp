// Pictures for each screen scale: which file names are variants, which
// variant a screen gets, how it is loaded, and the picture and its outline
// at the device resolution a window draws.
#include "skin/picturevariants.h"
#include "skin/region.h"
#include "tests/support/testenv.h"

#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace Dialmere;

static TestEnv testEnv;

namespace {

constexpr QRgb Magenta = 0xFFFF00FF;

// A picture of `size` in one colour.
QImage plain(QSize size, QColor colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// A magenta picture with a ring (an odd outline: round edges, a hole, and
// rows of every length) in `colour`, drawn at `scale` device pixels per
// logical pixel of its 40 x 24 size, without anti-aliasing.
QImage ring(int scale, QColor colour = QColor(30, 90, 160)) {
    QImage image(40 * scale, 24 * scale, QImage::Format_RGB32);
    image.fill(Magenta);
    QPainter p(&image);
    p.scale(scale, scale);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    QPainterPath path;
    path.addEllipse(QRectF(1, 1, 38, 22));
    path.addEllipse(QRectF(12, 7, 16, 10));
    p.drawPath(path);
    return image;
}

// Whether the picture's pixel is kept (not magenta, not clear).
bool kept(const QImage& image, int x, int y) {
    const QRgb p = image.pixel(x, y);
    return qAlpha(p) != 0 && (p & 0xFFFFFF) != (Magenta & 0xFFFFFF);
}

} // namespace

class TstPictureVariants : public QObject {
    Q_OBJECT
private slots:
    void variantFactor_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("base");
        QTest::addColumn<double>("factor"); // 0: not a variant
        QTest::newRow("2x") << "face@2x.png"
                            << "face.png" << 2.0;
        QTest::newRow("1.5x") << "face@1.5x.png"
                              << "face.png" << 1.5;
        QTest::newRow("3x") << "face@3x.png"
                            << "face.png" << 3.0;
        QTest::newRow("case") << "FACE@2X.PNG"
                              << "face.png" << 2.0;
        QTest::newRow("bmp") << "main@2x.bmp"
                             << "main.bmp" << 2.0;
        QTest::newRow("dots in stem") << "my.face@2x.png"
                                      << "my.face.png" << 2.0;
        QTest::newRow("no suffix") << "face@2x"
                                   << "face" << 2.0;
        QTest::newRow("the picture") << "face.png"
                                     << "face.png" << 0.0;
        QTest::newRow("1x") << "face@1x.png"
                            << "face.png" << 0.0;
        QTest::newRow("below 1") << "face@0.5x.png"
                                 << "face.png" << 0.0;
        QTest::newRow("above 8") << "face@9x.png"
                                 << "face.png" << 0.0;
        QTest::newRow("other suffix") << "face@2x.bmp"
                                      << "face.png" << 0.0;
        QTest::newRow("other stem") << "facet@2x.png"
                                    << "face.png" << 0.0;
        QTest::newRow("no number") << "face@x.png"
                                   << "face.png" << 0.0;
        QTest::newRow("sign") << "face@+2x.png"
                              << "face.png" << 0.0;
        QTest::newRow("exponent") << "face@2e0x.png"
                                  << "face.png" << 0.0;
        QTest::newRow("comma") << "face@1,5x.png"
                               << "face.png" << 0.0;
        QTest::newRow("path") << "face@2x.png/../x.png"
                              << "face.png" << 0.0;
    }
    void variantFactor() {
        QFETCH(QString, file);
        QFETCH(QString, base);
        QFETCH(double, factor);
        const std::optional<double> got = Skins::variantFactor(file, base);
        QCOMPARE(got.value_or(0.0), factor);
    }

    void chooseVariant_data() {
        QTest::addColumn<QList<double>>("factors");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<int>("chosen");
        const QList<double> all{1, 1.5, 2, 3};
        QTest::newRow("1") << all << 1.0 << 0;
        QTest::newRow("1.25: the nearest above") << all << 1.25 << 1;
        QTest::newRow("1.5") << all << 1.5 << 1;
        QTest::newRow("1.75") << all << 1.75 << 2;
        QTest::newRow("2") << all << 2.0 << 2;
        QTest::newRow("2 as Qt may give it") << all << 1.99999 << 2;
        QTest::newRow("4: the largest") << all << 4.0 << 3;
        QTest::newRow("below 1") << all << 0.75 << 0;
        QTest::newRow("nonsense ratio counts as 1") << all << -2.0 << 0;
        QTest::newRow("no variants at 2") << QList<double>{1} << 2.0 << 0;
        QTest::newRow("2x only at 1.25") << QList<double>{1, 2} << 1.25 << 1;
        QTest::newRow("empty") << QList<double>{} << 2.0 << -1;
    }
    void chooseVariant() {
        QFETCH(QList<double>, factors);
        QFETCH(double, ratio);
        QFETCH(int, chosen);
        QCOMPARE(Skins::chooseVariant(factors, ratio), chosen);
    }

    // The variant for each screen, loaded through the safe loader; a variant
    // it refuses gives way to the next smaller one.
    void loadsTheVariantForTheScreen_data() {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QString>("files"); // besides face.png (red, 10x8)
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<double>("factor");
        QTest::newRow("none at 2") << 2.0 << "" << QColor(Qt::red) << 1.0;
        QTest::newRow("1") << 1.0 << "1.5 2" << QColor(Qt::red) << 1.0;
        QTest::newRow("1.25") << 1.25 << "1.5 2" << QColor(Qt::green) << 1.5;
        QTest::newRow("1.75") << 1.75 << "1.5 2" << QColor(Qt::blue) << 2.0;
        QTest::newRow("2") << 2.0 << "1.5 2" << QColor(Qt::blue) << 2.0;
        QTest::newRow("3: the largest") << 3.0 << "1.5 2" << QColor(Qt::blue) << 2.0;
        QTest::newRow("broken 2x") << 2.0 << "1.5 2broken" << QColor(Qt::green) << 1.5;
        QTest::newRow("2x a FIFO") << 2.0 << "1.5 2fifo" << QColor(Qt::green) << 1.5;
        QTest::newRow("2x a folder") << 2.0 << "2folder" << QColor(Qt::red) << 1.0;
        QTest::newRow("2x too large") << 2.0 << "2huge" << QColor(Qt::red) << 1.0;
    }
    void loadsTheVariantForTheScreen() {
        QFETCH(double, ratio);
        QFETCH(QString, files);
        QFETCH(QColor, colour);
        QFETCH(double, factor);
        QTemporaryDir dir;
        QVERIFY(plain(QSize(10, 8), Qt::red).save(dir.filePath("face.png")));
        for (const QString& f : files.split(' ', Qt::SkipEmptyParts)) {
            const QString path =
                dir.filePath(QString("face@%1x.png").arg(f.at(0) == '1' ? "1.5" : "2"));
            if (f == "1.5")
                QVERIFY(plain(QSize(15, 12), Qt::green).save(path));
            else if (f == "2")
                QVERIFY(plain(QSize(20, 16), Qt::blue).save(path));
            else if (f == "2broken") {
                QFile out(path);
                QVERIFY(out.open(QIODevice::WriteOnly) && out.write("\x89PNG\r\n\x1a\nnot") > 0);
            } else if (f == "2fifo")
                QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            else if (f == "2folder")
                QVERIFY(QDir().mkdir(path));
            else if (f == "2huge") { // declares more pixels than the loader takes
                QFile out(path);
                QVERIFY(out.open(QIODevice::WriteOnly) && out.write("P6\n5000 5000\n255\n") > 0);
            }
        }
        const Skins::PictureLoad loaded =
            Skins::loadPictureForScale(dir.filePath("face.png"), ratio);
        QVERIFY(loaded.ok());
        QCOMPARE(loaded.picture.devicePixelRatio(), factor);
        QCOMPARE(QColor(loaded.picture.pixel(0, 0)), colour);
        // The logical size is the picture's named, whichever file was read.
        QCOMPARE(loaded.picture.deviceIndependentSize(), QSizeF(10, 8));
    }

    // No picture named and no variant: the loader's own error.
    void missingPictureKeepsItsError() {
        QTemporaryDir dir;
        const Skins::PictureLoad loaded = Skins::loadPictureForScale(dir.filePath("face.png"), 2.0);
        QCOMPARE(loaded.error, Skins::PictureError::Missing);
    }

    // The picture a window of each scale draws, and its outline there: the
    // same logical size, no key colour left at the edge, and the outline
    // within one device pixel of the picture's cut, so no row or column of
    // the face is cut away or shows through.
    void pictureAndOutlineAtDeviceResolution_data() {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<int>("variant");
        for (const double ratio : {1.0, 1.25, 1.5, 1.75, 2.0}) {
            QTest::addRow("%.2f from 1x", ratio) << ratio << 1;
            QTest::addRow("%.2f from 2x", ratio) << ratio << 2;
        }
    }
    void pictureAndOutlineAtDeviceResolution() {
        QFETCH(double, ratio);
        QFETCH(int, variant);
        QImage source = ring(variant);
        source.setDevicePixelRatio(variant);
        const QImage drawn = Skins::pictureForDevice(source, ratio, Magenta, true);
        QCOMPARE(drawn.devicePixelRatio(), ratio);
        QCOMPARE(drawn.size(), Skins::deviceSize(QSizeF(40, 24), ratio));
        if (ratio == variant)
            QCOMPARE(drawn.cacheKey(), source.cacheKey()); // shared, not copied

        const QRegion outline = Skins::bitmapToRegion(drawn, Magenta);
        const QImage ideal = ring(variant); // the picture's own cut
        int off = 0, magenta = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                const bool in = outline.contains(QPoint(x, y));
                if (in && (drawn.pixel(x, y) & 0xFFFFFF) == (Magenta & 0xFFFFFF))
                    ++magenta;
                // The ideal outline at this pixel and its neighbours: a pixel
                // may differ from it only where the ideal cut runs beside it.
                auto idealAt = [&](int dx, int dy) {
                    const int ix =
                        qBound(0, int((x + dx + 0.5) * variant / ratio), ideal.width() - 1);
                    const int iy =
                        qBound(0, int((y + dy + 0.5) * variant / ratio), ideal.height() - 1);
                    return kept(ideal, ix, iy);
                };
                bool edge = false;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        edge = edge || idealAt(dx, dy) != idealAt(0, 0);
                if (in != idealAt(0, 0) && !edge)
                    ++off;
            }
        }
        QCOMPARE(magenta, 0);
        QCOMPARE(off, 0);
        // The face's every row and column has its pixels: the outline has no
        // gap through the middle of the ring's left side.
        const int mid = drawn.height() / 2;
        QVERIFY(outline.contains(QPoint(int(4 * ratio), mid)));
    }

    // The logical pixels a device region touches: a shape in logical pixels
    // that leaves none of the device pixels out.
    void logicalCover_data() {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QRect>("device");
        QTest::addColumn<QRect>("logical");
        QTest::newRow("1") << 1.0 << QRect(3, 4, 5, 6) << QRect(3, 4, 5, 6);
        QTest::newRow("2, even") << 2.0 << QRect(2, 4, 4, 2) << QRect(1, 2, 2, 1);
        QTest::newRow("2, odd") << 2.0 << QRect(1, 1, 1, 1) << QRect(0, 0, 1, 1);
        QTest::newRow("2, odd end") << 2.0 << QRect(2, 2, 3, 1) << QRect(1, 1, 2, 1);
        QTest::newRow("1.5, across two") << 1.5 << QRect(1, 0, 1, 1) << QRect(0, 0, 2, 1);
        QTest::newRow("1.25") << 1.25 << QRect(5, 5, 5, 5) << QRect(4, 4, 4, 4);
    }
    void logicalCover() {
        QFETCH(double, ratio);
        QFETCH(QRect, device);
        QFETCH(QRect, logical);
        QCOMPARE(Skins::logicalCover(QRegion(device), ratio), QRegion(logical));
    }
};

QTEST_MAIN(TstPictureVariants)
#include "tst_picturevariants.moc"
