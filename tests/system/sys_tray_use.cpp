// Using the real clock on an X server with a window manager and a tray host:
// the tray icon, the popup menu from the clock and from the tray, Minimize and
// Restore, a key signal from another process, dragging and docking, and Quit.
#include "app/keysignal.h"
#include "core/keys.h"
#include "core/store.h"
#include "tests/support/testenv.h"
#include "tests/support/xdriver.h"

#include <QtTest>

using namespace Dialmere;

static TestEnv testEnv;

namespace {

// Every window of the clock's program (its class is the program name).
QStringList clockWindows(bool onlyVisible) {
    return X::windowsOfClass("Dialmere", onlyVisible);
}

} // namespace

class TestTrayUse : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void trayIconAppears();
    void rightClickOpensMenu();
    void minimizeAndRestoreFromTray();
    void doubleClickTogglesFaces();
    void keySignalFromAnotherProcessReloadsSettings();
    void dragMovesAndDocks();
    void quitStoresModulesAndPlace();

private:
    QRect clockGeometry() const { return X::geometry(m_window); }
    // A point on the skin's dial, beside the caption (no date tooltip there).
    QPoint onDial() const { return clockGeometry().topLeft() + QPoint(26, 26); }
    // Windows of the clock's program that are visible now, the clock and its
    // tray icon left out: an open popup menu.
    QStringList popups() const { return X::popups("Dialmere", {m_window, m_icon}); }
    // Opens the menu with a right click at `at` and picks the item `up`
    // places above the bottom one with the keyboard.
    bool chooseFromMenu(const QPoint& at, int up) {
        return X::chooseFromMenu(at, X::fromBottom(up), "Dialmere", {m_window, m_icon});
    }

    QProcess m_clock;
    QString m_window; // the clock window's id
    QString m_icon;   // the tray icon's window id
};

void TestTrayUse::initTestCase() {
    const QString skins = X::binDir() + "/skins/";
    QVERIFY2(QFile::exists(skins + "ember/ember.ini"), qPrintable(skins));
    Core::Store::save("Skin", "Dir", skins + "ember/");
    Core::Store::save("Skin", "Name", "ember.ini");
    Core::Store::save("Skin", "Type", "dm");
    Core::Store::save("Settings", "LeftStart", "6000"); // 400 px
    Core::Store::save("Settings", "TopStart", "4500");  // 300 px
    Core::Store::save("Settings", "Dock", "False");
    Core::Store::save("Modules", "Name0", "Alpha");
    Core::Store::save("Modules", "Exe0", "/bin/true");

    m_clock.setProcessChannelMode(QProcess::ForwardedChannels);
    m_clock.start(X::binDir() + "/Dialmere", {});
    QVERIFY(m_clock.waitForStarted(5000));
    // The clock window: visible, of the skin's size.
    QTRY_VERIFY_WITH_TIMEOUT(
        [this] {
            for (const QString& w : clockWindows(true)) {
                if (X::geometry(w).size() == QSize(212, 52))
                    m_window = w;
            }
            return !m_window.isEmpty();
        }(),
        10000);
    QTRY_COMPARE_WITH_TIMEOUT(clockGeometry().topLeft(), QPoint(400, 300), 5000);
}

void TestTrayUse::cleanupTestCase() {
    if (m_clock.state() != QProcess::NotRunning) {
        m_clock.kill();
        m_clock.waitForFinished(3000);
    }
}

// The icon is a small window embedded in the tray host's panel at the bottom
// right of the screen.
void TestTrayUse::trayIconAppears() {
    QTRY_VERIFY_WITH_TIMEOUT(
        [this] {
            m_icon = X::trayIcons("Dialmere").value(0);
            return !m_icon.isEmpty();
        }(),
        10000);
}

void TestTrayUse::rightClickOpensMenu() {
    const QPoint at = onDial();
    X::clickAt(at, 3);
    QTRY_VERIFY_WITH_TIMEOUT(!popups().isEmpty(), 5000);
    X::keys({QStringLiteral("Escape")});
    QTRY_VERIFY_WITH_TIMEOUT(popups().isEmpty(), 5000);
    QVERIFY(X::isViewable(m_window));
}

