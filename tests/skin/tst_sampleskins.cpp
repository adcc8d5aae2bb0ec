// The sample skins we ship: complete, consistent, good-looking at the edges,
// readable, with a picture for screens of twice the scale, and exactly what
// tools/skingen draws.
#include "skin/inireader.h"
#include "skin/modskin.h"
#include "skin/picture.h"
#include "skin/region.h"
#include "tests/support/testenv.h"

#include <QDirIterator>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace Dialmere;

static TestEnv testEnv;

namespace {

// The source tree, found from this file, so the committed skins are checked
// (not a copy of them that a build made).
QString sourceDir() {
    return QDir::cleanPath(QFileInfo(QStringLiteral(__FILE__)).absolutePath() + "/../..");
}
QString skinsDir() {
    return sourceDir() + "/skins";
}

QString ini(const QString& file, const char* section, const char* key) {
    return Skins::readIniValue(file, QString::fromLatin1(section), QString::fromLatin1(key));
}
bool absent(const QString& value) {
    return value == QLatin1String(Skins::kIniAbsent);
}
int number(const QString& value) {
    return int(Skins::roundToRange(Skins::leadingNumber(value), -32768, 32767));
}

struct Skin {
    QString folder; // name of the skin's folder
    QString file;   // its INI file
    QString type;   // "dm", "px" or "ol"
};

QList<Skin> shippedSkins() {
    QList<Skin> skins;
    const QDir root(skinsDir());
    for (const QString& folder : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QDir dir(root.filePath(folder));
        for (const QString& name : dir.entryList({"*.ini"}, QDir::Files, QDir::Name)) {
            Skin s{folder, dir.filePath(name), "dm"};
            if (!absent(ini(s.file, "window settings", "SKIN")))
                s.type = "px";
            else if (QFile::exists(dir.filePath("main.bmp")))
                s.type = "ol";
            skins << s;
        }
    }
    return skins;
}

// Shown and hidden picture file names (relative to the skin's folder).
QPair<QString, QString> pictureNames(const Skin& s) {
    if (s.type == "ol")
        return {"main.bmp", "shade.bmp"};
    if (s.type == "px")
        return {ini(s.file, "window settings", "SKIN"), ini(s.file, "window settings", "SKINUP")};
    return {ini(s.file, "background", "image"), ini(s.file, "background", "hideimage")};
}

QRgb transparentColour(const Skin& s) {
    if (s.type == "ol") {
        const QString t = ini(s.file, "skin", "transcolor");
        if (!absent(t))
            return Skins::colourValueToRgb(Skins::parseTransColour(t));
    }
    return qRgb(255, 0, 255);
}

// Cut from the window: the transparent colour, or no alpha at all.
bool isCut(QRgb pixel, QRgb key) {
    return qAlpha(pixel) == 0 || (pixel & 0xFFFFFFu) == (key & 0xFFFFFFu);
}

// An edge pixel that blends towards the key colour (a pink fringe around a
// magenta-keyed face, a green one around a green-keyed face). Only keys with
// saturated channels can be told apart from an honest dark rim this way.
bool tintedTowards(QRgb pixel, QRgb key) {
    int high = 255, low = 0;
    bool hasHigh = false, hasLow = false;
    const int channels[3] = {qRed(pixel), qGreen(pixel), qBlue(pixel)};
    const int keys[3] = {qRed(key), qGreen(key), qBlue(key)};
    for (int i = 0; i < 3; ++i) {
        if (keys[i] == 255) {
            high = qMin(high, channels[i]);
            hasHigh = true;
        } else if (keys[i] == 0) {
            low = qMax(low, channels[i]);
            hasLow = true;
        }
    }
    return hasHigh && hasLow && high - low > 40;
}

// Whether the partly transparent `pixel` at (x, y), kept opaque by a window
// without compositing (half opacity or more), has the colour of a fully
// opaque neighbour: drawn opaque it then continues the face instead of
// standing out as a darker (or lighter) fringe.
bool keptLikeItsFace(const QImage& img, int x, int y) {
    const QRgb c = img.pixel(x, y);
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (!QRect(QPoint(0, 0), img.size()).contains(x + dx, y + dy))
                continue;
            const QRgb n = img.pixel(x + dx, y + dy);
            if (qAlpha(n) == 255 && qAbs(qRed(n) - qRed(c)) <= 32 &&
                qAbs(qGreen(n) - qGreen(c)) <= 32 && qAbs(qBlue(n) - qBlue(c)) <= 32)
                return true;
        }
    }
    return false;
}

