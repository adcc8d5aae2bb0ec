// The clock on screens of every scale (QT_SCALE_FACTOR 1, 1.25, 1.5, 1.75
// and 2), with a skin whose 1x and 2x pictures differ in a pattern a
// screenshot tells apart: the window keeps its logical size, shows the
// picture for its scale (at 2 the 2x picture pixel for pixel), and its
// outline on the X server follows the picture's cut to within one device
// pixel, with nothing of the face see-through and no magenta shown. And a
// skin whose outline is millions of rectangles does not end the clock.
#include "core/store.h"
#include "tests/support/testenv.h"
#include "tests/support/xdriver.h"

#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>
#include <QtTest>

#include <xcb/shape.h>

using namespace Dialmere;

static TestEnv testEnv;

namespace {

constexpr QRgb Magenta = 0xFFFF00FF;
const QSize Logical(64, 40);

// The face's cut, drawn at `scale` device pixels per logical pixel: a
// rounded body with a round hole and a notch, so there are rows of every
// length and round edges.
QPainterPath outline() {
    QPainterPath body;
    body.addRoundedRect(QRectF(0.5, 0.5, 63, 39), 14, 14);
    QPainterPath hole;
    hole.addEllipse(QPointF(46, 20), 9, 9);
    QPainterPath notch;
    notch.addRect(QRectF(20, 0, 6, 9));
    return body.subtracted(hole).subtracted(notch);
}

// 1x: solid blue. 2x: a checkerboard of single device pixels in red and
// green, which no scaling of the 1x picture gives.
QImage face(int scale) {
    QImage image(Logical * scale, QImage::Format_RGB32);
    image.fill(Magenta);
    QImage mask(image.size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    QPainter p(&mask);
    p.scale(scale, scale);
    p.fillPath(outline(), Qt::black);
    p.end();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(mask.pixel(x, y)) != 0)
                image.setPixel(x, y,
                               scale == 1         ? qRgb(40, 40, 200)
                               : (x + y) % 2 == 0 ? qRgb(200, 40, 40)
                                                  : qRgb(40, 200, 40));
    return image;
}

bool cut(const QImage& picture, int x, int y) {
    return (picture.pixel(x, y) & 0xFFFFFF) == (Magenta & 0xFFFFFF);
}

// A Dialmere skin in `dir`: face.png and, when `withVariant`, face@2x.png; the
// caption outside the window, so the face shows whole.
void writeSkin(const QString& dir, bool withVariant) {
    QVERIFY(face(1).save(dir + "/face.png"));
    if (withVariant)
        QVERIFY(face(2).save(dir + "/face@2x.png"));
    QFile ini(dir + "/test.ini");
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[skin]\nname=Scales\n[background]\nimage=face.png\nhideimage=face.png\n"
              "width=64\nheight=40\n[clock]\noffset=300,300\nwidth=10\nheight=10\n");
}

// The window's bounding shape as the X server has it, in window pixels.
QRegion xShape(const QString& id) {
    QRegion shape;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return shape;
    xcb_shape_get_rectangles_reply_t* reply = xcb_shape_get_rectangles_reply(
        c, xcb_shape_get_rectangles(c, id.toUInt(), XCB_SHAPE_SK_BOUNDING), nullptr);
    if (reply) {
        const xcb_rectangle_t* r = xcb_shape_get_rectangles_rectangles(reply);
        QList<QRect> rects;
        for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply); ++i)
            rects.append(QRect(r[i].x, r[i].y, r[i].width, r[i].height));
        shape.setRects(rects.constData(), int(rects.size()));
        std::free(reply);
    }
    xcb_disconnect(c);
    return shape;
}

QString clockWindow() {
    return X::windowsNamed("Dialmere").value(0);
}

// Starts the clock at `scale` with the skin in `dir`, its window at 100,100
// logical pixels; its window id once shown.
QString startClock(QProcess& clock, const QString& dir, const QString& scale) {
    Core::Store::save("Skin", "Dir", dir + "/");
    Core::Store::save("Skin", "Name", "test.ini");
    Core::Store::save("Skin", "Type", "dm");
    Core::Store::save("Settings", "LeftStart", "1500");
    Core::Store::save("Settings", "TopStart", "1500");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_SCALE_FACTOR", scale);
    clock.setProcessEnvironment(env);
    clock.setProcessChannelMode(QProcess::ForwardedChannels);
    clock.start(X::binDir() + "/Dialmere", {});
    if (!clock.waitForStarted())
        return {};
    QString id;
    X::waitFor([&] { return !(id = clockWindow()).isEmpty(); }, 10000);
    return id;
}

// Ends the clock politely (SIGTERM, as at logout): it stores everything and
// ends with exit code 0.
void endClock(QProcess& clock) {
    clock.terminate();
    if (!clock.waitForFinished(20000)) {
        clock.kill();
        clock.waitForFinished();
    }
}

} // namespace

class SysHiDpi : public QObject {
    Q_OBJECT
private slots:
    void init() { testEnv.clearStore(); }

