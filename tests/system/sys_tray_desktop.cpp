// The clock as a citizen of the desktop, on an X server with a window manager
// and a tray host: a second start brings the running clock back and ends, and
// a polite kill stores everything as Quit does.
#include "core/store.h"
#include "tests/support/testenv.h"
#include "tests/support/xdriver.h"

#include <QtTest>
#include <csignal>

using namespace Dialmere;

static TestEnv testEnv;

namespace {

QStringList clockWindows() {
    return X::windowsOfClass("Dialmere");
}

// The clock windows of the skin's size, and the tray icons (small windows in
// the panel at the bottom of the screen).
QStringList faces() {
    QStringList out;
    for (const QString& w : clockWindows())
        if (X::geometry(w).size() == QSize(212, 52))
            out << w;
    return out;
}
QStringList icons() {
    return X::trayIcons("Dialmere");
}

// Opens the menu with a right click at `at` and picks the item `up` places
// above the bottom one ("Quit" 0, "Minimize" 1).
bool chooseFromMenu(const QPoint& at, int up) {
    return X::chooseFromMenu(at, X::fromBottom(up), "Dialmere", faces() + icons());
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
    const QString skins = X::binDir() + "/skins/";
    QVERIFY(QFile::exists(skins + "ember/ember.ini"));
    Core::Store::save("Skin", "Dir", skins + "ember/");
    Core::Store::save("Skin", "Name", "ember.ini");
    Core::Store::save("Skin", "Type", "dm");
    Core::Store::save("Settings", "LeftStart", "6000"); // 400 px
    Core::Store::save("Settings", "TopStart", "4500");  // 300 px
    Core::Store::save("Modules", "Name0", "Alpha");
    Core::Store::save("Modules", "Exe0", "/bin/true");

    m_clock.setProcessChannelMode(QProcess::ForwardedChannels);
    m_clock.start(X::binDir() + "/Dialmere", {});
    QVERIFY(m_clock.waitForStarted(5000));
    QTRY_COMPARE_WITH_TIMEOUT(faces().size(), 1, 10000);
    m_window = faces().first();
    QTRY_COMPARE_WITH_TIMEOUT(X::geometry(m_window).topLeft(), QPoint(400, 300), 5000);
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
    QVERIFY(chooseFromMenu(X::geometry(m_window).topLeft() + QPoint(26, 26), 1));
    QTRY_VERIFY_WITH_TIMEOUT(!X::isViewable(m_window), 5000);

    QProcess second;
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    second.start(X::binDir() + "/Dialmere", {});
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);

    QTRY_VERIFY_WITH_TIMEOUT(X::isViewable(m_window), 5000);
    QCOMPARE(X::geometry(m_window).topLeft(), QPoint(400, 300));
    QTest::qWait(500); // a second clock, had it stayed, would show by now
    QCOMPARE(faces(), QStringList{m_window});
    QCOMPARE(icons().size(), 1);
    QCOMPARE(m_clock.state(), QProcess::Running);
}

// A clock dragged to a new place and then sent SIGTERM stores that place, its
// on-top state and the module list, and takes its tray icon away.
void TestTrayDesktop::politeKillStoresEverything() {
    Core::Store::save("Modules", "Name1", "left over");
    X::drag(X::geometry(m_window).topLeft() + QPoint(20, 26), QPoint(-100, 60));
    QTRY_COMPARE_WITH_TIMEOUT(X::geometry(m_window).topLeft(), QPoint(300, 360), 3000);

    QCOMPARE(::kill(pid_t(m_clock.processId()), SIGTERM), 0);
    QVERIFY(m_clock.waitForFinished(10000));
    QCOMPARE(m_clock.exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_clock.exitCode(), 0);
    QCOMPARE(Core::Store::get("Settings", "LeftStart", "?"), QStringLiteral("4500"));
    QCOMPARE(Core::Store::get("Settings", "TopStart", "?"), QStringLiteral("5400"));
    QCOMPARE(Core::Store::get("Settings", "OnTop", "?"), QStringLiteral("False"));
    QCOMPARE(Core::Store::get("Modules", "Name0", "?"), QStringLiteral("Alpha"));
    QCOMPARE(Core::Store::get("Modules", "Name1", "?"), QString());
    QTRY_VERIFY_WITH_TIMEOUT(clockWindows().isEmpty(), 3000); // the icon went too
}

QTEST_MAIN(TestTrayDesktop)
#include "sys_tray_desktop.moc"
