// The clock under a compositing manager (xcompmgr) on a real X server: its
// window is translucent, so a skin's half-transparent edge shows the blend of
// the skin and the desktop behind it, the key colour shows the desktop, and
// clicks go through where nothing of the face shows.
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

// Each channel within `slack` of the other's.
bool near(QColor a, QColor b, int slack = 3) {
    return qAbs(a.red() - b.red()) <= slack && qAbs(a.green() - b.green()) <= slack &&
           qAbs(a.blue() - b.blue()) <= slack;
}
QString text(QColor c) {
    return QString("%1,%2,%3").arg(c.red()).arg(c.green()).arg(c.blue());
}

} // namespace

class SysCompositedClock : public QObject {
    Q_OBJECT
private slots:
    void softEdgesBlendWithTheDesktop();
};

void SysCompositedClock::softEdgesBlendWithTheDesktop() {
    // Compositing has begun when the manager owns the screen's selection.
    QTRY_VERIFY_WITH_TIMEOUT(Desktop::compositorRunning(), 10000);

    // A 120 x 60 face: opaque blue, a band x 40..59 of white at half alpha,
    // the key colour at x 80..99, fully transparent from x 100.
    QTemporaryDir skin;
    QImage face(120, 60, QImage::Format_ARGB32);
    face.fill(QColor(20, 60, 200));
    QPainter p(&face);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(40, 0, 20, 60, QColor(255, 255, 255, 128));
    p.fillRect(80, 0, 20, 60, QColor(255, 0, 255));
    p.fillRect(100, 0, 20, 60, Qt::transparent);
    p.end();
    QVERIFY(face.save(skin.path() + "/face.png"));
    QFile ini(skin.path() + "/skin.ini");
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[background]\nimage=face.png\nhideimage=face.png\nwidth=120\nheight=60\n"
              "[clock]\noffset=2,40\nwidth=30\nheight=16\nfontsize=6\n");
    ini.close();
    Core::Store::save("Skin", "Dir", skin.path() + "/");
    Core::Store::save("Skin", "Name", "skin.ini");
    Core::Store::save("Skin", "Type", "dm");
    Core::Store::save("Settings", "LeftStart", "3000"); // 200 pixels
    Core::Store::save("Settings", "TopStart", "1500");  // 100 pixels

    const QRect place(200, 100, 120, 60);
    const QImage before = X::grab();
    QProcess clock;
    clock.setProcessChannelMode(QProcess::ForwardedChannels);
    clock.start(X::binDir() + "/Dialmere", {});
    QVERIFY(clock.waitForStarted());
    QString id;
    QVERIFY(!(id = X::waitForWindow("Dialmere")).isEmpty());

    const QPoint opaque = place.topLeft() + QPoint(20, 10);
    const QPoint half = place.topLeft() + QPoint(50, 10);
    const QPoint keyed = place.topLeft() + QPoint(90, 10);
    const QPoint clear = place.topLeft() + QPoint(110, 10);
    QImage after;
    X::waitFor([&] { return (after = X::grab()).pixelColor(opaque) == QColor(20, 60, 200); },
               10000);
    QCOMPARE(after.pixelColor(opaque), QColor(20, 60, 200));

    const QColor desk = before.pixelColor(half);
    const QColor blend((255 + desk.red()) / 2, (255 + desk.green()) / 2, (255 + desk.blue()) / 2);
    const QColor seen = after.pixelColor(half);
    QVERIFY2(near(seen, blend), qPrintable(text(seen) + " wanted " + text(blend)));
    QVERIFY2(!near(seen, desk) && !near(seen, Qt::white), qPrintable(text(seen)));
    QCOMPARE(after.pixelColor(keyed), before.pixelColor(keyed));
    QCOMPARE(after.pixelColor(clear), before.pixelColor(clear));

    // The half-transparent band is part of the clock: a drag there moves it.
    // Where nothing shows, the press goes to the desktop and the clock stays.
    // The press that went through comes first: had it moved the clock, the
    // second drag would leave it elsewhere.
    X::drag(clear, QPoint(30, 30));
    X::drag(half, QPoint(20, 20));
    QTRY_COMPARE_WITH_TIMEOUT(X::geometry(id).topLeft(), QPoint(220, 120), 5000);

    QVERIFY(App::KeySignal::send(App::KeySignal::F10, true));
    if (clock.state() != QProcess::NotRunning && !clock.waitForFinished(10000)) {
        clock.kill();
        clock.waitForFinished();
        QFAIL("F10 did not end the clock");
    }
}

QTEST_MAIN(SysCompositedClock)
#include "sys_composited_clock.moc"
