// DMAbout on a screen of twice the scale (QT_SCALE_FACTOR=2, set before the
// application starts): its picture is drawn for the screen, sharp, at the
// window's logical size.
#include "about/aboutpicture.h"
#include "about/frmmain.h"
#include "tests/support/testenv.h"

#include <QtTest>

using namespace Dialmere;

static TestEnv testEnv;
// Before the application exists: the screen's scale.
static const bool scaled = qputenv("QT_SCALE_FACTOR", "2");

class TestAboutScale : public QObject {
    Q_OBJECT
private slots:
    void sharpPicture() {
        QVERIFY(scaled);
        QCOMPARE(qApp->devicePixelRatio(), 2.0);
        About::frmMain win;
        win.show();
        QVERIFY(QTest::qWaitForWindowExposed(&win));
        const QImage shown = win.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown.size(), win.size() * 2);
        const QImage sharp = About::AboutPicture::draw(win.size(), 2.0);
        // The title strip, where no label lies: the picture drawn at twice
        // the pixels, never the small one enlarged.
        const QRect strip(0, 0, shown.width(), 56);
        int differ = 0;
        for (int y = strip.top(); y <= strip.bottom(); ++y)
            for (int x = strip.left(); x <= strip.right(); ++x)
                differ += shown.pixel(x, y) != sharp.pixel(x, y);
        QCOMPARE(differ, 0);
        const QImage enlarged = About::AboutPicture::draw(win.size(), 1.0)
                                    .scaled(shown.size())
                                    .convertToFormat(QImage::Format_RGB32);
        QVERIFY(enlarged.copy(strip) != shown.copy(strip));
    }
};

QTEST_MAIN(TestAboutScale)
#include "tst_aboutscale.moc"
