// DMSkinLoad's preview on a screen of twice the scale (QT_SCALE_FACTOR=2, set
// before the application starts): it shows the skin's 2x picture, one
// device pixel each, cut where the picture is cut; a skin without one shows
// its picture as before; an outline of a great many pieces is fine.
#include "skin/region.h"
#include "skinload/frmmain.h"
#include "skinload/previewbox.h"
#include "tests/skinload/skinfixture.h"
#include "tests/support/testenv.h"

#include <QTemporaryDir>
#include <QtTest>

static TestEnv testEnv;
// Before the application exists: the screen's scale.
static const bool scaled = qputenv("QT_SCALE_FACTOR", "2");

namespace {

constexpr QRgb Magenta = 0xFFFF00FF;

// The 2x picture: the 1x picture's outline in stripes of single device
// pixels, which no enlarging of the 1x picture gives.
QImage doublePicture(const QImage& small) {
    QImage big = small.scaled(small.size() * 2);
    for (int y = 0; y < big.height(); y += 2)
        for (int x = 0; x < big.width(); ++x)
            if (big.pixel(x, y) != Magenta)
                big.setPixel(x, y, qRgb(200, 200, 40));
    return big;
}

} // namespace

class TestPreviewScale : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(scaled);
        QCOMPARE(qApp->devicePixelRatio(), 2.0);
    }

    void showsThePictureForTheScreen_data() {
        QTest::addColumn<bool>("withVariant");
        QTest::newRow("with 2x") << true;
        QTest::newRow("1x only") << false;
    }
    void showsThePictureForTheScreen() {
        QFETCH(bool, withVariant);
        QTemporaryDir dir;
        const QImage small = Fixture::picture({60, 30}, Qt::darkBlue);
        Fixture::writePicture(dir.filePath("face.png"), small);
        if (withVariant)
            Fixture::writePicture(dir.filePath("face@2x.png"), doublePicture(small));
        Fixture::writeFile(dir.filePath("s.ini"), Fixture::skinText({"background/image=face.png"}));
        frmMain w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.showSkinPreview(dir.path(), "s.ini");
        auto* box = w.findChild<PreviewBox*>("imgPreview");
        QVERIFY(box);

        const QImage expected = withVariant ? doublePicture(small) : small.scaled(120, 60);
        const QImage shown = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown.devicePixelRatio(), 2.0);
        int differ = 0, magenta = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 120; ++x) {
                const QRgb s = shown.pixel(x, y);
                magenta += s == Magenta;
                if (expected.pixel(x, y) != Magenta)
                    differ += s != expected.pixel(x, y);
            }
        QCOMPARE(differ, 0);
        QCOMPARE(magenta, 0);
        // The shape in logical pixels takes in every pixel of the face.
        const QRegion face = Dialmere::Skins::bitmapToRegion(small, Magenta);
        QVERIFY((face - box->shape()).isEmpty());
    }

    // A checkerboard filling the box: tens of thousands of outline pieces,
    // shown all the same (the box is a part of the window, so no request of
    // the window system carries them).
    void checkerboardOutline() {
        QTemporaryDir dir;
        QImage board(2048, 2048, QImage::Format_RGB32);
        for (int y = 0; y < board.height(); ++y)
            for (int x = 0; x < board.width(); ++x)
                board.setPixel(x, y, (x + y) % 2 ? Magenta : 0xFFFFFFFFu);
        Fixture::writePicture(dir.filePath("face.png"), board);
        Fixture::writeFile(dir.filePath("s.ini"), Fixture::skinText({"background/image=face.png"}));
        frmMain w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.showSkinPreview(dir.path(), "s.ini");
        auto* box = w.findChild<PreviewBox*>("imgPreview");
        QVERIFY(box && box->isVisible());
        QCOMPARE(box->picture().size(), box->size() * 2);
    }
};

QTEST_MAIN(TestPreviewScale)
#include "tst_previewscale.moc"