// Pixels a compositor blends and a window without one cuts away.
int softPixels(const QImage& face) {
    const QImage img = face.convertToFormat(QImage::Format_ARGB32);
    int soft = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            soft += qAlpha(img.pixel(x, y)) > 0 && qAlpha(img.pixel(x, y)) < 128;
    return soft;
}

// Problems of one face picture's outline, as text (empty when fine).
QString outlineProblems(const QImage& face, QRgb key) {
    const QImage img = face.convertToFormat(QImage::Format_ARGB32);
    int cut = 0, fringe = 0, unlikeFace = 0;
    auto cutAt = [&](int x, int y) {
        return x < 0 || y < 0 || x >= img.width() || y >= img.height() ||
               isCut(img.pixel(x, y), key);
    };
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            if (isCut(c, key)) {
                ++cut;
                continue;
            }
            // Soft edges and shadows below half opacity are cut without a
            // compositor; what is kept must look like the face.
            if (qAlpha(c) >= 128 && qAlpha(c) < 255 && !keptLikeItsFace(img, x, y))
                ++unlikeFace;
            const bool edge =
                cutAt(x - 1, y) || cutAt(x + 1, y) || cutAt(x, y - 1) || cutAt(x, y + 1);
            if (edge && tintedTowards(c, key))
                ++fringe;
        }
    }
    QStringList problems;
    if (cut == 0)
        problems << "a plain rectangle: nothing is cut away";
    if (cut == img.width() * img.height())
        problems << "everything is cut away";
    if (fringe > 0)
        problems << QString("%1 edge pixels tinted towards the key colour").arg(fringe);
    if (unlikeFace > 0)
        problems << QString("%1 pixels kept at half opacity unlike the face beside them")
                        .arg(unlikeFace);
    return problems.join("; ");
}

// Bits per pixel of a .bmp file, 0 when it is not a BMP file.
int bmpBitsPerPixel(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray head = f.read(30);
    if (head.size() < 30 || !head.startsWith("BM"))
        return 0;
    return quint8(head[28]) | (quint8(head[29]) << 8);
}

// Every file under `dir`, as paths relative to it.
QStringList filesUnder(const QString& dir) {
    QStringList files;
    QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(dir).relativeFilePath(it.next());
    files.sort();
    return files;
}

// The icon theme sizes the generator draws besides the 32-pixel dialmere.png.
const int kThemeIconSizes[] = {16, 22, 24, 48, 64, 128, 256};

// The widest time texts the caption shows (digits are of equal width in the
// fonts we use; the 12-hour formats add a designator).
const QStringList kTimeTexts = {"00:00:00", "12:00:00 AM", "12:00:00 PM"};

} // namespace