// "Minimize" is the item above "Quit" at the bottom of the menu.
void TestTrayUse::minimizeAndRestoreFromTray() {
    QVERIFY(!m_icon.isEmpty());
    QVERIFY(chooseFromMenu(onDial(), 1));
    QTRY_VERIFY_WITH_TIMEOUT(!X::isViewable(m_window), 5000);
    // A left click on the icon does not bring it back.
    X::clickAt(X::geometry(m_icon).center(), 1);
    // Longer than a double-click: Qt's tray icon takes a right press that
    // follows a left one within that time as half of a double-click.
    QTest::qWait(600);
    QVERIFY(!X::isViewable(m_window));
    // The tray icon's menu does, with "Restore".
    QVERIFY(chooseFromMenu(X::geometry(m_icon).center(), 1));
    QTRY_VERIFY_WITH_TIMEOUT(X::isViewable(m_window), 5000);
    QCOMPARE(clockGeometry().topLeft(), QPoint(400, 300));
    // Shown again, it is still kept out of the taskbar.
    QTRY_VERIFY_WITH_TIMEOUT(X::hasState(m_window, "SKIP_TASKBAR"), 3000);
}

// A real double-click switches to the hidden face (the skin's 52 x 52 dial)
// and back, once each.
void TestTrayUse::doubleClickTogglesFaces() {
    QCOMPARE(X::shapeSize(m_window), QStringLiteral("212x52"));
    const QPoint at = onDial();
    X::clickAt(at, 1, 2);
    QTRY_COMPARE_WITH_TIMEOUT(X::shapeSize(m_window), QStringLiteral("52x52"), 3000);
    QTest::qWait(600); // longer than a double-click: the next two clicks are a new one
    X::clickAt(at, 1, 2);
    QTRY_COMPARE_WITH_TIMEOUT(X::shapeSize(m_window), QStringLiteral("212x52"), 3000);
    QCOMPARE(clockGeometry().topLeft(), QPoint(400, 300));
}

// DMSettings stores and sends F5: the clock reloads its settings (here: on
// top, and docking on) without moving.
void TestTrayUse::keySignalFromAnotherProcessReloadsSettings() {
    Core::Store::save("Settings", "OnTop", "1");
    Core::Store::save("Settings", "Dock", "1");
    Core::Store::save("Settings", "DockDistance", "20");
    QVERIFY(App::KeySignal::send(App::KeySignal::F5, true, 5000));
    QTRY_VERIFY_WITH_TIMEOUT(X::hasState(m_window, "ABOVE"), 5000);
    QCOMPARE(clockGeometry().topLeft(), QPoint(400, 300));
}

// Dragging by the face moves the window with the pointer; released 10 pixels
// from the left edge it snaps to it (docking came on with F5).
void TestTrayUse::dragMovesAndDocks() {
    const QRect before = clockGeometry();
    auto dragBy = [&](const QPoint& by) {
        X::drag(clockGeometry().topLeft() + QPoint(20, 26), by);
    };
    dragBy(QPoint(-120, 80));
    QTRY_COMPARE_WITH_TIMEOUT(clockGeometry().topLeft(), before.topLeft() + QPoint(-120, 80), 3000);
    // Now 10 pixels from the left edge.
    dragBy(QPoint(-(280 - 10), 0));
    QTRY_COMPARE_WITH_TIMEOUT(clockGeometry().topLeft(), QPoint(0, 380), 3000);
}

// "Quit" is the bottom item: the module list and then the window's place are
// stored, and the tray icon goes.
void TestTrayUse::quitStoresModulesAndPlace() {
    Core::Store::save("Modules", "Name1", "left over");
    QVERIFY(chooseFromMenu(onDial(), 0));
    // Reaped already while the menu was driven: waitForFinished() says false then.
    QVERIFY(m_clock.state() == QProcess::NotRunning || m_clock.waitForFinished(10000));
    QCOMPARE(m_clock.exitCode(), 0);
    QCOMPARE(Core::Store::get("Modules", "Name0", "?"), QStringLiteral("Alpha"));
    QCOMPARE(Core::Store::get("Modules", "Exe0", "?"), QStringLiteral("/bin/true"));
    QCOMPARE(Core::Store::get("Modules", "Name1", "?"), QString());
    QCOMPARE(Core::Store::get("Settings", "LeftStart", "?"), QStringLiteral("0"));
    QCOMPARE(Core::Store::get("Settings", "TopStart", "?"), QStringLiteral("5700"));
    QCOMPARE(Core::Store::get("Settings", "OnTop", "?"), QStringLiteral("True"));
    QVERIFY(clockWindows(true).isEmpty());
}

QTEST_MAIN(TestTrayUse)
#include "sys_tray_use.moc"
