// The window system platform the clock asks for, from its environment.
#include "desktop/platformchoice.h"

#include <QtTest>

using namespace Dialmere;

// Checks the platform choice as a pure function of the environment triple (QT_QPA_PLATFORM,
// WAYLAND_DISPLAY, DISPLAY), and how applyPlatformChoice writes that choice back into the process
// environment.
class TestPlatformChoice : public QObject {
    Q_OBJECT

private slots:
    void choice_data();
    void choice();
    void appliedToTheEnvironment();
};

void TestPlatformChoice::choice_data() {
    QTest::addColumn<QByteArray>("qpa");
    QTest::addColumn<QByteArray>("wayland");
    QTest::addColumn<QByteArray>("x11");
    // Only the "Wayland with XWayland" row expects a value: X11 first, with Wayland as Qt's
    // fallback in its semicolon list.
    QTest::addColumn<QByteArray>("expected"); // empty: Qt's own choice
    QTest::addColumn<bool>("waylandAlone");

    QTest::newRow("nothing") << QByteArray() << QByteArray() << QByteArray() << QByteArray()
                             << false;
    QTest::newRow("X11 only") << QByteArray() << QByteArray() << QByteArray(":0") << QByteArray()
                              << false;
    QTest::newRow("Wayland only") << QByteArray() << QByteArray("wayland-0") << QByteArray()
                                  << QByteArray() << true;
    QTest::newRow("Wayland with XWayland")
        << QByteArray() << QByteArray("wayland-0") << QByteArray(":0") << QByteArray("xcb;wayland")
        << false;
    // Any user choice leaves the choice empty; waylandAlone follows that choice, so only "wayland"
    // makes it true.
    QTest::newRow("user chose wayland") << QByteArray("wayland") << QByteArray("wayland-0")
                                        << QByteArray(":0") << QByteArray() << true;
    QTest::newRow("user chose xcb") << QByteArray("xcb") << QByteArray("wayland-0")
                                    << QByteArray(":0") << QByteArray() << false;
    QTest::newRow("user chose offscreen") << QByteArray("offscreen") << QByteArray("wayland-0")
                                          << QByteArray(":0") << QByteArray() << false;
    // An empty but set QT_QPA_PLATFORM counts as unset, so the row falls through to "xcb;wayland"
    // as if nothing had been chosen.
    QTest::newRow("empty choice is no choice")
        << QByteArray("") << QByteArray("wayland-0") << QByteArray(":0")
        << QByteArray("xcb;wayland") << false;
    // Empty display variables count as absent: here X11 is gone, so Wayland alone is true.
    QTest::newRow("empty DISPLAY")
        << QByteArray() << QByteArray("wayland-0") << QByteArray("") << QByteArray() << true;
    QTest::newRow("empty WAYLAND_DISPLAY")
        << QByteArray() << QByteArray("") << QByteArray(":1") << QByteArray() << false;
}

void TestPlatformChoice::choice() {
    QFETCH(QByteArray, qpa);
    QFETCH(QByteArray, wayland);
    QFETCH(QByteArray, x11);
    QFETCH(QByteArray, expected);
    QFETCH(bool, waylandAlone);
    // The braced list gives the fields in the column order qpa, wayland, x11.
    QCOMPARE(Desktop::choosePlatform({qpa, wayland, x11}), expected);
    QCOMPARE(Desktop::clockOnWaylandAlone({qpa, wayland, x11}), waylandAlone);
}

// What the application object and the started modules will read.
void TestPlatformChoice::appliedToTheEnvironment() {
    // Only QT_QPA_PLATFORM is saved and put back at the end; the display variables this test sets
    // are left as they are.
    const QByteArray saved = qgetenv("QT_QPA_PLATFORM");
    qunsetenv("QT_QPA_PLATFORM");
    qputenv("WAYLAND_DISPLAY", "wayland-7");
    qputenv("DISPLAY", ":7");
    Desktop::applyPlatformChoice();
    QCOMPARE(qgetenv("QT_QPA_PLATFORM"), QByteArray("xcb;wayland"));

    // A platform the user set is kept as it stands, not replaced by the computed choice.
    qputenv("QT_QPA_PLATFORM", "wayland");
    Desktop::applyPlatformChoice();
    QCOMPARE(qgetenv("QT_QPA_PLATFORM"), QByteArray("wayland"));

    qunsetenv("QT_QPA_PLATFORM");
    qunsetenv("DISPLAY");
    // With DISPLAY gone, only Wayland remains: nothing is written, so Qt makes its own choice.
    Desktop::applyPlatformChoice();
    QVERIFY(!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"));
    qputenv("QT_QPA_PLATFORM", saved);
}

QTEST_GUILESS_MAIN(TestPlatformChoice)
#include "tst_platformchoice.moc"