    void sharpAndExactAtEveryScale_data() {
        QTest::addColumn<QString>("scale");
        QTest::addColumn<bool>("withVariant");
        for (const char* scale : {"1", "1.25", "1.5", "1.75", "2"}) {
            QTest::addRow("%s with 2x", scale) << QString(scale) << true;
            QTest::addRow("%s 1x only", scale) << QString(scale) << false;
        }
    }
    void sharpAndExactAtEveryScale() {
        QFETCH(QString, scale);
        QFETCH(bool, withVariant);
        const double f = scale.toDouble();
        QTemporaryDir dir;
        writeSkin(dir.path(), withVariant);
        const QImage desktop = X::grab();
        QProcess clock;
        const QString id = startClock(clock, dir.path(), scale);
        QVERIFY(!id.isEmpty());

        // The window's logical size at this scale, in device pixels.
        const QSize device(qRound(Logical.width() * f), qRound(Logical.height() * f));
        QTRY_COMPARE_WITH_TIMEOUT(X::geometry(id).size(), device, 10000);
        const QRect where = X::geometry(id);

        // The picture for this scale: the 2x one above 1 when the skin has
        // it, and its cut mapped to each device pixel.
        const int v = withVariant && f > 1 ? 2 : 1;
        const QImage picture = face(v);
        auto pictureX = [&](int x) {
            return qBound(0, int((x + 0.5) * v / f), picture.width() - 1);
        };
        auto pictureY = [&](int y) {
            return qBound(0, int((y + 0.5) * v / f), picture.height() - 1);
        };
        auto inCut = [&](int x, int y) { return !cut(picture, pictureX(x), pictureY(y)); };
        auto nearEdge = [&](int x, int y) {
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (inCut(x + dx, y + dy) != inCut(x, y))
                        return true;
            return false;
        };

        QRegion shape;
        QTRY_VERIFY_WITH_TIMEOUT(!(shape = xShape(id)).isEmpty(), 10000);
        int outlineOff = 0, faceCount = 0;
        for (int y = 0; y < device.height(); ++y)
            for (int x = 0; x < device.width(); ++x) {
                faceCount += inCut(x, y);
                if (shape.contains(QPoint(x, y)) != inCut(x, y) && !nearEdge(x, y))
                    ++outlineOff;
            }
        QVERIFY(faceCount > 0);
        QCOMPARE(outlineOff, 0);

        // What the screen shows inside the outline: the face, never the
        // desktop (see-through) nor magenta; at 1 and 2 exactly the picture.
        int seeThrough = 0, magenta = 0, differ = 0;
        const bool exact = f == 1 || f == v;
        QImage shot;
        QTRY_VERIFY_WITH_TIMEOUT(
            ([&] {
                shot = X::grab(where);
                seeThrough = magenta = differ = 0;
                for (int y = 0; y < device.height(); ++y)
                    for (int x = 0; x < device.width(); ++x) {
                        const QRgb s = shot.pixel(x, y) & 0xFFFFFF;
                        if (s == (Magenta & 0xFFFFFF))
                            ++magenta;
                        if (!shape.contains(QPoint(x, y)))
                            continue;
                        if (s == (desktop.pixel(where.x() + x, where.y() + y) & 0xFFFFFF))
                            ++seeThrough;
                        if (exact && s != (picture.pixel(x, y) & 0xFFFFFF))
                            ++differ;
                    }
                return seeThrough == 0 && magenta == 0 && differ == 0;
            }()),
            10000);
        QCOMPARE(seeThrough, 0);
        QCOMPARE(magenta, 0);
        QCOMPARE(differ, 0);
        // At 2 with a 2x picture: its single-pixel checkerboard, which the
        // blue 1x picture cannot give.
        if (withVariant && f == 2)
            QCOMPARE(shot.pixel(32, 30) & 0xFFFFFF, picture.pixel(32, 30) & 0xFFFFFF);
        endClock(clock);
        QCOMPARE(clock.exitCode(), 0);
    }

    // A 2048 x 2048 magenta and white checkerboard: an outline of two million
    // rectangles, more than one X request may carry and more than the X
    // server copes with. The clock shows it with a coarser outline, stays,
    // and ends as asked.
    void outlineOfMillionsOfRectangles() {
        QTemporaryDir dir;
        QImage board(2048, 2048, QImage::Format_RGB32);
        for (int y = 0; y < board.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(board.scanLine(y));
            for (int x = 0; x < board.width(); ++x)
                line[x] = (x + y) % 2 ? Magenta : 0xFFFFFFFF;
        }
        QVERIFY(board.save(dir.filePath("face.png")));
        QFile ini(dir.filePath("test.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[background]\nimage=face.png\nhideimage=face.png\nwidth=2048\nheight=2048\n");
        ini.close();
        QProcess clock;
        const QString id = startClock(clock, dir.path(), "1");
        QVERIFY2(!id.isEmpty(), "the clock shows its window");
        QRegion shape;
        QTRY_VERIFY_WITH_TIMEOUT(!(shape = xShape(id)).isEmpty(), 30000);
        QVERIFY(shape.rectCount() <= 32765);
        QCOMPARE(shape.boundingRect(), QRect(0, 0, 2048, 2048));
        QCOMPARE(clock.state(), QProcess::Running);
        endClock(clock);
        QCOMPARE(clock.exitStatus(), QProcess::NormalExit);
        QCOMPARE(clock.exitCode(), 0);
    }
};

QTEST_MAIN(SysHiDpi)
#include "sys_hidpi.moc"
