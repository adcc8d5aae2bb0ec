// The clock beside a Wayland compositor. With an X server there as well (as
// XWayland is) it runs on X11, where it can place and shape itself; with
// Wayland alone it runs there: its face shows with the skin's key colour cut
// away, and the F10 key signal ends it without storing a made-up place.
#include "app/keysignal.h"
#include "core/store.h"
#include "tests/support/testenv.h"
#include "tests/support/xdriver.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace Dialmere;

static TestEnv testEnv;

namespace {

const QColor kFace(30, 140, 90);

// A skin of the own format in `dir`: a 120 x 60 face in kFace with its
// corners (40 x 20 each) in the key colour magenta.
void writeSkin(const QString& dir) {
    QImage face(120, 60, QImage::Format_RGB32);
    face.fill(kFace);
    QPainter p(&face);
    for (const QPoint corner : {QPoint(0, 0), QPoint(80, 0), QPoint(0, 40), QPoint(80, 40)})
        p.fillRect(QRect(corner, QSize(40, 20)), QColor(255, 0, 255));
    p.end();
    QVERIFY(face.save(dir + "/face.png"));
    QFile ini(dir + "/skin.ini");
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[skin]\nname=Wayland test\n[background]\nimage=face.png\nhideimage=face.png\n"
              "width=120\nheight=60\n[clock]\noffset=45,22\nwidth=-1\nfontcolor=255,255,255\n");
}

// The Wayland screen as weston has it now, or a null picture.
QImage waylandScreen(const QString& dir) {
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    QProcess shooter;
    shooter.setWorkingDirectory(dir);
    shooter.start("weston-screenshooter", {});
    shooter.waitForFinished(10000);
    const QStringList shots = QDir(dir).entryList({"wayland-screenshot-*.png"}, QDir::Files);
    return shots.isEmpty() ? QImage() : QImage(dir + "/" + shots.first());
}

int countPixels(const QImage& screen, const QColor& colour) {
    const QImage img = screen.convertToFormat(QImage::Format_RGB32);
    const QRgb want = colour.rgb();
    int n = 0;
    for (int y = 0; y < img.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            n += (line[x] | 0xff000000u) == want;
    }
    return n;
}

// `display` "-": no DISPLAY at all; empty: the test's own X server.
QProcessEnvironment clockEnvironment(const QString& display) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("QT_QPA_PLATFORM");             // the clock chooses
    env.insert("XDG_SESSION_TYPE", "wayland"); // as a Wayland desktop says, which Qt heeds
    if (display == "-")
        env.remove("DISPLAY");
    else if (!display.isEmpty())
        env.insert("DISPLAY", display);
    return env;
}

void endClock(QProcess& clock) {
    if (clock.state() != QProcess::NotRunning && !clock.waitForFinished(10000)) {
        clock.kill();
        clock.waitForFinished();
    }
}

} // namespace

class SysWaylandClock : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init() { testEnv.clearStore(); }
    void runsOnXWaylandWhenThere();
    void drawsAndQuitsOnWaylandAlone_data();
    void drawsAndQuitsOnWaylandAlone();

private:
    QTemporaryDir m_skin;
};

void SysWaylandClock::initTestCase() {
    const QByteArray why = qgetenv("DIALMERE_NO_WAYLAND");
    if (!why.isEmpty())
        QSKIP(why.constData());
    QVERIFY(!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"));
    writeSkin(m_skin.path());
}

void SysWaylandClock::runsOnXWaylandWhenThere() {
    Core::Store::save("Skin", "Dir", m_skin.path() + "/");
    Core::Store::save("Skin", "Name", "skin.ini");
    Core::Store::save("Skin", "Type", "dm");
    QProcess clock;
    clock.setProcessEnvironment(clockEnvironment(QString()));
    clock.setProcessChannelMode(QProcess::ForwardedChannels);
    clock.start(X::binDir() + "/Dialmere", {});
    QVERIFY(clock.waitForStarted());
    // On the X server, in its skin's size.
    const QString id = X::waitForWindow("Dialmere");
    QVERIFY(!id.isEmpty());
    QCOMPARE(X::geometry(id).size(), QSize(120, 60));
    // And nothing of it on the Wayland screen.
    const QString shots = testEnv.root() + "/shots";
    QCOMPARE(countPixels(waylandScreen(shots), kFace), 0);
    QVERIFY(App::KeySignal::send(App::KeySignal::F10, true));
    endClock(clock);
    QCOMPARE(clock.exitStatus(), QProcess::NormalExit);
    QCOMPARE(clock.exitCode(), 0);
}

void SysWaylandClock::drawsAndQuitsOnWaylandAlone_data() {
    QTest::addColumn<QString>("display");
    QTest::newRow("no X server") << "-";
    // A DISPLAY left over from a session that has ended.
    QTest::newRow("X server gone") << ":4242";
}

void SysWaylandClock::drawsAndQuitsOnWaylandAlone() {
    QFETCH(QString, display);
    Core::Store::save("Skin", "Dir", m_skin.path() + "/");
    Core::Store::save("Skin", "Name", "skin.ini");
    Core::Store::save("Skin", "Type", "dm");
    Core::Store::save("Settings", "LeftStart", "3000");
    Core::Store::save("Settings", "TopStart", "1500");
    Core::Store::save("Settings", "OnTop", "True");
    QProcess clock;
    clock.setProcessEnvironment(clockEnvironment(display));
    clock.setProcessChannelMode(QProcess::ForwardedChannels);
    clock.start(X::binDir() + "/Dialmere", {});
    QVERIFY(clock.waitForStarted());

    // The face shows: all of it but the corners, and never the key colour.
    const QString shots = testEnv.root() + "/shots";
    const int faceArea = 120 * 60 - 4 * 40 * 20;
    QImage screen;
    X::waitFor([&] { return countPixels(screen = waylandScreen(shots), kFace) >= faceArea / 2; },
               15000);
    QVERIFY2(!screen.isNull(), "weston-screenshooter gave no picture");
    const int seen = countPixels(screen, kFace);
    // The caption covers a little of the face.
    QVERIFY2(seen > faceArea * 3 / 4 && seen <= faceArea, qPrintable(QString::number(seen)));
    QCOMPARE(countPixels(screen, QColor(255, 0, 255)), 0);
    QVERIFY(clock.state() == QProcess::Running);

    QVERIFY(App::KeySignal::send(App::KeySignal::F10, true));
    endClock(clock);
    QCOMPARE(clock.exitStatus(), QProcess::NormalExit);
    QCOMPARE(clock.exitCode(), 0);
    // The place of the last X11 session is kept; the rest is stored as usual.
    QCOMPARE(Core::Store::get("Settings", "LeftStart", ""), QString("3000"));
    QCOMPARE(Core::Store::get("Settings", "TopStart", ""), QString("1500"));
    QCOMPARE(Core::Store::get("Settings", "OnTop", ""), QString("True"));
    QTRY_COMPARE_WITH_TIMEOUT(countPixels(waylandScreen(shots), kFace), 0, 5000);
}

QTEST_MAIN(SysWaylandClock)
#include "sys_wayland_clock.moc"