class TstSampleSkins : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(QFileInfo(skinsDir()).isDir(), qPrintable(skinsDir())); }

    // What the collection as a whole must show a new user.
    void collectionCoversEveryFormatAndKey() {
        const QList<Skin> skins = shippedSkins();
        QStringList dm;
        int px = 0, ol = 0;
        QSet<QString> folders;
        for (const Skin& s : skins) {
            QVERIFY2(!folders.contains(s.folder),
                     qPrintable("more than one INI file in " + s.folder));
            folders << s.folder;
            if (s.type == "dm")
                dm << s.file;
            px += s.type == "px";
            ol += s.type == "ol";
        }
        QVERIFY2(dm.size() >= 3, "at least three skins of our own format");
        QCOMPARE_GE(px, 1);
        QCOMPARE_GE(ol, 1);

        const QList<QPair<const char*, const char*>> keys = {{"skin", "name"},
                                                             {"skin", "author"},
                                                             {"skin", "email"},
                                                             {"skin", "www"},
                                                             {"skin", "about"},
                                                             {"background", "image"},
                                                             {"background", "hideimage"},
                                                             {"background", "width"},
                                                             {"background", "height"},
                                                             {"clock", "offset"},
                                                             {"clock", "width"},
                                                             {"clock", "height"},
                                                             {"clock", "backcolor"},
                                                             {"clock", "fontfamily"},
                                                             {"clock", "fontcolor"},
                                                             {"clock", "fontsize"},
                                                             {"clock", "fontbold"},
                                                             {"clock", "align"}};
        for (const auto& [section, key] : keys) {
            const bool used = std::any_of(dm.begin(), dm.end(), [&](const QString& f) {
                return !absent(ini(f, section, key));
            });
            QVERIFY2(used, qPrintable(QString("no skin uses [%1] %2").arg(section, key)));
        }
        QSet<int> aligns;
        bool opaqueCaption = false;
        for (const QString& f : dm) {
            aligns << number(ini(f, "clock", "align"));
            const QString back = ini(f, "clock", "backcolor");
            opaqueCaption = opaqueCaption || (!absent(back) && back != "-1");
        }
        QVERIFY2(aligns.contains(1) && aligns.contains(2), "right and centred captions");
        QVERIFY2(opaqueCaption, "one caption on an opaque background");
        // Translucency must show with what we ship: one face with a soft edge
        // or shadow (checked below to look right without a compositor too).
        const bool soft = std::any_of(dm.begin(), dm.end(), [](const QString& f) {
            const QImage face(QFileInfo(f).dir().filePath(ini(f, "background", "image")));
            return softPixels(face) > 0;
        });
        QVERIFY2(soft, "one skin of our own format with a soft edge or shadow");
    }

    void pictures_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("type");
        for (const Skin& s : shippedSkins())
            QTest::newRow(qPrintable(s.folder)) << s.file << s.type;
    }
    void pictures() {
        QFETCH(QString, file);
        QFETCH(QString, type);
        const Skin skin{QString(), file, type};
        const QDir dir = QFileInfo(file).dir();
        const auto [shownName, hiddenName] = pictureNames(skin);
        QImage faces[2];
        int i = 0;
        for (const QString& name : {shownName, hiddenName}) {
            QVERIFY2(!absent(name), "both pictures are named");
            QVERIFY2(QFileInfo(name).isRelative() && !name.contains(".."),
                     qPrintable(name + ": a path inside the skin's folder"));
            const QString path = dir.filePath(name);
            QImage& img = faces[i++];
            QVERIFY2(img.load(path), qPrintable(path + " loads"));
            if (name.endsWith(".bmp", Qt::CaseInsensitive))
                QCOMPARE(bmpBitsPerPixel(path), 24);
            const QString problems = outlineProblems(img, transparentColour(skin));
            QVERIFY2(problems.isEmpty(), qPrintable(name + ": " + problems));
            const QRegion shape = Skins::bitmapToRegion(img, transparentColour(skin));
            QVERIFY2(!shape.isEmpty() && !(QRegion(img.rect()) - shape).isEmpty(),
                     qPrintable(name + ": the window shape is neither empty nor a rectangle"));
            if (softPixels(img) > 0) {
                // Without a compositor the soft part is cut away, and a face
                // is left.
                const QRegion hard =
                    Skins::bitmapToRegion(Skins::hardEdges(img), transparentColour(skin));
                QVERIFY2(!hard.isEmpty() && !(shape - hard).isEmpty() && (hard - shape).isEmpty(),
                         qPrintable(name + ": cut at half opacity, a smaller face is left"));
            }
        }
        // Each picture has its @2x variant beside it: twice the size, the
        // same outline to within one pixel of the small picture, and drawn at that size,
        // not enlarged from the small picture.
        i = 0;
        for (const QString& name : {shownName, hiddenName}) {
            const QImage& small = faces[i++];
            const QString variant =
                name.left(name.lastIndexOf('.')) + "@2x" + name.mid(name.lastIndexOf('.'));
            const QImage big(dir.filePath(variant));
            QVERIFY2(!big.isNull(), qPrintable(variant + " loads"));
            QCOMPARE(big.size(), small.size() * 2);
            if (variant.endsWith(".bmp", Qt::CaseInsensitive))
                QCOMPARE(bmpBitsPerPixel(dir.filePath(variant)), 24);
            const QString problems = outlineProblems(big, transparentColour(skin));
            QVERIFY2(problems.isEmpty(), qPrintable(variant + ": " + problems));
            const QRgb key = transparentColour(skin);
            int outlineOff = 0, notDoubled = 0;
            const QImage a = small.convertToFormat(QImage::Format_ARGB32);
            const QImage b = big.convertToFormat(QImage::Format_ARGB32);
            for (int y = 0; y < b.height(); ++y) {
                for (int x = 0; x < b.width(); ++x) {
                    const bool cutBig = isCut(b.pixel(x, y), key);
                    // Beyond the small picture's edge counts as cut.
                    auto smallCut = [&](int sx, int sy) {
                        return sx < 0 || sy < 0 || sx >= a.width() || sy >= a.height() ||
                               isCut(a.pixel(sx, sy), key);
                    };
                    bool withinOnePixel = false;
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx)
                            withinOnePixel =
                                withinOnePixel || smallCut(x / 2 + dx, y / 2 + dy) == cutBig;
                    if (!withinOnePixel)
                        ++outlineOff;
                    notDoubled += b.pixel(x, y) != a.pixel(x / 2, y / 2);
                }
            }
            QVERIFY2(
                outlineOff == 0,
                qPrintable(QString("%1: %2 pixels off the outline").arg(variant).arg(outlineOff)));
            QVERIFY2(notDoubled > b.width() * b.height() / 20,
                     qPrintable(variant + ": drawn at its size, not enlarged"));
        }
        const QImage& shown = faces[0];
        const QImage& hidden = faces[1];
        if (type == "dm") {
            QCOMPARE(number(ini(file, "background", "width")), shown.width());
            QCOMPARE(number(ini(file, "background", "height")), shown.height());
        } else if (type == "px") {
            QCOMPARE(number(ini(file, "window settings", "WIDTH")), shown.width());
            QCOMPARE(number(ini(file, "window settings", "HEIGHT")), shown.height());
        }
        // The hidden face is the compact one.
        QVERIFY(hidden.width() <= shown.width() && hidden.height() <= shown.height());
        QVERIFY(hidden.width() * hidden.height() < shown.width() * shown.height());
    }

    // The time, in the skin's font, stays within the visible face; a caption
    // box of its own lies wholly on the face.
    void captions_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("type");
        for (const Skin& s : shippedSkins())
            QTest::newRow(qPrintable(s.folder)) << s.file << s.type;
    }
    void captions() {
        QFETCH(QString, file);
        QFETCH(QString, type);
        const Skin skin{QString(), file, type};
        QImage shown(QFileInfo(file).dir().filePath(pictureNames(skin).first));
        QVERIFY(!shown.isNull());

        QString family;
        double points = 0;
        bool bold = false;
        if (type == "dm") {
            family = ini(file, "clock", "fontfamily");
            points = Skins::leadingNumber(ini(file, "clock", "fontsize"));
            bold = number(ini(file, "clock", "fontbold")) != 0;
        } else if (type == "px") {
            family = ini(file, "clock settings", "FONT");
            points = Skins::leadingNumber(ini(file, "clock settings", "FONT SIZE"));
        } else {
            family = ini(file, "Font", "font");
            points = Skins::leadingNumber(ini(file, "Font", "fontsize"));
            bold = ini(file, "Font", "bold").toLower() == "true";
        }
        QVERIFY2(QFontDatabase::families().contains(family),
                 qPrintable(family + " is installed (a font Debian ships by default)"));
        QVERIFY(points > 0);
        QFont font(family);
        font.setPointSizeF(points);
        font.setBold(bold);
        const QFontMetrics fm(font);
        int textWidth = 0;
        for (const QString& t : kTimeTexts)
            textWidth = qMax(textWidth, qMax(fm.horizontalAdvance(t), fm.boundingRect(t).width()));
        const QSize text(textWidth, fm.height());

        QRect box; // what must lie on the visible face
        if (type == "dm") {
            const QString offset = ini(file, "clock", "offset");
            const QRect caption(number(offset.section(',', 0, 0)), number(offset.section(',', 1)),
                                number(ini(file, "clock", "width")),
                                number(ini(file, "clock", "height")));
            QVERIFY2(caption.width() > 0 && caption.height() > 0, "a caption box of its own");
            QVERIFY2(text.width() <= caption.width() && text.height() <= caption.height(),
                     qPrintable(QString("the time (%1x%2) fits its caption (%3x%4)")
                                    .arg(text.width())
                                    .arg(text.height())
                                    .arg(caption.width())
                                    .arg(caption.height())));
            box = caption;
        } else if (type == "px") {
            box = QRect(QPoint(number(ini(file, "clock settings", "x")),
                               number(ini(file, "clock settings", "y"))),
                        text);
        } else {
            const QString align = ini(file, "Font", "alignment").toLower();
            const int top = number(ini(file, "Font", "TopOffset"));
            int left = number(ini(file, "Font", "Offset"));
            if (align == "right")
                left = shown.width() - text.width();
            else if (align != "left" && !absent(align))
                left = (shown.width() - text.width()) / 2;
            box = QRect(QPoint(left, top), text);
        }
        QVERIFY2(shown.rect().contains(box),
                 qPrintable(QString("caption %1,%2 %3x%4 inside the window")
                                .arg(box.x())
                                .arg(box.y())
                                .arg(box.width())
                                .arg(box.height())));
        // The window's own shape keeps every pixel under the time.
        const QRegion shape = Skins::bitmapToRegion(shown, transparentColour(skin));
        QVERIFY2((QRegion(box) - shape).isEmpty(), "the caption lies on the visible face");
    }

    void icons_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("size");
        QTest::newRow("32") << "dialmere.png" << 32;
        for (int size : kThemeIconSizes)
            QTest::newRow(qPrintable(QString::number(size)))
                << QString("dialmere-%1.png").arg(size) << size;
    }
    void icons() {
        QFETCH(QString, name);
        QFETCH(int, size);
        QImage icon(sourceDir() + "/packaging/" + name);
        QVERIFY(!icon.isNull());
        QCOMPARE(icon.size(), QSize(size, size));
        QVERIFY(icon.hasAlphaChannel());
        QCOMPARE(qAlpha(icon.pixel(0, 0)), 0); // round, on a clear ground
        QCOMPARE(qAlpha(icon.pixel(size / 2, size / 2)), 255);
    }

    // The committed pictures and INI files are exactly what the generator
    // writes, so a change to one without the other is caught.
    void generatorWritesTheCommittedFiles() {
        const QString skingen = QCoreApplication::applicationDirPath() + "/../tools-bin/skingen";
        QVERIFY2(QFileInfo(skingen).isExecutable(), qPrintable(skingen + " is built"));
        QTemporaryDir out;
        QVERIFY(out.isValid());
        QProcess gen;
        gen.start(skingen, {out.filePath("skins"), "--icons", out.filePath("icons")});
        QVERIFY(gen.waitForFinished(60000));
        QCOMPARE(gen.exitStatus(), QProcess::NormalExit);
        QVERIFY2(gen.exitCode() == 0, gen.readAllStandardError().constData());

        QStringList committed = filesUnder(skinsDir());
        committed.removeAll("CMakeLists.txt");
        QCOMPARE(filesUnder(out.filePath("skins")), committed);

        QList<QPair<QString, QString>> pairs;
        for (const QString& f : committed)
            pairs.append({out.filePath("skins/" + f), skinsDir() + "/" + f});
        QStringList icons{"dialmere.png", "dialmere.svg"};
        for (int size : kThemeIconSizes)
            icons.append(QString("dialmere-%1.png").arg(size));
        for (const QString& icon : icons)
            pairs.append({out.filePath("icons/" + icon), sourceDir() + "/packaging/" + icon});
        for (const auto& [written, kept] : pairs) {
            if (!kept.endsWith(".png") && !kept.endsWith(".bmp")) {
                QFile a(written), b(kept);
                QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
                QVERIFY2(a.readAll() == b.readAll(), qPrintable(kept + " differs"));
            } else {
                // Pixels, not bytes: the image encoder may pack them differently.
                const QImage a = QImage(written).convertToFormat(QImage::Format_ARGB32);
                const QImage b = QImage(kept).convertToFormat(QImage::Format_ARGB32);
                QVERIFY2(!a.isNull() && a == b, qPrintable(kept + " differs"));
            }
        }
    }
};

QTEST_MAIN(TstSampleSkins)
#include "tst_sampleskins.moc"
