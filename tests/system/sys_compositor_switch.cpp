// A compositing manager started or stopped while the clock runs: the clock
// follows it at once, with no skin load asked for. Without one a half-transparent edge is drawn
// opaque (it is at half alpha, so it stays in the shape); with one it shows
// the blend of skin and desktop; without one again it is opaque once more.
#include "app/keysignal.h"
#include "core/store.h"
#include "desktop/compositor.h"
#include "tests/support/testenv.h"
#include "tests/support/xdriver.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

using namespace Dialmere;

static TestEnv testEnv;

namespace {

bool near(QColor a, QColor b, int slack = 3) {
    return qAbs(a.red() - b.red()) <= slack && qAbs(a.green() - b.green()) <= slack &&
           qAbs(a.blue() - b.blue()) <= slack;
}

// Waits (bounded) until the pixel at `at` is near `want`; the last one seen.
QColor waitForPixel(QPoint at, QColor want) {
    QColor seen;
    X::waitFor([&] { return near(seen = X::grab().pixelColor(at), want); }, 10000);
    return seen;
}

QString text(QColor c) {
    return QString("%1,%2,%3").arg(c.red()).arg(c.green()).arg(c.blue());
}

} // namespace

class SysCompositorSwitch : public QObject {
    Q_OBJECT
private slots:
    void followsACompositorStartedOrStopped();
};

void SysCompositorSwitch::followsACompositorStartedOrStopped() {
    QVERIFY2(!Desktop::compositorRunning(), "this test starts its own compositing manager");
    // 80 x 40: opaque blue, then white at half alpha from x 40.
    QTemporaryDir skin;
    QImage face(80, 40, QImage::Format_ARGB32);
    face.fill(QColor(20, 60, 200));
    QPainter p(&face);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(40, 0, 40, 40, QColor(255, 255, 255, 128));
    p.end();
    QVERIFY(face.save(skin.path() + "/face.png"));
    QFile ini(skin.path() + "/skin.ini");
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[background]\nimage=face.png\nhideimage=face.png\nwidth=80\nheight=40\n"
              "[clock]\noffset=2,2\nwidth=30\nheight=12\nfontsize=6\n");
    ini.close();
    Core::Store::save("Skin", "Dir", skin.path() + "/");
    Core::Store::save("Skin", "Name", "skin.ini");
    Core::Store::save("Skin", "Type", "dm");
    Core::Store::save("Settings", "LeftStart", "4500"); // 300 pixels
    Core::Store::save("Settings", "TopStart", "3000");  // 200 pixels
    const QPoint half(360, 220);

    QProcess clock;
    clock.setProcessChannelMode(QProcess::ForwardedChannels);
    clock.start(X::binDir() + "/Dialmere", {});
    QVERIFY(clock.waitForStarted());
    QColor seen = waitForPixel(half, Qt::white);
    QVERIFY2(near(seen, Qt::white), qPrintable(text(seen)));

    QProcess compositor;
    compositor.setProcessChannelMode(QProcess::ForwardedChannels);
    compositor.start("xcompmgr", {});
    QVERIFY(compositor.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(Desktop::compositorRunning(), 10000);
    // Followed at once, without a reload asked for: the edge shows the blend
    // of white and what lies behind the clock (xcompmgr paints the desktop
    // itself, so that is read anew each time).
    QColor blend;
    X::waitFor(
        [&] {
            const QImage shot = X::grab();
            const QColor desk = shot.pixelColor(half + QPoint(0, 60));
            blend =
                QColor((255 + desk.red()) / 2, (255 + desk.green()) / 2, (255 + desk.blue()) / 2);
            return near(seen = shot.pixelColor(half), blend);
        },
        10000);
    QVERIFY2(near(seen, blend), qPrintable(text(seen) + " wanted " + text(blend)));

    compositor.terminate();
    QVERIFY(compositor.waitForFinished(5000));
    QTRY_VERIFY_WITH_TIMEOUT(!Desktop::compositorRunning(), 10000);
    seen = waitForPixel(half, Qt::white);
    QVERIFY2(near(seen, Qt::white), qPrintable(text(seen)));
    QCOMPARE(X::grab().pixelColor(half - QPoint(40, 0)), QColor(20, 60, 200));

    QVERIFY(App::KeySignal::send(App::KeySignal::F10, true));
    if (clock.state() != QProcess::NotRunning && !clock.waitForFinished(10000)) {
        clock.kill();
        clock.waitForFinished();
        QFAIL("F10 did not end the clock");
    }
}

QTEST_MAIN(SysCompositorSwitch)
#include "sys_compositor_switch.moc"
