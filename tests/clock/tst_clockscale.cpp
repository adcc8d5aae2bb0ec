// The clock on a screen of twice the scale (QT_SCALE_FACTOR=2, set before the
// application starts): the skin's 2x picture is the face, pixel for pixel,
// cut to its own outline in device pixels; the window and the caption keep
// the skin's logical place and size; a face follows another scale.
#include "clock/caption.h"
#include "clock/frmmain.h"
#include "desktop/windowshape.h"
#include "skin/picture.h"
#include "skin/region.h"
#include "tests/clock/skinfixture.h"
#include "tests/support/clockfakes.h"
#include "tests/support/testenv.h"

#include <QLabel>
#include <QtTest>

using namespace Dialmere;
using namespace Dialmere::Clock;

static TestEnv testEnv;
// Before the application exists: the screen's scale.
static const bool scaled = qputenv("QT_SCALE_FACTOR", "2");

namespace {

constexpr QRgb Magenta = 0xFFFF00FF;

// The 2x face: the 1x picture's outline, at twice the size, in stripes of
// single device pixels the 1x picture does not have.
QImage doubleFace(qreal ratio = 1.0) {
    QImage big = SkinFixture::picture({60, 30}, Qt::darkBlue).scaled(120, 60);
    for (int y = 0; y < big.height(); y += 2)
        for (int x = 0; x < big.width(); ++x)
            if (big.pixel(x, y) != Magenta)
                big.setPixel(x, y, qRgb(200, 200, 40));
    big.setDevicePixelRatio(ratio);
    return big;
}

} // namespace

class TestClockScale : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(scaled);
        quietOffscreenWarnings();
        QCOMPARE(qApp->devicePixelRatio(), 2.0);
    }

    void sharpFaceAndLogicalCaption() {
        SkinFixture fixture;
        fixture.save("s", "face.png", SkinFixture::picture({60, 30}, Qt::darkBlue));
        fixture.save("s", "face@2x.png", doubleFace());
        const QString dir = fixture.write("s", "skin.ini",
                                          "[background]\nimage=face.png\nhideimage=face.png\n"
                                          "width=60\nheight=30\n[clock]\noffset=7,5\n"
                                          "width=40\nheight=18\nfontsize=9\n");
        SkinFixture::select(dir, "skin.ini", "dm");
        FakeMessages messages;
        frmMain frm;
        frm.loadSettings(false);
        QVERIFY(frm.skin()->InitSkin());
        QVERIFY(QTest::qWaitForWindowExposed(&frm));

        // The window in logical pixels, its face the 2x picture.
        QCOMPARE(frm.size(), QSize(60, 30));
        QCOMPARE(frm.face().devicePixelRatio(), 2.0);
        const QImage expected = Skins::hardEdges(doubleFace(2.0));
        QCOMPARE(frm.face().convertToFormat(QImage::Format_RGB32), expected);
        QCOMPARE(Desktop::windowShape(&frm), Skins::bitmapToRegion(expected, Magenta));

        // The caption where the skin puts it, in logical pixels, and its
        // font in points.
        QCOMPARE(frm.lblClock->geometry(), QRect(7, 5, 40, 18));
        QCOMPARE(frm.lblClock->font().pointSizeF(), 9.0);

        // What the window draws: the 2x picture, one device pixel each.
        const QImage drawn = frm.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(drawn.size(), QSize(120, 60));
        int differ = 0;
        const QRect caption(QPoint(14, 10), QSize(80, 36));
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 120; ++x)
                if (!caption.contains(x, y) && expected.pixel(x, y) != Magenta)
                    differ += drawn.pixel(x, y) != expected.pixel(x, y);
        QCOMPARE(differ, 0);
    }

    // On a screen of another scale each face is read again in its variant
    // for it (a file both faces name is decoded once); with the file gone
    // the face kept is scaled.
    void faceFollowsTheScale() {
        SkinFixture fixture;
        fixture.save("s", "face.png", SkinFixture::picture({60, 30}, Qt::darkBlue));
        fixture.save("s", "face@2x.png", doubleFace());
        const QString path = fixture.folder("s") + "face.png";
        const Skins::PictureLoad loaded = Skins::loadPicture(path, Skins::Edges::Soft);
        QVERIFY(loaded.ok());
        QWidget window;
        ImageHolder shown(QStringLiteral("imgShow"), &window);
        ImageHolder hidden(QStringLiteral("imgHide"), &window);
        for (ImageHolder* h : {&shown, &hidden})
            h->setPicture(ImageHolder::drawnForm(loaded.picture, false, Magenta, 1.0), false,
                          Magenta, path);

        shown.followScale(2.0, nullptr);
        hidden.followScale(2.0, &shown);
        QCOMPARE(shown.picture().devicePixelRatio(), 2.0);
        QCOMPARE(shown.picture().convertToFormat(QImage::Format_RGB32),
                 Skins::hardEdges(doubleFace(2.0)));
        QCOMPARE(hidden.picture().cacheKey(), shown.picture().cacheKey());
        QCOMPARE(shown.logicalSize(), QSizeF(60, 30));

        shown.followScale(1.5, nullptr); // the 2x picture, made smaller
        QCOMPARE(shown.picture().size(), QSize(90, 45));
        QCOMPARE(shown.logicalSize(), QSizeF(60, 30));

        QVERIFY(QFile::remove(path) && QFile::remove(fixture.folder("s") + "face@2x.png"));
        hidden.followScale(1.0, nullptr);
        QCOMPARE(hidden.picture().size(), QSize(60, 30));
        QCOMPARE(hidden.picture().devicePixelRatio(), 1.0);
    }
};

QTEST_MAIN(TestClockScale)
#include "tst_clockscale.moc"
