// The clock as a citizen of the desktop, on an X server with a window manager
// and a tray host: a second start brings the running clock back and ends, and
// a polite kill stores everything as Quit does.
#include "store.h"
#include "testenv.h"

#include <QtTest>

#include <QProcess>
#include <QRegularExpression>
#include <csignal>

static TestEnv testEnv;

namespace {

QString binDir() {
    return qEnvironmentVariable("DIALMERE_BIN_DIR");
}

QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(10000))
        return QString();
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

QString xdotool(const QStringList& args) {
    return run(QStringLiteral("xdotool"), args);
}

QStringList clockWindows() {
    return xdotool({"search", "--onlyvisible", "--class", "Dialmere"})
        .split('\n', Qt::SkipEmptyParts);
}

QRect geometry(const QString& window) {
    const QString out = xdotool({QStringLiteral("getwindowgeometry"), window});
    const auto pos = QRegularExpression(QStringLiteral("Position: (-?\\d+),(-?\\d+)")).match(out);
    const auto size = QRegularExpression(QStringLiteral("Geometry: (\\d+)x(\\d+)")).match(out);
    if (!pos.hasMatch() || !size.hasMatch())
        return QRect();
    return QRect(pos.captured(1).toInt(), pos.captured(2).toInt(), size.captured(1).toInt(),
                 size.captured(2).toInt());
}

bool isViewable(const QString& window) {
    return run("xwininfo", {"-id", window}).contains(QStringLiteral("IsViewable"));
}

// The clock windows of the skin's size, and the tray icons (small windows in
// the panel at the bottom of the screen).
QStringList faces() {
    QStringList out;
    for (const QString& w : clockWindows())
        if (geometry(w).size() == QSize(212, 52))
            out << w;
    return out;
}
QStringList icons() {
    QStringList out;
    for (const QString& w : clockWindows()) {
        const QRect g = geometry(w);
        if (g.width() <= 32 && g.top() >= 760)
            out << w;
    }
    return out;
}

// Opens the menu with a right click at `at` and picks the item `up` places
// above the bottom one ("Quit" 0, "Minimize" 1).
void chooseFromMenu(const QPoint& at, int up) {
    xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "3"});
    QTest::qWait(400);
    QStringList keys{"key", "--delay", "60"};
    for (int i = 0; i <= up; ++i)
        keys << "Up";
    keys << "Return";
    xdotool(keys);
}

} // namespace

class TestTrayDesktop : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void secondStartBringsTheClockBackAndEnds();
    void politeKillStoresEverything();

private:
    QProcess m_clock;
    QString m_window;
};

void TestTrayDesktop::initTestCase() {
    const QString skins = binDir() + "/skins/";
    QVERIFY(QFile::exists(skins + "ember/ember.ini"));
    Store::save("Skin", "Dir", skins + "ember/");
    Store::save("Skin", "Name", "ember.ini");
    Store::save("Skin", "Type", "dm");
    Store::save("Settings", "LeftStart", "6000"); // 400 px
    Store::save("Settings", "TopStart", "4500");  // 300 px
    Store::save("Modules", "Name0", "Alpha");
    Store::save("Modules", "Exe0", "/bin/true");

    m_clock.setProcessChannelMode(QProcess::ForwardedChannels);
    m_clock.start(binDir() + "/Dialmere", {});
    QVERIFY(m_clock.waitForStarted(5000));
    QTRY_COMPARE_WITH_TIMEOUT(faces().size(), 1, 10000);
    m_window = faces().first();
    QTRY_COMPARE_WITH_TIMEOUT(geometry(m_window).topLeft(), QPoint(400, 300), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(icons().size(), 1, 10000);
}

void TestTrayDesktop::cleanupTestCase() {
    if (m_clock.state() != QProcess::NotRunning) {
        m_clock.kill();
        m_clock.waitForFinished(3000);
    }
}

// Minimised from the menu, then started again: the second process ends at
// once with exit code 0, and the first clock is back where it was, alone,
// with one tray icon.
void TestTrayDesktop::secondStartBringsTheClockBackAndEnds() {
    chooseFromMenu(geometry(m_window).topLeft() + QPoint(26, 26), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!isViewable(m_window), 5000);

    QProcess second;
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    second.start(binDir() + "/Dialmere", {});
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);

    QTRY_VERIFY_WITH_TIMEOUT(isViewable(m_window), 5000);
    QCOMPARE(geometry(m_window).topLeft(), QPoint(400, 300));
    QTest::qWait(500); // a second clock, had it stayed, would show by now
    QCOMPARE(faces(), QStringList{m_window});
    QCOMPARE(icons().size(), 1);
    QCOMPARE(m_clock.state(), QProcess::Running);
}

// A clock dragged to a new place and then sent SIGTERM stores that place, its
// on-top state and the module list, and takes its tray icon away.
void TestTrayDesktop::politeKillStoresEverything() {
    Store::save("Modules", "Name1", "left over");
    const QPoint from = geometry(m_window).topLeft() + QPoint(20, 26);
    xdotool({"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown", "1"});
    for (int step = 1; step <= 5; ++step) {
        const QPoint p = from + QPoint(-100, 60) * step / 5;
        xdotool({"mousemove", QString::number(p.x()), QString::number(p.y())});
        QTest::qWait(30);
    }
    xdotool({"mouseup", "1"});
    QTRY_COMPARE_WITH_TIMEOUT(geometry(m_window).topLeft(), QPoint(300, 360), 3000);

    QCOMPARE(::kill(pid_t(m_clock.processId()), SIGTERM), 0);
    QVERIFY(m_clock.waitForFinished(10000));
    QCOMPARE(m_clock.exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_clock.exitCode(), 0);
    QCOMPARE(Store::get("Settings", "LeftStart", "?"), QStringLiteral("4500"));
    QCOMPARE(Store::get("Settings", "TopStart", "?"), QStringLiteral("5400"));
    QCOMPARE(Store::get("Settings", "OnTop", "?"), QStringLiteral("False"));
    QCOMPARE(Store::get("Modules", "Name0", "?"), QStringLiteral("Alpha"));
    QCOMPARE(Store::get("Modules", "Name1", "?"), QString());
    QTRY_VERIFY_WITH_TIMEOUT(clockWindows().isEmpty(), 3000); // the icon went too
}

QTEST_MAIN(TestTrayDesktop)
#include "sys_tray_desktop.moc"
